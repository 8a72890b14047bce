#pragma once
// The one table of threaded resource loads, keyed by packaged path exactly as callers spell it.
// Modules open loads early and collect them later (the boot loader, the loading view, the art
// cache, the audio player, the quit paths); any of them may collect a load another one opened, and
// whoever takes it first closes it. `take` always yields the resource when it can be had: the
// threaded result, or else a blocking load. Every open load is collected before the app quits.
//
// The process runs one app, so the table is process-wide: the shell installs its loader when the
// interface opens and removes it before the loader goes. Main thread only; only the loads
// themselves run on the loader's workers.

#include "engine/loader.h"
#include "engine/resources.h"

#include <string_view>

class Tree;

namespace thread_load {

// The loader the table opens its loads on; null forgets every open request.
void install(Loader *loader);
Loader *installed();

// True when a request for the path is open after the call; a second request starts no second
// load. False for an empty path, a resource already in memory, a missing file or a refusal.
bool request(std::string_view path);
bool is_open(std::string_view path);
// Invalid when no request is open. While the load is in progress, `progress` (when given) gets
// its ratio from 0 to 1; otherwise it is left as it was.
LoadStatus status(std::string_view path, float *progress = nullptr);
// No threaded load of the path is still running.
bool ready(std::string_view path);

// The resource, closing the request: waits for a load still in progress; a failed load, or no
// open request, is made good by a blocking load. None when the file cannot be had.
Resource take(std::string_view path);
// A picture a module may find prefetched: through the table when a loader is installed (an open
// request is handed over), else read from `files` now; none when the file cannot be had.
TextureRef take_texture(std::string_view path, ResourceCache *files);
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
size_t open_count();

} // namespace thread_load
