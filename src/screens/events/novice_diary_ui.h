#pragma once
// The novice diary window, titled with the tier's title in upper case: the Ember Seal header (the
// "ACTIVATE" purchase button with the price while the pass is on sale, "Seal rewards" opening the
// Ember Seal window while the pass is owned or on sale, and the days left on the overlay), the
// PREMIUM (pass) and FREE milestone tracks around the line of score points, one tab per diary day
// (days not open yet locked), the selected day's missions ready first, then in progress, then
// claimed, and "Obtain all". Opening it starts the diary's first tier or its next one when due.
// Kept under the id "diary" while nothing it shows changed.

#include "base/json.h"

#include <cstdint>
#include <string>

class ScreenHost;
class GameState;

namespace novice_diary {
struct Milestone;
}

namespace novice_diary_ui {

inline constexpr const char *PARK_ID = "diary";
inline constexpr const char *SEAL_ICON = "assets/presentation/icons/offers/chest_diary_pass.png";
inline constexpr const char *SKILL_TICKET_ICON = "assets/presentation/icons/errands/skill_ticket.png";
inline constexpr const char *CLASS_TICKET_ICON = "assets/presentation/icons/errands/class_ticket.png";
// The selected day, kept on the host.
inline constexpr const char *DAY_META = "novice_diary_day";
// Layout, in the portrait layout's units.
inline constexpr float DIARY_TOP = 122, SEAL_LABEL_W = 112, SEAL_TILE = 72, BAND_GAP = 8;
inline constexpr float ACTIVATE_X = 35, ACTIVATE_Y = 240, ACTIVATE_W = 180, ACTIVATE_H = 60;
inline constexpr float SEALS_X = 420, SEALS_Y = 247.5f, SEALS_W = 270, SEALS_H = 45;
inline constexpr float DAYS_X = 605, DAYS_Y = 210, DAYS_W = 110, DAYS_H = 30, DAYS_RIGHT = 712,
                       DAYS_INSET = 14;
// The header strip ends this far below the screen's top (when that leaves it more than 20 high;
// else it keeps `STRIP_H`).
inline constexpr float SEAL_BOTTOM = 305, STRIP_H = 68;
// The mission list's frame starting lower than `ROWS_LOW_TOP` grows to end `ROWS_BOTTOM_GAP` above
// the screen's bottom.
inline constexpr float ROWS_LOW_TOP = 300, ROWS_BOTTOM_GAP = 130;
inline constexpr float TITLE_W = 480;
inline constexpr int TITLE_MAX = 44, TITLE_MIN = 26;
inline constexpr double TITLE_RESTYLE_S = 0.05;
inline constexpr float ROW_MIN_H = 136, ACTION_W = 135, ACTION_H = 72, ROWS_MIN_H = 488, ROW_SPACING = 14;
inline constexpr float OBTAIN_ALL_W = 260, OBTAIN_ALL_H = 70, TAB_MIN_H = 70;

// Shows the kept window or builds it; nothing without a character.
void show(ScreenHost &host);
// The selected day, kept between 1 and the days open.
int64_t selected_day(ScreenHost &host);
// The icon of a free milestone's reward ("" when there is none).
std::string _reward_icon(ScreenHost &host, const novice_diary::Milestone &row);
// The claims the window's buttons make: missions (0: every ready one), a free milestone, a pass row.
void _obtain(ScreenHost &host, int64_t index);
void _mile(ScreenHost &host, int64_t points);
void _paid(ScreenHost &host, int64_t points);

} // namespace novice_diary_ui
