#pragma once
// The daily check-in window "ATTENDANCE CHECK": the cycle's days five to a row (every fifth a large
// gold-rimmed cell, the claimed ones dimmed with a check), the reset countdown, the plain and the
// advert candle rows, and under them "Claim" and "Watch x2" ("Claim x2" for an ad-free owner), or the
// disabled "Checked in today". A claim rebuilds the window and hands what it paid to the reward sheet.
// Kept under the id "attendance" while nothing it shows changed.

#include "base/json.h"

class ScreenHost;

namespace attendance_ui {

inline constexpr const char *PARK_ID = "attendance";
inline constexpr const char *TITLE = "ATTENDANCE CHECK";
inline constexpr const char *PLACEMENT = "checkin_x2";
inline constexpr const char *CLOCK_ICON = "assets/presentation/ui/icons_px/encounter_clock.png";
inline constexpr const char *AD_BADGE = "assets/presentation/ui/ad_gold/ad_play_badge.png";
inline constexpr float CELL_W = 108, CELL_H = 100, LARGE_H = 116, CELL_ART = 36, CHECK_SIDE = 26;
inline constexpr float CHIP_SIDE = 72, BUTTON_H = 64, AD_BADGE_SIDE = 26;

// Shows the kept window or builds it; nothing without a character.
void show(ScreenHost &host);
// The reveal rows of a claim's result: diamond, morvane_quill, violet_quill and grove_ticket, the
// rows of 0 left out.
List reveal_rows(const Dict &result);

} // namespace attendance_ui
