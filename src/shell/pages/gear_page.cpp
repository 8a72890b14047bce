#include "shell/route_pages.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"

void route_pages::build_gear(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "GEAR");
}

void route_pages::register_gear(ScreenRegistry &screens) {
    screens.add_page("gear", 1, build_gear);
}
