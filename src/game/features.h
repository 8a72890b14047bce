#pragma once
// What the game needs of the feature modules, as plain records of function pointers. Each feature
// declares its one record in its own header (`runes::FEATURE`): its saved sub-state, stat steps, save
// steps, content documents and its hooks into the fight and the stage finish, each hook placed in its
// list by its own order key. The one list in src/composition/feature_list.h names each feature once, in
// the saved-state check's order, and every other list is flattened from it at compile time, so adding a
// feature touches its own files and one line there. The save folder reads the list through
// `shipped_features()` and never includes a feature.
//
// The list is constant: nothing in it changes after start-up, and several game states share it.

#include "base/json.h"
#include "base/save_check.h"
#include "base/validator_kit.h"
#include "game/content_documents.h"
#include "game/debug_grant.h"
#include "game/stat_hooks.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class ContentDB;
class GameState;
class RuntimeSlots;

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

// A hook and its place in its list, lower first. The shipped hooks are numbered in tens, so a new one
// can sit between two without renumbering them; two hooks of one list never share a key. A feature that
// places two hooks of one list names them, so the written hook order tells them apart.
template <class Hook> struct Placed {
    uint16_t order = 0;
    Hook hook{};
    std::string_view name{};
};

// A list of one placed hook, for the records: `.load_steps = placed<20, LOAD_STEP>`.
template <uint16_t Order, const auto &Hook>
inline constexpr std::array placed{Placed<std::remove_cvref_t<decltype(Hook)>>{Order, Hook}};

// A question the game asks once, which one feature answers: the answering feature names it in its
// record, and the flattening takes the one record that does (none or two stop the build).
template <class Answering> struct Answer {
    Answering answer{};
    bool given = false;
    constexpr Answer() = default;
    constexpr Answer(Answering held) : answer(held), given(true) {}
};

// A runtime a feature keeps per game state, made once when the game's parts are, in its list's order,
// put in its typed slot at once (so a later one may reach it) and taken down in the reverse order.
// `make` is given the region quests the game state read for the story. A runtime whose content can be
// wrong reports it through `errors`, at `errors_order` among the others, as start-up lists the problems
// in an order of its own (feature_kit.h writes these records).
struct FeatureRuntime {
    void *(*make)(GameState &game, const Dict &region_quests) = nullptr;
    void (*put)(RuntimeSlots &slots, void *made) = nullptr;
    void (*destroy)(void *made) = nullptr;
    void (*errors)(const void *made, std::vector<std::string> &out) = nullptr;
    uint16_t errors_order = 0;
    bool reports = false;
    // The name of the slot it takes, for the written hook order.
    std::string_view slot{};
};

// A step once every runtime is made: a feature lends a runtime below it what that runtime asks of it.
struct RuntimeLink {
    void (*run)(GameState &game);
};

// The hooks whose types live above this folder, each defined beside the hooks it holds.
struct FeatureStrikes;    // combat/strike_hooks.h
struct FeaturePayouts;    // combat/fight_payouts.h
struct FeatureFinishes;   // rewards/stage_finish_steps.h
struct FeatureEconomy;    // equipment/economy_hooks.h
struct FeatureOffers;     // shop/offer_hooks.h
struct FeatureTrialLeave; // combat/trial_leave.h
struct FeatureBuild;      // hero/build_fingerprint.h
namespace best_gear {
struct FeatureKinds; // equipment/best_gear.h
}

// The records are read in constant expressions, where GCC with the null sanitizer cannot compare an
// object's address with null: a record says what it holds by count and flag, never by a null pointer.
struct FeatureStatSteps {
    std::array<const StatStep *, 4> steps{};
    size_t count = 0;
    constexpr FeatureStatSteps() = default;
    template <class... Step>
    constexpr FeatureStatSteps(const Step *...given) : steps{given...}, count(sizeof...(Step)) {}
    constexpr const StatStep *const *begin() const { return steps.data(); }
    constexpr const StatStep *const *end() const { return steps.data() + count; }
};

// One of a record's parts whose type lives above this folder; `given` when the record holds it.
template <class Part> struct FeaturePart {
    const Part *part = nullptr;
    bool given = false;
    constexpr FeaturePart() = default;
    constexpr FeaturePart(const Part *held) : part(held), given(true) {}
    FeaturePart(std::nullptr_t) = delete;
};

// One feature as the list names it: its saved sub-state (no key when it saves nothing of its own), its
// steps in the hero stat recalculation (each placed by its own point and order) and its placed hooks.
struct Feature {
    std::string_view name;
    SavedFeature saved{};
    FeatureStatSteps stat_steps{};
    // The totals it gives the recalculation's arithmetic, one reader for each input of the game.
    std::span<const Placed<StatReader>> stat_readers{};
    std::span<const Placed<SaveMigrationStep>> migrations{};
    std::span<const Placed<SaveReadRepair>> read_repairs{};
    std::span<const Placed<LoadStep>> load_steps{};
    std::span<const Placed<LoadStep>> load_resets{};
    // A new character's steps before the starter items, and those after its story is set.
    std::span<const Placed<LoadStep>> new_character{};
    std::span<const Placed<LoadStep>> new_character_after_story{};
    std::span<const Placed<ContentDocument>> content{};
    std::span<const Placed<FeatureRuntime>> runtimes{};
    std::span<const Placed<RuntimeLink>> runtime_links{};
    FeaturePart<FeatureStrikes> strikes{};
    FeaturePart<FeaturePayouts> payouts{};
    FeaturePart<FeatureFinishes> finishes{};
    FeaturePart<FeatureEconomy> economy{};
    FeaturePart<FeatureOffers> offers{};
    FeaturePart<FeatureTrialLeave> trial_leave{};
    // The tester panel's grants, placed among the panel's buttons by their keys.
    std::span<const Placed<DebugGrant>> grants{};
    FeaturePart<FeatureBuild> build{};
    FeaturePart<best_gear::FeatureKinds> best_gear{};
};

struct FeatureList {
    std::span<const Feature *const> features;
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
