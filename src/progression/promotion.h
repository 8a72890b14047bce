#pragma once
// Promotion: ranks won in promotion trials, each multiplying attack and health.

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
// attack and health × the current rank's multiplier; stores `promotion_multiplier`.
void apply(const GameState &game, HeroStats &stats);
// Ends a promotion trial.
void finish_trial(GameState &game, bool success, std::string_view cause);
// The saved rank, at least 0.
int64_t rank(const Dict &state);
// The rank table, read once with the content database: each rank's shown name and the badge it
// shows. No table is shipped yet, so there are no ranks and every gate that asks for one stays
// closed.
inline constexpr std::string_view RANKS_PATH = "data/progression/promotion_ranks_v1.json";
struct Rank {
    std::string name_en;
    int64_t badge_index = 0; // the row's own index when the row names none
};
struct RankTable {
    std::vector<Rank> rows;
};
std::shared_ptr<const void> load_ranks(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument RANKS_CONTENT{RANKS_PATH, load_ranks, nullptr};
const RankTable &rank_table(const ContentDB *db);
// The rank rows of `db`, each with `name_en` and `badge_index`; empty without a table.
List ranks(const ContentDB *db);
// The badge pictures, numbered from 01, and the one a rank shows: its row's `badge_index` + 1, the
// rank + 1 for a rank beyond the rows.
inline constexpr std::string_view EMBLEMS = "assets/presentation/promotion/badge_%02d.png";
std::string emblem_path(const ContentDB *db, int64_t rank_index);
// A rank row's state: "complete" below the saved rank, "challenge" at it, "locked" above it.
std::string row_state(const Dict &state, int64_t index);
// The trial of a rank row (`shown_stage`, the stage from which its trial is shown); empty until
// the rank table arrives.
Dict trial_plan(int64_t index);
// The promotion page's next rank and the trial's start; until the rank table arrives they answer
// that the feature is not available and change nothing.
Dict next_info(GameState &game);
Dict start_trial(GameState &game);
// Trial hooks around the removal of the dead; they act only in mode "trial".
void before_remove(GameState &game);
void after_remove(GameState &game);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation; regeneration follows what it does to health.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"promotion", StatPoint::Promotion, nullptr, apply_to_hero, 270};

// What the fight asks of it (src/combat/fight_payouts.h): its two steps around the removal of the
// dead; the offers read `rank`.
inline constexpr TickStep BEFORE_REMOVAL{[](GameState &game, double) { before_remove(game); }};
inline constexpr TickStep AFTER_REMOVAL{[](GameState &game, double) { after_remove(game); }};
// Its place in the stage finish: a trial settles its own encounter.
inline constexpr SideModeFinish TRIAL_FINISH{FightMode::Trial, finish_trial};
} // namespace promotion
