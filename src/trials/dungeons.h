#pragma once
// Daily dungeons and the world boss: entered from a field fight, hooked into its step, settled at
// their end.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "combat/strike_hooks.h"
#include "combat/trial_leave.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "rewards/stage_finish_steps.h"
#include "shop/offer_hooks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ContentDB;
class GameState;
struct DungeonRun;
struct Enemy;

namespace dungeons {
inline constexpr std::string_view PATH = "data/progression/dungeons_v1.json";
inline constexpr std::string_view TABLES_PATH = "data/progression/dungeon_tables_v1.json";
inline constexpr int64_t AD_ENTRIES = 1;
inline constexpr std::array<std::string_view, 2> EMBER_REWARDS{"wyrmheart_ash", "wyrm_cinder"};
// The weekly style turns on Monday 00:00 UTC: the first Monday of the epoch is 4 days in.
inline constexpr int64_t RIFT_WEEK_EPOCH = 345'600;
inline constexpr int64_t RIFT_WEEK_SECONDS = 604'800;
inline constexpr int64_t RIFT_WEEK_OFFSET = 1;
inline constexpr int64_t RIFT_STYLES = 3;

// The rift boss's elements, its shifts and weathers, and the skill each element brings in style 0.
inline constexpr std::array<std::string_view, 4> RIFT_ELEMENTS{"fire", "water", "wind", "earth"};
inline constexpr double RIFT_SHIFT_SECONDS = 5.0;
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> RIFT_WEATHER{{
    {"Bloom", "earth"},
    {"Heatwave", "fire"},
    {"Gale", "wind"},
    {"Eternal Snow", "water"},
}};
inline constexpr double RIFT_WEATHER_SECONDS = 25.0;
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> RIFT_SKILLS{{
    {"fire", "Pillar of Fire"},
    {"water", "Dancing Waves"},
    {"wind", "Skyfall Rush"},
    {"earth", "Whole Recovery"},
}};
inline constexpr double RIFT_PILLAR_FACTOR = 3.0;
inline constexpr double RIFT_PILLAR_GROWTH_SECONDS = 20.0;
inline constexpr double RIFT_WAVES_SECONDS = 2.0;
inline constexpr double RIFT_RUSH_FACTOR = 2.0;
// The world boss's first bar is a share of its full health; each further bar grows by a factor.
inline constexpr double WB_FIRST_BAR = 0.02;
inline constexpr double WB_BAR_GROWTH = 1.1;
// Runaway loops stop here: bars and lines broken by one hit.
inline constexpr int64_t WB_BAR_ROUNDS = 5'000;
inline constexpr int64_t RIFT_LINE_ROUNDS = 200;
// A run hands the fight back this long after its result.
inline constexpr double RESTART_SECONDS = 2.0;

enum class Kind { Training, ScoreBoss, Crystal, Drill, WorldBoss };

// One catalogue entry. The numbers a run of each kind plays by join it with the runs.
struct Dungeon {
    std::string id;
    std::string name;
    std::string story;
    Kind kind = Kind::Training;
    int64_t unlock_stage = 1;
    std::optional<int64_t> free_entries;
    int64_t max_mult = 1;
    std::optional<double> seconds;
    std::optional<int64_t> waves;
    // training: how many foes the cave keeps alive; killing that many opens the next depth
    int64_t pack = 0;
    std::optional<double> gold_per_kill_fraction, xp_from_field_kills, dummy_health_fraction,
        xp_per_hit_fraction;
    double xp_reward_multiplier = 1.0;
    double xp_run_hits = 60.0;
    double xp_depth_growth = 0.0;
    // score_boss (style_boss_ids, when given, pick by week instead of by depth)
    std::vector<std::string> boss_ids, style_boss_ids;
    std::optional<double> health_stage_per_level, health_multiplier, attack_multiplier;
    std::string boss_title = "Rift Echo · %s";
    double reward_base = 0.0;
    double reward_per_level = 0.0;
    std::optional<double> clear_bonus;
    std::string reward_name;
    std::string reward = "cubes";
    std::optional<double> line_seconds, line_reward_fraction, lines_to_advance, line_health_multiplier;
    // crystal
    std::optional<int64_t> per_wave, layers;
    std::string shard_enemy;
    std::optional<double> layer_health_fraction, oil_per_layer_base, oil_per_layer_per_level;
};

struct Catalogue {
    std::vector<Dungeon> dungeons; // in file order
    int64_t daily_free_entries = 2;
    const Dungeon *find(std::string_view id) const;
};

// Read once with the content database. The saves are judged against it, so a missing file is an
// error like a wrong value: each names the file, the entry and the field.
std::shared_ptr<const void> load_catalogue(FileSystem &files, std::vector<std::string> &errors);
// Every boss a catalogue entry names is a boss of the content, and a shard enemy an enemy.
void resolve_catalogue(const ContentDB &db, const void *loaded, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load_catalogue, resolve_catalogue};

// The depth tables: rows of numbers, depth 1 first.
struct Tables {
    std::vector<std::vector<double>> cave, grove;
};
std::shared_ptr<const void> load_tables(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument TABLES_CONTENT{TABLES_PATH, load_tables, nullptr};
const Tables &tables(const ContentDB *db);
// Row `depth` (from 1, held to the table); past the end the last row, empty for an empty table.
const std::vector<double> &table_row(const Tables &tables, std::string_view kind, int64_t depth);

// The catalogue of the game's content (empty without content), and one entry of it or null.
inline constexpr content_loaders::Lookup<Catalogue, CONTENT> catalogue{};
const Dungeon *find(const GameState &game, std::string_view id);

// Whether a finished run reads as cleared: it succeeded, or it is the cave's training or the drill,
// which pay as they go, and it earned something.
bool cleared(std::string_view id, bool success, bool rewarded);

// Steps of a running dungeon, around the removal of the dead; mode "dungeon" only.
void tick(GameState &game, double dt);
void before_remove(GameState &game);
void after_remove(GameState &game);
// A hit that took `actual` of `enemy`'s health out of `amount`: the run's damage and a world boss's
// overflow into its next bar.
void on_damage(GameState &game, Enemy &enemy, double actual, double amount);
// A crystal run's layered enemy just brought to 0 health with more than one layer left loses a layer
// and stands again at full health; the run counts the layer. Nothing otherwise.
void break_layer_now(GameState &game, Enemy &enemy);
// Entry from a field fight at `depth` (0 or past the deepest open one: the deepest); a result
// record. The entries are spent and saved before the fight is taken over.
Dict enter(GameState &game, std::string_view id, int64_t mult = 1, bool exp_drill = false,
           std::string_view reward = "", int64_t depth = 0);
// The world or guild boss `boss_id` of the server's attempt; nothing is spent or saved.
Dict enter_world_boss(GameState &game, std::string_view attempt, std::string_view week,
                      std::string_view boss_id, bool guild = false);
// The open world boss attempt {id, guild, attempt, week, damage, bars, hits}, empty when none runs
// or it has been settled.
Dict boss_attempt(GameState &game);
std::string boss_event(const Dict &attempt);
// The currencies the dungeons pay that another feature keeps ("lantern_oil", "wyrm_cinder",
// "wyrmheart_ash"), credited inside the caller's transaction; false for any other type.
bool credit_currency(GameState &game, std::string_view type, double amount);
// The health of a rift line and of a world boss bar.
double rift_line_hp(const GameState &game, int64_t level, int64_t line);
double world_boss_bar_hp(const DungeonRun &run, int64_t bar);
// Ends a dungeon run and settles it by its kind.
void finish(GameState &game, bool success);

inline constexpr std::string_view KEY = "dungeons";

// True without the sub-state. Ids are judged against the catalogue only when one is loaded: start-up
// stops without it, so an empty one means a check with no content, never a reason to refuse a save.
bool valid(const Dict &state, SaveCheck &check);

// {version 1, revision 0, entries {}, rift_level 1, best {}}.
Dict empty();
// The stored sub-state, or a fresh empty one that is not stored.
Dict view(const Dict &state);
// Whole days of the server clock; -1 without one.
int64_t today(const GameState &game);
int64_t level_of(const Dict &state, std::string_view id);
int64_t free_entries(const GameState &game, std::string_view id);
// An entry record of an earlier day counts as all zeros.
int64_t free_left(const GameState &game, std::string_view id);
int64_t key_runs_today(const GameState &game, std::string_view id);
int64_t passes(const GameState &game, std::string_view id);
int64_t entries_left(const GameState &game, std::string_view id);
std::string_view key_color(std::string_view id);
bool ad_entry_ready(const GameState &game, std::string_view id);
// One advert entry for today, saved at once; nothing changes when the save fails.
Dict grant_ad_entry(GameState &game, std::string_view id);
// The drill opens with the drill ledger, the rest with their content gate, else by stage.
bool unlocked(const GameState &game, std::string_view id);
std::string lock_label(const GameState &game, std::string_view id);
// A depth from 1 to the deepest open one runs as asked; anything else runs the deepest.
int64_t pick_depth(const GameState &game, std::string_view id, int64_t depth);
// 0, 1 or 2 for the week holding `unix_seconds` (the server clock's now when negative).
int64_t rift_style(int64_t unix_seconds);
int64_t rift_style(const GameState &game);
std::string score_boss_id(const GameState &game, std::string_view id, int64_t level);
std::string_view cave_element(int64_t depth);
double cave_hit_chance(const GameState &game, int64_t depth);
// {grade, mantle, percent}, or empty for a depth without a drop.
Dict cave_class_drop(const ContentDB *db, int64_t depth);
Dict preview(const GameState &game, std::string_view id, int64_t depth = 0);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// What the fight asks of it (src/combat/fight_payouts.h): the dungeon's step and its two around the
// removal of the dead.
inline constexpr TickStep TICK_STEP{tick};
inline constexpr TickStep BEFORE_REMOVAL{[](GameState &game, double) { before_remove(game); }};
inline constexpr TickStep AFTER_REMOVAL{[](GameState &game, double) { after_remove(game); }};

// What the fight asks of a running dungeon: its step after a hit landed and after each hit of a skill
// that strikes more than once.
inline constexpr HitLanded HIT_LANDED{on_damage};
inline constexpr EnemyTouch MULTI_HIT_STEP{break_layer_now};
// Its place in the stage finish: a dungeon settles its own encounter, whatever ended it.
void finish_side_mode(GameState &game, bool success, std::string_view failure_cause);
inline constexpr SideModeFinish DUNGEON_FINISH{FightMode::Dungeon, finish_side_mode};

// Everything the game registers of the feature, for the feature list.
inline constexpr Placed<ContentDocument> FEATURE_CONTENT[] = {{200, CONTENT}, {210, TABLES_CONTENT}};
inline constexpr FeatureStrikes FEATURE_STRIKES{
    .hits_landed = placed<10, HIT_LANDED>,
    .multi_hit_steps = placed<10, MULTI_HIT_STEP>,
};
inline constexpr Placed<TickStep> FEATURE_TICK_BEFORE_REMOVAL[] = {{20, TICK_STEP, "tick"},
                                                                   {30, BEFORE_REMOVAL, "before_removal"}};
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .tick_before_removal = FEATURE_TICK_BEFORE_REMOVAL,
    .tick_after_removal = placed<20, AFTER_REMOVAL>,
};
inline constexpr FeatureFinishes FEATURE_FINISHES{
    .side_modes = placed<20, DUNGEON_FINISH>,
};
// What the offers ask of it (src/shop/offer_hooks.h).
inline constexpr FeatureOffers FEATURE_OFFERS{
    .credit_dungeon_currency = credit_currency,
};

// What leaving a trial asks of it (src/combat/trial_leave.h).
inline constexpr FeatureTrialLeave FEATURE_TRIAL_LEAVE{
    .boss_attempt = boss_attempt,
    .boss_event = boss_event,
};

inline constexpr Feature FEATURE{
    .name = "dungeons",
    .saved = SAVED,
    .content = FEATURE_CONTENT,
    .strikes = &FEATURE_STRIKES,
    .payouts = &FEATURE_PAYOUTS,
    .finishes = &FEATURE_FINISHES,
    .offers = &FEATURE_OFFERS,
    .trial_leave = &FEATURE_TRIAL_LEAVE,
};

} // namespace dungeons
