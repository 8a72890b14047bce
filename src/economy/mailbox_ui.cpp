/*
 * Takes the screen host and returns without using it.
 */
#include "economy/mailbox_ui.h"

void mailbox_ui::show(ScreenHost & /*host*/) {}
