#pragma once
// The story content's homage document: what the loading screens read of it, one of its loading
// tips. The document is optional; without it, or without tips, there is no tip. It is checked with
// the content database; the loading screen, which opens before the database, reads it once through
// the same loader when it opens.

#include "base/files.h"
#include "base/rng.h"
#include "game/content_documents.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;

namespace homage {

inline constexpr std::string_view PATH = "data/story/homage_v1.json";

struct Tips {
    // Each a text of its own; in file order.
    std::vector<std::string> loading_tips;
};

// The document; a broken one reports its problems and gives no tips, never part of them.
Tips read(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Tips &tips(const ContentDB &db);

// One of the loading tips, picked with `rng`; "" when there is none.
std::string loading_tip(const Tips &tips, Rng &rng);

} // namespace homage
