#pragma once
// The equipment collection: weapon and talisman types held as copies with one enhancement level per
// type, the two Deathless pieces grown by awakening, and the Soul Splinters wallet (`cubes`). All
// lasting data is in the saved sub-state `equipment_collection`; the game state keeps one instance for
// its life, and the instance holds only caches.
//
// The content documents are read once with the content database and shared by every instance; the
// contract is prepared (paperdoll icons) while it is read. The four stat summaries are memoised per instance
// by the sorted print of the sub-state's `types` and `equipped`.
//
// Threads: everything runs on the main thread except `valid`, which the save thread calls on the live
// instance. It reads only the shared documents and the candidate, never the memo, so the main thread
// may keep playing meanwhile.

#include "base/files.h"
#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "combat/strike_hooks.h"
#include "game/content_documents.h"
#include "game/feature_kit.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/saved_state.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

class EquipmentCollection {
public:
    static constexpr RuntimeSlot RUNTIME_SLOT{2, "equipment collection"};
    static constexpr std::string_view KEY = "equipment_collection";
    // The first of its documents; the others are read with it.
    static constexpr std::string_view PATH = "data/equipment/collection_contract.json";
    static constexpr int64_t LIMIT = 1'000'000'000'000;
    static constexpr int64_t MAX_COMBINE_QUANTITY = 1'000'000;
    static constexpr int64_t MAX_QUOTE = 1'000'000'000'000'000;

    struct Content;

    // The documents of `db` (none without one: every definition is then empty and saved collections
    // fail the check).
    explicit EquipmentCollection(const ContentDB *db = nullptr);
    // Over documents read apart from a database, as `read` gives them.
    explicit EquipmentCollection(std::shared_ptr<const Content> content);
    // The documents of `pack` prepared with `swords`, the paperdoll look's ready swords.
    static std::shared_ptr<const Content> read(FileSystem &pack, const Dict &swords);
    ~EquipmentCollection();

    // Problems with the documents. The content database takes them once every document is there;
    // `untold_errors` are those it did not take (a document missing), which the game tells.
    const std::vector<std::string> &content_errors() const;
    const std::vector<std::string> &untold_errors() const;
    // The shared parsed documents: screens read `awakening.rules.max_step` and pick types from
    // `contract.types`.
    const Dict &contract() const;
    const Dict &awakening() const;

    // Adds the sub-state of a new character when missing, and `first_weapon_claimed` when absent. The
    // writers of the sub-state here take a plain record or the saved state, whose entry they stamp.
    template <class State> void ensure(State &state) const;

    // Definitions, recipes and effects.
    Dict definition(std::string_view id) const;
    Dict immortal_definition(std::string_view id) const;
    Dict recipe_for(std::string_view id) const;
    Dict effects_at(std::string_view id, int64_t level, int64_t step = 0) const;
    static bool _discovered(const Dict &record);
    // A whole number from 0 to LIMIT (integer or finite whole real).
    static bool integer(const Value *value);

    // Rows for the screens (full) and for the summaries (light); both ensure the sub-state.
    List rows(Dict &state, std::string_view category) const;
    Dict row(Dict &state, std::string_view id) const;
    Dict light_row(Dict &state, std::string_view id) const;

    // The equipped weapon when it really counts (owned, with effects and an icon), else "".
    std::string active_weapon(const Dict &state) const;
    // Art of the held weapon, "" without one.
    std::string held_art(const Dict &state) const;

    // Stat summaries, memoised.
    // {owned_percent, equipped_percent, total_percent, raw_total_percent, owned_types, active_weapon}
    Dict weapon_bonus(const Dict &state) const;
    double owned_critical_percent(const Dict &state) const;
    // {owned_percent, equipped_percent, total_percent}
    Dict talisman_bonus(const Dict &state) const;
    // Discovered weapon types to {enhancement_level, discovered}; empty while none is discovered.
    Dict weapon_power(const Dict &state) const;
    // {gold_percent, exp_percent, mana_percent, mana_regen_percent}
    Dict awakening_bonus(const Dict &state) const;
    // Adds `awakening_bonus(state)` to the stats.
    void apply_awakening(HeroStats &stats, const Dict &state) const;
    // The arithmetic of `apply_awakening` for a given bonus; stores it as `equipment_awakening`.
    static void apply_awakening_bonus(HeroStats &stats, const Dict &bonus);

    // Equipping and the first weapon.
    Dict equip_weapon(GameState &game, std::string_view id, int64_t expected_revision) const;
    Dict equip_talisman(GameState &game, std::string_view id, int64_t expected_revision) const;
    template <class State> bool grant_first_weapon(State &state) const;
    // Owned copies of a type, 0 without a record.
    static int64_t owned_copies(const Dict &state, std::string_view id);
    // Adds copies of a type (at most LIMIT in all) and marks it discovered, making the sub-state first
    // when missing; the draws, the milestone rewards and the kill drops pay through it and then raise
    // the revision once.
    template <class State> void grant_copies(State &state, std::string_view id, int64_t copies) const;
    template <class State> static void raise_revision(State &state);
    Dict claim_first_weapon(GameState &game, int64_t expected_revision) const;
    std::string material_name(std::string_view locale = "en") const;

    // Enhancement.
    int64_t enhance_cap(const Dict &state, std::string_view category) const;
    int64_t max_enhance_level(const Dict &collection, std::string_view category) const;
    Dict _enhance_quote(const Dict &state, std::string_view source_id, std::string_view category,
                        int64_t level) const;
    Dict enhance(GameState &game, std::string_view id, int64_t expected_revision) const;

    // Combination.
    // The previews make the sub-state first when missing, as `ensure` does, and only read then.
    template <class State> Dict combine_preview(State &state, std::string_view id, int64_t quantity) const;
    Dict combine(GameState &game, std::string_view id, int64_t quantity, int64_t expected_revision) const;
    Dict batch_combine(GameState &game, std::string_view category) const;
    template <class State> bool can_batch_combine(State &state, std::string_view category) const;

    // Awakening and refinement.
    Dict awaken_quote(const Dict &state, std::string_view id) const;
    Dict awaken(GameState &game, std::string_view id, int64_t expected_revision) const;
    Dict refine_table(std::string_view id) const;
    template <class State> Dict refine_preview(State &state, std::string_view id) const;
    Dict refine(GameState &game, std::string_view id, int64_t expected_revision) const;
    static int64_t roll_refine(const List &amounts, const List &weights, double u);

    // True without the sub-state; otherwise its rules. Reads only the documents and the candidate.
    bool valid(const Dict &state, SaveCheck &check, bool allow_empty_equipped = false) const;
    // Load repair: clears equipped ids of undiscovered types and answers the categories cleared.
    List recover_empty_equipped(Dict &state) const;

private:
    struct Memo;
    Memo &memo(const Dict &state) const;
    template <class T, class Make>
    const T &memoised(const Dict &state, std::optional<T> Memo::*slot, Make make) const;
    Dict light(const Dict &state, std::string_view id) const;

    // Only for documents read apart from a database; otherwise the database holds them.
    std::shared_ptr<const Content> own_;
    const Content *content_ = nullptr;
    std::unique_ptr<Memo> memo_;
};

namespace equipment_collection {
// Its documents, read once with the content database and prepared with the paperdoll look's swords.
std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{EquipmentCollection::PATH, load_content, nullptr};
// The greatsword art by art key, as the database read it (an empty record without one).
const Dict &greatsword_art(const ContentDB *db);
// The attack curve's `level_values` (100,000 is a factor of 1), which the seal mantles share; empty
// without the documents.
std::vector<int64_t> attack_curve(const ContentDB *db);
// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{EquipmentCollection::KEY, valid_saved};
// A read save's worn collection items that are gone come off before its migrations.
void repair_read(const GameState *game, Dict &state);
// A loaded state gets the sub-state when it has none.
void ensure_loaded(GameState &game, Dict &state);
inline constexpr SaveReadRepair READ_REPAIR{repair_read};
inline constexpr LoadStep LOAD_STEP{ensure_loaded};

// What the fight asks of it (src/combat/fight_payouts.h): the Soul Splinters wallet (`cubes`, from 0
// to the currency cap) and the first weapon a cleared field cycle grants.
int64_t soul_splinters(const Dict &state);
int64_t add_soul_splinters(GameState &game, int64_t amount);
void grant_first_weapon_on_cycle(GameState &game);
inline constexpr SplinterWallet SPLINTERS{soul_splinters, add_soul_splinters};
inline constexpr GameStep CYCLE_CLEARED{grant_first_weapon_on_cycle};

// What the fight asks of the collection: the weapon a swing is made with ("" when none is active).
std::string collection_weapon(const GameState &game);
// A new character starts with it the same way.
inline constexpr LoadStep NEW_CHARACTER{ensure_loaded};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .chest_cycle_cleared = placed<30, CYCLE_CLEARED>,
    .splinters = SPLINTERS,
};
inline constexpr FeatureStrikes FEATURE_STRIKES{
    .collection_weapon = collection_weapon,
};

// The runtime the game state keeps: the collection read from the content database.
std::unique_ptr<EquipmentCollection> make_runtime(GameState &game);
inline constexpr FeatureRuntime RUNTIME =
    feature_kit::owned_runtime<EquipmentCollection, make_runtime, &EquipmentCollection::untold_errors>(70);

// The tester panel's grants that edit only this feature (src/game/debug_grant.h).
// Every weapon and talisman owned once at least; the worn blade at no copies.
debug_grants::Done debug_all_gear(GameState &game);
debug_grants::Done debug_zero_worn_blade(GameState &game);
inline constexpr Placed<DebugGrant> DEBUG_GRANTS[] = {
    {100, {"All gear", debug_all_gear}},
    {200, {"Blade 0 copies", debug_zero_worn_blade}},
};

// The totals it gives the hero stat recalculation.
Dict weapon_reading(const GameState &game);
Dict critical_reading(const GameState &game);
Dict talisman_reading(const GameState &game);
Dict awakening_reading(const GameState &game);
inline constexpr Placed<StatReader> STAT_READERS[] = {
    {10, {StatInput::CollectionWeapon, weapon_reading}},
    {50, {StatInput::CollectionCritical, critical_reading}},
    {70, {StatInput::Talisman, talisman_reading}},
    {90, {StatInput::EquipmentAwakening, awakening_reading}},
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "equipment_collection",
    .saved = SAVED,
    .stat_readers = STAT_READERS,
    .read_repairs = placed<10, READ_REPAIR>,
    .load_steps = placed<10, LOAD_STEP>,
    .new_character = placed<40, NEW_CHARACTER>,
    .content = placed<590, CONTENT>,
    .runtimes = placed<30, RUNTIME>,
    .strikes = &FEATURE_STRIKES,
    .payouts = &FEATURE_PAYOUTS,
    .grants = DEBUG_GRANTS,
};

} // namespace equipment_collection
