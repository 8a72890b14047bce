#pragma once
// A deferred call that many asks in one frame run once: a refresh queued from several resizes.

#include "engine/tree.h"

#include <functional>
#include <utility>

// Defers `fn` on `tree` for `owner` unless `queued` says it already waits; `queued` is the owner's
// flag, cleared just before `fn` runs so that `fn` may ask again.
inline void defer_once(Tree &tree, const Node *owner, bool &queued, std::function<void()> fn) {
    if (queued)
        return;
    queued = true;
    tree.defer(owner, [&queued, fn = std::move(fn)] {
        queued = false;
        fn();
    });
}
