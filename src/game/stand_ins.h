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
};
