#pragma once
// Hold to repeat: while a button is held, its press repeats, first after `FIRST_DELAY`, then every
// `STEP`, and every `FAST_STEP` once `FAST_AFTER` repeats are done. A repeat never comes sooner
// than twice the time the last press took (timed on the monotonic clock), so a slow press cannot
// pile up. Releasing, sliding the finger more than `SLIDE_STOP` screen pixels from where the press
// began, the press being taken by a scroll, or the button being disabled, hidden or gone stops it.
// The release of a press that repeated is no extra tap.
//
// A press usually rebuilds the window the button stands in. The key names the button across the
// rebuild: a button attached under the key of the running hold takes it over, so holding "LEVEL UP"
// keeps levelling while the window is built anew each time.
//
// One hold runs per tree at a time, driven by a node under the tree's root ("HoldRepeat") that
// processes every frame.

#include "base/clock.h"
#include "engine/tree.h"
#include "engine/widgets.h"

#include <string>

namespace hold_repeat {

inline constexpr double FIRST_DELAY = 0.4;
inline constexpr double STEP = 0.09;
inline constexpr double FAST_STEP = 0.05;
inline constexpr int FAST_AFTER = 10;
inline constexpr float SLIDE_STOP = 24;
inline constexpr const char *DRIVER_NAME = "HoldRepeat";

// Makes the button repeat its press while held; `clock` times the repeats (it must outlive the
// tree's hold).
void attach(Button &button, const std::string &key, const Clock &clock);
// The key of the button held for repeats in that tree, or "".
std::string active(Tree &tree);
// Repeats done in the running hold (0 when none runs).
int repeats(Tree &tree);

} // namespace hold_repeat
