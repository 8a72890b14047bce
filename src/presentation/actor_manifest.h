#pragma once
// The actor manifest: the packaged sprite document of every battle actor (hero bodies, enemies,
// bosses, leaders, the minion, companions): its sheet, cell, foot point and clips. It is parsed at
// most once per tree into the tree's shared `Shared` (`Tree::shared`), and every reader in that tree
// (the boot prefetch, the atlas battle view, companion views and screens) reads that one document,
// so an actor added at run time is seen by all of them.
//
// A value in the document can move when it grows: hold what these answer for one call only.

#include "base/files.h"
#include "base/json.h"

#include <optional>
#include <string_view>

class Tree;

namespace actor_manifest {

inline constexpr std::string_view PATH = "assets/presentation/manifest.json";

// What a tree keeps of the manifest: none until it is read.
struct Shared {
    std::optional<Dict> document;
};

// The file's document, read now and kept nowhere; none when it is missing or no JSON object.
std::optional<Dict> read(FileSystem &pack);

// The tree's document, parsed from `pack` and kept when the tree holds none; empty when the file is
// missing or no JSON object (then nothing is kept and a later call looks again).
const Dict &doc(Tree &tree, FileSystem &pack);
// Its `actors`, empty when absent or not an object.
const Dict &actors(Tree &tree, FileSystem &pack);

// The kept document and its `actors` without touching a file; empty when none is kept or there is
// no tree.
const Dict &cached(const Tree *tree);
const Dict &cached_actors(const Tree *tree);
// The entry of one actor in the kept document, or null.
const Dict *cached_actor(const Tree *tree, std::string_view name);

// Adds (or replaces) a runtime actor in the tree's document, making the document (from `pack`,
// else empty) when none is kept yet.
void add_actor(Tree &tree, FileSystem &pack, std::string_view name, Dict entry);
// Keeps `document` in place of the tree's (a test that brings actors of its own); `forget` drops it.
void put(Tree &tree, Dict document);
void forget(Tree &tree);

} // namespace actor_manifest
