/*
 * Checks when a warm-up call really goes out: a signed-in social node with a transport is needed,
 * and a function warmed less than 240 s ago is not called again. A hand-moved clock sets the time,
 * and a noting transport keeps each request as one line of text, so the tests can compare name,
 * data and order at once.
 */
#include "cloud/function_warm.h"

#include "base/clock.h"
#include "cloud/cloud_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A transport that only notes the ops it is asked for.
class NotingBackend : public cloud_backend::Backend {
public:
    void op(std::string_view name, const Dict &args, cloud_backend::OpCallback callback) override {
        sent.push_back(std::string(name) + " " + json::print(Value(args)).text);
        // A failed reply, given inside the call; the tests still expect the wait to run, so a
        // warm-up counts once sent, whatever comes back.
        if (callback)
            callback(Dict{{"ok", false}, {"error_code", "call_failed"}, {"functions_code", "ABORTED"}});
    }
    std::vector<std::string> sent;
};

TEST(FunctionWarm, EachFunctionIsWarmedAtMostOnceEveryFourMinutes) {
    ManualClock clock(1'700'000'000'000.0, 0.0);
    NotingBackend transport;
    function_warm::Social social{&transport, true};
    function_warm::Warmer warmer(clock);

    EXPECT_TRUE(warmer.warm(&social, "arenaFight", {}));
    clock.advance_seconds(100);
    EXPECT_TRUE(warmer.warm(&social, "worldBossHit", Dict{{"phase", "warm"}}));
    clock.advance_seconds(100);
    // The wait belongs to the function: `worldBossHit` went out 100 s after `arenaFight` without
    // being held back.
    EXPECT_FALSE(warmer.warm(&social, "arenaFight", {})); // 200 s after the first
    EXPECT_EQ(transport.sent,
              (std::vector<std::string>{R"(call {"name":"arenaFight","data":{}})",
                                        R"(call {"name":"worldBossHit","data":{"phase":"warm"}})"}));
    clock.advance_seconds(40);
    EXPECT_TRUE(warmer.warm(&social, "arenaFight", {})); // 240 s after the first
    EXPECT_EQ(transport.sent.size(), 3u);
}

TEST(FunctionWarm, SendsNothingWithoutASignedInSocialNodeAndATransport) {
    ManualClock clock;
    NotingBackend transport;
    function_warm::Warmer warmer(clock);
    const function_warm::Social signed_out{&transport, false};
    const function_warm::Social no_transport{nullptr, true};
    // The cast gives the list one element type, since a bare `nullptr` would not deduce with the
    // addresses.
    for (const function_warm::Social *social :
         {static_cast<const function_warm::Social *>(nullptr), &signed_out, &no_transport})
        EXPECT_FALSE(warmer.warm(social, "arenaFight", {}));
    EXPECT_TRUE(transport.sent.empty());
    // A refused warm-up starts no wait.
    const function_warm::Social ready{&transport, true};
    EXPECT_TRUE(warmer.warm(&ready, "arenaFight", {}));
}

} // namespace
