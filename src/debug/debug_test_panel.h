#pragma once
// The tester panel, a development aid: holding a finger on the settings screen's version line opens
// the window "Tester" of test actions that edit the saved state directly (src/composition/
// debug_grants.h), switch a test flag of the game, or start the screenshot tour. A shipped build
// (or a development build told to behave as one, `simulate_release` of the screenshot tour's app
// value) shows an ordinary version line and none of this.

#include "composition/debug_grants.h"

#include <functional>
#include <string>
#include <vector>

class Label;
class ScreenHost;
class Tree;

namespace debug_test_panel {

inline constexpr double HOLD_MS = 800.0;
inline constexpr const char *ANCHOR = "SettingsVersion";
inline constexpr const char *WINDOW = "DebugTestPanel";
inline constexpr const char *TITLE = "Tester";
inline constexpr const char *GRID = "DebugActions";
inline constexpr const char *DONE = "Tester: done";
inline constexpr float BUTTON_W = 200.0f;
inline constexpr float BUTTON_H = 52.0f;
inline constexpr int GAP = 8;
// "Offline 16m": the time away the offline reward is worked out for.
inline constexpr int64_t OFFLINE_SECONDS = 960;

// The scripted check's log tag and its waits.
inline constexpr const char *QA_TAG = "MORVANE_QA";
inline constexpr double QA_SETTLE_S = 0.6;
inline constexpr double QA_REVIEW_WAIT_S = 36.0;

// A development build that is not playing a shipped one.
bool enabled(ScreenHost &host);
// Makes the version line open the panel after a press of `HOLD_MS`; nothing when not enabled.
void attach(ScreenHost &host, Label *label);
// The window of actions; nothing when not enabled.
void open(ScreenHost &host);
// The common ending of an action: the hero recomputed, the game saved, the HUD refreshed and
// "Tester: done" shown, unless the action or its save failed: then its message stays.
void after(ScreenHost &host, const debug_grants::Done &done);

struct Action {
    const char *caption;
    // Runs the action; `after` follows unless it closed the panel for a screen of its own.
    std::function<debug_grants::Done(ScreenHost &)> run;
    bool closes = false;
};
// The actions in panel order.
const std::vector<Action> &actions();
// Presses the action captioned `caption` as its button does; false when there is none.
bool press(ScreenHost &host, const std::string &caption);

void register_scene(Tree &tree);

} // namespace debug_test_panel
