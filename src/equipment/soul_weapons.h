#pragma once
// Soul weapons: a fixed list of recipes, each forged once from regional essence and, for most, a spare
// copy of a collection weapon. Clearing a recipe's stage earns its blueprint; one forged soul weapon is
// held in hand and adds its flat attack; a forged one can be broken down again for Pale souls. The
// game state keeps one runtime for its life in a runtime slot; screens reach it through the game
// state's facades and read `recipes` and `order` directly.
//
// "data/economy/soul_weapons.json" is read once per packaged root and shared. Threads: `valid` runs on
// the save thread and reads only that document and the candidate.

#include "base/files.h"
#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/feature_kit.h"
#include "game/features.h"
#include "game/saved_state.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameState;
class EquipmentCollection;

class SoulWeapons {
public:
    static constexpr RuntimeSlot RUNTIME_SLOT{3, "soul weapons"};
    static constexpr std::string_view KEY = "soul_weapons";
    static constexpr std::string_view PATH = "data/economy/soul_weapons.json";
    static constexpr int64_t ESSENCE_LIMIT = 1'000'000'000'000;
    static constexpr int64_t REVISION_LIMIT = 1'000'000'000'000'000;
    // The regional essence wallets a recipe may cost.
    static constexpr std::string_view SOULS[] = {"essence_grave", "essence_shadow", "essence_ember",
                                                 "essence_pale"};

    // The document of `pack` (none without one: saved soul weapons then fail the check). `collection`
    // judges the offered weapon ids; without it every offered weapon is a content error.
    explicit SoulWeapons(const ContentDB *db = nullptr, const EquipmentCollection *collection = nullptr);
    ~SoulWeapons();

    const std::vector<std::string> &content_errors() const;
    // Recipe id to recipe, and the ids in list order.
    const Dict &recipes() const;
    const std::vector<std::string> &order() const;
    // The recipe of `id`, or null.
    const Dict *recipe(std::string_view id) const;
    // The recipe's `result_icon` when the packaged image exists, else "".
    std::string icon(std::string_view id) const;

    // Creates and normalises the sub-state and grants the blueprints of cleared stages; of the saved
    // state it stamps that one entry.
    template <class State> void ensure(State &state) const;
    // True without the sub-state; otherwise its rules. Reads only the document and the candidate.
    bool valid(const Dict &state, SaveCheck &check) const;

    // The soul weapon in hand ("" without one), its attack (0 unless it is owned) and the highest
    // recipe index owned (-1 for none).
    std::string equipped_id(const Dict &state) const;
    double attack_bonus(const Dict &state) const;
    int64_t best_index(const Dict &state) const;
    bool owned(const Dict &state, std::string_view id) const;

    // Forging: the offered weapon's cost, the preview a screen shows and the forge itself, which
    // refuses a proposal taken before the soul weapons last changed.
    Dict weapon_cost(GameState &game, const Dict &recipe) const;
    Dict preview(GameState &game, std::string_view id) const;
    Dict craft(GameState &game, std::string_view id, const Dict &proposal) const;

    // Breaking down returns Pale souls; equipping "" puts the soul weapon away.
    int64_t refund(const GameState &game, std::string_view id) const;
    Dict disassemble(GameState &game, std::string_view id) const;
    Dict equip(GameState &game, std::string_view id) const;

    struct Content;

private:
    const Content *content_ = nullptr; // the content database's, which outlives the game's parts
    std::vector<std::string> own_errors_;
};

namespace soul_weapons {
// Its content document, read once with the content database.
std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{SoulWeapons::PATH, load_content, nullptr};
// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{SoulWeapons::KEY, valid_saved};
// A new character starts with the sub-state.
void ensure_new(GameState &game, Dict &state);
inline constexpr LoadStep NEW_CHARACTER{ensure_new};

// The runtime the game state keeps: the recipes read from the content database, over the game's equipment
// collection.
std::unique_ptr<SoulWeapons> make_runtime(GameState &game);
inline constexpr FeatureRuntime RUNTIME =
    feature_kit::owned_runtime<SoulWeapons, make_runtime, &SoulWeapons::content_errors>(80);

// The totals it gives the hero stat recalculation.
Dict stat_reading(const GameState &game);
inline constexpr Placed<StatReader> STAT_READERS[] = {
    {40, {StatInput::SoulWeapon, stat_reading}},
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "soul_weapons",
    .saved = SAVED,
    .stat_readers = STAT_READERS,
    .new_character = placed<20, NEW_CHARACTER>,
    .content = placed<70, CONTENT>,
    .runtimes = placed<40, RUNTIME>,
};

} // namespace soul_weapons
