#pragma once
// A trial sandbox: a second game state in which one side-mode fight runs on a private copy of the
// player's saved state and can never save. A feature makes one per run on the world game's content,
// calls `prepare`, connects to its `combat_event`, ticks it once per displayed frame until
// `terminal_result` is set (or calls `abandon` on a quit), settles its own record on the world game
// and drops the sandbox with everything its copy went through.
//
// Variants (the oath, chronicle and cinder trials) derive from it; they open their fight through
// `prepare`, wrap `tick`, `_finish_stage` and `abandon`, and may replace the wave and spawn hooks,
// the boss time limit and the first-cast wait. What a variant adds is a member of its own class.

#include "base/files.h"
#include "game/game_state.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sealed_mine_trial_detail {
// Made before the game state, which is built over it: the sandbox's data folder, which holds
// nothing and refuses every write.
struct NoDataFolder {
    EmptyFileSystem files{"An Adventure trial cannot write a character save."};
};
} // namespace sealed_mine_trial_detail

class SealedMineTrial : private sealed_mine_trial_detail::NoDataFolder, public GameState {
public:
    static constexpr const char *SAVE_REFUSAL = "An Adventure trial cannot write a character save.";
    static constexpr const char *LOAD_REFUSAL = "An Adventure trial cannot read a character save.";

    // On the world game's content and clocks; the data folder is its own empty one. The generator is
    // the fresh one every game state starts with, and the item and foe counters start from zero.
    SealedMineTrial(const GameServices &services, std::shared_ptr<const ContentDB> data);
    ~SealedMineTrial() override;

    // Copies `world`'s saved state once, opens `stage` with the game state's own stage start and
    // turns the fight into an adventure. Answers the stage start's record unchanged.
    Dict prepare(const GameState &world, int64_t stage, int64_t identity);
    // `prepare` on a scratch copy of `world` whose best stage reaches `stage`, so the stage opens for
    // any hero; the run then fights on a fresh copy of the world's own record, so the raised stage
    // never leaves the sandbox. A refusal is answered unchanged.
    Dict prepare_beyond_reach(const GameState &world, int64_t stage, int64_t identity);

    // The owner's identity for the run, and how it ended: "" while open, then "won", "failed" or
    // "abandoned", never changed again.
    int64_t run_id() const { return run_id_; }
    const std::string &terminal_result() const { return terminal_result_; }

    // The fight moves only while the run is open.
    void tick(double delta) override;
    // Ends an open run as "abandoned", telling no one.
    virtual void abandon();
    // Every equipped skill is ready at the start of a run.
    bool first_cast_waits() override;

    // A sandbox never touches the player's files.
    Dict save_game(bool update_clock = true) override;
    Dict load_game(bool calculate_offline = true, int64_t now = -1) override;
    bool record_foreground_presence(int64_t now = -1) override;

protected:
    // Records the end once and tells it as "adventure_result"; a success while a foe lives or waits
    // leaves the run open. Nothing is paid or saved.
    void _finish_stage(bool success, std::string_view reason = "",
                       std::string_view failure_cause = "unknown") override;

private:
    void end_run(std::string_view reason);
    // The world's saved state as the sandbox's own, without its autoplay, offline earnings and field cycle.
    void take_record(const GameState &world);

    int64_t run_id_ = 0;
    std::string terminal_result_;
};
