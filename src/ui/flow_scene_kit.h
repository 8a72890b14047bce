#pragma once
// Scene bands of the flow screens: a framed picture from the flow art set covering its frame.

#include "engine/containers.h"

#include <string>
#include <string_view>

namespace flow_scene_kit {

inline constexpr std::string_view ART_DIR = "assets/presentation/menu_art_flow_c/";

// The path of a picture: a bare file name is looked up in the flow art folder, a path is kept.
std::string art_path(std::string_view picture);
// A panel `name` added to `parent`, at least `height` high, the picture covering it (left out when
// it is not packaged); it takes the spare height when `grow`, and the kit's frame when `framed`.
PanelContainer *scene(Control &parent, std::string_view picture, float height,
                      const std::string &name = "Scene", bool grow = false, bool framed = true);

} // namespace flow_scene_kit
