#pragma once
// The stand-in of a missing picture on a summon or collection tile: a plate tinted by the name, with
// the name's initial letter. `tile` shows the picture when it is packaged, else the plate, so a
// portrait, a spirit picture or a relic icon that is not there still tells the tiles apart.

#include "engine/geometry.h"

#include <memory>
#include <string>
#include <string_view>

class PanelContainer;
class ScreenHost;

namespace letter_plate {

inline constexpr const char *LETTER = "PlateLetter";
// The mark a plate carries, so tests and shots tell it from a picture.
inline constexpr const char *MARK = "letter_plate";

// The first letter or digit of `name` in capitals, "?" when there is none.
std::string initial(std::string_view name);
// A dark tint picked by the name's letters, the same on every run.
Color tint(std::string_view name);
// The window kit's icon tile (`px` square, the badge under the picture) of the picture at `path`, or
// the plate for `name` when that picture is missing.
std::unique_ptr<PanelContainer> tile(ScreenHost &host, const std::string &path, std::string_view name,
                                     float px, const std::string &badge = "");

} // namespace letter_plate
