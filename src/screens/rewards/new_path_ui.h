#pragma once
// The new path window "7-DAY PATH": days 1 to 6 three to a row beside day 7 in a larger gold frame,
// each with its rewards (claimed days dimmed with a check), and the footer "Claim" while a claim is
// open, else the disabled "Come back tomorrow." or "This path is complete.". A claim rebuilds the
// window and hands the day's rows, less day 7's weapon (shown on its plate), to the reward sheet.

#include "base/json.h"

class ScreenHost;

namespace new_path_ui {

inline constexpr const char *TITLE = "7-DAY PATH";
inline constexpr float CELL_W = 120, CELL_H = 150, DAY7_W = 200, ART = 48, DAY7_ART = 96, CHECK_SIDE = 30;

// Builds the window; nothing without a character.
void show(ScreenHost &host);
// The reveal rows of a claim's rows: every row but a weapon, its amount as a real number.
List reveal_rows(const List &rows);

} // namespace new_path_ui
