#pragma once
// The table of threaded resource loads, keyed by packaged path exactly as callers spell it.
// Modules open loads early and collect them later (the boot loader, the loading view, the art
// cache, the audio player, the quit paths); any of them may collect a load another one opened, and
// whoever takes it first closes it. `take` always yields the resource when it can be had: the
// threaded result, or else a blocking load. Every open load is collected before the app quits.
//
// The shell keeps the app's table as the tree's service and installs its loader when the interface
// opens, removing it before the loader goes; modules find it through the tree (`of`), and the
// holders that are no node keep the one their view handed them. Main thread only; only the loads
// themselves run on the loader's workers.

#include "engine/loader.h"
#include "engine/resources.h"

#include <set>
#include <string>
#include <string_view>

class Node;
class Tree;

namespace thread_load {

class Table {
public:
    // The loader the table opens its loads on; null forgets every open request.
    void install(Loader *loader);
    Loader *installed() const { return loader_; }

    // True when a request for the path is open after the call; a second request starts no second
    // load. False for an empty path, a resource already in memory, a missing file, a refusal or no
    // loader.
    bool request(std::string_view path);
    bool is_open(std::string_view path) const;
    // Invalid when no request is open. While the load is in progress, `progress` (when given) gets
    // its ratio from 0 to 1; otherwise it is left as it was.
    LoadStatus status(std::string_view path, float *progress = nullptr) const;
    // No threaded load of the path is still running.
    bool ready(std::string_view path) const;

    // The resource, closing the request: waits for a load still in progress; a failed load, or no
    // open request, is made good by a blocking load. None when the file cannot be had.
    Resource take(std::string_view path);
    // True when no request is left open: a finished one is taken and its resource dropped. Never
    // waits: a load in progress answers false and stays open.
    bool drop_if_done(std::string_view path);
    // `drop_if_done` for every open request whose path begins with `prefix`; loads in progress stay
    // open. Answers how many stay open.
    size_t drop_done_under(std::string_view prefix);
    // Takes every open request (waiting for each) and drops the resources.
    void settle_all();
    // Collects every open load, then asks the tree to quit.
    void quit(Tree &tree);

    // Requests open now.
    size_t open_count() const { return open_.size(); }

private:
    Loader *loader_ = nullptr;
    // Requests opened through this table and not yet closed.
    std::set<std::string, std::less<>> open_;
};

// The table of the tree `near` is in (its service); null outside a tree or without one.
Table *of(const Tree *tree);
Table *of(const Node &near);

// A picture a module may find prefetched: through the table when it has a loader (an open request
// is handed over), else read from `files` now; none when the file cannot be had.
TextureRef take_texture(Table *table, std::string_view path, ResourceCache *files);
// What a holder without a table answers: no request opens, nothing is in progress.
inline bool request(Table *table, std::string_view path) {
    return table && table->request(path);
}
inline bool ready(const Table *table, std::string_view path) {
    return !table || table->ready(path);
}
inline bool has_loader(const Table *table) {
    return table && table->installed();
}
// Collects every open load of the tree's table, then asks the tree to quit.
void quit(Tree &tree);

} // namespace thread_load
