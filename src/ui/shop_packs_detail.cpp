#include "ui/shop_packs.h"

// Packs have no detail window yet.
void shop_packs::show_detail(ScreenHost & /*host*/, const std::string & /*offer_id*/) {}
