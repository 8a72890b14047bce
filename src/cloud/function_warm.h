#pragma once
// Waking the server's callable functions before the player needs them: the arena screen warms
// "arenaFight" and the world boss screen "worldBossHit" each time they are shown, so the first real
// call does not wait for a cold start. The server refuses such a call and changes nothing; its
// reply is ignored. Each function name is warmed at most once every `WARM_EVERY_MS`.

#include "base/clock.h"
#include "base/json.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace cloud_backend {
class Backend;
}

namespace function_warm {

inline constexpr double WARM_EVERY_MS = 240000.0;

// What a warm-up needs of the online social node.
struct Social {
    cloud_backend::Backend *transport = nullptr;
    bool signed_in = false;
};

// The last warm-up of each function name, kept by the app for its whole run.
class Warmer {
public:
    explicit Warmer(const Clock &clock) : clock_(&clock) {}

    // Sends op "call" {name: fn, data} and answers true; false, sending nothing, without a social
    // node, a signed-in account or a transport, or when `fn` was warmed less than
    // `WARM_EVERY_MS` ago.
    bool warm(const Social *social, std::string_view fn, const Dict &data);

private:
    const Clock *clock_;
    std::map<std::string, double, std::less<>> last_ms_;
};

} // namespace function_warm
