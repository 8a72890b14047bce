#pragma once
// The pages of the routes other than the battle page, one builder per route in its own file. Until
// their screens exist each shows its heading.

class MainScreen;
class VBoxContainer;

namespace route_pages {
void build_gear(MainScreen &host, VBoxContainer &page);       // route 1
void build_skills(MainScreen &host, VBoxContainer &page);     // route 2
void build_hero(MainScreen &host, VBoxContainer &page);       // route 5
void build_companions(MainScreen &host, VBoxContainer &page); // route 6
void build_shop(MainScreen &host, VBoxContainer &page);       // route 7
void build_adventure(MainScreen &host, VBoxContainer &page);  // route 8
// The heading a page starts with.
void heading(MainScreen &host, VBoxContainer &page, const char *title);
} // namespace route_pages
