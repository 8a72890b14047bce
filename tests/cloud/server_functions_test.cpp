// The emulated server's session handshake as the cloud sync node reads it: the server time always,
// and on a full session the offline-reward cap since the later of the last save and the last full
// session, and the world number of the app's configuration.

#include "cloud/server_emulation.h"
#include "cloud/server_functions.h"

#include <gtest/gtest.h>

namespace {

struct Server {
    ManualClock clock;
    Mock device{nullptr, clock};
    Server() {
        EXPECT_TRUE(device.store().set_key("clock", Value(1'000'000.0)));
        device.sign_in(true, true);
    }
    Dict call(const char *mode) { return server_functions::call(device, "session", Dict{{"mode", mode}}); }
};

TEST(ServerSession, AFullSessionCapsTimeAwaySinceTheLastSaveOrSession) {
    Server s;
    Dict first = s.call("full");
    ASSERT_TRUE(json::flag(first, "ok"));
    const Dict &data = json::rec(first, "data");
    EXPECT_EQ(json::num(data, "server_ms"), 1'000'000'000.0);
    EXPECT_EQ(json::num(data, "offline_cap_s", -1), 0.0) << "a new account has been away for nothing";
    EXPECT_EQ(json::whole(data, "world", -1), 0);

    ASSERT_TRUE(s.device.store().set_key("clock", Value(1'007'200.0)));
    ASSERT_TRUE(s.device.store().put("config/app", Dict{{"world", 3}}));
    Dict time = s.call("time");
    EXPECT_EQ(json::rec(time, "data").size(), 1u) << "a time session answers the server time only";
    Dict later = s.call("full");
    EXPECT_EQ(json::num(json::rec(later, "data"), "offline_cap_s"), 7200.0);
    EXPECT_EQ(json::whole(json::rec(later, "data"), "world"), 3);
}

TEST(ServerSession, RefusalsNameTheirStatus) {
    struct Case {
        const char *what;
        std::function<void(Server &)> prepare;
        const char *name, *status;
    } cases[] = {
        {"signed out", [](Server &s) { s.device.sign_out(); }, "session", "UNAUTHENTICATED"},
        {"server offline", [](Server &s) { s.device.set_online(false); }, "session", "UNAVAILABLE"},
        {"unknown function", [](Server &) {}, "noSuchThing", "NOT_FOUND"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Server s;
        c.prepare(s);
        Dict reply = server_functions::call(s.device, c.name, Dict{{"mode", "full"}});
        EXPECT_FALSE(json::flag(reply, "ok"));
        EXPECT_EQ(json::text(reply, "error_code"), "call_failed");
        EXPECT_EQ(json::text(reply, "functions_code"), c.status);
    }
}

} // namespace
