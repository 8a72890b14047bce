#pragma once
// The scene pictures windows open with (the familiars' banner, the hall of the hero's legacy, the
// skill stones' backdrop): a picture that covers its frame, cropped rather than stretched.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "ui/window_kit.h"

#include <string>
#include <string_view>

namespace scene_art {

// `texture` covering `parent`, named `name`, taking no touches.
inline TextureRect *cover(Control &parent, TextureRef texture, const std::string &name) {
    auto *art = parent.make_child<TextureRect>(name);
    art->set_texture(std::move(texture));
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::KeepAspectCovered);
    art->set_mouse_filter(MouseFilter::Ignore);
    return art;
}

// A cell framed as the window's cells, `height` high, added to `box` and named `name`, with the
// picture at `art` covering it as `art_name`; without the picture the cell stays plain.
inline PanelContainer *framed(ScreenHost &host, Control &box, const std::string &name, float height,
                              std::string_view art, const std::string &art_name) {
    auto *cell = box.make_child<PanelContainer>(name);
    cell->add_theme_stylebox_override("panel", window_kit::_cell_style());
    cell->set_custom_minimum_size({0, height});
    cell->set_mouse_filter(MouseFilter::Ignore);
    if (TextureRef scene = window_kit::_tex(host, window_kit::Icon(art)))
        cover(*cell, std::move(scene), art_name);
    return cell;
}

} // namespace scene_art
