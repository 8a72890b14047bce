/*
 * Provides the diary window's entry point, which does nothing when called.
 */
#include "progression/novice_diary_ui.h"

void novice_diary_ui::show(ScreenHost & /*host*/) {}
