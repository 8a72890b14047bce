// Active skill slots and their capacity.

#include "game/game_state.h"

#include "base/validator_kit.h"
#include "game/content_db.h"

#include <algorithm>

// A cooldown skill's first cast waits in the fights that are tests of strength.
bool GameState::first_cast_waits() {
    return is_trial_of_strength(combat.mode);
}

// The slot capacity rules arrive with the skill slots; until then the hero keeps the default slots and
// the slots stay as the player set them.
void GameState::_earn_active_skill_capacity() {}

int64_t GameState::active_skill_capacity() const {
    return DEFAULT_ACTIVE_SKILLS;
}

// Slots earned by a level alone: the entries of the progression's `levels` at or below it, 1 to 10.
int64_t GameState::_level_active_capacity(int64_t level) const {
    int64_t count = 0;
    for (const Value &v : json::list(_active_slot_progression, "levels")) {
        const std::optional<double> at = json::number_of(v);
        if (at && *at <= double(level))
            ++count;
    }
    return std::clamp<int64_t>(count, 1, ACTIVE_SKILL_CAP);
}

namespace {

// The grants whose ids older saves may carry; nothing adds to them any more.
bool known_grant(std::string_view id) {
    if (id == "early_ember_card_v1" || id == "region2_blight_card_v1" || id == "region2_skill_07_v1" ||
        id == "region2_skill_08_v1")
        return true;
    for (int n = 10; n <= 25; ++n) {
        if (n == 19)
            continue;
        if (id == "region2_skill_" + std::to_string(n) + "_v1")
            return true;
    }
    return false;
}

} // namespace

bool GameState::_valid_skill_acquisition(const Value &value) const {
    const Dict *d = value.if_object();
    if (!d || !data)
        return false;
    const Value *version = d->if_contains("version");
    const Value *cards = d->if_contains("cards");
    const Value *claimed = d->if_contains("claimed");
    if (!version || !validator_kit::whole_in(version, 1.0, 1.0) || !cards || !cards->is_object() ||
        !claimed || !claimed->is_array())
        return false;
    for (const auto &entry : cards->get_object())
        if (!data->skills.contains(entry.key()) || !validator_kit::whole_in(&entry.value(), 0.0, 1'000'000.0))
            return false;
    std::vector<std::string_view> seen;
    for (const Value &v : claimed->get_array()) {
        if (!v.is_string() || !known_grant(v.get_string()))
            return false;
        if (std::find(seen.begin(), seen.end(), std::string_view(v.get_string())) != seen.end())
            return false;
        seen.push_back(v.get_string());
    }
    return true;
}

void GameState::_sync_skills(bool /*fill_empty_slots*/) {}
