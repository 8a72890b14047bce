#pragma once
// The sealed mine: once stage 5 has been cleared, one free fight a day on the furthest stage, fought
// in a trial sandbox so the character is never touched. A win makes a Soul Splinter reward
// claimable; the claim pays it with a rune roll and closes the seal until the next UTC day. A loss
// or a quit pays nothing and may be retried at once; an attempt cut off by the app closing stays
// "active" in the save until it is recovered, without reward.
//
// Each mine screen owns one instance, which holds the running sandbox from `begin` until `settle`
// succeeds; the story map reads `snapshot` of a fresh instance. Every saved change is a path
// transaction of the world game, main thread only.

#include "adventure/sealed_mine_schema.h"
#include "base/json.h"

#include <cstdint>
#include <memory>

class ContentDB;
class GameState;
class SealedMineTrial;

namespace sealed_mine {

// The record's constants, under the names the mine's callers use.
using sealed_mine_schema::KEY;
using sealed_mine_schema::LIMIT;
using sealed_mine_schema::REWARD_IRON;
using sealed_mine_schema::STAGE;
// The areas table column the reward is read from.
inline constexpr std::string_view REWARD_COLUMN = "box_cube";

// Whole UTC days of the game's server clock (0 without one).
int64_t today(const GameState &game);
// The saved best stage (5 when missing), held from 5 to the larger of 5 and the content's last stage.
int64_t trial_stage(const GameState &game);
// Soul Splinters a win on `stage` earns: a quarter of that area row's `box_cube` (rows from 1, held
// to the table), never below `REWARD_IRON`; `REWARD_IRON` without the column.
int64_t daily_reward(const ContentDB *db, int64_t stage);

// What players read.
inline constexpr const char *UNREADABLE =
    "This Adventure record cannot be read. Your character is unchanged.";
inline constexpr const char *LOCKED = "Defeat the Stage 5 boss before entering this trial.";
inline constexpr const char *FINISH_FIRST = "Finish the current result before entering.";
inline constexpr const char *AT_LIMIT = "This Adventure record has reached its limit.";
inline constexpr const char *CANNOT_BEGIN = "The trial could not begin. Your road is unchanged.";
inline constexpr const char *ENTRY_NOT_SAVED = "Entry could not be saved. Please try again.";
inline constexpr const char *ENTERED = "The seal opens. Survive the vault and defeat its sentry.";
inline constexpr const char *NO_RESULT = "No matching trial result is available.";
inline constexpr const char *IN_PROGRESS = "The trial is still in progress.";
inline constexpr const char *RESULT_NOT_SAVED =
    "The trial result could not be saved. Retry saving before leaving.";
inline constexpr const char *WON = "The sentry falls. Your reward is ready.";
inline constexpr const char *CLOSED = "The seal closes. You may try again without a fee.";
inline constexpr const char *NO_RUN = "No matching trial is in progress.";
inline constexpr const char *NO_INTERRUPTED = "No interrupted attempt needs recovery.";
inline constexpr const char *RECOVERY_NOT_SAVED = "Recovery could not be saved. Please try again.";
inline constexpr const char *RECOVERED = "The unfinished trial was interrupted. Entry is still free.";
inline constexpr const char *NO_REWARD = "No unclaimed trial reward is ready.";
inline constexpr const char *REWARD_NOT_SAVED = "The reward could not be saved. It remains unclaimed.";
inline constexpr const char *CLAIMED = "Recovered %d Soul Splinters. The seal reopens tomorrow.";

} // namespace sealed_mine

class SealedMine {
public:
    SealedMine() = default;
    SealedMine(const SealedMine &) = delete;
    SealedMine &operator=(const SealedMine &) = delete;

    // The view: {ok, unlocked, status, new_day, revision, attempts, last_outcome, reward_iron, stage}
    // as the player should see them (a claim of an earlier day shows "ready"), or {ok: false, message}
    // for a record that fails its check. Emits nothing.
    Dict snapshot(const GameState &game) const;

    // Operations; each answers the world game's result record. `revision` is the one the screen showed.
    // Saves the attempt as "active", then holds the prepared sandbox and pauses the world's fight.
    Dict begin(GameState &game, int64_t revision);
    // Writes the finished run into the record and gives the world its fight's pause flag back; a
    // failed save keeps the finished sandbox for another try.
    Dict settle(GameState &game);
    // Ends the running sandbox as abandoned (a finished one keeps its result), then settles.
    Dict abandon(GameState &game);
    // Releases an attempt left "active" by a restart, without reward.
    Dict recover_interrupted(GameState &game, int64_t revision);
    // Pays the won reward and the mine's rune roll, and closes the seal for the day.
    Dict claim(GameState &game, int64_t revision);

    // The running sandbox, shared so that effect layers may watch it weakly; null between runs.
    const std::shared_ptr<SealedMineTrial> &trial() const { return trial_; }
    bool prior_pause() const { return prior_pause_; }

private:
    // This instance's sandbox belongs to the active attempt of this very game.
    bool _matches(const GameState &game) const;

    std::shared_ptr<SealedMineTrial> trial_;
    // The world game that began the run, by identity, and its fight's pause flag before.
    uint64_t owner_ = 0;
    bool prior_pause_ = false;
};
