#include "ui/morvane_chronicle_player.h"

namespace morvane_chronicle_player {

TextureRef _frame(ScreenHost & /*host*/, std::string_view /*actor*/) {
    return {};
}

} // namespace morvane_chronicle_player
