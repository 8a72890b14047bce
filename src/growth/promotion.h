#pragma once
// Promotion: the hero's rank ladder, each rank multiplying attack and health, won in promotion trials.
// The rank table is read once per packaged root with the content database; a missing or empty one
// stops start-up. Readers: the offers' poll, the content gates, the hero page, the defeat panel's
// emblem, and the trial and dungeon modes through `stage_base`.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "combat/trial_record.h"
#include "game/content_documents.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"
#include "rewards/stage_finish_steps.h"
#include "shop/offer_hooks.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace promotion {
inline constexpr std::string_view KEY = "promotion";

// The rank table: row i is rank index i.
inline constexpr std::string_view RANKS_PATH = "data/progression/promotion_ranks_v1.json";
struct Rank {
    int64_t index = 0;
    std::string name_en;
    double multiplier = 1.0;
    int64_t badge_index = 0; // the row's own index when the row names none
    int64_t recommended_level = 1;
};
struct RankTable {
    std::vector<Rank> rows;
};
std::shared_ptr<const void> load_ranks(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument RANKS_CONTENT{RANKS_PATH, load_ranks, nullptr};
// Empty without a database or before it loaded.
const RankTable &rank_table(const ContentDB *db);
// The rank rows as records (`index`, `name_en`, `multiplier`, `badge_index`, `recommended_level`).
List ranks(const ContentDB *db);
Dict rank_row(const Rank &rank);

// The rank queries. `stored_rank` is the saved number as it stands (at least 0); `rank` is what
// every reader sees: clamped to the rows of `db`, 0 without them.
int64_t stored_rank(const Dict &state);
int64_t rank(const Dict &state, const ContentDB *db);
int64_t rank_of(const GameState &game);
// "complete" at or below the current rank, "challenge" for the next one, else "locked".
std::string row_state(const Dict &state, const ContentDB *db, int64_t index);
// The current rank's multiplier; 1 without rows.
double multiplier(const Dict &state, const ContentDB *db);
// attack and health × the multiplier, each kept within 0 and the gold cap; stores
// `promotion_multiplier`.
void apply(const GameState &game, HeroStats &stats);
// {max: true, current} at the last rank, else {max: false, current, next, stage_ok, ready: true};
// `stage_ok` when the level reaches the next rank's recommended level.
Dict next_info(const GameState &game);

// The badge pictures, numbered from 01, and the one a rank shows: its row's `badge_index` + 1, the
// rank + 1 for a rank beyond the rows.
inline constexpr std::string_view EMBLEMS = "assets/presentation/promotion/badge_%02d.png";
std::string emblem_path(const ContentDB *db, int64_t rank_index);

// A stage's base foe stats. Past the last stage each stat grows by the mean step of the last
// (at most) seven, never shrinking; a stat that is not a positive finite number stays flat.
struct StageBase {
    double health = 0.0;
    double attack = 0.0;
    double defense = 0.0;
    bool operator==(const StageBase &) const = default;
};
StageBase stage_base(const GameState &game, int64_t stage_number);
StageBase stage_base(const ContentDB &db, int64_t stage_number);

// The promotion trials: one trial row per rank above 0 over a few bosses. Read once with the content
// database; a missing file reads as no trials. The bosses are made into "trial_" + key definitions
// while the content loads (the content stays read-only afterwards).
inline constexpr std::string_view TRIALS_PATH = "data/progression/promotion_trials_v1.json";
// A fixed strength in place of the stage's.
struct TrialStrength {
    std::optional<double> time_limit;
    std::optional<double> enemy_hp;
    std::optional<double> enemy_atk;
    double boss_hp_factor = 1.0;
    double boss_atk_factor = 1.0;
};
struct TrialRow {
    int64_t rank_index = 0;
    std::string boss;
    int64_t ascension = 0;
    int64_t recommended_stage = 1;
    int64_t shown_stage = 0;
    std::optional<TrialStrength> strength;
};
struct TrialBoss {
    std::string key;
    TrialKind kind = TrialKind::Duel;
    std::string kind_text;
    std::string name;
    double seconds = 30.0;
    double health = 1.0;
    double attack = 1.0;
    int64_t horde_kills = 0;
    std::string story;
    // In the boss-pattern format, each with `name_en` and `counter_hint`.
    List patterns;
};
struct Ascension {
    std::vector<std::string> names{""};
    double seconds_bonus = 10.0;
    double health_per_level = 1.0;
    double attack_per_level = 0.35;
};
struct TrialBook {
    std::vector<TrialRow> trials;
    std::vector<TrialBoss> bosses;
    Ascension ascension;
    bool stage_anchor = false;
    double anchor_boss_hp_factor = 20.0;
    double anchor_boss_atk_factor = 4.0;
    const TrialBoss *boss(std::string_view key) const;
};
std::shared_ptr<const void> load_trials(FileSystem &files, std::vector<std::string> &errors);
// Every rank above 0 has its trial, and every pattern's summon names an enemy.
void resolve_trials(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument TRIALS_CONTENT{TRIALS_PATH, load_trials, resolve_trials};
const TrialBook &trial_book(const ContentDB *db);

// The definition the fight reads for a trial boss.
Dict trial_boss_definition(const TrialBoss &boss);
// The content load's step: adds each trial boss's definition unless that id is already there.
void add_trial_bosses(ContentDB &db);
// Whether every trial boss is in the bosses table; adds nothing.
bool inject_bosses(const ContentDB &db);

// "The " stays in front of the prefix; an empty prefix leaves the name as it is.
std::string ascended_name(std::string_view prefix, std::string_view boss_name);

struct TrialPlan {
    int64_t rank_index = 0;
    TrialBoss boss;
    std::string boss_id;
    TrialKind kind = TrialKind::Duel;
    int64_t ascension = 0;
    std::string name;
    double seconds = 30.0;
    double health_multiplier = 1.0;
    double attack_multiplier = 1.0;
    int64_t horde_kills = 0;
    std::string story;
    int64_t recommended_stage = 1;
    int64_t shown_stage = 0;
    std::optional<TrialStrength> strength;
};
// The first trial row of rank index `index`; none without one.
std::optional<TrialPlan> trial_plan(const ContentDB *db, int64_t index);

struct TrialStats {
    double health = 1.0;
    double attack = 0.0;
    double defense = 0.0;
    std::optional<double> add_health;
    std::optional<double> add_attack;
    // The damage a second that breaks the boss in 60 % of the time.
    double recommended_power = 0.0;
    int64_t stage = 1;
};
TrialStats trial_stats(const GameState &game, const TrialPlan &plan);
double hero_power(const GameState &game);
struct TrialPreview {
    TrialPlan plan;
    TrialStats stats;
    double power = 0.0;
    Dict info;
};
// The next rank's trial; none at the highest rank or without its trial row.
std::optional<TrialPreview> trial_preview(const GameState &game);

// The trial's start: refusals first, then the field's foes give way to the trial.
Dict start_trial(GameState &game);
// Brings the boss of the running trial.
void spawn_trial_boss(GameState &game);
// Ends a promotion trial: a win promotes in one path transaction; the same stage comes back 2.5 s later.
void finish_trial(GameState &game, bool success, std::string_view cause);
// Trial hooks around the removal of the dead; they act only in mode "trial".
void before_remove(GameState &game);
void after_remove(GameState &game);

// True without the sub-state; otherwise `rank` and `revision` are whole numbers from 0, and the rank
// lies within the rows of the loaded table. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation; regeneration follows what it does to health.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"promotion", StatPoint::Promotion, nullptr, apply_to_hero, 270};

// What the fight asks of it (src/combat/fight_payouts.h): its two steps around the removal of the
// dead; the offers read `rank_of`.
inline constexpr TickStep BEFORE_REMOVAL{[](GameState &game, double) { before_remove(game); }};
inline constexpr TickStep AFTER_REMOVAL{[](GameState &game, double) { after_remove(game); }};
// Its place in the stage finish: a trial settles its own encounter.
inline constexpr SideModeFinish TRIAL_FINISH{FightMode::Trial, finish_trial};

// Everything the game registers of the feature, for the feature list.
inline constexpr Placed<ContentDocument> FEATURE_CONTENT[] = {{410, RANKS_CONTENT}, {420, TRIALS_CONTENT}};
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .tick_before_removal = placed<10, BEFORE_REMOVAL>,
    .tick_after_removal = placed<10, AFTER_REMOVAL>,
    .tick_promotion_rank = rank_of,
};
inline constexpr FeatureFinishes FEATURE_FINISHES{
    .side_modes = placed<10, TRIAL_FINISH>,
};

// What the offers ask of it (src/shop/offer_hooks.h).
inline constexpr FeatureOffers FEATURE_OFFERS{
    .rank = rank_of,
};

// The tester panel's grants that edit only this feature (src/game/debug_grant.h).
debug_grants::Done debug_max_rank(GameState &game);
debug_grants::Done debug_reset_rank(GameState &game);
inline constexpr Placed<DebugGrant> DEBUG_GRANTS[] = {
    {80, {"Promotion", debug_max_rank}},
    {90, {"Promotion 0", debug_reset_rank}},
};

inline constexpr Feature FEATURE{
    .name = "promotion",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .content = FEATURE_CONTENT,
    .payouts = &FEATURE_PAYOUTS,
    .finishes = &FEATURE_FINISHES,
    .offers = &FEATURE_OFFERS,
    .grants = DEBUG_GRANTS,
};

} // namespace promotion
