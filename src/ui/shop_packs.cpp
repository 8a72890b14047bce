#include "ui/shop_packs.h"

// The packs tab is not filled yet: the shop shows its heading alone.
void shop_packs::build(ScreenHost & /*host*/, VBoxContainer & /*page*/) {}

void shop_packs::confirm(ScreenHost & /*host*/, const std::string & /*offer_id*/) {}
