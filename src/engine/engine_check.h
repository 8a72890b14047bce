#pragma once
// A scene that exercises the frame loop end to end in a headless run: its background goes from
// FROM to TO over SECONDS with a linear tween, so the picture of a given frame has a known colour.

#include "engine/geometry.h"

class Tree;

namespace engine_check {
inline constexpr const char *NAME = "engine_check";
inline constexpr Color FROM{0.0f, 0.2f, 1.0f, 1.0f};
inline constexpr Color TO{1.0f, 0.6f, 0.0f, 1.0f};
inline constexpr double SECONDS = 1.0;

void register_scene(Tree &tree);
} // namespace engine_check
