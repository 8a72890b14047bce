/*
 * Steers work that goes over a whole surface: marks are metadata on nodes, the walk prunes cached
 * or dying branches, and a deferred run is guarded by a mark of its own. Liveness is tested when
 * the run fires, since the surface can be freed, removed or parked in between.
 */
#include "ui/screen_pass.h"

#include "engine/control.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "ui/page_parking.h"

#include <string>

namespace screen_pass {

bool marked(const Node &node, std::string_view mark) {
    if (!node.has_meta(mark))
        return false;
    Value v = node.get_meta(mark);
    return !v.is_null() && !(v.is_bool() && !v.as_bool());
}

bool parked(const Node &node) {
    return page_parking::parked(&node);
}

bool live(const NodeRef &ref) {
    Node *n = ref.get();
    return n && n->inside_tree() && !n->queued_for_freeing() && !parked(*n);
}

namespace {
void walk_below(Node &node, const std::function<bool(Node &)> &visit) {
    for (Node *child : node.children()) {
        // A skipped child takes its subtree with it. The root is not tested, so a walk started on
        // a parked page still visits its children.
        if (marked(*child, PAGE_CACHED) || child->queued_for_freeing())
            continue;
        if (visit(*child))
            walk_below(*child, visit);
    }
}
} // namespace

void walk(Node &root, const std::function<bool(Node &)> &visit) {
    walk_below(root, visit);
}

void later(const NodeRef &surface, std::string_view pending, std::function<void(Node &)> pass, int frames) {
    Node *node = surface.get();
    if (!node || !node->inside_tree() || marked(*node, pending))
        return;
    node->set_meta(pending, true);
    // The callback outlives this call, so it owns a copy of the name instead of a view.
    std::string key(pending);
    auto run = [surface, key, pass = std::move(pass)] {
        Node *n = surface.get();
        if (!n)
            return;
        // Cleared before the liveness test: a surface parked by now would otherwise keep the mark
        // and have later requests refused.
        n->remove_meta(key);
        if (!live(surface))
            return;
        if (auto *c = dynamic_cast<Control *>(n))
            if (UiContext *ui = c->ui())
                ui->run_layout();
        pass(*n);
    };
    if (frames > 0)
        node->tree()->after_frames(node, frames, std::move(run));
    else
        node->tree()->defer(node, std::move(run));
}

} // namespace screen_pass
