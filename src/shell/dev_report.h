#pragma once
// What the development switch adds to a run in a window: the layout of the buttons a player can
// press (printed whenever it changes), a screenshot of the window on SIGUSR1 and the frame count at
// exit. It only prints and reads back the window; it never touches the game. Scripts that play the
// game by mouse and keys read these lines from standard output:
//   DRAVIK_LAYOUT <window width> <window height> <open window title>
//   DRAVIK_CONTROL <node name> <x> <y> <w> <h> <on|off|- (not a toggle)> <text>
// (tab-separated, rectangles in window pixels; disabled buttons are left out, and every button
// while the boot cover is up)
//   DRAVIK_LAYOUT_END
//   DRAVIK_SHOT <path> <ok|failed> <frame> <seconds> <frame rate asked for> <platform cap, 0: left
//               to vertical sync> <vsync|no-vsync>
//   DRAVIK_FRAMES <frames> <seconds>

#include "base/signal.h"

#include <cstdint>
#include <string>

class App;
class Shell;

class DevReport {
public:
    // Screenshots go to `shot_dir` as shot-1.png, shot-2.png...
    DevReport(App &app, Shell &shell, std::string shot_dir);
    ~DevReport();
    DevReport(const DevReport &) = delete;
    DevReport &operator=(const DevReport &) = delete;

    // The layout block of the current frame (without printing it).
    std::string layout() const;
    // Prints the frame count and the seconds since the report was made.
    void print_frames() const;

private:
    void on_frame();

    App &app_;
    Shell &shell_;
    std::string shot_dir_;
    Connection frame_link_;
    std::string last_layout_;
    int shots_ = 0;
    uint64_t started_ = 0;
};
