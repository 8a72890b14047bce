// The skills page, route 2: its heading, then the element grid of every catalogue skill.

#include "shell/route_pages.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/skill_element_grid.h"

void route_pages::build_skills(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "SKILLS");
    skill_element_grid::build(host, page);
}

void route_pages::register_skills(ScreenRegistry &screens) {
    screens.add_page("skills", 2, build_skills);
}
