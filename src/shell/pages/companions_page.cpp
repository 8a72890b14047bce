#include "shell/route_pages.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"

void route_pages::build_companions(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "ALLIES");
}

void route_pages::register_companions(ScreenRegistry &screens) {
    screens.add_page("companions", 6, build_companions);
}
