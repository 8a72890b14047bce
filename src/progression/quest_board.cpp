#include "progression/quest_board.h"
#include "save/validator_kit.h"

// The board's sub-state arrives with its quests; until then nothing is counted.
void quest_board::bump(Dict & /*state*/, std::string_view /*name*/, int64_t /*amount*/) {}

namespace quest_board {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

void roll_day(Dict &) {}

} // namespace quest_board
