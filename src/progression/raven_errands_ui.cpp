/*
 * Showing the errands window does nothing yet: the body is empty.
 */
#include "progression/raven_errands_ui.h"

void raven_errands_ui::show(ScreenHost & /*host*/) {}
