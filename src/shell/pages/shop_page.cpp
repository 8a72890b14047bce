#include "shell/main_screen.h"
#include "shell/route_pages.h"

void route_pages::build_shop(MainScreen &host, VBoxContainer &page) {
    heading(host, page, "SHOP");
}
