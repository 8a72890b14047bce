#pragma once
// The drill ledger window, a full system screen over the drill yard backdrop: the grade and its SP
// bar, the lit nodes and the level the next grade needs, the yard's run length and entries, the
// entry multiplier, the two drills (a lesson against the mentor, an EXP drill against the
// scarecrow) and the Over Points card. Opening it writes a grade that has been waiting since a
// level-up. Every action closes the window and opens it again from the game; entering a drill
// moves to the battle instead. The growth points card's "Ledger" opens it.

#include <cstdint>

class ScreenHost;

namespace drill_ledger_ui {

inline constexpr const char *NAME = "DrillLedgerWindow";
inline constexpr const char *YARD = "drill_yard";
inline constexpr const char *SCENE_ART = "assets/presentation/menu_art_flow/drill_yard_scene.png";
inline constexpr const char *LEDGER_ART = "assets/presentation/icons/drill_ledger.png";
inline constexpr const char *BACKDROP = "assets/presentation/system_backdrops/drill_ledger.png";

// The entry multiplier the window keeps for the host, clamped to 1 .. the ledger's highest.
int64_t multiplier(const ScreenHost &host);

void show(ScreenHost &host);
void _help(ScreenHost &host);

} // namespace drill_ledger_ui
