#pragma once
// The step runner's rules: how a step shows (its kind, its buttons), and what each frame of a running
// step does given what the screen found: hide while something covers it, give way to the next step
// once its condition holds, and the lost-target policy (rewind after a second, a plain message, or
// suspension after 25 s). No SDL: the screen reports its findings in `Frame`.

#include "tutorial/tutorial_catalog.h"

#include <cstdint>
#include <string>

namespace tutorial_runner {

inline constexpr double LOST_REWIND = 1.0;
inline constexpr double LOST_SUSPEND = 25.0;
inline constexpr double SWALLOW_MS = 300;
inline constexpr float RIPPLE_PX = 96, BURST_PX = 176;
inline constexpr const char *NEXT = "Next", *GOT_IT = "Got it", *SHOW_ME = "Show me", *LATER = "Later";

// The kind as shown: during a replay an "action" step and any step that spends count as "info".
std::string shown_kind(const tutorial_catalog::Step &step, bool replay);

struct Buttons {
    std::string next, alt;
};
// "Next" (or "Got it" on the last step) for "info"; "Show me" and, outside a replay, "Later" for
// "banner"; none for the others.
Buttons buttons(std::string_view kind, bool last_step, bool replay);

// A step as it runs: the catalogue step, or its copy turned into "info".
struct Running {
    tutorial_catalog::Step step;
    std::string kind;
    bool tapped = false;
    double lost = 0;
};
// The copy of a step turned into a plain message: "info" with its fallback text.
void to_info(Running &r);

// What the screen found this frame.
struct Frame {
    bool result_screen = false;
    bool window_open = false;
    std::string banner;     // the encounter banner's state
    bool map_open = false;  // the full-screen map layer, for a tutorial without `on_map`
    bool found = false;     // the step's target is on screen
    bool in_window = false; // the target lies inside the open window
    bool disabled = false;  // the target is a disabled button
    bool done = false;      // the step's `done` condition holds
    bool where = false;     // the step's `where` condition holds
    bool replay = false;
};

enum class Act {
    Show,      // placed and shown as usual
    Hide,      // covered: hidden, the quiet time starts again
    NextQuiet, // an auto-closing tip gave way: the next step, with no effect
    Next,      // done: the next step, with the ripple
    ToInfo,    // turned into a plain message
    Rewind,    // back to the step `to`
    Suspend,
    Wait, // hidden while the lost time runs
};
struct Decision {
    Act act = Act::Show;
    int64_t to = -1;
};

// One frame of step `index` of `t`, `dt` seconds long.
Decision tick(const tutorial_catalog::Tutorial &t, int64_t index, Running &r, const Frame &f, double dt);

} // namespace tutorial_runner
