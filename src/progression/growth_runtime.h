#pragma once
// The growth runtime: quotes and purchases of hero levels (paid with experience) and of the
// gold-trained stats. A screen shows a quote and buys it back; the purchase re-quotes and refuses
// when what it showed is no longer true.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace growth_runtime {

// Up to `request` ranks (1, 10, 100, or -1 for as many as affordable) of "level" or a gold-trained
// stat: {ok, stat, request, count, cost, after, rank, currency, wallet, cap, next_cost, reason,
// message}. A plain record that emits nothing.
Dict quote(const GameState &game, std::string_view stat, int64_t request);
// Buys a quote the screen showed, as one path transaction; a result record with the quote as extra.
Dict buy(GameState &game, const Dict &quote);

} // namespace growth_runtime
