#pragma once
// What the game needs of the feature modules, as plain records of function pointers. Each feature
// declares its records in its own header (`runes::SAVED`, `runes::STAT_STEP`); the one list in
// src/composition/feature_list.cpp names each feature once, in the saved-state check's order, so adding
// a feature touches its own files and one line there. The save folder reads the list through
// `shipped_features()` and never includes a feature.
//
// The list is constant: nothing in it changes after start-up, and several game states share it.

#include "base/json.h"
#include "base/save_check.h"
#include "base/validator_kit.h"
#include "game/stat_hooks.h"

#include <array>
#include <span>
#include <string_view>

class ContentDB;
class GameState;

// A feature's saved sub-state: the key it owns in the saved `state` and its check of the whole
// document (a check may look past its own key, e.g. at the wallets).
struct SavedFeature {
    std::string_view key;
    bool (*valid)(const Dict &state, SaveCheck &check);
};

// One migration step; the ledger `migrations_applied` names it by `id`.
struct SaveMigrationStep {
    std::string_view id;
    void (*run)(Dict &document, const ContentDB &data);
};

// A step on a document being read, before its migrations: it may only read what the game state fixed
// when it was made, as the save thread runs it too. `game` may be null.
struct SaveReadRepair {
    void (*run)(const GameState *game, Dict &state);
};

// A step on the state a load has just taken from the file.
struct LoadStep {
    void (*run)(GameState &game, Dict &state);
};

// One feature as the list names it: its saved sub-state (no key when it saves nothing of its own) and
// its steps in the hero stat recalculation, each placed by its own point and order.
struct Feature {
    SavedFeature saved{};
    std::array<const StatStep *, 4> stat_steps{};
};

struct FeatureList {
    std::span<const Feature> features;
    // The features' saved sub-states, in the order the saved-state check runs them, before the core keys.
    std::span<const SavedFeature> saved;
    // In the order they apply.
    std::span<const SaveMigrationStep> migrations;
    std::span<const SaveReadRepair> read_repairs;
    // Right after the state is taken, before the profile and the counters are read from it.
    std::span<const LoadStep> load_steps;
    // After the story is reconciled: the daily resets a loaded state catches up on.
    std::span<const LoadStep> load_resets;
};

// The game's features, defined at the composition root.
const FeatureList &shipped_features();

// The check of an instance module's sub-state, reached through the game state that owns it; a check
// without one has no runtime to ask and refuses rather than passing unjudged.
template <class Runtime>
bool runtime_valid(const Runtime *runtime, std::string_view key, const Dict &state, SaveCheck &check) {
    if (!runtime)
        return validator_kit::fail(check, key, "no runtime to judge it");
    return runtime->valid(state, check);
}
