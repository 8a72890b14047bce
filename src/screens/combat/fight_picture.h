#pragma once
// The pictures of the fight's screens (the defeat panel, the battle analysis): pixel art kept sharp,
// centred in its square, taking no touches.

#include "engine/widgets.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"

#include <memory>
#include <string_view>

namespace fight_picture {

// A `side` square picture named `name`; none for an empty `path` (the caller sets one later).
inline std::unique_ptr<TextureRect> make(ScreenHost &host, std::string_view path, float side,
                                         const char *name) {
    auto picture = std::make_unique<TextureRect>(name);
    picture->set_custom_minimum_size({side, side});
    picture->set_ignore_texture_size(true);
    picture->set_stretch_mode(StretchMode::KeepAspectCentered);
    picture->set_filter(CanvasItem::FilterMode::Nearest);
    picture->set_mouse_filter(MouseFilter::Ignore);
    if (!path.empty())
        picture->set_texture(widgets::hud_picture(host.kit(), path));
    return picture;
}

} // namespace fight_picture
