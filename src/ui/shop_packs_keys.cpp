#include "ui/shop_packs.h"

// The Ember Key tab is not filled yet.
void shop_packs::build_keys(ScreenHost & /*host*/, VBoxContainer & /*page*/) {}
