// The touch adapters the game screen gives what enters it.

#include "engine/tree.h"
#include "shell/main_screen.h"
#include "ui/drag_scroll_surface.h"

#include <typeinfo>

void MainScreen::_on_ui_scroll_added(Node *node) {
    if (!node || node == this || !is_ancestor_of(node))
        return;
    // Marks set right after the node was added are read when the frame ends.
    if (typeid(*node) == typeid(Button)) {
        NodeRef ref(node);
        tree()->defer(node, [ref] { drag_scroll_surface::adopt(ref); });
    } else if (dynamic_cast<ScrollContainer *>(node)) {
        NodeRef ref(node);
        tree()->defer(node, [ref] { drag_scroll_surface::install(ref); });
    }
}
