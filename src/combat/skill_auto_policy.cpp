// The per-skill auto-cast policy and its saved form.

#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/game_state.h"

// A record of at most as many entries as there are skills; each key an active skill, each value
// exactly {enabled: bool, priority: whole 1..99}.
bool GameState::_valid_skill_auto(const Value &policies) const {
    const Dict *d = policies.if_object();
    if (!d || !data || d->size() > data->skills.size())
        return false;
    for (const auto &entry : *d) {
        const Value *skill = data->skills.if_contains(entry.key());
        if (!skill || !skill->is_object() || json::text(skill->get_object(), "kind") != "active")
            return false;
        const Dict *policy = entry.value().if_object();
        if (!policy || policy->size() != 2)
            return false;
        const Value *enabled = policy->if_contains("enabled");
        const Value *priority = policy->if_contains("priority");
        if (!validator_kit::is_flag(enabled) || !validator_kit::whole_in(priority, 1.0, 99.0))
            return false;
    }
    return true;
}
