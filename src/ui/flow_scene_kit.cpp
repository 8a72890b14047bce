/*
 * Builds a clipped panel under the given parent and returns it whether or not a picture goes in.
 * The picture is added only when its resolved path is not empty and the resource cache, if the
 * parent's tree offers one, has the file.
 */
#include "ui/flow_scene_kit.h"

#include "engine/resources.h"
#include "engine/tree.h"
#include "ui/dungeon_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace flow_scene_kit {

std::string art_path(std::string_view picture) {
    // An empty name stays empty, which scene() reads as no picture; "x/a.png" is kept and "a.png"
    // gets ART_DIR in front.
    if (picture.empty() || picture.find('/') != std::string_view::npos)
        return std::string(picture);
    return std::string(ART_DIR) + std::string(picture);
}

PanelContainer *scene(Control &parent, std::string_view picture, float height, const std::string &name,
                      bool grow, bool framed) {
    auto *panel = parent.make_child<PanelContainer>(name.empty() ? "Scene" : name);
    panel->set_custom_minimum_size({0, std::max(0.0f, height)});
    panel->set_h_size_flags(EXPAND_FILL);
    if (grow)
        panel->set_v_size_flags(EXPAND_FILL);
    panel->set_clip_contents(true);
    panel->set_mouse_filter(MouseFilter::Pass);
    panel->add_theme_stylebox_override("panel", framed ? dungeon_kit::card_box(&parent)
                                                       : StyleBoxRef(std::make_shared<StyleBoxEmpty>()));
    const std::string path = art_path(picture);
    ResourceCache *files = parent.tree() ? parent.tree()->service<ResourceCache>() : nullptr;
    // With no cache to ask, the picture is added unchecked.
    if (!path.empty() && (!files || files->exists(path))) {
        auto art = window_kit::_art(window_kit::Icon(path), 0);
        art->set_name("SceneArt");
        // No minimum of its own, so the panel's height alone sets the band.
        art->set_custom_minimum_size({0, 0});
        art->set_stretch_mode(StretchMode::KeepAspectCovered);
        panel->add(std::move(art));
    }
    return panel;
}

} // namespace flow_scene_kit
