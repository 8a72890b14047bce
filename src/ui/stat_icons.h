#pragma once
// Stat icons: the picture and the one-line explanation of each hero stat id ("attack", "health",
// "dodge", "accuracy", ...), from `data/ui/stat_icons_v1.json`, read once on the loading screen into
// the screens' content set (src/ui/screen_content.h). A stat whose picture is not packaged has no
// icon, so callers take their no-icon branch.

#include "base/files.h"
#include "base/json.h"

#include <map>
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
    std::vector<std::string> errors; // "<file>: stats[<stat>].<field>: what is wrong"
};

// The table of a document. Any malformed entry is an error and the table is left empty: the icons
// are off rather than half there.
Table parse(const Dict &doc, std::string_view file = PATH);
// The packaged table; a missing or broken file reads as an empty table with its error.
Table load(FileSystem &pack);

// The icon path of a stat id when that picture is packaged, else "".
std::string for_id(const Table &table, FileSystem &pack, std::string_view id);
// The stat's one-line explanation, or "".
std::string line(const Table &table, std::string_view id);

} // namespace stat_icons
