#pragma once
// The visible bounds of packaged icons: for a picture whose art sits inside a margin of empty
// pixels, the rectangle the art covers, from `data/presentation/icon_fill_bounds_v01.json` (a
// record of picture path -> [x, y, width, height] in texels). Icon filling crops such a picture to
// its bounds when the art covers too little of it for the slot it is shown in. The table is read once
// on the loading screen into the screens' content set (src/ui/screen_content.h).

#include "base/files.h"
#include "base/json.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace icon_fill_bounds {

inline constexpr std::string_view PATH = "data/presentation/icon_fill_bounds_v01.json";
// A picture is cropped when its art covers less than this share of it, in a slot at most `MAX_SLOT`.
inline constexpr double VISIBLE_SHARE = 0.94;
inline constexpr double MAX_SLOT = 240;

struct Bounds {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Bounds &) const = default;
};

struct Table {
    std::map<std::string, Bounds, std::less<>> pictures;
    // "<file>: <entry>: what is wrong", one per problem.
    std::vector<std::string> errors;
};

// The table of a document; a malformed entry is an error, and a table with any error crops nothing.
Table parse(const Dict &doc, std::string_view file = PATH);
// The packaged table; without the file nothing is cropped and nothing is wrong.
Table load(FileSystem &pack);

// The crop of a `width` x `height` picture shown in a slot whose larger side is `slot`: its bounds
// when they lie inside it, cover less than `VISIBLE_SHARE` of it and the slot is at most `MAX_SLOT`.
std::optional<Bounds> crop(const Bounds &bounds, int width, int height, double slot);

} // namespace icon_fill_bounds
