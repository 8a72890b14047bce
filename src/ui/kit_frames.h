#pragma once
// The framed look the page kits share, from the game's frame painter (`RelicTheme`): the game
// screen's own painter when the tree offers one, else one the tree keeps for the kits that sees no
// packaged frame art, which is what the drawn frames of a build without art look like anyway.

#include "engine/style_box.h"

class Node;
class RelicTheme;

namespace kit_frames {

// The painter for controls near `near`; none when `near` is null or outside a tree.
RelicTheme *theme(const Node *near);
// A framed area of that fill and edge; content margins at least `margin` on every side when given.
StyleBoxRef frame(Color fill, Color edge, float thickness = 2, const Node *near = nullptr, float margin = 0);

} // namespace kit_frames
