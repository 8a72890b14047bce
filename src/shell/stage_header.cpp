// The stage header's steps of the frame loop: the tap guard of the expansion dim, the first-use
// hints and the automatic boss challenge. They wait for the stage header and its toggles; until then
// there is nothing on screen for them to act on.

#include "shell/main_screen.h"

void MainScreen::_expansion_dim_tap_guard() {}

void MainScreen::first_use_hint() {}

void MainScreen::_auto_boss_tick(double /*delta*/) {}
