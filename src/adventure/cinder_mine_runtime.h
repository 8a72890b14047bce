#pragma once
// A cinder mine entry from quote to payout: the mine's snapshot for the screens, the quote of an entry,
// the entry itself (Ash Candles spent, the run record saved, the battle opened), the deaths of the
// battle paid and saved one kill at a time, the settlement into a pending reward, the recovery of a run
// cut off by a restart, and the payout. The mine screen owns one runtime and ticks the battle through
// it. Everything runs on the main thread; every saved change is a path transaction of the game.
//
// The rules in force are fixed here and in the mine's tables; the mine's rules document only has to
// agree with them, and a runtime whose document disagrees refuses every view and operation.

#include "adventure/adventure_runtime.h"
#include "adventure/cinder_mine_schema.h"
#include "adventure/cinder_mine_trial.h"
#include "base/clock.h"
#include "base/json.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class GameState;

namespace cinder_mine_runtime {

// Marks the mine's seeds apart from every other digest of the profile. Saved runs carry their seed,
// so nothing derives it again, but it must never change.
inline constexpr std::string_view SEED_DOMAIN = "dravik.cinder_mine.run_seed.v1";
// The minimal-standard multiplicative generator.
inline constexpr int64_t MINSTD_MODULUS = 2'147'483'647;
inline constexpr int64_t MINSTD_MULTIPLIER = 48'271;
inline constexpr int64_t ROLLS_BOUND = 10'000;
inline constexpr int64_t ARENA_STAGE = 5;
inline constexpr std::string_view MODE = "cinder_mine";
inline constexpr std::string_view CONTENT_GATE = "cinder_mine";

// The seed of run `run_id` for the profile: SHA-256 of the profile id, the domain and the id, its first
// 12 hex digits mod 2,147,483,646, plus 1.
int64_t seed_of(std::string_view profile_id, int64_t run_id);
// One step of the run record's generator: `rng` moves on, `rolls` counts (stopping at its bound);
// 0 .. 99 and 0 .. 9,999.
int64_t draw(Dict &run);
int64_t draw_fine(Dict &run);
// Pays one death into the active run record, drawing stone, box chance and box roll in that order.
// False when the death was already applied.
bool apply_death(const cinder_mine_schema::AreaTable &t, Dict &run, const CinderMineTrial::Death &death);
// The payout of a pending reward: gold, experience and cubes times the blessings frozen at entry
// (`scroll`, empty for none), then times 1 + the constellation gains {gold, xp, cube}, each rounded
// down. Stones, jade and diamonds are paid as saved.
Dict scaled_reward(const Dict &reward, const Dict &scroll, const Dict &gains);
// "Gold %d / XP %d / cubes %d", then stones, jade and diamonds when any.
std::string reward_text(const Dict &reward);
// "Floor %d · Area %d".
std::string area_name(int64_t n);
// The advert blessings' multipliers now, {gold, xp, cube}.
Dict scroll_now(const Dict &state, double now);
// Whether the rules document holds exactly the fixed values and the areas table has a row.
bool matches_fixed_rules(const cinder_mine_schema::MineRules &rules, const cinder_mine_schema::AreaTable &t);

inline constexpr const char *UNREADABLE = "Mine record or rules cannot be read.";
inline constexpr const char *REVIEW_AREA = "Review a published Mine area and entry.";
inline constexpr const char *REVIEW_ENTRY = "Review the current Mine entry.";
inline constexpr const char *LIMIT_REACHED = "Mine record limit reached.";
inline constexpr const char *NO_CANDLES = "Not enough Ash Candles.";
inline constexpr const char *CANNOT_START = "Mine battle could not start.";
inline constexpr const char *ENTRY_NOT_SAVED = "Entry save failed. No Ash Candle spent.";
inline constexpr const char *ENTERED = "Mine entry saved.";
inline constexpr const char *NO_OWNER = "No Mine checkpoint owner.";
inline constexpr const char *BOX_HELD = "Box save held. Retry before combat continues.";
inline constexpr const char *NO_ENCOUNTER = "No active Mine encounter.";
inline constexpr const char *STILL_ACTIVE = "Mine is still active.";
inline constexpr const char *RESULT_HELD = "Mine result save held. Retry the same result.";
inline constexpr const char *LEFT = "Left the Mine. Boxes and the Ash Candle are forfeited.";
inline constexpr const char *RESULT_SAVED = "Mine result saved; claim collected boxes.";
inline constexpr const char *NO_INTERRUPTED = "No interrupted Mine entry exists.";
inline constexpr const char *RECOVERY_HELD = "Mine recovery save held.";
inline constexpr const char *RECOVERED = "Saved boxes recovered. Spent Ash Candle is not refunded.";
inline constexpr const char *NO_REWARD = "No Mine reward is pending.";
inline constexpr const char *MAKE_ROOM = "Make room for the whole Mine reward.";
inline constexpr const char *REWARD_NOT_SAVED = "Mine reward save failed; nothing was paid.";
inline constexpr const char *COLLECTED = "Collected %s.";

} // namespace cinder_mine_runtime

class CinderMineRuntime {
public:
    using DayProvider = AdventureRuntime::DayProvider;

    // On the game's content and server clock. `rules` stands in for the packaged rules document.
    explicit CinderMineRuntime(const GameState &game, DayProvider provider = {},
                               const cinder_mine_schema::MineRules *rules = nullptr);
    ~CinderMineRuntime();
    CinderMineRuntime(const CinderMineRuntime &) = delete;
    CinderMineRuntime &operator=(const CinderMineRuntime &) = delete;

    bool configured() const { return configured_; }
    int64_t day() const { return clock_.day(); }
    // Configured, and the adventure record with its mine passes its check.
    bool valid(const GameState &game) const;

    // Read-only views; they emit nothing.
    Dict snapshot(const GameState &game) const;
    // The entry the player would accept, or an empty record. It copies the game for the build
    // fingerprint: ask when the details window opens, not every frame.
    Dict quote(const GameState &game, int64_t area, int64_t count) const;

    // Operations; each answers the game's result record.
    Dict begin(GameState &game, const Dict &accepted);
    // Saves the queued deaths one by one; success has no message and tells no one.
    Dict checkpoint(GameState &game);
    // A checkpoint, the battle's step and a checkpoint: the fight never moves past an unsaved death.
    Dict tick(GameState &game, double seconds);
    Dict settle(GameState &game);
    Dict recover(GameState &game, int64_t revision);
    Dict claim(GameState &game, int64_t revision);

    // The battle of the run this runtime opened, or null.
    CinderMineTrial *trial() const { return trial_.get(); }
    const std::string &last_error() const { return last_error_; }

private:
    // A battle of this runtime, on this game, for the saved active run.
    bool owns_run(const GameState &game) const;
    double now() const;

    std::shared_ptr<const ContentDB> data_;
    const ServerClock *server_clock_;
    AdventureRuntime clock_;
    bool configured_ = false;
    std::unique_ptr<CinderMineTrial> trial_;
    uint64_t owner_ = 0;
    bool prior_pause_ = false;
    std::string last_error_;
};
