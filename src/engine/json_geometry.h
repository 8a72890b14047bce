#pragma once
// Geometry read from content JSON.

#include "base/json.h"
#include "engine/geometry.h"

#include <optional>
#include <string_view>

// An [x, y] list of exactly two finite numbers, or nullopt. The check is on the doubles as read, so a
// number past float's range still passes and narrows to an infinity.
std::optional<Vec2> vec2_of(const Value *v);

// The first two entries of a list of at least two, when both are finite numbers, or nullopt: the
// art tables' cells, pivots and grips may carry more entries after the pair.
std::optional<Vec2> leading_vec2_of(const Value *v);
std::optional<Vec2> leading_vec2_of(const Dict &d, std::string_view key);
