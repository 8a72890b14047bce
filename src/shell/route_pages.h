#pragma once
// The pages of the routes other than the battle page, one builder per route in its own file. Until
// their screens exist each shows its heading.

class ScreenHost;
class VBoxContainer;

namespace route_pages {
void build_gear(ScreenHost &host, VBoxContainer &page);       // route 1
void build_skills(ScreenHost &host, VBoxContainer &page);     // route 2
void build_hero(ScreenHost &host, VBoxContainer &page);       // route 5
void build_companions(ScreenHost &host, VBoxContainer &page); // route 6
void build_shop(ScreenHost &host, VBoxContainer &page);       // route 7
void build_adventure(ScreenHost &host, VBoxContainer &page);  // route 8
// The heading a page starts with.
void heading(ScreenHost &host, VBoxContainer &page, const char *title);
} // namespace route_pages
