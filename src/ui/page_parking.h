#pragma once
// Telling parked page content from live content. The page cache parks a page it keeps by marking
// its top-level nodes; everything below such a node is parked too, and no pass, refresh or lookup
// of the live page should touch it.

#include "engine/node.h"

#include <string_view>
#include <vector>

namespace page_parking {

inline constexpr std::string_view MARK = "page_cached";

// Whether the node or a node above it is parked.
bool parked(const Node *node);
// Every node below `surface` (not `surface`), depth first in child order, never entering a parked
// subtree; empty when the surface is missing or parked.
std::vector<Node *> live(Node *surface);
// The same, only the nodes of kind T.
template <class T> std::vector<T *> live(Node *surface) {
    std::vector<T *> out;
    for (Node *node : live(surface))
        if (auto *t = dynamic_cast<T *>(node))
            out.push_back(t);
    return out;
}

} // namespace page_parking
