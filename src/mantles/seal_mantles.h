#pragma once
// Seal mantles: a collection of up to twenty graded mantles. Every owned mantle adds a little attack and
// health, the worn one more; copies come from the first and the daily mantle, summons, dungeon drops and
// rewards, and are combined, enhanced with Soul Splinters and, at the top grade, awakened.
//
// The game state makes one runtime per game state and configures it from the content database; the
// content is checked once when the database reads it and never reloaded. The player's data is the saved
// sub-state "seal_mantles". The collection, the daily mantle and the hooks live in
// src/mantles/seal_mantles.cpp; enhancing, combining, copy protection and awakening, each a quote a
// screen shows and a commit that recomputes it, in seal_mantles_growth.cpp.
//
// Threads: `valid` is called by the save thread on the live runtime; it reads only the content. The
// price sums the quotes cache are main-thread only.

#include "base/json.h"
#include "base/runtime_slot.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "equipment/best_gear.h"
#include "game/content_documents.h"
#include "game/feature_kit.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/saved_state.h"
#include "game/stat_hooks.h"
#include "hero/build_fingerprint.h"
#include "shop/offer_hooks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
class ServerClock;

namespace seal_mantles {
inline constexpr std::string_view KEY = "seal_mantles";
inline constexpr std::string_view DATA_PATH = "data/progression/seal_mantles.json";
inline constexpr std::string_view AWAKE_PATH = "data/progression/mantle_awakening_v1.json";
// The ceiling of every count and of `revision`.
inline constexpr int64_t LIMIT = 1'000'000'000'000;
// Spare copies of a grade that make one of the next.
inline constexpr int64_t COMBINE_COST = 5;

// The collection document once every rule of `content_problems` holds, with the hash of its sorted
// compact print. A missing file stays here for the game state to report.
struct Content {
    Dict document;
    std::string hash;
    bool loaded = false;
    std::vector<std::string> errors;
};

// The awakening and price tables. The document is read once but not judged: every entry read out of it
// is bounds-checked where it is used, with a harmless default (a value of 0, a price of 1).
struct AwakeningStep {
    double value = 0.0;
    int64_t dark_rain = 0;
    int64_t light_shards = 0;
};
struct MantleForm {
    int64_t from_step = 0;
    std::string name;
    std::string portrait_path;
};
struct Awakening {
    int64_t base_cap = 0;
    int64_t cap_per_awakening = 0;
    std::vector<double> init_value;
    double owned_factor = 0.0;
    std::vector<AwakeningStep> steps;
    std::vector<MantleForm> forms;
    std::vector<int64_t> price;
    std::vector<int64_t> init_price;
    // A missing file, for the game state to report.
    std::vector<std::string> errors;
};

// Every rule the collection document breaks, each naming `path` and the field; empty for a sound one.
std::vector<std::string> content_problems(const Dict &document, std::string_view path);
// The tables of an awakening document, whatever it holds.
Awakening read_awakening(const Dict &document);

std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load_awakening(FileSystem &files, std::vector<std::string> &errors);
// The offer rows that pay a mantle name one of this document's records.
void resolve_offers(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{DATA_PATH, load_content, resolve_offers};
inline constexpr ContentDocument AWAKENING_CONTENT{AWAKE_PATH, load_awakening, nullptr};
} // namespace seal_mantles

class SealMantles {
public:
    static constexpr RuntimeSlot RUNTIME_SLOT{.index = 8, .name = "seal mantles", .lent_to_previews = true};
    static constexpr const char *UNREADABLE =
        "The mantle record cannot be read. Your character is unchanged.";
    static constexpr const char *RECORD_FULL = "The mantle record is full.";

    SealMantles();
    ~SealMantles();
    SealMantles(const SealMantles &) = delete;
    SealMantles &operator=(const SealMantles &) = delete;

    // Configuration. `configure` checks a document (null when it could not be read) and installs it when
    // every rule holds; otherwise every view refuses, the bonus is zero and `content_errors` says why.
    // `configure_from` takes the documents the database checked, the level curve of the equipment
    // collection and the game's server clock (the day and the firmament's additions).
    bool configure(const Value *document, std::string_view name);
    void configure_from(const ContentDB *db, const ServerClock *clock);
    // Replaces the awakening tables (tests give short ones) and the level curve.
    void configure_awakening(seal_mantles::Awakening tables);
    void configure_curve(std::vector<int64_t> level_values);
    // Problems with the module's content, reported at start-up beside the content database's errors.
    const std::vector<std::string> &content_errors() const { return content_errors_; }
    bool configuration_ok() const { return configuration_ok_; }
    // The accepted document and its hash; empty while refused.
    const Dict &content() const;
    const std::string &content_hash() const;
    // The records in document order, and the one of `id` or `grade` (null when none).
    const std::vector<Dict> &records() const { return records_; }
    const Dict *record(std::string_view id) const;
    const Dict *record_of_grade(int64_t grade) const;
    // The id of the one mantle of `grade`, "" when none.
    std::string mantle_of_grade(int64_t grade) const;
    bool enabled() const;
    // "collection_v2" only: the daily mantle, enhancing and combining.
    bool collection() const;
    int64_t daily_cycles() const;
    int64_t daily_stage() const;
    std::string first_id() const;

    // The saved sub-state.
    static Dict empty();
    // True without `seal_mantles`; false while refused and the key is present; otherwise every rule of
    // the sub-state (a missing key reads as its default). Only reads.
    bool valid(const Dict &state, SaveCheck &check) const;
    bool valid(const Dict &state) const;

    // Shared rules of the effects and the level cap.
    const seal_mantles::Awakening &awake_doc() const;
    // The curve's entry at `level` (clamped to the curve) over 100,000; 0 without a curve.
    double level_factor(int64_t level) const;
    // Awakening steps taken: the saved `awakening`, 0 when missing or not a whole number of 0 or more.
    static int64_t awakening(const Dict &state);
    // The base effect percent of `grade` after `step` awakenings.
    double init_value(int64_t grade, int64_t step) const;
    // The look of the top mantle from `step` on; null when no form applies.
    const seal_mantles::MantleForm *form(int64_t step) const;
    // The common level cap of the sub-state `s` (with the firmament's addition for `state` when given),
    // and the most it can ever become.
    int64_t level_cap(const Dict &s, const Dict *state) const;
    int64_t max_level_cap() const;
    // A mantle's level cap: its own `base` and what the firmament adds; `highest_cap` is the most a
    // cap of `base` can ever become.
    static int64_t level_cap(const ContentDB *db, const Dict &state, int64_t now, int64_t base);
    static int64_t highest_cap(const ContentDB *db, int64_t base);
    // {equipped, owned} percent of mantle `id` in the sub-state `s`.
    struct GradeBonus {
        double equipped = 0.0;
        double owned = 0.0;
    };
    GradeBonus _grade_bonus(const Dict &s, std::string_view id) const;
    // The day number of the server clock.
    int64_t _today() const;

    // The mantle view for the content up to stage `published`: {ok, enabled, unlocked, claimable,
    // revision, first_claimed, equipped, rows, bonus, message, awakening, level_cap}.
    Dict snapshot(const Dict &state, int64_t published) const;
    // {owned_attack_percent, owned_health_percent, equipped_attack_percent, ..., attack_percent,
    // health_percent}; zeros while refused, resting or invalid.
    Dict bonus(const Dict &state) const;
    // attack and health × (1 + percent / 100); stores the bonus record as `seal_mantle_bonus`.
    void apply_to_stats(HeroStats &stats, const Dict &state) const;
    // {attack_percent, health_percent}; empty while both are 0.
    Dict fingerprint(const Dict &state) const;

    // The first mantle, wearing one ("" removes it) and the daily mantle; result records.
    Dict claim_first(GameState &game, int64_t revision) const;
    Dict equip(GameState &game, std::string_view id, int64_t revision) const;
    Dict claim_daily(GameState &game, int64_t revision) const;
    // {ok, enabled, claimable, day, cycles, target, stage, claimed, revision, clock_reversed}.
    Dict daily_snapshot(const Dict &state, int64_t published) const;
    // Counts a completed field cycle toward the daily mantle, inside the cycle's transaction.
    void record_field_cycle(GameState &game) const;

    // Growth (src/mantles/seal_mantles_growth.cpp). Quotes carry a `reason` and hold no state;
    // a commit recomputes the quote and refuses when what the player saw changed.
    Dict enhance_quote(GameState &game, std::string_view id, int64_t request) const;
    Dict enhance(GameState &game, const Dict &shown) const;
    // What the mantle `id` of the sub-state `s` holds back: {ok, locked, reserved, worn, protected,
    // spare}. An id that is not defined or a broken protection record keeps everything.
    Dict copy_protection(const Dict &s, std::string_view id) const;
    Dict set_copy_protection(GameState &game, std::string_view id, bool locked, int64_t reserved,
                             int64_t revision) const;
    Dict combine_quote(GameState &game, std::string_view id) const;
    Dict combine(GameState &game, const Dict &shown) const;
    Dict batch_combine_quote(GameState &game) const;
    Dict batch_combine(GameState &game, const Dict &shown) const;
    Dict awaken_quote(GameState &game) const;
    Dict awaken(GameState &game, const Dict &shown) const;
    // The cumulative price of levels 0 .. rank - 1 of `grade`, cached per grade.
    int64_t _enhance_prefix(int64_t grade, int64_t rank) const;

private:
    void unconfigure();
    void install(const seal_mantles::Content *content);
    // The first broken rule of the sub-state, "" when sound.
    std::string problem(const Dict &s) const;
    bool usable(const Dict &state) const;
    int64_t step_price(int64_t grade, int64_t level) const;

    std::vector<std::string> content_errors_;
    bool configuration_ok_ = false;
    // The database's checked document, or `own_` for one given to `configure`.
    const seal_mantles::Content *content_ = nullptr;
    std::unique_ptr<seal_mantles::Content> own_;
    std::vector<Dict> records_;
    const ContentDB *db_ = nullptr;
    const ServerClock *clock_ = nullptr;
    seal_mantles::Awakening awake_;
    std::vector<int64_t> curve_;
    mutable std::vector<std::vector<int64_t>> prefix_;
};

namespace seal_mantles {
// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{"seal_mantles", valid_saved};

// Its step in the hero stat recalculation: after the oath companions, before the inscriptions.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"seal_mantles", StatPoint::Equipment, nullptr, apply_to_hero, 70};

// Its piece of the build fingerprint; none while no mantle counts.
Value fingerprint_piece(const GameState &game);
inline constexpr FingerprintPiece FINGERPRINT{"seal_mantles", fingerprint_piece};

// Its kind of the best gear prompt: an owned mantle stronger than the worn one.
void suggest_best_gear(GameState &game, const best_gear::Look &look, List &out);
Dict equip_best_gear(GameState &game, const Dict &suggestion);
inline constexpr best_gear::GearKind BEST_GEAR{"mantle", suggest_best_gear, equip_best_gear};

// The mantles named in the saved `discovered` list; 0 without the record.
int64_t discovered(const Dict &state);

// The writers outside the feature (rewards, drops, the firmament's costs) change copies only through
// these, on the saved state: each raises `revision`, adding marks the mantle discovered and removing
// keeps the reserved count at or below the copies left, so no writer can leave the record invalid.
// Both answer the copies moved (clamped to what fits or what is held); the `_in` forms take the
// sub-state itself.
int64_t add_copies(SavedState &state, std::string_view id, int64_t n);
int64_t add_copies(Dict &state, std::string_view id, int64_t n);
int64_t remove_copies(SavedState &state, std::string_view id, int64_t n);
int64_t remove_copies(Dict &state, std::string_view id, int64_t n);
int64_t add_copies_in(Dict &sub, std::string_view id, int64_t n);
int64_t remove_copies_in(Dict &sub, std::string_view id, int64_t n);
// Copies of a mantle from a reward, for a defined mantle only (false otherwise), and its portrait.
bool grant(GameState &game, std::string_view id, int64_t amount);
std::string portrait(const GameState &game, std::string_view id);

// On a save being read: the hollow cave once dropped mantles under stand-in ids ("seal_mantle_07"),
// which now name the grade's own mantle.
void repair_read(const GameState *game, Dict &state);
inline constexpr SaveReadRepair READ_REPAIR{repair_read};

// What the fight asks of it (src/combat/fight_payouts.h): a cleared field cycle, through the game
// state's runtime.
void record_cycle(GameState &game);
inline constexpr GameStep CYCLE_CLEARED{record_cycle};

// Everything the game registers of the feature, for the feature list.
inline constexpr Placed<ContentDocument> FEATURE_CONTENT[] = {{790, CONTENT}, {810, AWAKENING_CONTENT}};
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .chest_cycle_cleared = placed<10, CYCLE_CLEARED>,
};

// The runtime the game state keeps: configured once from the content database and the server clock.
std::unique_ptr<SealMantles> make_runtime(GameState &game);
inline constexpr FeatureRuntime RUNTIME =
    feature_kit::owned_runtime<SealMantles, make_runtime, &SealMantles::content_errors>(20);

// What the offers ask of it (src/shop/offer_hooks.h).
inline constexpr FeatureOffers FEATURE_OFFERS{
    .mantles_discovered = discovered,
    .add_mantles = grant,
    .mantle_portrait = portrait,
};

// The tester panel's grants that edit only this feature (src/game/debug_grant.h).
// The best mantle not worn set to no copies, so the best gear card offers it.
debug_grants::Done debug_mantle_zero(GameState &game);
inline constexpr Placed<DebugGrant> DEBUG_GRANTS[] = {
    {250, {"Mantle 0 copies", debug_mantle_zero}},
};

// Its part of the build fingerprint (src/hero/build_fingerprint.h).
inline constexpr FeatureBuild FEATURE_BUILD{
    .pieces = placed<50, FINGERPRINT>,
};

// The drawer's kind of mantles (src/equipment/best_gear.h).
inline constexpr best_gear::FeatureKinds FEATURE_BEST_GEAR{
    .kinds = placed<30, BEST_GEAR>,
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "seal_mantles",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .read_repairs = placed<60, READ_REPAIR>,
    .content = FEATURE_CONTENT,
    .runtimes = placed<90, RUNTIME>,
    .payouts = &FEATURE_PAYOUTS,
    .offers = &FEATURE_OFFERS,
    .grants = DEBUG_GRANTS,
    .build = &FEATURE_BUILD,
    .best_gear = &FEATURE_BEST_GEAR,
};

} // namespace seal_mantles
