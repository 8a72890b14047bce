#pragma once
// Geometry read from content JSON.

#include "base/json.h"
#include "engine/geometry.h"

#include <optional>

// An [x, y] list of exactly two finite numbers, or nullopt. The check is on the doubles as read, so a
// number past float's range still passes and narrows to an infinity.
std::optional<Vec2> vec2_of(const Value *v);
