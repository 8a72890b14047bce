#pragma once
// The hero's portraits: the bust for a gender in the garb worn, as a picture or a node, and the
// facts the portraits are drawn from. The worn garb is read from the game each time, never kept
// here; pictures come through the host's packaged-picture cache, so a bust is loaded once per
// gender and garb.

#include "base/json.h"
#include "engine/texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class Control;
class GameState;
class ScreenHost;

namespace hero_portrait {
inline constexpr const char *BUST = "assets/presentation/portraits/bust_%s.png";
inline constexpr const char *GARB_BUST = "assets/presentation/portraits/bust_%s_garb_%d.png";

// "female" when the saved gender is "female", else "male".
std::string gender_of(const Dict &state);
// The garb rank the hero wears (0: none).
int64_t worn_garb(const GameState &game);
// The bust picture's path for a gender and garb (the plain bust without a garb).
std::string bust_path(std::string_view gender, int64_t garb);
// The bust for the gender in the garb worn now; the plain bust when the garb has no art of its
// own; none when neither is packaged.
TextureRef bust(ScreenHost &host, std::string_view gender);
// A picture node of the bust, `side` square, kept in proportion, drawn without smoothing and
// letting touches through.
std::unique_ptr<Control> bust_rect(ScreenHost &host, std::string_view gender, float side);
} // namespace hero_portrait
