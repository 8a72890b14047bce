#include "progression/promotion.h"

#include "base/validator_kit.h"
#include "combat/encounter_end.h"
#include "game/game_state.h"

#include <algorithm>

namespace promotion {

// The rank table arrives with the promotion screens; until then no rank caps the saved one.
int64_t rank(const Dict &state) {
    return std::max<int64_t>(0, json::whole(json::rec(state, KEY), "rank", 0));
}

List ranks() {
    return {};
}

std::string row_state(const Dict &state, int64_t index) {
    const int64_t at = rank(state);
    return index < at ? "complete" : index == at ? "challenge" : "locked";
}

Dict trial_plan(int64_t /*index*/) {
    return {};
}

Dict next_info(GameState &game) {
    return game._result(false, GameState::NOT_AVAILABLE);
}

Dict start_trial(GameState &game) {
    return game._result(false, GameState::NOT_AVAILABLE);
}

// No promotion trial can be started yet.
void before_remove(GameState & /*game*/) {}
void after_remove(GameState & /*game*/) {}

} // namespace promotion

// Without the rank table every rank multiplies by 1.
void promotion::apply(const GameState & /*game*/, HeroStats &stats) {
    stats.promotion_multiplier = 1.0;
}

// The trial's promotion arrives with the trials; the encounter ends where it stands.
void promotion::finish_trial(GameState &game, bool success, std::string_view /*cause*/) {
    encounter_end::finish(game, success, 2.5, encounter_end::Swing::Cancel);
}

namespace promotion {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace promotion

namespace promotion {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(game, stats);
}

} // namespace promotion

// The facade's promotion operations.

Dict GameState::promotion_info() {
    return promotion::next_info(*this);
}

Dict GameState::promote() {
    return promotion::start_trial(*this);
}
