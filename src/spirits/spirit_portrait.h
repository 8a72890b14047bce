#pragma once
// Spirit portraits: the packaged picture of a spirit at an evolution stage. The battle HUD's spirit
// chips and the spirit screens show it; a spirit without one shows no chip.

#include "base/files.h"
#include "base/json.h"

#include <string>
#include <string_view>

namespace spirit_portrait {

inline constexpr std::string_view DIR = "assets/presentation/spirits/";
// Evolution stages a portrait may be drawn for.
inline constexpr int64_t MAX_STAGE = 99;

// Whether an id may name a file: lower-case letters, digits and underscores, at most 64.
bool safe_id(std::string_view id);
// The path a portrait of `id` at `stage` would have ("<dir><id>_e<stage>.png"); "" for an id or a
// stage that cannot name one.
std::string path_for(std::string_view id, int64_t stage);
// The portrait of a spirit record (`id`, `evolution_stage`, 0 when absent) when it is packaged in
// `pack`, else "".
std::string frame(const Dict &record, FileSystem &pack);

} // namespace spirit_portrait
