#pragma once
// The "WHAT'S NEW" popup: the header art with the version's ribbon, the notes of the version that
// are shown here (a note tied to a server feature only while it is on) and a footer that leads to
// the update gift when the version carries one. Opened automatically once per version (the seen
// version is saved before the window opens) and from an update-gift mail, which leaves the seen
// version as it is and returns to the mailbox. A version with nothing to show opens no window.

#include "save/patch_notes.h"

#include <string>
#include <string_view>
#include <vector>

class ScreenHost;

namespace patch_notes_ui {

inline constexpr const char *WINDOW = "PatchNotes";
inline constexpr const char *TITLE = "WHAT'S NEW";
inline constexpr float HEADER_HEIGHT = 176;
// More notes than this make a tall window whose list scrolls; its top margin is a share of the
// screen's height.
inline constexpr size_t FIT_NOTES = 5;
inline constexpr double TALL_TOP = 0.045;
inline constexpr float BODY_MIN_WIDTH = 380;

// The version the game runs as: the mailbox's override when set, else the build's version name.
std::string current_version(const ScreenHost &host);
// The notes of `version` this player is shown: flagged notes only for features of the current
// server session that are on.
std::vector<patch_notes::Note> shown_rows(const ScreenHost &host, std::string_view version);
// Whether the current version's notes are due for this game.
bool due(const ScreenHost &host);

// Opens the popup for `version` ("" for the current one). Unless `from_mail`, the version is marked
// seen first. Answers whether a window opened.
bool show(ScreenHost &host, std::string_view version = "", bool from_mail = false);
// The window alone, for `rows` of `version`, writing nothing; false when there is nothing to show.
bool open(ScreenHost &host, const std::vector<patch_notes::Note> &rows, const std::string &version,
          bool from_mail);
// Opens the popup once, at the first calm moment after start-up, when it is due.
void open_when_due(ScreenHost &host);

} // namespace patch_notes_ui
