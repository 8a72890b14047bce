#include "shell/route_pages.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"

void route_pages::build_hero(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "HERO");
}

void route_pages::register_hero(ScreenRegistry &screens) {
    screens.add_page("hero", 5, build_hero);
}
