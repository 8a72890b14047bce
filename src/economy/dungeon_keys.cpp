/*
 * Routes a change in candles by colour: verdigris adjusts the "grove_ticket" wallet, while glow
 * and violet only count the call.
 */
#include "economy/dungeon_keys.h"

#include "game/game_state.h"

#include <algorithm>

namespace dungeon_keys {

bool add(GameState &game, std::string_view colour, int64_t n) {
    if (colour == "glow" || colour == "violet") {
        ++game.stand_ins().adventure_key_calls;
        return true;
    }
    if (colour != "verdigris")
        return false;
    Dict &wallets = json::rec_mut(game.state(), "wallets");
    const int64_t held = std::clamp<int64_t>(json::whole(wallets, "grove_ticket"), 0, LIMIT);
    // Both operands are bounded before the addition, so it cannot overflow. Holding 999,990 and
    // adding 50 stores 1,000,000.
    const int64_t step = std::clamp<int64_t>(n, -LIMIT, LIMIT);
    wallets["grove_ticket"] = std::clamp<int64_t>(held + step, 0, LIMIT);
    return true;
}

int64_t _adventure_calls(const GameState &game) {
    return game.stand_ins().adventure_key_calls;
}

} // namespace dungeon_keys
