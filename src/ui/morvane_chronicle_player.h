#pragma once
// The chronicle player: plays the chronicle's scenes, and gives other screens the frame it draws an
// actor with ("hero", "drill_dummy"). It has no actor art yet, so every frame is none and a screen
// that stands actors draws nothing in their place.

#include "engine/texture.h"

#include <string_view>

class ScreenHost;

namespace morvane_chronicle_player {

// The frame of `actor`, or none.
TextureRef _frame(ScreenHost &host, std::string_view actor);

} // namespace morvane_chronicle_player
