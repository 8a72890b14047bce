/*
 * Makes scroll areas draggable by their background and keeps a press that scrolled the list from
 * counting as a tap on a button. `install` marks the areas first, then passes the buttons it
 * gathered to `adopt`, which takes only those inside a marked area and hangs a `ScrollTap` on
 * each. Marks on areas and buttons let repeated calls skip what is already done.
 */
#include "ui/drag_scroll_surface.h"

#include "engine/input.h"
#include "ui/window_kit.h"

#include <typeinfo>
#include <vector>

namespace drag_scroll_surface {

namespace {

// Under an adopted button: where the press began and where the button stood then.
class ScrollTap : public Node {
public:
    ScrollTap() : Node("ScrollTap") {}
    ScopedConnection link;

    // The button moves with the list, so its shift between press and release measures the
    // scrolling, not the finger's own travel.
    void hear(Button &button, const InputEvent &e) {
        if (e.kind != InputKind::Pointer || e.hover)
            return;
        if (e.phase == PointerPhase::Down) {
            at_ = button.global_position();
            return;
        }
        // Heard before the button's own release: a list that moved under the finger makes it no tap.
        if (e.phase == PointerPhase::Up && button.pressing() &&
            (button.global_position() - at_).length() > window_kit::TAP_SLOP)
            button.cancel();
    }

private:
    Vec2 at_;
};

void make_surface(ScrollContainer &area) {
    area.set_background_drag_enabled(true);
    area.set_meta(SURFACE_MARK, true);
}

bool in_surface(const Node &node) {
    for (const Node *n = node.parent(); n; n = n->parent())
        if (auto *sc = dynamic_cast<const ScrollContainer *>(n))
            if (sc->has_meta(SURFACE_MARK))
                return true;
    return false;
}

// Every scroll area under `root`, `root` included.
void areas_under(Node &root, std::vector<ScrollContainer *> &out) {
    if (auto *sc = dynamic_cast<ScrollContainer *>(&root))
        out.push_back(sc);
    for (Node *child : root.children())
        areas_under(*child, out);
}

void buttons_under(Node &root, std::vector<Button *> &out) {
    for (Node *child : root.children()) {
        if (is_plain_button(*child))
            out.push_back(static_cast<Button *>(child));
        buttons_under(*child, out);
    }
}

} // namespace

// The exact type is compared, so classes derived from `Button` don't count, nor do buttons marked
// "tap_only" or "hold_repeat".
bool is_plain_button(const Node &node) {
    return typeid(node) == typeid(Button) && !node.has_meta("tap_only") && !node.has_meta("hold_repeat");
}

ScrollContainer *scroll_above(const Node &node) {
    for (Node *n = node.parent(); n; n = n->parent())
        if (auto *sc = dynamic_cast<ScrollContainer *>(n))
            return sc;
    return nullptr;
}

void install(const NodeRef &surface_ref) {
    Node *surface = surface_ref.get();
    if (!surface || !surface->inside_tree())
        return;
    std::vector<ScrollContainer *> areas;
    areas_under(*surface, areas);
    // Only the nearest area above is taken; its buttons outside the surface are gathered too.
    if (ScrollContainer *above = scroll_above(*surface))
        areas.push_back(above);
    std::vector<Button *> buttons;
    for (ScrollContainer *area : areas) {
        if (area->has_meta(SURFACE_MARK))
            continue;
        make_surface(*area);
        buttons_under(*area, buttons);
    }
    // The surface's own buttons, also when its areas were made surfaces before.
    buttons_under(*surface, buttons);
    // Nested areas can list a button more than once; `adopt` skips it after the first time.
    for (Button *b : buttons)
        adopt(NodeRef(b));
}

void adopt(const NodeRef &button_ref) {
    auto *button = button_ref.as<Button>();
    if (!button || !button->inside_tree() || button->has_meta(ADOPTED_MARK) || !is_plain_button(*button) ||
        !in_surface(*button))
        return;
    button->set_meta(ADOPTED_MARK, true);
    auto *hook = button->make_child<ScrollTap>();
    // The handler holds raw pointers, so its link is kept in the hook, itself a child of the
    // button.
    hook->link = button->gui_input.connect([button, hook](const InputEvent &e) { hook->hear(*button, e); });
}

} // namespace drag_scroll_surface
