#pragma once
// The pages and windows the game screen opens, each under an id: a page with the route it answers and
// its builder, a window with what opens it. The screen fills one registry at start-up (the list in
// shell/screen_list.cpp, each entry beside what it builds) and opens routes and windows through it;
// the layout check walks it. A window that needs something to show (a boss result, a reward) brings
// a small builder of that state beside its registration, used where no fight has made one.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ScreenHost;
class VBoxContainer;

struct ScreenEntry {
    std::string id;
    // The route a page answers; -1 for a window.
    int route = -1;
    std::function<void(ScreenHost &, VBoxContainer &)> build_page;
    std::function<void(ScreenHost &)> open_window;
    // Puts in place what the window shows when nothing else has; empty: it needs nothing.
    std::function<void(ScreenHost &)> prepare;

    bool is_page() const { return route >= 0; }
};

class ScreenRegistry {
public:
    using PageBuild = std::function<void(ScreenHost &, VBoxContainer &)>;
    using WindowOpen = std::function<void(ScreenHost &)>;

    // A second entry under an id, or a second page for a route, takes the place of the first.
    void add_page(std::string id, int route, PageBuild build);
    void add_window(std::string id, WindowOpen open, WindowOpen prepare = {});

    const ScreenEntry *find(std::string_view id) const;
    const ScreenEntry *page(int route) const;
    const std::vector<ScreenEntry> &entries() const { return entries_; }

private:
    void put(ScreenEntry entry);
    std::vector<ScreenEntry> entries_;
};
