#include "shell/route_pages.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"

void route_pages::build_skills(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "SKILLS");
}

void route_pages::register_skills(ScreenRegistry &screens) {
    screens.add_page("skills", 2, build_skills);
}
