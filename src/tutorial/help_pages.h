#pragma once
// The help pages: a short titled page of texts per topic, opened from the "?" of the skill, growth
// and lore windows. Read once with the content database; a page's texts may hold `{key}` places the
// help sheet fills from what the opening window passes.

#include "game/content_documents.h"

#include <string>
#include <string_view>
#include <vector>

class ContentDB;

namespace help_pages {

inline constexpr std::string_view PATH = "data/presentation/help_pages_v1.json";

struct Page {
    std::string id;
    std::string title;
    std::vector<std::string> texts;
};
struct Pages {
    std::vector<Page> pages;
    // The page of `id`, or null.
    const Page *find(std::string_view id) const;
};

// Each page needs a unique id, a title and at least one text.
Pages read(const Dict &doc, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Pages &pages(const ContentDB &db);

} // namespace help_pages
