#pragma once
// The hero profile window, on its profile (0), appearance (1) or frame (2) tab. The profile shows
// the hero on the wardrobe dais with the name, level, main stats and the companions at its side,
// and offers the rename and the body change; the appearance tab wears a garb, the frame tab a
// portrait frame. Each action goes through the game's operation and opens the window again.

#include "engine/geometry.h"
#include "engine/texture.h"
#include "presentation/hero_portrait.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Control;
class ScreenHost;

namespace hero_profile_ui {
inline constexpr const char *NAME = "HeroProfileWindow";
inline constexpr const char *STAGE = hero_portrait::WARDROBE_STAGE;
inline constexpr Vec2 DAIS = hero_portrait::WARDROBE_DAIS;
inline constexpr float HERO_ON_DAIS = hero_portrait::HERO_ON_DAIS;
// The height of the dais stage in the window.
inline constexpr float STAGE_HEIGHT = 300;

void show(ScreenHost &host, int tab = 0);
// "Rename to %s?" with the cost; CONFIRM runs `commit`, CANCEL goes back to the profile.
void _rename_confirm(ScreenHost &host, const std::string &name, int64_t cost, std::function<void()> commit);
// The hero figure in a facing, `height` high: the whole armed body, or the bust when the body's art
// is missing. Its picture, painted anew for the window that shows it; none without the body's art.
std::unique_ptr<Control> _hero(ScreenHost &host, std::string_view gender, std::string_view facing,
                               float height);
TextureRef _hero_texture(ScreenHost &host, std::string_view gender, std::string_view facing, float height);
} // namespace hero_profile_ui
