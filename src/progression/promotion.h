#pragma once
// Promotion: the hero's rank ladder, each rank multiplying attack and health, won in promotion trials.
// The rank table is read once per packaged root with the content database; a missing or empty one
// stops start-up. Readers: the offers' poll, the content gates, the hero page, the defeat panel's
// emblem, and the trial and dungeon modes through `stage_base`.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "economy/stage_finish_steps.h"
#include "game/content_documents.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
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

// The trial of a rank row (`shown_stage`, the stage from which its trial is shown); empty until
// the trials arrive.
Dict trial_plan(int64_t index);
// The trial's start; until the trials arrive it answers that the feature is not available.
Dict start_trial(GameState &game);
// Ends a promotion trial.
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
} // namespace promotion
