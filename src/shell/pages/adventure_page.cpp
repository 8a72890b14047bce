#include "shell/route_pages.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"

void route_pages::build_adventure(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "ADVENTURE");
}

void route_pages::register_adventure(ScreenRegistry &screens) {
    screens.add_page("adventure", 8, build_adventure);
}
