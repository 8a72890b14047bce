#pragma once
// The seal mantles' saved sub-state as both their collection and their growing rules read and write
// it: every count clamped to the limit, a missing list or record read as empty, and one way to write
// it back.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace seal_mantles::saved {

const Dict &sub(const Dict &state);
int64_t revision(const Dict &s);
bool discovered(const Dict &s, std::string_view id);
int64_t copies(const Dict &s, std::string_view id);
void discover(Dict &s, std::string_view id);
// The sub-state with every missing key at its default: what a writer edits.
Dict working(const Dict &state);
// Writes the sub-state back with its revision one past `from`, recalculates and commits.
Dict commit(GameState &game, Dict snapshot, Dict s, int64_t from, std::string_view unsaved,
            std::string_view message, bool recalculate = true, const Dict &extra = {});

} // namespace seal_mantles::saved
