#pragma once
// Drag-to-scroll surfaces. `install` turns every scroll area inside a surface, and the nearest one
// above it, into an area that a finger can drag from anywhere, its own background included, and
// gives the plain buttons inside them the scroll-aware tap (`adopt`). The input router already
// hands a press that travels `InputRouter::DRAG_CLAIM_PIXELS` to the scroll area around it; the
// scroll-aware tap adds that a button whose list moved under the finger (more than the tap slop)
// does not fire on release. Both are idempotent, and a surface or button that is gone (or out of
// the tree) is left alone. The shell installs them under the game screen as nodes arrive.

#include "engine/containers.h"
#include "engine/node.h"
#include "engine/widgets.h"

#include <string_view>

namespace drag_scroll_surface {

// The marks: a scroll area made a surface, a button given the scroll-aware tap.
inline constexpr std::string_view SURFACE_MARK = "drag_scroll_surface";
inline constexpr std::string_view ADOPTED_MARK = "scroll_tap";

void install(const NodeRef &surface_ref);
void adopt(const NodeRef &button_ref);

// A button of the toolkit's plain kind with no tap behaviour of its own (no tap target, hold
// repeat or scroll-tap button), which `adopt` may take.
bool is_plain_button(const Node &node);
// The nearest scroll area above `node` (not `node` itself), or null.
ScrollContainer *scroll_above(const Node &node);

} // namespace drag_scroll_surface
