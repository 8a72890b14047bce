#pragma once
// A tabbed window's tab, kept on the host between openings under the window's own mark. A tab is one
// of the window's fixed list of ids; a mark that is missing or names no tab reads as the first tab.

#include "engine/node.h"

#include <span>
#include <string>
#include <string_view>

namespace kept_tab {

// The place of `tab` in `tabs`, or -1.
inline int index(std::span<const std::string_view> tabs, std::string_view tab) {
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i] == tab)
            return int(i);
    return -1;
}

// The kept tab, or the first one.
inline std::string get(const Node &host, std::string_view mark, std::span<const std::string_view> tabs) {
    const Value v = host.get_meta(mark);
    const std::string t = v.is_string() ? std::string(v.get_string()) : std::string();
    return index(tabs, t) >= 0 ? t : std::string(tabs[0]);
}

// Keeps `tab` when it is one of `tabs`; anything else leaves the kept one.
inline void set(Node &host, std::string_view mark, std::span<const std::string_view> tabs,
                std::string_view tab) {
    if (index(tabs, tab) >= 0)
        host.set_meta(mark, Value(std::string(tab)));
}

} // namespace kept_tab
