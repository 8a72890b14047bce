#include "ui/defeat_panel.h"

void defeat_panel::prebuild(MainScreen & /*host*/) {}
