#include "ui/screen_registry.h"

#include <algorithm>
#include <utility>

void ScreenRegistry::add_page(std::string id, int route, PageBuild build) {
    ScreenEntry entry;
    entry.id = std::move(id);
    entry.route = std::max(0, route);
    entry.build_page = std::move(build);
    put(std::move(entry));
}

void ScreenRegistry::add_window(std::string id, WindowOpen open, WindowOpen prepare) {
    ScreenEntry entry;
    entry.id = std::move(id);
    entry.open_window = std::move(open);
    entry.prepare = std::move(prepare);
    put(std::move(entry));
}

void ScreenRegistry::put(ScreenEntry entry) {
    std::erase_if(entries_, [&](const ScreenEntry &e) {
        return e.id == entry.id || (entry.is_page() && e.route == entry.route);
    });
    entries_.push_back(std::move(entry));
}

const ScreenEntry *ScreenRegistry::find(std::string_view id) const {
    for (const ScreenEntry &e : entries_)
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
