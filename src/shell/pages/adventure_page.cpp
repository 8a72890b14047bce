/*
 * Gives the adventure route a page that holds its heading alone.
 */
#include "shell/route_pages.h"
#include "ui/screen_host.h"

void route_pages::build_adventure(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "ADVENTURE");
}
