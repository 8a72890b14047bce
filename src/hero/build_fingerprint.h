#pragma once
// The hook point of the build fingerprint and the hero snapshot (src/hero/build_fingerprint.cpp).
// A feature whose saved state decides the hero's fighting power contributes a piece of the
// fingerprint, declared in its own header; the composition root (src/composition/stat_hooks.cpp)
// lists the pieces and binds what the snapshot draws of the features.

#include "base/json.h"
#include "game/features.h"

#include <cstdint>
#include <span>
#include <string_view>

class GameState;

// A feature's piece: the key it fills in the fingerprint's input. A null value leaves the key out, so
// a feature the player has not started does not change the fingerprint.
struct FingerprintPiece {
    std::string_view key;
    Value (*value)(const GameState &game);
};

struct BuildFingerprintList {
    std::span<const FingerprintPiece> pieces;
    // The hero snapshot's worn garb rank for the paperdoll, and the first mount; 0 for none.
    int64_t (*worn_garb)(const GameState &game);
    int64_t (*mount)(const GameState &game);
};

// A feature's pieces, each placed by its order key, and its answer to the first mount.
struct FeatureBuild {
    std::span<const Placed<FingerprintPiece>> pieces{};
    Answer<decltype(BuildFingerprintList::mount)> mount{};
};

// The game's list, flattened from the feature list at the composition root.
const BuildFingerprintList &shipped_build_fingerprint();
