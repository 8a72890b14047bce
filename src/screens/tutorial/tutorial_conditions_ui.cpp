/*
 * Answers the tutorial's questions about the live widget tree: whether a named widget is on
 * screen, whether something lies over it, and which window is open. find_visible tries the names
 * in order and leaves the walk to widget_search, which asks occluded only about candidates that
 * passed the other tests. The HostTree methods hand the host's state to these free functions and
 * keep no results, so every call sees the tree as it is now.
 */
#include "screens/tutorial/tutorial_conditions_ui.h"

#include "combat/combat_state.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

namespace tutorial_conditions_ui {

namespace {

bool widget_sized(const Control &c) {
    const Rect2 r = c.global_rect();
    return r.size.x > 0 && r.size.y > 0;
}

// An empty marker accepts any widget. Otherwise the metadata must hold a real boolean true; a
// missing key or a number 1 does not count.
bool widget_marked(const Control &c, std::string_view marker) {
    if (marker.empty())
        return true;
    const Value *v = c.meta().if_contains(marker);
    return v && v->is_bool() && v->get_bool();
}

// Depth first, parent before children, and the root itself is never tested. A match that is
// hidden, unsized, unmarked or covered does not end the search: its children and later siblings
// are still tried.
Control *widget_search(const Node &root, std::string_view pattern, std::string_view marker, bool uncovered) {
    for (int i = 0; i < root.child_count(); ++i) {
        Node *n = root.child(i);
        auto *c = dynamic_cast<Control *>(n);
        if (c && Node::name_matches(c->name(), pattern) && c->is_visible_in_tree() && widget_sized(*c) &&
            widget_marked(*c, marker) && (!uncovered || !occluded(*c)))
            return c;
        if (Control *found = widget_search(*n, pattern, marker, uncovered))
            return found;
    }
    return nullptr;
}

bool widget_paints(const Control &c) {
    return dynamic_cast<const Panel *>(&c) || dynamic_cast<const PanelContainer *>(&c) ||
           dynamic_cast<const ColorRect *>(&c) || dynamic_cast<const TextureRect *>(&c) ||
           dynamic_cast<const NinePatchRect *>(&c) || dynamic_cast<const Button *>(&c);
}

// A container that ignores the pointer can still cover through a child, so the children under the
// point are asked in turn. The caller has already checked that the point lies inside `c`.
bool widget_opaque_at(const Control &c, Vec2 point) {
    if (c.mouse_filter() != MouseFilter::Ignore && widget_paints(c))
        return true;
    for (int i = 0; i < c.child_count(); ++i) {
        const auto *child = dynamic_cast<const Control *>(c.child(i));
        if (child && child->is_visible() && child->global_rect().contains(point) &&
            widget_opaque_at(*child, point))
            return true;
    }
    return false;
}

bool widget_covers(const Control &sibling, Vec2 point) {
    if (!sibling.is_visible() || sibling.top_layer() > 0)
        return false;
    if (sibling.child_count() == 0 && sibling.mouse_filter() == MouseFilter::Ignore)
        return false;
    return sibling.global_rect().contains(point) && widget_opaque_at(sibling, point);
}

} // namespace

// The order of names outranks the place: the first name found anywhere under the root beats the
// second name inside the window. A null window leaves just the root to search.
Control *find_visible(Node &root, Control *window, const std::vector<std::string> &names,
                      std::string_view marker, bool uncovered) {
    for (const std::string &name : names) {
        if (name.empty())
            continue;
        if (window)
            if (Control *found = widget_search(*window, name, marker, uncovered))
                return found;
        if (Control *found = widget_search(root, name, marker, uncovered))
            return found;
    }
    return nullptr;
}

Control *find_visible(ScreenHost &host, const std::vector<std::string> &names, std::string_view marker,
                      bool uncovered) {
    return find_visible(host, host.modals().overlay(), names, marker, uncovered);
}

// Climbs from the widget to the root and at each level tests the siblings after it, which are
// drawn over it: for child 2 of 5, children 3 and 4. Only the centre is tested, so a widget with a
// covered edge still counts as free.
bool occluded(const Control &widget) {
    const Vec2 centre = widget.global_rect().center();
    for (const Node *n = &widget; n->parent(); n = n->parent()) {
        const Node *parent = n->parent();
        for (int i = n->index() + 1; i < parent->child_count(); ++i)
            if (const auto *sibling = dynamic_cast<const Control *>(parent->child(i));
                sibling && widget_covers(*sibling, centre))
                return true;
    }
    return false;
}

bool window_open(const ScreenHost &host) {
    const Control *open = host.modals().overlay();
    return open && open->is_visible_in_tree();
}

std::string window_title(const ScreenHost &host) {
    if (!window_open(host))
        return {};
    const Label *title = host.modals().modal_title_text();
    return title ? title->text() : std::string();
}

int64_t HostTree::page_index() const {
    return host_.routes().page_index();
}

bool HostTree::window_open() const {
    return tutorial_conditions_ui::window_open(host_);
}

std::string HostTree::window_title() const {
    return tutorial_conditions_ui::window_title(host_);
}

std::string HostTree::combat_mode() const {
    const GameState *game = host_.session().game();
    // Without a game the mode reads "field".
    return game ? std::string(text_of(game->combat().mode)) : std::string("field");
}

bool HostTree::finds(const std::vector<std::string> &names, std::string_view marker, bool uncovered) const {
    return find_visible(host_, names, marker, uncovered) != nullptr;
}

} // namespace tutorial_conditions_ui
