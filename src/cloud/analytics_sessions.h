#pragma once
// What the analytics node learns from the game itself: play sessions that survive a short pause,
// returns after a local reminder, how the previous process ended, the start-up steps, the stage
// milestones, repeated boss defeats, dungeon and trial runs, half an hour of play, and the diamonds
// spent and earned, matched to their systems by a poll of the wallet each second and sent in
// batches. Every event goes through the node of game_analytics.h and obeys its table and caps.
//
// The shell drives it: `frame` every frame, `paused`, `resumed` and `closing` from the app's
// lifecycle; the fight's results arrive through the typed calls below, which the composition root
// connects to the game's combat events. It reads the saved state through a reader and never writes
// it. Main thread only.

#include "base/json.h"
#include "cloud/game_analytics.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Clock;

namespace analytics_sessions {

inline constexpr int64_t SESSION_GAP_S = 1800;
inline constexpr double SPEND_FLUSH_S = 900.0;
inline constexpr double POLL_S = 1.0;
inline constexpr double PLAY_STEP_S = 10.0;
inline constexpr double META_SAVE_S = 60.0;
inline constexpr std::array<int64_t, 14> STAGE_MILESTONES = {2,   3,   5,   10,  25,  50,  100,
                                                             150, 200, 300, 400, 500, 750, 1000};
inline constexpr int64_t RESTORE_JUMP = 25;
inline constexpr std::array<int64_t, 3> STUCK_FAILS = {3, 10, 30};
inline constexpr int64_t FIRST_BOSS_MAX_STAGE = 5;
inline constexpr int64_t REMINDER_WINDOW_S = 3600;
inline constexpr int64_t ENGAGED_PLAY_S = 1800;
inline constexpr int64_t ENGAGED_MAX_DAYS = 7;
inline constexpr int64_t ANOMALY_DIAMOND = 10'000'000;
inline constexpr int64_t SHARE_REWARD_DIAMONDS = 5000;
inline constexpr std::array<std::string_view, 6> BOOT_STEPS = {
    "main_ready", "online", "save_loaded", "creation_shown", "ready", "character_created"};

// A local reminder's name by its id ("other" for an unknown one).
std::string_view reminder_name(int64_t id);
// The code of a previous process's end by the platform's reason number; none for a reason not
// reported.
std::optional<std::string_view> exit_code(int64_t reason);
// The highest milestone at or below `stage`, 0 when none.
int64_t milestone_floor(int64_t stage);
// A screen line as a parameter: lower case, runs of other characters one underscore, at most 40.
std::string screen_slug(std::string_view line);

class Sessions;

// Start-up steps, timed from the process's start; kept (at most 16) until the node exists, then
// replayed with the times at which they were noted. The host keeps one for its run.
class BootSteps {
public:
    static constexpr size_t MOST = 16;
    struct Step {
        std::string step;
        double ms = 0.0;
    };
    // `start_ms`: the monotonic time of the process's start.
    BootSteps(const Clock &clock, double start_ms) : clock_(&clock), start_ms_(start_ms) {}
    BootSteps(const BootSteps &) = delete;
    BootSteps &operator=(const BootSteps &) = delete;

    // Steps outside `BOOT_STEPS` are ignored.
    void step(std::string_view step);
    // The sessions that send from now on (null: buffer again); the buffer is replayed at once.
    void set_live(Sessions *sessions);
    const std::vector<Step> &held() const { return held_; }

private:
    const Clock *clock_;
    double start_ms_;
    Sessions *live_ = nullptr;
    std::vector<Step> held_;
};

// What a stage fight's end tells.
struct FightResult {
    int64_t stage = 0;
    bool success = false;
    bool boss = false;
    bool first_clear = false;
    bool region_boss = false;
};

class Sessions {
public:
    using StateReader = std::function<const Dict *()>;

    // `node` is attached; `state` gives the saved state (null or empty: no game loaded).
    Sessions(game_analytics::GameAnalytics &node, StateReader state);
    // Leaving: flushes the sums and saves the meta record.
    ~Sessions();
    Sessions(const Sessions &) = delete;
    Sessions &operator=(const Sessions &) = delete;

    // Sends the buffered boot steps of `boot` and the later ones as they come.
    void take_boot_steps(BootSteps &boot);
    // A boot step noted `ms` after the process started.
    void boot_step(std::string_view step, double ms);

    // Per frame: the session start, the 1 s poll, the 900 s flush, play time in 10 s steps and the
    // meta save every 60 s, while a game is loaded.
    void frame(double dt);
    // The app goes to the background (`paused`) or its window is closed (`closing`).
    void paused();
    void closing() { paused(); }
    void resumed();

    void poll();
    void flush_spend();
    void milestones(int64_t stage);
    void note_play(int64_t seconds);
    // "off_in_game", or the transport's "granted", "ask" or "off".
    std::string notify_state() const;

    // The fight.
    void fight_result(const FightResult &result);
    void dungeon_start(std::string_view dungeon_id);
    void dungeon_result(std::string_view dungeon_id, bool success);
    void trial_start(int64_t rank);
    void trial_result(int64_t rank, bool success);

    // Told of the happy moment "stage_25" (the review prompt listens).
    std::function<void(std::string_view kind)> happy_moment;

    // For tests and the debug panel.
    bool session_started() const { return started_; }
    int64_t session_start() const { return start_unix_; }
    int64_t stuck_stage() const { return stuck_stage_; }
    int64_t stuck_fails() const { return stuck_fails_; }
    const std::map<std::string, int64_t, std::less<>> &spend_sums() const { return spend_sums_; }
    const std::map<std::string, int64_t, std::less<>> &earn_sums() const { return earn_sums_; }
    game_analytics::GameAnalytics &node() { return *node_; }

private:
    bool loaded() const;
    int64_t highest_stage() const;
    void session_begin(bool resumed);
    void session_end();
    void check_comeback(int64_t now, int64_t tapped);
    void check_exit();
    std::string last_screen() const;
    void share_out(std::vector<game_analytics::GameAnalytics::Hint> &hints, int64_t change,
                   std::map<std::string, int64_t, std::less<>> &sums, std::string_view rest);

    game_analytics::GameAnalytics *node_;
    StateReader state_;
    BootSteps *boot_ = nullptr;

    bool started_ = false;
    int64_t start_unix_ = 0;
    bool end_reported_ = false;
    int64_t paused_unix_ = 0;

    int64_t last_stage_ = -1;
    int64_t last_diamond_ = -1;
    std::optional<bool> share_claimed_;
    std::optional<bool> discord_claimed_;
    std::map<std::string, int64_t, std::less<>> spend_sums_;
    std::map<std::string, int64_t, std::less<>> earn_sums_;
    int64_t stuck_stage_ = -1;
    int64_t stuck_fails_ = 0;

    double poll_t_ = 0.0;
    double flush_t_ = 0.0;
    double play_t_ = 0.0;
    double save_t_ = 0.0;
};

} // namespace analytics_sessions
