/*
 * Leaves the surface as it is; calling it has no effect.
 */
#include "ui/skill_menu_chrome.h"

void skill_menu_chrome::install(Control & /*surface*/) {}
