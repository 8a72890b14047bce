#pragma once
// The first-steps guide's window, "MORVANE GUIDE": the one next thing to do (a first step, the next
// stage, the next promotion trial, or the trail's end), its action and the links to the task rewards
// and the chronicle. Built afresh at each opening from a new rules object; it changes nothing. The
// HUD's guide button opens it through the host's `_show_morvane_guide`, which calls `open`.

#include "base/json.h"

#include <string_view>

class ScreenHost;

namespace morvane_guide_ui {

inline constexpr const char *TITLE = "MORVANE GUIDE";
inline constexpr const char *WINDOW_NAME = "MorvaneGuideModal";
inline constexpr const char *UNAVAILABLE = "The guide is unavailable.";
inline constexpr const char *ART = "assets/presentation/icons/guide_book.png";
inline constexpr float ART_PX = 112;
inline constexpr float GO_W = 300;
inline constexpr float LINKS_H = 56;

// Configures a fresh guide with `document`, evaluates the host's game and builds the window;
// answers the projection, or the first failure without opening anything.
Dict show(ScreenHost &host, const Value &document);
// The host's opening: the packaged document as start-up read it, the window skinned, and "The guide
// is unavailable." on any failure.
void open(ScreenHost &host);
// What a row's action does (the content's four and the built-in "promotion").
void run_action(ScreenHost &host, std::string_view action);

} // namespace morvane_guide_ui
