#pragma once
// Dungeon candles: the keys of the adventure dungeons. Shop goods and rewards add them here, so the
// colours' homes stay in one place.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace dungeon_keys {

inline constexpr int64_t LIMIT = 1'000'000;

// Adds `n` candles of `colour` ("glow", "violet" or "verdigris"), the held count clamped to
// 0..LIMIT. Verdigris candles are the wallet `grove_ticket`; the other two belong to the adventure
// stock, which does not exist yet, so they add nothing. Answers whether the colour is known.
bool add(GameState &game, std::string_view colour, int64_t n);

// This game's calls for the colours whose stock does not exist yet (tests see that they were asked).
int64_t _adventure_calls(const GameState &game);

} // namespace dungeon_keys
