#pragma once
// The art tables of the atlas battle view: each sprite actor's native draw scale (world units per
// cell pixel at an arena body scale of 1) and the height of its standing figure in cell pixels.
// Both the battle view and the simulation's footprints read them, so they sit in the rules layer.
// The rows keep their authored order (hero bodies, first enemies, bosses, ..., leaders); the
// names of the rows are also the visual ids the footprint rules accept as actor names.

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace art_metrics {

struct Row {
    std::string_view name;
    double scale;
    double body_height;
};
inline constexpr size_t ROW_COUNT = 138;
// A name outside the tables draws at scale 1 with a body of 56 cell pixels.
inline constexpr double DEFAULT_SCALE = 1.0;
inline constexpr double DEFAULT_BODY_HEIGHT = 56.0;

const std::array<Row, ROW_COUNT> &ROWS();
// The row of `name`, or null.
const Row *find(std::string_view name);
double actor_scale(std::string_view name);
double body_height(std::string_view name);

// The same tables by name.
const std::map<std::string, double, std::less<>> &BODY_HEIGHTS();
const std::map<std::string, double, std::less<>> &ACTOR_SCALES();

} // namespace art_metrics
