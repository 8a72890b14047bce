#pragma once
// Beasts: owned, partnered and mounted beasts and the buffs they start in combat.

#include "base/json.h"
#include "save/save_reader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace beasts {
void apply_to_stats(Dict &stats, const Dict &state, int64_t stage);
// A running combat beast buff.
void apply_buff(Dict &stats, const Dict &combat);
// Ids of the mounted beasts (up to 2, owned, distinct).
std::vector<int64_t> mounts(const Dict &state);

inline constexpr std::string_view KEY = "beasts";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
} // namespace beasts
