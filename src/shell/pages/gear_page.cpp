#include "shell/main_screen.h"
#include "shell/route_pages.h"

void route_pages::build_gear(MainScreen &host, VBoxContainer &page) {
    heading(host, page, "GEAR");
}
