#pragma once
// The story content's homage document: what the loading screens read of it, one of its loading
// tips. The document is optional; without it, or without tips, there is no tip.

#include "base/files.h"
#include "base/rng.h"

#include <string>
#include <string_view>

namespace homage {

inline constexpr std::string_view PATH = "data/story/homage_v1.json";

// One entry of `loading_tips`, picked with `rng`; "" when there is none.
std::string loading_tip(FileSystem &pack, Rng &rng);

} // namespace homage
