#pragma once
// What the screen-wide passes share: the marks screens put on controls to steer them, which part of
// a surface is live, and the deferred run. A pass holds its surface weakly, runs once the frame's
// layout is done and leaves alone what is gone, out of the tree or parked in the page cache; each
// pass marks what it has done, so running it again changes nothing.

#include "engine/node.h"

#include <functional>
#include <string_view>

namespace screen_pass {

// Marks read by the passes (present and not false).
inline constexpr std::string_view COMPACT_MARKER = "compact_marker";   // a button restyling leaves alone
inline constexpr std::string_view LIGHT_OVERLAY = "light_overlay";     // a light effect, not item art
inline constexpr std::string_view ICON_FILL_OFF = "icon_fill_off";     // a picture icon filling leaves alone
inline constexpr std::string_view NO_TILE_BACKING = "no_tile_backing"; // a picture without a backing tile
inline constexpr std::string_view PAGE_CACHED = "page_cached"; // a page parked in the cache (page_parking)
// The plate height a density layout asked for, and the units it measured.
inline constexpr std::string_view SKILLS_PLATE_HEIGHT = "skills_plate_height";
inline constexpr std::string_view METRICS = "skills_android_metrics";

// Whether the node carries the mark (any value but false and null).
bool marked(const Node &node, std::string_view mark);
// Whether the node or a node above it is parked in the page cache.
bool parked(const Node &node);
// Alive, inside the tree and not parked.
bool live(const NodeRef &ref);
// Calls `visit` on every node below `root` (not `root`) in tree order, leaving out parked subtrees
// and those under a node for which `visit` answered false.
void walk(Node &root, const std::function<bool(Node &)> &visit);
// Runs `pass` on the surface at the end of this frame, after a layout, while it is live. `pending`
// names the mark that keeps a second request from queueing a second run while one is waiting.
// With `frames`, it runs at the start of the `frames`-th frame from now instead (after a layout).
void later(const NodeRef &surface, std::string_view pending, std::function<void(Node &)> pass,
           int frames = 0);

} // namespace screen_pass
