#pragma once
// The server clock as the rules read it: a game without one (a preview, a fixture) reads 0, or the
// day it is given.

#include <cstdint>

class GameState;

namespace server_time {

// Unix seconds with fraction.
double unix_now(const GameState &game);
// Whole Unix seconds, rounded down and held within the range of a whole number.
int64_t second(const GameState &game);
// Whole UTC days, or `without_clock`.
int64_t day(const GameState &game, int64_t without_clock = 0);

} // namespace server_time
