#pragma once
// The tutorial library: the window "GUIDE" that lists every tutorial by system, tells whether it is
// open, done or not seen yet, explains it, and replays or starts it through the director. The
// settings window opens it from its "GUIDE" button, which `decorate_entry` dresses with the guide
// icon and a badge while catch-up tutorials wait. It keeps nothing: it reads the catalogue and the
// player's tutorial record each time it is built.

#include "tutorial/tutorial_catalog.h"

#include <string>
#include <string_view>

class Button;
class ScreenHost;
class VBoxContainer;

namespace tutorial_library_ui {

inline constexpr std::string_view ICON = "assets/presentation/tutorial_v1/tutorial_guide_icon.png";
inline constexpr std::string_view BADGE = "assets/presentation/tutorial_v1/tutorial_pending_badge.png";
inline constexpr const char *TITLE = "GUIDE";
inline constexpr float HELP_W = 72, ACTION_W = 168, ROW_BADGE = 32, ENTRY_BADGE = 28, ENTRY_ICON = 36;

// Opens the window, the header of `system` scrolled into view when one is named; its content box.
VBoxContainer *open(ScreenHost &host, std::string_view system = "");
inline VBoxContainer *open_library(ScreenHost &host, std::string_view system = "") {
    return open(host, system);
}

// Whether the player has reached the tutorial's feature: its gate open, its stage or level reached,
// its state number at its least; other triggers are always open.
bool is_open(const ScreenHost &host, const tutorial_catalog::Tutorial &t);
// What opens it: the gate's label, "Stage %d", "Lv. %d" or "Locked", translated.
std::string lock_text(const ScreenHost &host, const tutorial_catalog::Tutorial &t);
// The open catalogue tutorials waiting in the catch-up list; 0 without a game.
int pending_count(ScreenHost &host);
// The settings button: the guide icon, and the badge "GuidePendingBadge" while `pending_count` is
// above 0.
void decorate_entry(ScreenHost &host, Button &button);
// The settings window's "GUIDE" button ("GuideLibrary"), dressed.
void settings_entry(ScreenHost &host, VBoxContainer &box);

} // namespace tutorial_library_ui
