#include "economy/dungeon_keys.h"

#include <algorithm>
#include <atomic>

namespace dungeon_keys {

namespace {
std::atomic<int64_t> adventure_calls{0};
}

bool add(Dict &state, std::string_view colour, int64_t n) {
    if (colour == "glow" || colour == "violet") {
        ++adventure_calls;
        return true;
    }
    if (colour != "verdigris")
        return false;
    Dict &wallets = json::rec_mut(state, "wallets");
    const int64_t held = std::clamp<int64_t>(json::whole(wallets, "grove_ticket"), 0, LIMIT);
    const int64_t step = std::clamp<int64_t>(n, -LIMIT, LIMIT);
    wallets["grove_ticket"] = std::clamp<int64_t>(held + step, 0, LIMIT);
    return true;
}

int64_t _adventure_calls() {
    return adventure_calls.load();
}

} // namespace dungeon_keys
