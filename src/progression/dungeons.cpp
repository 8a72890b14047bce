#include "progression/dungeons.h"

#include "base/validator_kit.h"
#include "combat/encounter_end.h"
#include "game/game_state.h"

namespace dungeons {

// No dungeon content exists yet: nothing runs, so the steps have nothing to do.
void tick(GameState & /*game*/, double /*dt*/) {}
void before_remove(GameState & /*game*/) {}
void after_remove(GameState & /*game*/) {}
void on_damage(GameState & /*game*/, Enemy & /*enemy*/, double /*actual*/, double /*amount*/) {}

Dict enter(GameState &game, std::string_view /*id*/, int64_t /*mult*/, bool /*exp_drill*/,
           std::string_view /*reward*/) {
    return game._result(false, "Unknown dungeon.");
}

Dict boss_attempt(GameState & /*game*/) {
    return {};
}

std::string boss_event(const Dict &attempt) {
    return json::flag(attempt, "guild") ? "guild_boss_result" : "world_boss_result";
}

} // namespace dungeons

namespace wanted_hunts {
void abandon(GameState & /*game*/) {}
} // namespace wanted_hunts

// The runs' own payouts arrive with the dungeons; the encounter ends where it stands.
void dungeons::finish(GameState &game, bool /*success*/) {
    encounter_end::finish(game, true, 2.0, encounter_end::Swing::Cancel);
}

namespace dungeons {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace dungeons
