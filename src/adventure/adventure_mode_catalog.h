#pragma once
// The adventure map's mode catalogue, "data/adventure/mode_catalog.json": the places the map shows
// besides the wanted regions, each with its name, its tab and where it stands on the map art. The
// first mode is the oath chapters' own. Read and checked once with the content database; only the
// map screen reads it. Without the file the map shows only the wanted regions.

#include "game/content_documents.h"

#include <string>
#include <string_view>
#include <vector>

class ContentDB;

namespace adventure_mode_catalog {

inline constexpr std::string_view PATH = "data/adventure/mode_catalog.json";

struct Mode {
    std::string id;
    std::string name;
    // "adventure" (shown on the story tab) or "dungeon".
    std::string tab;
    // Shares of the map art, used where the id has no fixed place.
    double x = 0, y = 0;
};

struct Catalog {
    std::vector<Mode> modes;
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The loaded catalogue; empty while it did not load or without a database.
const Catalog &catalog(const ContentDB *db);

} // namespace adventure_mode_catalog
