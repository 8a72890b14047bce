#include "progression/quest_board.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

#include <limits>

namespace quest_board {

// Day and week roll-over come with the board itself; the counters are kept already.
void bump(SavedState &state, std::string_view name, int64_t amount) {
    Dict board = json::rec(state, KEY);
    // A board made here already has every part the saved board must hold.
    if (!board.contains("version"))
        board["version"] = 1;
    for (const char *part : {"repeat", "achievement", "daily_base"})
        json::rec_mut(board, part);
    json::list_mut(board, "daily_claimed");
    Dict &counters = json::rec_mut(board, "counters");
    const int64_t now = json::whole(counters, name, 0);
    int64_t sum = 0;
    // A counter stops at the largest whole number rather than wrapping.
    if (__builtin_add_overflow(now, amount, &sum))
        sum = amount > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    counters[name] = sum;
    state[KEY] = std::move(board);
}

} // namespace quest_board

namespace quest_board {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

void roll_day(Dict &) {}

} // namespace quest_board

namespace quest_board {

void roll_loaded(GameState &, Dict &state) {
    if (const Value *board = state.if_contains(KEY); board && board->is_object())
        roll_day(state);
}

} // namespace quest_board

void quest_board::stage_clear_step(GameState &game, const StageClear &clear, StageClearReport & /*report*/) {
    if (clear.first)
        bump(game.state(), "stage_clears");
}
