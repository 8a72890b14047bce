#pragma once
// The pages and windows the game screen opens, each under an id: a page with the route it answers and
// its builder, a window with what opens it. The screen fills one registry at start-up (the table in
// shell/screen_list.cpp, one row per page or window) and opens routes and windows through it; the
// layout check walks it. A window that needs something to show (a boss result, a reward) brings a
// small builder of that state beside its registration, used where no fight has made one.
//
// Screens open another folder's windows through it too (`screen_registry::open`), never by including
// that folder: a window that shows one record (a skill, a spirit, a dungeon) registers an opener that
// takes the record's id and the caller's optional arguments. An id with no registration opens nothing
// and logs one line.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ScreenHost;
class VBoxContainer;

// What a caller may hand a window it opens; each window reads the fields it takes. Every member has
// its initializer, so a caller names only what it hands in.
struct WindowArgs {
    // The record shown: a skill, spirit, piece of equipment, look or dungeon id.
    std::string record{};
    // What picks within it (a region's index, a spirit's grade, a tab); below 0: the window's own.
    int64_t number = -1;
    // Above 0: the window's display order, over a screen that is itself a layer.
    int z = 0;
    // Runs once the player entered from the window (a hunt or a run started).
    std::function<void()> on_enter{};
    // Offered when something in progress blocks the entry.
    std::function<void()> on_resolve{};
};

struct ScreenEntry {
    using PageBuild = std::function<void(ScreenHost &, VBoxContainer &)>;
    using WindowOpen = std::function<void(ScreenHost &)>;
    using RecordOpen = std::function<void(ScreenHost &, const WindowArgs &)>;

    std::string id;
    // The route a page answers; -1 for a window.
    int route = -1;
    PageBuild build_page;
    // Opens the window with nothing handed in (its sample where it shows a record).
    WindowOpen open_window;
    // Puts in place what the window shows when nothing else has; empty: it needs nothing.
    WindowOpen prepare;
    // Opens the window on what a caller hands it; empty: it opens as `open_window` does.
    RecordOpen open_record;
    // Starts loading what the window will show, so it opens at once; empty: nothing to load.
    WindowOpen warm;

    bool is_page() const { return route >= 0; }
    // The layout check walks pages and the windows that open with nothing handed in.
    bool walked() const { return is_page() || bool(open_window); }
};

class ScreenRegistry {
public:
    // A second entry under an id, or a second page for a route, takes the place of the first.
    void add(ScreenEntry entry);

    const ScreenEntry *find(std::string_view id) const;
    const ScreenEntry *page(int route) const;
    // The pages and windows the layout check walks, in table order.
    const std::vector<ScreenEntry> &entries() const { return entries_; }

    // Opens window `id` on `args` (through its record opener when it has one); false, logging one
    // line and showing nothing, when no window is registered under `id`.
    bool open(ScreenHost &host, std::string_view id, const WindowArgs &args = {}) const;
    // Runs the window's loading ahead, when it has one.
    void warm(ScreenHost &host, std::string_view id) const;

private:
    std::vector<ScreenEntry> entries_;
    // The windows only other screens open.
    std::vector<ScreenEntry> records_;
};

// The rows of the screen table.
namespace screen_rows {
ScreenEntry page(std::string id, int route, ScreenEntry::PageBuild build);
ScreenEntry window(std::string id, ScreenEntry::WindowOpen open, ScreenEntry::WindowOpen prepare = {},
                   ScreenEntry::RecordOpen record = {});
// A window only other screens open, on what they hand in (or one not built yet), which the layout
// check does not walk.
ScreenEntry record(std::string id, ScreenEntry::RecordOpen open, ScreenEntry::WindowOpen warm = {});
} // namespace screen_rows

namespace screen_registry {
// The host's registry: opens window `id` on `args`; false, logging one line, when the host has no
// registry or the registry no such window.
bool open(ScreenHost &host, std::string_view id, const WindowArgs &args = {});
void warm(ScreenHost &host, std::string_view id);
} // namespace screen_registry
