#include "progression/skill_brands.h"

#include "game/content_cache.h"

namespace skill_brands {

// No brand can be set on a skill yet: nothing bleeds and nothing strikes back.
void tick_enemy(GameState & /*game*/, Enemy & /*enemy*/, double /*dt*/) {}
void reflect(GameState & /*game*/, Enemy & /*source*/, double /*taken*/) {}

Dict active(const GameState & /*game*/, std::string_view /*id*/) {
    return {};
}

void on_strike(GameState & /*game*/, const Dict & /*brand*/, Enemy & /*enemy*/, double /*dealt*/) {}

void on_cast(GameState & /*game*/, std::string_view /*id*/, const Dict & /*brand*/,
             const std::vector<std::string> & /*targets*/) {}

std::string brand_of(const Dict &state, std::string_view id) {
    return json::text(json::rec(json::rec(state, KEY), "slots"), id);
}

std::string icon_of(FileSystem &pack, std::string_view brand) {
    const std::shared_ptr<const Dict> doc = content_cache::document(pack, PATH);
    return json::text(json::rec(json::rec(*doc, "brands"), brand), "icon");
}

bool valid(const Dict &state, SaveCheck &check) {
    const Value *v = state.if_contains(KEY);
    if (v && !v->is_object())
        return save::_reject(check, KEY);
    return true;
}

} // namespace skill_brands
