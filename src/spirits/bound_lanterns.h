#pragma once
// Bound lanterns (spirits): the spirits the player owns, their three battle slots (slot 0 is the partner
// slot), their levels bought with Lantern Oil and Soul Splinters, and Level Sync. The game state makes
// one runtime per game state (trial and preview states make their own) and configures it from the
// content database when it is made; the content is never reloaded. Everything durable lives in the
// saved state under "bound_lanterns", read through `_saved` (a migrated working copy) and written only
// by `_commit`.
//
// The underscored members are called from outside: the growth rules call `_saved`, `_record`,
// `_usable`, `_commit`, `_integer` and `_number`; the role rules `_effective_level_of`; the reward
// applier and the battle presets `_saved` and `_sync_legacy`; the screens `_saved` and `_record`.
// Records: src/spirits/bound_lanterns.cpp; claiming, slots and levels:
// bound_lanterns_levels.cpp; Level Sync: bound_lanterns_sync.cpp; the battle hooks:
// bound_lanterns_battle.cpp.

#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "combat/strike_hooks.h"
#include "game/content_documents.h"
#include "game/feature_kit.h"
#include "game/features.h"
#include "game/stat_hooks.h"
#include "hero/build_fingerprint.h"
#include "spirits/spirit_role_rules.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
class SavedState;
struct Enemy;

namespace bound_lanterns {
inline constexpr std::string_view DATA_PATH = "data/progression/bound_lanterns.json";
inline constexpr std::string_view LEVEL_COSTS_PATH = "data/progression/spirit_level_costs_v1.json";

// The spirits document as the content database read it: the whole record once every rule of
// `content_problems` holds. A missing file stays here for the game state to report.
struct Content {
    Dict document;
    bool loaded = false;
    std::vector<std::string> errors;
};
// The price of each level in Lantern Oil and Soul Splinters: entry k - 1 takes level k to k + 1.
struct LevelCosts {
    std::vector<int64_t> oil;
    std::vector<int64_t> cubes;
    bool loaded = false;
    std::vector<std::string> errors;
};

// Every rule the document breaks, each naming `path` and the field; empty for a sound document.
std::vector<std::string> content_problems(const Dict &document, std::string_view path);

std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load_level_costs(FileSystem &files, std::vector<std::string> &errors);
// The offer rows that pay a spirit name one this document defines.
void resolve_offers(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{DATA_PATH, load_content, resolve_offers};
inline constexpr ContentDocument LEVEL_COSTS_CONTENT{LEVEL_COSTS_PATH, load_level_costs, nullptr};
} // namespace bound_lanterns

class BoundLanterns {
public:
    static constexpr RuntimeSlot RUNTIME_SLOT{7, "bound lanterns"};
    static constexpr std::string_view NAMESPACE = "bound_lanterns";
    static constexpr std::array<std::string_view, 9> ELEMENTS = {
        "fire", "ice", "lightning", "poison", "light", "dark", "water", "wind", "earth"};
    static constexpr std::array<std::string_view, 5> AXES = {"normal_level", "rarity", "unique_rank",
                                                             "awakening", "evolution_stage"};
    static constexpr bool WICK_RETIRED = true;
    static constexpr int64_t HIGHER_SPIRITS = 6;
    static constexpr int64_t SLOT_COUNT = 3;
    static constexpr int64_t REVISION_CAP = 1'000'000'000'000;
    static constexpr int64_t INSTANCE_CAP = 100'000;
    static constexpr int64_t LEVEL_MAX = 1'000'000;
    static constexpr double COOLDOWN_MAX = 3600.0;

    static constexpr const char *STALE_LANTERN = "Your lantern changed. Review it again.";
    static constexpr const char *STALE_SPIRITS = "Your Spirits changed. Review them again.";
    static constexpr const char *PENDING_REWARD = "Save your pending reward before changing Spirits.";
    static constexpr const char *UNSAVED =
        "The Spirit change could not be saved. Your previous state was restored.";
    static constexpr const char *PRICES_UNAVAILABLE = "Spirit level prices are unavailable.";

    // The uids the battle presets keep (a copy instance they hold never folds back into a count).
    // Lent by the presets once the runtimes are made: they sit above this module and include it.
    using PresetHolds = std::vector<std::string> (*)(const Dict &state);

    // Configuration. `configure` takes the feature's document (null when it could not be read) and
    // installs it when every rule holds; otherwise the feature stays unconfigured, every operation
    // refuses and `content_errors` says why. `configure_from` takes both documents from the content
    // database; `configure_level_costs` replaces the price table (tests give short or empty ones).
    bool configure(const Value *document, std::string_view name);
    void configure_from(const ContentDB *db);
    void configure_level_costs(bound_lanterns::LevelCosts costs);
    void set_preset_holds(PresetHolds holds) { preset_holds_ = holds; }
    // Problems with the module's content, reported at start-up beside the content database's errors.
    const std::vector<std::string> &content_errors() const { return content_errors_; }
    bool configuration_ok() const { return configuration_ok_; }
    // The accepted document, and spirit id to definition in document order (the founding spirit first,
    // disabled while retired); both empty while unconfigured.
    const Dict &content() const { return content_; }
    const ContentDB *data() const { return data_; }
    const Dict &definitions() const { return definitions_; }
    const std::string &founding_id() const { return founding_id_; }
    bool is_retired(std::string_view id) const;
    bool _usable(std::string_view id) const;
    PresetHolds preset_holds() const { return preset_holds_; }

    // Records and the check of the saved sub-state.
    static Dict _empty();
    Dict _record(std::string_view id) const;
    // A migrated, decorated working copy of the sub-state; it never writes the state.
    Dict _saved(const Dict &state) const;
    void _sync_legacy(Dict &saved) const;
    // True without `bound_lanterns`; false while unconfigured and the key is present; otherwise the
    // sub-state's rules. Only reads; the first broken rule is reported through `check`.
    bool valid(const Dict &state, SaveCheck &check) const;
    bool valid(const Dict &state) const;
    static bool _number(const Value *value, double minimum, double maximum);
    static bool _integer(const Value *value, double minimum, double maximum);

    // What the screens show: {ok, sync, the founding spirit's fields, revision, slots, instances, roster
    // ...}; {ok false, available false, message} when it cannot be read.
    Dict snapshot(const Dict &state, int64_t published_stage_max) const;
    // The shared last step of every spirit change: `previous` is the path snapshot the operation took
    // before its first change. A pending stage reward puts it back and refuses; a failed save restores
    // it and refuses; success stores `saved` with its revision raised.
    Dict _commit(GameState &game, Dict saved, Dict previous, std::string_view message);

    // Claiming and slots (src/spirits/bound_lanterns_levels.cpp).
    Dict claim(GameState &game, int64_t expected_revision);
    Dict claim_spirit(GameState &game, std::string_view id, int64_t expected_revision);
    Dict equip(GameState &game, std::string_view id, int64_t expected_revision);
    Dict equip_slot(GameState &game, std::string_view uid, int64_t slot, int64_t expected_revision);
    Dict slot_rule(int64_t slot) const;
    Dict unlock_slot(GameState &game, int64_t slot, int64_t expected_revision);
    Dict growth_preview(const Dict &state, std::string_view uid, std::string_view axis) const;
    Dict grow(GameState &game, std::string_view uid, std::string_view axis, int64_t expected_revision,
              const List &ingredients = {});

    // Grades, caps and levels. A negative price means the table cannot price that level.
    static int64_t grade(const Dict &record);
    static int64_t grade_awakening(const Dict &record);
    int64_t level_cost(std::string_view column, int64_t level) const;
    int64_t oil_cost(const Dict &state, std::string_view uid) const;
    int64_t cube_cost(const Dict &state, std::string_view uid) const;
    int64_t level_cap(const Dict &record, const Dict &state = {}) const;
    Dict level_with_oil(GameState &game, std::string_view uid);

    // Level Sync and the Higher Spirits (src/spirits/bound_lanterns_sync.cpp).
    Dict sync_rule(int64_t index) const;
    int64_t sync_count() const;
    Dict _sync_of(const Dict &saved) const;
    bool _valid_sync(const Dict &saved, const Dict &state = {}) const;
    bool sync_unlocked(const Dict &state, const Dict &saved, int64_t index) const;
    int64_t sync_source_level(const Dict &saved) const;
    int64_t effective_level(const Dict &state, std::string_view uid) const;
    int64_t _effective_level_of(const Dict &state, const Dict &saved, std::string_view uid) const;
    Dict sync_snapshot(const Dict &state, const Dict &saved) const;
    Dict unlock_sync_slot(GameState &game, int64_t index, int64_t expected_revision);
    Dict sync_place(GameState &game, std::string_view uid, int64_t index, int64_t expected_revision);
    // Up to six rows {uid, level, grade}, highest level first.
    List higher_spirits(const Dict &saved) const;
    std::string reset_candidate(const Dict &saved) const;
    Dict reset_higher_level(GameState &game, int64_t expected_revision);
    // Sets the record to level 1 and credits the prices of its levels; answers {oil, cubes}.
    Dict refund_levels(GameState &game, Dict &record) const;

    // The battle side (src/spirits/bound_lanterns_battle.cpp). The hooks run many times a step, so
    // the sub-state's validity and the active roles are cached on the state entries' stamps: nothing
    // reaches a writable entry without moving its stamp, so an unmoved stamp is the same stored object.
    // A hook's own in-place write of cooldowns keeps the caches.
    // The slotted spirits' power records; empty when no usable spirit is slotted. The game's own state
    // is answered from a cache held until a watched entry moves.
    Dict fingerprint(const Dict &state) const;
    Dict fingerprint(const SavedState &state) const;
    // The stat column totals {attack, health, gold, xp} `compute` gives for the game's own state, held
    // until a watched entry moves.
    using StatTotals = std::array<double, 4>;
    StatTotals stat_totals(const SavedState &state,
                           StatTotals (*compute)(const BoundLanterns &, const Dict &)) const;
    // The spirits' health fraction.
    double health_bonus(const SavedState &state) const;
    // The spirits' step during a live fight: cooldowns run down, then the roles' step.
    void tick(GameState &game, double delta);
    // At the contact of the hero's swing `action_uid`: support spirits restore focus. The swing
    // ignores the answer.
    struct ContactAnswer {
        bool triggered = false;
        double amount = 0.0;
        std::string_view id;
        std::string_view element;
    };
    ContactAnswer on_contact(GameState &game, std::string_view action_uid);
    // The roles the slotted spirits bring into the fight, cached until the sub-state, the stage or
    // a source of their values is written.
    const std::vector<spirit_role_rules::ActiveRole> &active_roles(const SavedState &state) const;
    // `valid`, cached until the sub-state or the highest stage is written.
    bool hot_valid(const SavedState &state) const;
    void invalidate_cache();
    // The sub-state's key: revision, version, slots, the number of instances (-1 when not a record),
    // the sync slots and the highest stage, joined by "|".
    std::string _raw_key(const Dict &state, const Dict &raw) const;
    // After a hook (the collection's or the role rules') wrote the sub-state in place without touching
    // what the caches read: they stay.
    void keep_caches(const SavedState &state, uint64_t before) const;
    // The state entries the caches hang on: the sub-state, the highest stage, then the entries outside
    // the sub-state that the roles' values read. Their positions in the state's record are kept between
    // calls, so a step reads each stamp without a keyed lookup.
    static constexpr size_t WATCHED = 6;
    using Stamps = std::array<uint64_t, WATCHED>;
    Stamps watched_stamps(const SavedState &state, size_t count = WATCHED) const;
    // The sub-state as stored, found at its kept position (null when absent or not a record), its stamp,
    // and the same as a writable record (its stamp moved; null when absent or not a record).
    const Dict *stored_at(const SavedState &state) const;
    uint64_t stored_stamp(const SavedState &state) const;
    Dict *stored_mut(SavedState &state) const;

private:
    // The refusal of the spirits' feature gate while it is closed.
    static std::optional<Dict> closed_gate(GameState &game);
    // Why sync slot `index` cannot be edited (the gate closed, no such slot, a revision the player did
    // not see); otherwise nothing, with the sub-state's working copy in `saved`.
    std::optional<Dict> sync_slot_refusal(GameState &game, int64_t index, int64_t expected_revision,
                                          Dict &saved) const;
    // The first rule the sub-state breaks, "" when it is sound.
    std::string broken_rule(const Dict &state) const;
    void unconfigure();
    // Takes a document whose rules hold.
    void install(const Dict &document);
    // A version-1 record brought to version 2 (a copy).
    Dict upgraded(Dict saved) const;

    std::vector<std::string> content_errors_;
    bool configuration_ok_ = false;
    Dict content_;
    Dict definitions_;
    std::string founding_id_;
    bound_lanterns::LevelCosts level_costs_;
    // The database the feature was configured from (it outlives the game state): the font's steps.
    const ContentDB *data_ = nullptr;
    PresetHolds preset_holds_ = nullptr;

    // Where a cache stood when it was filled: the state, the watched entries' stamps and the key text.
    struct CacheMark {
        const SavedState *state = nullptr;
        Stamps stamps{};
        std::string key;
        bool filled = false;
    };
    struct HotCache {
        CacheMark at;
        bool result = false;
    };
    struct RoleCache {
        CacheMark at;
        std::vector<spirit_role_rules::ActiveRole> rows;
    };
    // What the recalculation and the build hash read of the sub-state, held until a watched entry moves.
    struct StatCache {
        CacheMark at;
        std::array<double, 4> totals{};
    };
    struct FingerprintCache {
        CacheMark at;
        Dict value;
    };
    // The cache was filled from `state` while its first `count` watched entries stood where they stand.
    static bool fresh(const CacheMark &at, const SavedState &state, const Stamps &stamps, size_t count);
    // Per watched entry: the state's `key_changes` when it was last found missing, else unknown.
    static constexpr uint64_t MISSING_UNKNOWN = UINT64_MAX;
    mutable const SavedState *missing_in_ = nullptr;
    mutable std::array<uint64_t, WATCHED> missing_since_{};
    mutable std::array<size_t, WATCHED> watched_at_ = {SIZE_MAX, SIZE_MAX, SIZE_MAX,
                                                       SIZE_MAX, SIZE_MAX, SIZE_MAX};
    mutable HotCache hot_;
    mutable RoleCache roles_;
    mutable StatCache stats_;
    // Whether a spirit cooldown runs, read again whenever the sub-state moved (a hook that starts a
    // cooldown moves it).
    mutable HotCache cooling_;
    mutable FingerprintCache fingerprint_;
    std::vector<spirit_role_rules::ActiveRole> no_roles_;
};

// The spirits' hooks inside a hit and in the enemies' step.
namespace bound_lanterns {
// Before a hit's bonuses: the first normal contact on an enemy may cut its health at once.
void before_normal(GameState &game, Enemy &enemy, std::string_view action_uid, double amount);
// After a swing landed `actual` on its target: an execute may follow.
void after_normal(GameState &game, Enemy &enemy, std::string_view action_uid, double actual);
// The amount of a hit raised by the spirits' damage roles.
double damage_after_critical(GameState &game, const Enemy &enemy, double amount, std::string_view normal_uid,
                             std::string_view skill_uid, std::string_view skill_id);
// The multiplicative form of the damage roles, 1 without them (nothing in the fight calls it).
double damage_factor(GameState &game, const Enemy &enemy, std::string_view normal_uid,
                     std::string_view skill_uid, std::string_view skill_id);
// Takes the pending plan `token`; none when it is no longer due.
std::optional<SpiritHpPlan> consume_hp_plan(GameState &game, std::string_view token);
// The enemy's share of the step's time: less than dt while a spirit freezes its clock.
double enemy_delta(const GameState &game, const Enemy &enemy, double dt);
// In the field rewards: the extra gold of a recorded field kill, and the extra experience of a field
// chest, that a doubling spirit adds.
double normal_gold_bonus(GameState &game, const Enemy &enemy, double base);
double chest_xp_bonus(GameState &game, double base);
// The evolution stage of an owned spirit record: rarity 1 to 4 gives rarity - 1; rarity 5 or more
// gives 4 + awakening / 6, awakening taken as 0 to 18 (stages 4 to 7).
int64_t evolution_of(const Dict &record);

// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{"bound_lanterns", valid_saved};

// Its piece of the build fingerprint; none while no lantern is bound.
Value fingerprint_piece(const GameState &game);
inline constexpr FingerprintPiece FINGERPRINT{"bound_lanterns", fingerprint_piece};

// What the fight asks of it (src/combat/fight_payouts.h): the spirits' step through the game state's
// runtime; the fight reads `enemy_delta` and the two field reward bonuses above.
void tick_spirits(GameState &game, double dt);
inline constexpr TickStep TICK_STEP{tick_spirits};

// What the fight asks of the spirits: their steps inside a hit, at a swing's contact and after it, and
// in the enemies' clocks.
void contact(GameState &game, std::string_view action_uid);
inline constexpr HitOpening HIT_OPENING{before_normal};
inline constexpr HitRaise HIT_RAISE{damage_after_critical};
inline constexpr SwingContact SWING_CONTACT{contact};
inline constexpr SwingLanded SWING_LANDED{after_normal};
inline constexpr EnemyClock ENEMY_CLOCK{enemy_delta};

// Everything the game registers of the feature, for the feature list.
inline constexpr Placed<ContentDocument> FEATURE_CONTENT[] = {{760, CONTENT}, {770, LEVEL_COSTS_CONTENT}};
inline constexpr FeatureStrikes FEATURE_STRIKES{
    .hit_openings = placed<10, HIT_OPENING>,
    .hit_raises = placed<10, HIT_RAISE>,
    .swing_contacts = placed<10, SWING_CONTACT>,
    .swings_landed = placed<10, SWING_LANDED>,
    .enemy_clocks = placed<10, ENEMY_CLOCK>,
    .take_spirit_plan = consume_hp_plan,
};
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .tick_fighting = placed<10, TICK_STEP>,
    .kill_gold_bonus = normal_gold_bonus,
    .chest_xp_bonus = chest_xp_bonus,
    .boss_enemy_delta = enemy_delta,
};

// The runtime the game state keeps: configured once from the content database.
std::unique_ptr<BoundLanterns> make_runtime(GameState &game);
inline constexpr FeatureRuntime RUNTIME =
    feature_kit::owned_runtime<BoundLanterns, make_runtime, &BoundLanterns::content_errors>(50);

// The totals it gives the hero stat recalculation.
Dict stat_reading(const GameState &game);
inline constexpr Placed<StatReader> STAT_READERS[] = {
    {100, {StatInput::LanternHealth, stat_reading}},
};

// Its part of the build fingerprint (src/hero/build_fingerprint.h).
inline constexpr FeatureBuild FEATURE_BUILD{
    .pieces = placed<40, FINGERPRINT>,
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "bound_lanterns",
    .saved = SAVED,
    .stat_readers = STAT_READERS,
    .content = FEATURE_CONTENT,
    .runtimes = placed<80, RUNTIME>,
    .strikes = &FEATURE_STRIKES,
    .payouts = &FEATURE_PAYOUTS,
    .build = &FEATURE_BUILD,
};

} // namespace bound_lanterns
