#include "progression/quest_board.h"

// The board's sub-state arrives with its quests; until then nothing is counted.
void quest_board::bump(Dict & /*state*/, std::string_view /*name*/, int64_t /*amount*/) {}
