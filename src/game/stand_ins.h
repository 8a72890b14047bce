#pragma once
// What a game keeps for the modules that have not arrived yet: the values their callers and tests
// stand in, held per game so a trial, a preview or a second game in the same process never sees
// another's.

#include <cstdint>
#include <string>
#include <vector>

struct StandIns {
    // The timed offers active now and the ad-free benefit (src/economy/offers.cpp).
    std::vector<std::string> timed_offers;
    bool ad_free = false;
    // Candles asked for in the colours whose adventure stock does not exist yet
    // (src/economy/dungeon_keys.cpp).
    int64_t adventure_key_calls = 0;
};
