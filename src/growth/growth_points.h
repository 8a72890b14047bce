#pragma once
// Growth points: points earned by levels, the one-time talent refund and the drill ledger's lit nodes,
// spent on the growth stats one stat at a time up to each stat's Max Lv. The hero stat recalculation
// applies the spent points in three parts (flat, secondary and percent), the flat amounts scaled by
// four factors of other systems; a diamond reset returns every point. The growth panel and the drill
// ledger call in here; the ledger only through `ensure` and `diamond_reset` for its own reset, and this
// module reads the ledger's pure readers, never its operations.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/saved_state.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace growth_points {

inline constexpr std::string_view KEY = "growth_points";
inline constexpr std::string_view PATH = "data/progression/growth_points_v1.json";
// Each Wyrmblood page point of a stat adds this share to the stat's flat amount per point.
inline constexpr double LATENT_STEP = 0.02;

// One growth stat of the content, in display order.
struct Stat {
    std::string id;
    std::string name;
    int64_t max_base = 0;
    double per_point = 0.0;
    double percent_per_point = 0.0;
    double max_hp_regen_per_point = 0.0;
    bool stage_scaled = false;
    // Read by the drill ledger: Over Points per step and Max Lv per step.
    int64_t over_cost = 1;
    int64_t over_step = 0;
};

// The content document, read and checked once with the content database. Without the file there is no
// stat to spend on, 3 points a level and a free reset, and `loaded` stays false so no save is judged
// against it.
struct Rules {
    bool loaded = false;
    std::vector<Stat> stats;
    int64_t base_points = 0;
    int64_t points_per_level = 3;
    int64_t reset_cost_diamond = 0;
    // The document as read, for the screens' summary.
    Dict doc;
    const Stat *find(std::string_view id) const;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The rules of the database (defaults for none).
const Rules &rules_of(const ContentDB *db);
// The content object, for the summary.
Dict rules(const GameState &game);

// Reading the record. `db` gives both this document and the drill ledger's.
int64_t max_level(const ContentDB *db, const Dict &state, std::string_view id);
int64_t budget(const ContentDB *db, const Dict &state);
int64_t total_spent(const Dict &state);
int64_t available(const ContentDB *db, const Dict &state);
// `spent` with every known stat cut to its Max Lv: what the hooks use.
Dict effective(const ContentDB *db, const Dict &state);

// Makes the record when missing and cuts every stat to its Max Lv. With the content loaded it also
// drops the stats the content no longer lists and, when the budget shrank below what is spent, takes
// the excess back from the last stats first, so a save stays writable after a content change. Writes
// only what changes.
void ensure(const ContentDB *db, SavedState &state);
void ensure(const ContentDB *db, Dict &state);
// Once per save (when `tree_refund` is absent) refunds the retired talent tree: a point per level
// above 1. True when it granted now.
bool refund_tree(SavedState &state);

// The factors on a stat's flat amount per point.
double latent_factor(const Dict &state, std::string_view id);
double shrine_factor(const ContentDB *db, const Dict &state, std::string_view id);
double awaken_factor(const ContentDB *db, const Dict &state, std::string_view id);
double stage_factor(const ContentDB *db, const Dict &state, std::string_view id);
double point_factor(const ContentDB *db, const Dict &state, std::string_view id);
// A stat's percent part: of its effective points, and of a given number of points.
double percent(const ContentDB *db, const Dict &state, std::string_view id);
double percent_at(const ContentDB *db, std::string_view id, int64_t points);
double regen_share_at(const ContentDB *db, int64_t points);

// The three parts on the hero's stats.
void apply_flat(HeroStats &stats, const ContentDB *db, const Dict &state);
void apply_secondary(HeroStats &stats, const ContentDB *db, const Dict &state);
void apply_percent(HeroStats &stats, const ContentDB *db, const Dict &state);

// The player's operations; result records.
Dict spend(GameState &game, std::string_view stat, int64_t count);
Dict reset(GameState &game);
// A reset paid in Diamonds, the growth panel's and the drill ledger's: refused when nothing is spent or
// the wallet is short; else `cost` is taken, `apply` returns the points, the hero is recalculated and
// all is committed as one, the spend reported as `reason` and `done` answered.
Dict diamond_reset(GameState &game, int64_t cost, bool nothing_spent, std::string_view reason,
                   std::string_view done, const std::function<void()> &apply);
// What is available, the budget, what is spent by stat and the rules, brought up to date first.
Dict summary_of(GameState &game);

// True without the sub-state; otherwise the record's shape, the refund's bound and, against loaded
// content, the stat ids and the budget. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
// Saves from before growth points get an empty record.
void migrate_v1(Dict &document, const ContentDB &data);
inline constexpr SaveMigrationStep MIGRATION{"growth_points_v1", migrate_v1};
// A read save whose content shrank is cut to fit before it is checked.
void repair_read(const GameState *game, Dict &state);
inline constexpr SaveReadRepair READ_REPAIR{repair_read};

// Its steps in the hero stat recalculation: the talent refund, then the flat, secondary and percent bonuses.
void refund_tree_for_hero(GameState &game);
void apply_flat_to_hero(GameState &game, HeroStats &stats);
void apply_secondary_to_hero(GameState &game, HeroStats &stats);
void apply_percent_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep TALENT_REFUND_STEP{"talent_refund", StatPoint::Character, refund_tree_for_hero,
                                             nullptr, 20};
inline constexpr StatStep FLAT_STAT_STEP{"growth_flat", StatPoint::Base, nullptr, apply_flat_to_hero, 50};
inline constexpr StatStep SECONDARY_STAT_STEP{"growth_secondary", StatPoint::Trees, nullptr,
                                              apply_secondary_to_hero, 110};
inline constexpr StatStep PERCENT_STAT_STEP{"growth_percent", StatPoint::Final, nullptr,
                                            apply_percent_to_hero, 280};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "growth_points",
    .saved = SAVED,
    .stat_steps = {&TALENT_REFUND_STEP, &FLAT_STAT_STEP, &SECONDARY_STAT_STEP, &PERCENT_STAT_STEP},
    .migrations = placed<20, MIGRATION>,
    .read_repairs = placed<20, READ_REPAIR>,
    .content = placed<220, CONTENT>,
};

} // namespace growth_points
