#pragma once
// The tutorial director's rules: which tutorial runs and when. Every half second the catalogue is
// scanned for tutorials whose trigger fired and they are queued; when the screen is calm the best
// one begins (page tutorials first, then the queue by priority and order, held back by the pacing
// gaps), a new player is asked once whether tutorials are wanted and a veteran is offered what waits
// in the catch-up list. The ends (finish, skip, suspension) keep the record and the analytics in
// step. No SDL: the screen is seen through `Screen` and answered through `Listener`; time comes in
// as seconds of a monotonic clock and Unix seconds of the server clock, both driven by the caller.

#include "base/json.h"
#include "tutorial/tutorial_catalog.h"
#include "tutorial/tutorial_conditions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace content_unlocks {
struct Gates;
}

namespace tutorial_director {

inline constexpr double POLL = 0.5;
inline constexpr double START_GAP = 1.2;
inline constexpr double CHAIN_GAP = 6.0;
inline constexpr double PACE_GAP = 45.0;
inline constexpr double TIP_GAP = 25.0;
inline constexpr double LOST_REWIND = 1.0;
inline constexpr double LOST_SUSPEND = 25.0;
inline constexpr double RETRY_AFTER = 45.0;
// "Later" on a banner step holds the tutorial back this many times as long.
inline constexpr double LATER_FACTOR = 4.0;
inline constexpr int64_t OFFER_SNOOZE = 86'400;
inline constexpr const char *OFFER_TEXT = "New guide available. Want a quick tour?";

// The rank of a tutorial: its priority (critical 0, important 1, anything else 2) × 10,000 plus
// its catalogue order; the lower goes first.
int64_t rank(const tutorial_catalog::Tutorial &t);
// Every `requires` id that names a tutorial is closed at its version or in the catch-up list.
bool requirements_met(const tutorial_catalog::Catalog &catalog, const Dict &record,
                      const tutorial_catalog::Tutorial &t);
// Tutorials are turned off in the record (missing: on).
bool off(const Dict &record);
// The step a resumed tutorial begins at: the last checkpoint at or before `step`, else 0.
int64_t resume_step(const tutorial_catalog::Tutorial &t, int64_t step);

// What the director asks of the screen beside what the conditions ask.
class Screen : public tutorial_conditions::HostView {
public:
    // A game has started and its state is not empty.
    virtual bool ready() const = 0;
    virtual bool story_playing() const = 0;
    virtual bool icon_help_shown() const = 0;
    // The reward reveal, the defeat panel or the promotion ceremony is visible.
    virtual bool result_screen_up() const = 0;
    // The encounter banner's state ("" when none).
    virtual std::string encounter_state() const = 0;
    // The full-screen map layer is open.
    virtual bool map_open() const = 0;
};

// Whether `t`, begun at `step`, has what its first shown step points at (the steps whose `skip_if`
// holds are passed over): a step with a target begins only while that target, with its marker, is
// on screen, so a tutorial never opens on an empty slot or a window already left. A step without a
// target, or none left, is always ready.
bool target_ready(const tutorial_catalog::Tutorial &t, int64_t step,
                  const tutorial_conditions::HostView &screen, const Dict &state,
                  const content_unlocks::Gates *gates = nullptr);

// Whether the screen lets `t` begin now.
bool safe_to_start(const tutorial_catalog::Tutorial &t, const Screen &screen);

// What the director tells the screen and the game.
class Listener {
public:
    virtual ~Listener() = default;
    // A tutorial begins at `step` (the step runner takes over).
    virtual void begin(const tutorial_catalog::Tutorial &t, int64_t step, bool replay) = 0;
    // The running tutorial has ended; `complete` after a finish shown with its effect.
    virtual void ended(bool complete) = 0;
    virtual void show_offer(const tutorial_catalog::Tutorial &t) = 0;
    virtual void hide_offer() = 0;
    virtual void ask_opt_in() = 0;
    virtual void save() = 0;
    // "begin", "complete" or "skip" of a tutorial, with its step when one is given.
    virtual void analytics(std::string_view event, std::string_view id, int64_t step) = 0;
};

struct Counters {
    int started = 0, completed = 0, skipped = 0, suspended = 0;
};

class Director {
public:
    Director(const tutorial_catalog::Catalog &catalog, Listener &listener);

    // One frame: `record` is the game's tutorial record (null when the game is not ready), `state`
    // the saved state it lives in; the state and its `generation` (how often it was replaced whole)
    // tell a load or a new game. `now` is the monotonic seconds, `server_now` the server's Unix
    // seconds.
    void frame(double dt, double now, int64_t server_now, const Dict *state, Dict *record,
               const Screen &screen, const content_unlocks::Gates *gates = nullptr, uint64_t generation = 0);

    // The interrupted tutorial of the record goes to the queue's front and its step is kept to
    // resume; `active` is emptied.
    void restore(Dict &record);

    bool start(Dict &record, std::string_view id);
    bool replay(Dict *record, std::string_view id, double now);
    // The three ends of the running tutorial.
    void finish(Dict *record, double now, bool quietly = false);
    void skip(Dict *record, int64_t step);
    // `later`: "Later" on a banner step, held back four times as long.
    void suspend(Dict *record, double now, bool later = false);

    // The catch-up offer's answers.
    void accept_offer(Dict &record);
    void offer_later(Dict &record, int64_t server_now);
    void close_offer();

    // Opens the opt-in question once: `asked` is set and the game saved. Its answers call
    // `set_enabled`.
    void ask_opt_in(Dict &record);
    void set_enabled(Dict &record, bool on);

    // Nothing starts or shows for `seconds` (a running step hidden behind something else).
    void set_quiet(double seconds) { quiet_ = seconds; }

    const std::string &active_id() const { return running_; }
    bool is_replay() const { return replay_; }
    const std::string &offer_id() const { return offer_id_; }
    double quiet() const { return quiet_; }
    double retry_time(std::string_view id) const;
    const Counters &stats() const { return counters_; }
    double last_end() const { return last_end_; }

private:
    const tutorial_catalog::Tutorial *find(std::string_view id) const;
    void _scan(const Dict &state, Dict &record, const Screen &screen, const content_unlocks::Gates *gates);
    void _try_start(const Dict &state, Dict &record, const Screen &screen, double now, int64_t server_now,
                    const content_unlocks::Gates *gates);
    const tutorial_catalog::Tutorial *_offer_candidate(const Dict &state, const Dict &record,
                                                       const Screen &screen, int64_t server_now,
                                                       const content_unlocks::Gates *gates) const;
    bool _show_offer(const Dict &state, const Dict &record, const Screen &screen, int64_t server_now,
                     const content_unlocks::Gates *gates);
    void _begin(Dict *record, const tutorial_catalog::Tutorial &t, int64_t step, bool replay);
    void _end(bool complete);

    const tutorial_catalog::Catalog &catalog_;
    Listener &listener_;
    double poll_ = 0;
    double quiet_ = START_GAP;
    std::string running_;
    bool replay_ = false;
    std::unordered_map<std::string, double> retry_;
    bool offered_ = false;
    std::string offer_id_;
    std::string resume_id_;
    int64_t resume_step_ = 0;
    double last_end_ = -1000;
    const Dict *seen_state_ = nullptr;
    uint64_t seen_generation_ = 0;
    Counters counters_;
    // The queued tutorials whose first shown step had its target at the last scan.
    std::unordered_set<std::string> aimed_;
};

} // namespace tutorial_director
