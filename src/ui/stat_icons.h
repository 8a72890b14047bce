#pragma once
// Stat icons: the picture and the one-line explanation of each hero stat id ("attack", "health",
// "dodge", "accuracy", ...), from `data/ui/stat_icons_v1.json`, read once per packaged root. A
// stat whose picture is not packaged has no icon, so callers take their no-icon branch.

#include "base/files.h"
#include "base/json.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace stat_icons {

inline constexpr std::string_view PATH = "data/ui/stat_icons_v1.json";

struct Entry {
    std::string icon;
    std::string line;
};

struct Table {
    std::map<std::string, Entry, std::less<>> stats;
    std::vector<std::string> errors; // "<file>: <stat>: what is wrong"
};

// The table of a document; a malformed entry is an error and is left out.
Table parse(const Dict &doc, std::string_view file = PATH);
// The packaged table, read once per root.
std::shared_ptr<const Table> table(FileSystem &pack);

// The icon path of a stat id when that picture is packaged, else "".
std::string for_id(FileSystem &pack, std::string_view id);
// The stat's one-line explanation, or "".
std::string line(FileSystem &pack, std::string_view id);

} // namespace stat_icons
