#include "progression/quest_board.h"

#include "save/validator_kit.h"

namespace quest_board {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

void roll_day(Dict &) {}

} // namespace quest_board
