#include "shell/pages/shop_page.h"

#include "shell/route_pages.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"

// The shop page has no countdowns yet.
void shop_page::refresh_counters(State &shop, ScreenHost & /*host*/, VBoxContainer & /*page*/) {
    ++shop.counter_refreshes;
}

void route_pages::build_shop(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "SHOP");
}

void route_pages::register_shop(ScreenRegistry &screens) {
    screens.add_page("shop", 7, build_shop);
}
