/*
 * Reads the parking mark from the node tree: one check climbs through the parents, the other walks
 * down and drops marked subtrees whole, so nodes below a mark need none of their own.
 */
#include "ui/page_parking.h"

namespace page_parking {

namespace {
bool marked(const Node &node) {
    if (!node.has_meta(MARK))
        return false;
    const Value v = node.get_meta(MARK);
    // A null or false mark counts as unmarked; other values park the node.
    return !v.is_null() && !(v.is_bool() && !v.as_bool());
}

void collect(Node &node, std::vector<Node *> &out) {
    for (Node *child : node.children()) {
        if (marked(*child))
            continue;
        out.push_back(child);
        collect(*child, out);
    }
}
} // namespace

bool parked(const Node *node) {
    for (const Node *n = node; n; n = n->parent())
        if (marked(*n))
            return true;
    return false;
}

std::vector<Node *> live(Node *surface) {
    std::vector<Node *> out;
    if (!surface || parked(surface))
        return out;
    collect(*surface, out);
    return out;
}

} // namespace page_parking
