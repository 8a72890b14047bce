#pragma once
// Puts a game's offer state where a test needs it, as the shop's deliveries and openings would leave
// it: an offer owned (delivered once more) or opened now. The offer must be in the game's catalogue.

#include "game/game_state.h"
#include "shop/offers.h"

#include <string_view>

namespace test_support {

inline Dict &offer_map(GameState &game, std::string_view field) {
    offers::ensure(game);
    return json::rec_mut(json::rec_mut(game.state(), offers::KEY), field);
}

inline void own_offer(GameState &game, std::string_view id) {
    const int64_t n = offers::bought(game.state(), id) + 1;
    offer_map(game, "bought")[id] = n;
}

inline void open_offer(GameState &game, std::string_view id) {
    const int64_t now = offers::now(game);
    offer_map(game, "opened")[id] = now;
}

} // namespace test_support
