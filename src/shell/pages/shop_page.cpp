#include "shell/pages/shop_page.h"

#include "shell/route_pages.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"

std::string &shop_page::tab() {
    static std::string open = DEFAULT_TAB;
    return open;
}

std::string &shop_page::sub() {
    static std::string open = DEFAULT_SUB;
    return open;
}

// The shop page has no countdowns yet.
void shop_page::refresh_counters(ScreenHost & /*host*/, VBoxContainer & /*page*/) {
    ++counter_refreshes();
}

int &shop_page::counter_refreshes() {
    static int count = 0;
    return count;
}

void route_pages::build_shop(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "SHOP");
}

void route_pages::register_shop(ScreenRegistry &screens) {
    screens.add_page("shop", 7, build_shop);
}
