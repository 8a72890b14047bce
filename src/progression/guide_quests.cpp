/*
 * Adds kills and skill casts to the counters in the saved guide record. Both hooks go through
 * bump, which leaves a state without that record untouched, so counting starts once the guide has
 * its record.
 */
#include "progression/guide_quests.h"

#include "base/validator_kit.h"
#include "game/game_state.h"

#include <algorithm>

namespace guide_quests {

void bump(SavedState &state, std::string_view kind, int64_t amount) {
    constexpr int64_t LIMIT = 1'000'000'000'000;
    Value *present = state.if_contains(KEY);
    if (!present || !present->is_object() || amount <= 0)
        return;
    Dict &counters = json::rec_mut(present->get_object(), "counters");
    const int64_t held = std::clamp<int64_t>(json::whole(counters, kind), 0, LIMIT);
    // Both operands are capped at LIMIT before the addition, so the sum cannot exceed 2e12 and
    // overflow.
    counters[kind] = std::min(LIMIT, held + std::min(amount, LIMIT));
}

void count_kill(GameState &game, int64_t /*stage*/) {
    bump(game.state(), "kill");
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

void count_cast(GameState &game, std::string_view /*id*/) {
    bump(game.state(), "use_skill");
}

} // namespace guide_quests
