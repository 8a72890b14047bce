#pragma once
// Icon filling: a packaged icon whose art sits inside a wide empty margin is shown cropped to its
// visible bounds (`icon_fill_bounds`), so a small slot shows the art and not the margin. `watch`
// marks a picture once; from then on, whenever it enters the tree or is resized, its region is the
// crop its picture and slot call for, or the whole picture. Pictures under the buff tray, the
// passive slots or the best-gear prompt, and those marked `icon_fill_off` or `light_overlay`, are
// left as they are.

#include "engine/widgets.h"

#include <string_view>

namespace icon_fill {

inline constexpr std::string_view WATCHED = "icon_fill";
inline constexpr std::string_view WATCH_KIND = "IconFillWatch";
// Where icons keep their own framing.
inline constexpr std::string_view LEFT_ALONE_UNDER[] = {"BuffTray", "SpecialPassiveSlots", "PassiveSlots",
                                                        "BestGearPrompt"};

// Marks the picture and keeps it filled; a second call does nothing. Returns whether it is watched.
bool watch(TextureRect &image);
// Whether the picture lies where icon filling stays away, or carries a mark that keeps it away.
bool left_alone(const TextureRect &image);

} // namespace icon_fill
