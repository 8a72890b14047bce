#pragma once
// The help pages: per topic a title, a goal line and numbered cards (an icon, a heading, a text),
// opened from the "?" of the feature windows and from the HELP library, in the file's order. Read
// once with the content database; texts may hold `{key}` places the help sheet fills from what the
// opening window passes, icon paths too.

#include "game/content_documents.h"

#include <string>
#include <string_view>
#include <vector>

class ContentDB;

namespace help_pages {

inline constexpr std::string_view PATH = "data/presentation/help_pages_v1.json";

struct Row {
    std::string icon;
    std::string head;
    std::string text;
};
struct Page {
    std::string id;
    std::string title = "?";
    std::string goal;
    std::vector<Row> rows;
};
struct Pages {
    std::vector<Page> pages; // in the file's order
    // The page of `id`, or null.
    const Page *find(std::string_view id) const;
};

// `pages` is a record of id to page; a page needs at least one row, and every text given must be a
// text. A page with a fault is left out and named in `errors`.
Pages read(const Dict &doc, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Pages &pages(const ContentDB &db);

} // namespace help_pages
