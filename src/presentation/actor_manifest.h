#pragma once
// The actor manifest: the packaged sprite document of every battle actor (hero bodies, enemies,
// bosses, leaders, the minion, companions): its sheet, cell, foot point and clips. It is parsed at
// most once per run into the shared slot `META` of the process-wide store, and every reader (the
// boot prefetch, the atlas battle view, companion views and screens) reads that one document, so an
// actor added at run time is seen by all of them.
//
// A value in the store can move when the store grows: hold what these answer for one call only.

#include "base/files.h"
#include "base/json.h"

#include <string_view>

namespace actor_manifest {

inline constexpr std::string_view PATH = "assets/presentation/manifest.json";
inline constexpr std::string_view META = "morvane_actor_manifest";

// The shared document, parsed from `pack` and stored when the slot holds none; empty when the file
// is missing or no JSON object (then nothing is stored and a later call looks again).
const Dict &doc(FileSystem &pack);
// Its `actors`, empty when absent or not an object.
const Dict &actors(FileSystem &pack);

// The stored document and its `actors` without touching a file; empty when none is stored.
const Dict &cached();
const Dict &cached_actors();
// The entry of one actor in the stored document, or null.
const Dict *cached_actor(std::string_view name);

// Adds (or replaces) a runtime actor in the shared document, making the document (from `pack`,
// else empty) when none is stored yet.
void add_actor(FileSystem &pack, std::string_view name, Dict entry);

// Drops the stored document (a test that brings a root of its own).
void forget();

} // namespace actor_manifest
