#pragma once
// The quest board: four families of quests measured on game counters. Daily quests pay an Ash
// Candle, weekly quests Diamonds, the endless (repeatable) quests Diamonds each time their need is met
// again, and the deeds (achievements) Hollow Jade at every step of a lifetime counter. Enough dailies
// open a daily bonus whose claims on consecutive days build a streak with chests; enough weeklies open
// a weekly bonus. Days are whole UTC days of the server clock and weeks begin on Monday; the board
// rolls over lazily, at the first bump, claim, screen or load of a new day.
//
// Most counters are read from other features' records; the board stores the rest itself (play
// seconds, first stage clears, combines, daily bonuses), bumped by the tick, the stage finish and the
// equipment combine. The content is read and checked once with the content database; a save is judged
// only on the record's shape and bounds, never against the content.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "equipment/economy_hooks.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"
#include "game/saved_state.h"
#include "rewards/stage_finish_steps.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace quest_board {
inline constexpr std::string_view KEY = "quest_board";
inline constexpr std::string_view PATH = "data/progression/quest_board_v1.json";
// Every number of the record stops here.
inline constexpr int64_t LIMIT = 1'000'000'000'000'000;
// The weekly claims the weekly bonus needs when the content names none.
inline constexpr int64_t WEEKLY_NEED = 6;

inline constexpr const char *DAILY_FIRST = "Finish the daily quests first.";
inline constexpr const char *WEEKLY_FIRST = "Finish the weekly quests first.";
inline constexpr const char *NOTHING = "Nothing to claim yet.";
inline constexpr const char *UNSAVED = "The reward could not be saved.";
inline constexpr const char *CHEST_OPENED = "Streak chest opened!";
inline constexpr const char *PLUS_DIAMONDS = "+%d Diamonds";
inline constexpr const char *PLUS_JADE = "+%d Hollow Jade";
inline constexpr const char *PLUS_CANDLE = "+1 Ash Candle";

// The counters a quest may name: read from other records, then the ones the board stores.
inline constexpr std::array<std::string_view, 19> COUNTERS = {
    "kills",        "ads",          "skill_draws",    "gear_draws",    "skills_learned",
    "train_attack", "train_health", "train_recovery", "level",         "gear_enhance",
    "relic_levels", "skill_levels", "promotion",      "adventure",     "week_days",
    "play_seconds", "stage_clears", "combines",       "daily_complete"};

// The content. `need` of a deed is its step; `reward` is the candles, Diamonds or Jade of the family.
struct Quest {
    std::string id;
    std::string label;
    std::string counter;
    int64_t need = 1;
    int64_t reward = 0;
};
struct Milestone {
    int64_t days = 0;
    List rewards; // reward rows {type, amount}
};
struct Board {
    std::vector<Quest> daily, weekly, repeat, achievement;
    int64_t daily_need = 0;
    int64_t daily_diamonds = 0;
    int64_t weekly_need = WEEKLY_NEED;
    int64_t weekly_jade = 0;
    std::vector<Milestone> streak; // ascending days
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
inline constexpr content_loaders::Lookup<Board, CONTENT> doc{};

// Time: whole UTC days of the server clock (-1 without one), and weeks from Monday.
int64_t today(const GameState &game);
int64_t week_of(int64_t day);

// The record, or its default while the state has none.
Dict view(const Dict &state);
// A counter by name, 0 to LIMIT; records of absent features read 0.
int64_t counter(const Dict &state, std::string_view name);

// Rolls the board, then adds `amount` to the stored counter `name`, making the record; no save.
void bump(GameState &game, std::string_view name, int64_t amount = 1);
// The day and week resets of `day` on `record` (the board's record of `state`, or a copy of it); true
// when anything changed. Bases are taken from `state`, the board's own counters from `record`.
bool roll_record(const Board &board, const Dict &state, Dict &record, int64_t day);
// Rolls the game's board to today; nothing without the server clock.
void roll_day(GameState &game);
// A loaded state's board rolls on to today.
void roll_loaded(GameState &game, Dict &state);
inline constexpr LoadStep LOAD_RESET{roll_loaded};

// One row as the screen shows it.
struct Row {
    std::string id;
    std::string label;
    int64_t value = 0;
    int64_t need = 0;
    std::string reward;
    bool ready = false;
    bool claimed = false;
    int64_t times = 0;  // endless: rounds claimed so far
    int64_t rounds = 0; // endless and deeds: ready now
};
// The rows of a family in content order, from a rolled record; `record` defaults to the state's own.
std::vector<Row> daily_rows(const Board &board, const Dict &state, const Dict *record = nullptr);
std::vector<Row> weekly_rows(const Board &board, const Dict &state, const Dict *record = nullptr);
std::vector<Row> repeat_rows(const Board &board, const Dict &state, const Dict *record = nullptr);
std::vector<Row> achievement_rows(const Board &board, const Dict &state, const Dict *record = nullptr);
// "daily", "weekly", "repeat" or "achievement"; no rows for another tab.
std::vector<Row> rows(const Board &board, std::string_view tab, const Dict &state,
                      const Dict *record = nullptr);
bool complete_ready(const Board &board, const Dict &record);
bool weekly_complete_ready(const Board &board, const Dict &record);
// Daily and weekly claims made this period.
int64_t daily_claims(const Dict &record);
int64_t weekly_claims(const Dict &record);

// The streak as shown on `day`: the count (fallen back after a missed day) and the next milestone.
struct Streak {
    int64_t n = 0;
    int64_t next = 0;
    List rewards;
};
Streak streak(const Board &board, const Dict &record, int64_t day);

// Pays one claim and saves: `tab` is a family, `id` a quest id or "complete" for a bonus.
Dict claim(GameState &game, std::string_view tab, std::string_view id);
// The board's families in tab order, and the most claims one claim-all makes.
inline constexpr std::array<std::string_view, 4> TABS = {"daily", "weekly", "repeat", "achievement"};
inline constexpr int MAX_CLAIMS = 500;
// Claims every ready row of `tab`, then its period's bonus; answers how many claims paid. Stops at
// the first refusal, so a failed save leaves the rest unclaimed.
int claim_all(GameState &game, std::string_view tab);
// Whether any row or bonus can be claimed today. Rolls a copy of the record only; writes nothing.
bool any_ready(const GameState &game);
bool any_ready(const Board &board, const Dict &state, int64_t day);
// Ash Candles into the adventure stock, made when absent and held at 1,000,000; no save.
void _add_quill(GameState &game, int64_t n);

// True without the sub-state; otherwise the record's kinds and bounds. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step of a stage victory, for the stage finish's list.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report);
inline constexpr StageClearStep STAGE_CLEAR{stage_clear_step};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeatureFinishes FEATURE_FINISHES{
    .before_extras = placed<10, STAGE_CLEAR>,
};

// What the economy asks of it (src/equipment/economy_hooks.h).
inline constexpr FeatureEconomy FEATURE_ECONOMY{
    .quest_count = bump,
};

// What the fight asks of it (src/combat/fight_payouts.h).
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .tick_count_quest = bump,
};

inline constexpr Feature FEATURE{
    .name = "quest_board",
    .saved = SAVED,
    .load_resets = placed<10, LOAD_RESET>,
    .content = placed<840, CONTENT>,
    .payouts = &FEATURE_PAYOUTS,
    .finishes = &FEATURE_FINISHES,
    .economy = &FEATURE_ECONOMY,
};

} // namespace quest_board
