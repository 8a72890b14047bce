#pragma once
// Daily dungeons and the world boss: entered from a field fight, hooked into its step, settled at
// their end.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "combat/strike_hooks.h"
#include "economy/stage_finish_steps.h"
#include "game/content_documents.h"
#include "game/features.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameState;
struct Enemy;

namespace dungeons {
inline constexpr std::string_view PATH = "data/progression/dungeons_v1.json";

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
    // A run that pays per hit against the clock: running out of time with something earned is its
    // normal end, so it reads as cleared.
    bool clear_on_reward = false;
};

struct Catalogue {
    std::vector<Dungeon> dungeons; // in file order
    int64_t daily_free_entries = 2;
    const Dungeon *find(std::string_view id) const;
};

// Read once with the content database. A missing file is an empty catalogue; a present but wrong
// value is an error naming the file, the entry and the field.
std::shared_ptr<const void> load_catalogue(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load_catalogue, nullptr};

// The catalogue of the game's content (empty without content), and one entry of it or null.
const Catalogue &catalogue(const GameState &game);
const Dungeon *find(const GameState &game, std::string_view id);

// Whether a finished run reads as cleared: it succeeded, or it is a run that pays as it goes and
// earned something.
bool cleared(const Dungeon *dungeon, bool success, bool rewarded);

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
// Entry from a field fight; a result record.
Dict enter(GameState &game, std::string_view id, int64_t mult = 1, bool exp_drill = false,
           std::string_view reward = "");
// The open world boss attempt, empty when none runs.
Dict boss_attempt(GameState &game);
std::string boss_event(const Dict &attempt);
// Ends a dungeon run and settles it by its kind.
void finish(GameState &game, bool success);

inline constexpr std::string_view KEY = "dungeons";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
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
} // namespace dungeons

namespace wanted_hunts {
// Settles a running hunt as lost.
void abandon(GameState &game);
} // namespace wanted_hunts
