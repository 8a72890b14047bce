#pragma once
// The pages of the routes other than the battle page, one builder per route in its own file. Until
// their screens exist each shows its heading.

class ScreenHost;
class ScreenRegistry;
class VBoxContainer;

namespace route_pages {
void build_gear(ScreenHost &host, VBoxContainer &page);       // route 1
void build_skills(ScreenHost &host, VBoxContainer &page);     // route 2
void build_hero(ScreenHost &host, VBoxContainer &page);       // route 5
void build_companions(ScreenHost &host, VBoxContainer &page); // route 6
void build_shop(ScreenHost &host, VBoxContainer &page);       // route 7
void build_adventure(ScreenHost &host, VBoxContainer &page);  // route 8
// Each page file registers its page under its id and route.
void register_gear(ScreenRegistry &screens);
void register_skills(ScreenRegistry &screens);
void register_hero(ScreenRegistry &screens);
void register_companions(ScreenRegistry &screens);
void register_shop(ScreenRegistry &screens);
void register_adventure(ScreenRegistry &screens);
// The heading a page starts with.
void heading(ScreenHost &host, VBoxContainer &page, const char *title);
} // namespace route_pages
