#pragma once
// The story scenes' texts in English: per scene a title, how long it holds the road and its lines.
// Read and checked once with the content database; the main screen shows a scene only when its
// passage is here. The document is optional: without it no scene plays.

#include "base/files.h"
#include "game/content_documents.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;

namespace story_passages {

inline constexpr std::string_view PATH = "data/story/passages_en.json";
// Long enough for six lines, short enough that the fight is never held for long.
inline constexpr double DURATION_MAX = 60.0;
inline constexpr size_t LINES_MAX = 8;

struct Line {
    std::string speaker;
    std::string text;
};

struct Passage {
    std::string title;
    double duration_seconds = 0.0;
    std::vector<Line> lines;
};

struct Passages {
    // Keyed by scene id; only the story's scene ids.
    std::map<std::string, Passage, std::less<>> scenes;
    const Passage *find(std::string_view id) const;
};

// A broken document reports every problem and gives no passages, never part of them.
Passages read(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Passages &passages(const ContentDB &db);

} // namespace story_passages
