/*
 * Keeps the registered screens in two lists and opens them by id or finds pages by route. An
 * entry's list follows from walked(): lookup by id searches both, lookup by route just the walked
 * one. The free functions at the end reach the registry through the host's routes and cope with a
 * host that has none.
 */
#include "ui/screen_registry.h"

#include "base/log.h"
#include "ui/host_routes.h"
#include "ui/screen_host.h"

#include <algorithm>
#include <utility>

namespace screen_rows {

ScreenEntry page(std::string id, int route, ScreenEntry::PageBuild build) {
    ScreenEntry entry;
    entry.id = std::move(id);
    // A negative route becomes 0, so the entry still counts as a page, because is_page() tests for
    // 0 or more.
    entry.route = std::max(0, route);
    entry.build_page = std::move(build);
    return entry;
}

ScreenEntry window(std::string id, ScreenEntry::WindowOpen open, ScreenEntry::WindowOpen prepare,
                   ScreenEntry::RecordOpen record) {
    ScreenEntry entry;
    entry.id = std::move(id);
    entry.open_window = std::move(open);
    entry.prepare = std::move(prepare);
    entry.open_record = std::move(record);
    return entry;
}

ScreenEntry record(std::string id, ScreenEntry::RecordOpen open, ScreenEntry::WindowOpen warm) {
    ScreenEntry entry;
    entry.id = std::move(id);
    entry.open_record = std::move(open);
    entry.warm = std::move(warm);
    return entry;
}

} // namespace screen_rows

void ScreenRegistry::add(ScreenEntry entry) {
    // A page can push out two entries: adding "b" on route 3 removes an older "b" on another route
    // and also an "a" on route 3.
    auto replaced = [&](const ScreenEntry &e) {
        return e.id == entry.id || (entry.is_page() && e.route == entry.route);
    };
    // Both lists are purged because an id registered again may belong in the other one. This moves
    // elements, so pointers returned earlier by find() or page() must not be kept across an add.
    std::erase_if(entries_, replaced);
    std::erase_if(records_, replaced);
    (entry.walked() ? entries_ : records_).push_back(std::move(entry));
}

const ScreenEntry *ScreenRegistry::find(std::string_view id) const {
    for (const std::vector<ScreenEntry> *list : {&entries_, &records_})
        for (const ScreenEntry &e : *list)
            if (e.id == id)
                return &e;
    return nullptr;
}

const ScreenEntry *ScreenRegistry::page(int route) const {
    for (const ScreenEntry &e : entries_)
        if (e.is_page() && e.route == route)
            return &e;
    return nullptr;
}

bool ScreenRegistry::open(ScreenHost &host, std::string_view id, const WindowArgs &args) const {
    const ScreenEntry *entry = find(id);
    // The record opener wins even when the arguments are the defaults. A window with just
    // open_window opens without them, so what the caller handed in is dropped.
    if (entry && entry->open_record) {
        entry->open_record(host, args);
        return true;
    }
    if (entry && entry->open_window) {
        entry->open_window(host);
        return true;
    }
    // An entry made by screen_rows::page has neither opener, so asking for a page's id ends here
    // too.
    log_line::warn("SCREENS", "no window is registered under \"" + std::string(id) + "\"");
    return false;
}

void ScreenRegistry::warm(ScreenHost &host, std::string_view id) const {
    // Unlike open(), an unknown id or a window without a loader passes silently.
    if (const ScreenEntry *entry = find(id); entry && entry->warm)
        entry->warm(host);
}

namespace screen_registry {

bool open(ScreenHost &host, std::string_view id, const WindowArgs &args) {
    if (const ScreenRegistry *screens = host.routes().screen_registry())
        return screens->open(host, id, args);
    log_line::warn("SCREENS", "no screen registry to open \"" + std::string(id) + "\"");
    return false;
}

void warm(ScreenHost &host, std::string_view id) {
    if (const ScreenRegistry *screens = host.routes().screen_registry())
        screens->warm(host, id);
}

} // namespace screen_registry
