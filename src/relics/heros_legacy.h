#pragma once
// The hero's legacy: once every relic has reached the gate level, spare copies of one relic buy a
// legacy run, a few seeded rolls on three lanes (training, glory, frustration) whose hits leave that
// relic a memory percent. A kept memory raises the relic for good. Every settled run pays legacy
// experience to the Inheritor, whose level on the content's ladder multiplies the attack and health
// relics, shifts the glory and frustration chances and sizes the next runs; a level-up runs on a
// timer of server time and counts once it ends, written into the record by the next commit.
//
// The legacy screen calls the operations; the relic bonuses of the draw economy read
// `relic_atk_hp_factor` and `relic_result_percent`; the save validator calls `valid`. The rolls come
// from the module's own stream, saved under `rng_state` in the same commit as the roll.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "equipment/economy_hooks.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/features.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace heros_legacy {

inline constexpr std::string_view KEY = "heros_legacy";
inline constexpr std::string_view PATH = "data/progression/heros_legacy_v1.json";
// Where `revision`, `xp` and `exp` stop.
inline constexpr double COUNT_LIMIT = 1e15;
inline constexpr double TIMER_LIMIT = 1e13;
inline constexpr double RESULT_LIMIT = 1000.0;
inline constexpr double HITS_LIMIT = 100.0;
inline constexpr const char *UNSAVED = "The legacy could not be saved. Nothing changed.";
inline constexpr std::string_view LANES[] = {"training", "glory", "frustration"};

// One level of the Inheritor's ladder; the run values are those a run started at this level gets.
struct Row {
    int64_t Exp = 0;
    int64_t LevelUpSecond = 0;
    double GoodBonusRate = 0.0;
    double BadBonusRate = 0.0;
    double AtkBuff = 0.0;
    // 0: no level condition; 1: glory on the named relics; anything else is never met.
    int64_t QuestType = 0;
    std::vector<int64_t> QuestValues;
    std::vector<int64_t> QuestTargets;
    int64_t SlotCount = 5;
    int64_t InitialMental = 8;
    int64_t GoodTrueCount = 0;
    int64_t BadFalseCount = 0;
};

// The content document, read and checked once with the content database: a ladder of at least one row
// and `level_cap` of at least 1, or a content error. `loaded` is false without the file (or without a
// row); every operation then refuses and no save is judged against it.
struct Content {
    bool loaded = false;
    int64_t level_cap = 1;
    std::vector<Row> ladder;
    int64_t legacy_xp_per_level = 1000;
    int64_t copies_per_attempt = 1;
    int64_t chance_start = 50;
    int64_t chance_step = 5;
    int64_t chance_min = 10;
    int64_t chance_max = 90;
    int64_t training_gain = 1;
    int64_t glory_percent = 10;
    int64_t frustration_percent = 15;
    int64_t xp_per_slot = 10;

    // The row at position clamp(level, 1, count); a default row for an empty ladder.
    const Row &row(int64_t level) const;
    // The largest `SlotCount` and `InitialMental` of the ladder.
    int64_t most_slots() const;
    int64_t most_willpower() const;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
inline constexpr content_loaders::Lookup<Content, CONTENT> doc{};

// The saved sub-state: the stored record, or `empty()` without storing it.
Dict empty();
Dict view(const Dict &state);
int64_t cap(const ContentDB *db);

// The Inheritor. `level` is the folded level: an ended timer already counts. The bar is the
// experience toward the next level (0 at the cap), the need the current row's `Exp`.
int64_t level(const GameState &game);
int64_t exp_bar(const GameState &game);
int64_t exp_need(const GameState &game);
int64_t level_up_left(const GameState &game);
bool leveling(const GameState &game);
double glory_bonus(const GameState &game);
double despair_bonus(const GameState &game);
// The level condition of the current row.
struct Quest {
    bool known = true;
    bool met = false;
    int64_t done = 0;
    int64_t total = 0;
    std::string text;
};
Quest quest(const GameState &game);
bool can_level_up(const GameState &game);

// The factor of the attack and health relics: 1 + `AtkBuff` / 100 of the stored level's row. A
// finished timer counts here from its fold, so the hero's stats never move between two commits.
double relic_atk_hp_factor(const ContentDB *db, const Dict &state);
// The memory percent a kept run left on a relic (`results`), 0 when none; at most 1000.
double relic_result_percent(const Dict &state, std::string_view relic_id);

// The relics the legacy reads: the draw rules' ids, the gate level (`legacy_level`, else the cap),
// whether every relic has reached it, and the copies of one beyond its first.
std::vector<std::string> relic_ids(const GameState &game);
int64_t gate_level(const GameState &game);
int64_t relic_level(const GameState &game, std::string_view id);
bool open(const GameState &game);
int64_t spare_copies(const GameState &game, std::string_view id);
// Why a run cannot start on `id` now, "" when it can.
std::string start_refusal(const GameState &game, std::string_view id);

// A run record's values.
Dict run(const Dict &state);
int64_t _run_cap(const Dict &run);
int64_t _run_slots(const Dict &run);
// The memory percent `run` would keep: glory hits less frustration hits, each at its percent, never
// below 0.
double outcome(const ContentDB *db, const Dict &run);

// The player's operations; result records. `attempt` adds `success`.
Dict level_up(GameState &game);
Dict collect(GameState &game);
Dict start(GameState &game, std::string_view id);
Dict attempt(GameState &game, std::string_view lane);
Dict settle(GameState &game, bool keep_new);

// True without the sub-state; otherwise its layout and numbers, and against loaded content its level
// and its run. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// What the economy asks of it (src/equipment/economy_hooks.h).
inline constexpr FeatureEconomy FEATURE_ECONOMY{
    .relic_legacy_factor = relic_atk_hp_factor,
    .relic_legacy_percent = relic_result_percent,
};
// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "heros_legacy",
    .saved = SAVED,
    .content = placed<240, CONTENT>,
    .economy = &FEATURE_ECONOMY,
};

} // namespace heros_legacy
