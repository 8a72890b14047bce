#pragma once
// A battle view on a phone's canvas over a packaged root: the files, the resource cache, the
// platform and the tree it needs. Scenes build their game first and then `open` the view, so what
// the view reads when it enters the tree is already there.

#include "base/clock.h"
#include "base/files.h"
#include "engine/app.h"
#include "engine/platform.h"
#include "engine/resources.h"
#include "engine/tree.h"

#include <string>

template <class View> struct PackedView {
    PackFileSystem files;
    ManualClock clock;
    ResourceCache cache{files, clock};
    FixedPlatform platform;
    Tree tree;
    View *view = nullptr;

    explicit PackedView(const std::string &root = DRAVIK_PACK_DIR) : files(root) {}
    ~PackedView() { tree.set_service<ResourceCache>(nullptr); }
    PackedView(const PackedView &) = delete;
    PackedView &operator=(const PackedView &) = delete;

    // The view, filling a canvas stretched onto `pixels` as a running game reports it.
    View &open(Vec2i pixels) {
        platform.pixels = pixels;
        platform.view = view_size_for(pixels);
        tree.set_platform(&platform);
        tree.set_service<ResourceCache>(&cache);
        view = tree.root().make_child<View>();
        view->set_size(platform.view);
        return *view;
    }
};
