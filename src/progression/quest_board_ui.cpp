/*
 * Showing the quest board does nothing yet: the body is empty.
 */
#include "progression/quest_board_ui.h"

void quest_board_ui::show(ScreenHost & /*host*/) {}
