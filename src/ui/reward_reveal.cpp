#include "ui/reward_reveal.h"

namespace reward_reveal {

std::string icon_for(const GameState * /*game*/, const Dict &row) {
    return json::text(row, "icon");
}

} // namespace reward_reveal
