#include "progression/quest_board.h"

namespace quest_board {

// Day and week roll-over come with the board itself; the counters are kept already.
void bump(Dict &state, std::string_view name, int64_t amount) {
    Dict board = json::rec(state, KEY);
    if (!board.contains("version"))
        board["version"] = 1;
    Dict &counters = json::rec_mut(board, "counters");
    counters[name] = json::whole(counters, name, 0) + amount;
    state[KEY] = std::move(board);
}

} // namespace quest_board
