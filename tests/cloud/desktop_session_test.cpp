// The server session on the desktop's emulated server, where no gate stands: the sign-in from the
// account card brings the session with the server's switches, its event window and its clock; a
// session that fails is asked again without pausing anything; and the frame's poll brings what
// another game on the same store file sent.

#include "base/log.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloud_sync_fixture.h"
#include "cloud/emulated_config.h"
#include "cloud/server_chat.h"
#include "cloud/server_functions.h"
#include "support/store_engines.h"

#include <gtest/gtest.h>

namespace {

using cloud_sync_test::FakeGame;

// 2027-01-03 16:00 UTC.
constexpr double DESKTOP_NOW_S = 1'798'992'000.0;

// One desktop game and its emulated server. The constructor only builds the server, so a test can
// fill the store or break the functions before `start` makes the device and the node. The clocks,
// the files and the game are declared before `node`, which is given pointers into them, so they
// outlive it. `ash_hour` and `window` stay empty until the node calls their hooks, which tells a
// switch reported off from one never reported.
struct Desktop {
    test_support::AnalyticsScratch scratch;
    ManualClock clock;
    ServerClock server_clock{clock};
    std::shared_ptr<EmulatedServer> server;
    FakeGame game;
    std::unique_ptr<CloudSync> node;
    Mock *device = nullptr;
    std::optional<bool> ash_hour;
    std::optional<Dict> window;
    int pauses = 0;
    int gate_changes = 0;

    explicit Desktop(std::shared_ptr<ServerStore> store = nullptr)
        : server(std::make_shared<EmulatedServer>(std::move(store))) {
        game.files = scratch.files.get();
        // The server's time stands in its store, while `clock` is the device's own and moves with
        // `run`.
        EXPECT_TRUE(server->store().set_key("clock", Value(DESKTOP_NOW_S)));
    }
    void start() {
        auto mock = std::make_unique<Mock>(server, clock);
        // Taken before the move: the node owns the mock from then on, and `device` is valid only
        // as long as that node.
        device = mock.get();
        node = std::make_unique<CloudSync>(std::move(mock));
        CloudSync::Setup s;
        s.game = game.link();
        s.game.set_ash_hour = [this](bool on) { ash_hour = on; };
        s.game.set_event_window = [this](const Dict &w) { window = w; };
        s.host.pause_game = [this](bool) { ++pauses; };
        s.host.gate_changed = [this] { ++gate_changes; };
        s.files = scratch.files.get();
        s.clock = &clock;
        s.server_clock = &server_clock;
        node->setup(std::move(s));
    }
    void run(double seconds, double dt = 0.1) {
        // The margin absorbs rounding: ten steps of 0.1 add up to just under 1.0, and without it
        // `run(1.0)` would tick an eleventh time.
        for (double t = 0.0; t < seconds - 1e-9; t += dt) {
            clock.advance_seconds(dt);
            node->tick(dt);
        }
    }
};

TEST(DesktopSession, AGuestSignInHoldsTheSessionWithTheServersSwitchesAndNoGate) {
    Desktop d;
    const std::optional<std::string> packaged =
        RealFileSystem(DRAVIK_PACK_DIR).read_text(emulated_config::PATH);
    ASSERT_TRUE(emulated_config::install(d.server->store(), packaged));
    d.start();
    EXPECT_TRUE(d.node->sessions());
    EXPECT_FALSE(d.node->online_required()) << "the desktop plays signed out";
    EXPECT_FALSE(d.node->online());
    EXPECT_TRUE(d.node->features().empty());

    d.node->play_as_guest();
    d.run(0.2);
    EXPECT_TRUE(d.node->online());
    EXPECT_EQ(d.node->status(), "ready");
    for (std::string_view key : emulated_config::SWITCHES)
        EXPECT_TRUE(json::flag(d.node->features(), key)) << key;
    EXPECT_EQ(d.ash_hour, std::optional<bool>(true));
    ASSERT_TRUE(d.window);
    EXPECT_EQ(json::text(*d.window, "id"), "pale_moon_2027_01");
    // The 0.2 s of ticks since the sign-in fit within the tolerance.
    EXPECT_NEAR(d.server_clock.unix(), DESKTOP_NOW_S, 1.0) << "the server's clock";
    EXPECT_EQ(d.pauses, 0);
    EXPECT_EQ(d.gate_changes, 0);
    EXPECT_EQ(d.node->gate_mode(), "");
}

TEST(DesktopSession, WithoutAConfigurationEveryFeatureStaysOff) {
    Desktop d;
    d.start();
    d.node->play_as_guest();
    // No tick has run yet: the emulated server answers inside the sign-in.
    EXPECT_TRUE(d.node->online());
    EXPECT_EQ(d.node->status(), "ready");
    for (std::string_view key : emulated_config::SWITCHES)
        EXPECT_FALSE(json::flag(d.node->features(), key)) << key;
    // A `false` and an empty window were handed over, which differs from the unset values of hooks
    // that were never called.
    EXPECT_EQ(d.ash_hour, std::optional<bool>(false));
    EXPECT_EQ(d.window, std::optional<Dict>(Dict{}));
}

TEST(DesktopSession, AFailedSessionIsAskedAgainWithoutPausingOrHoldingTheSaveAndAsksForNoUpdate) {
    Desktop d;
    // The configuration demands version 1,000,000, so the empty verdict at the end means that the
    // desktop ignores the demand, not that there was none.
    ASSERT_TRUE(
        d.server->store().put(server_functions::APP_CONFIG,
                              Dict{{"min_code", 1'000'000}, {"latest_code", 1'000'000}, {"guild", true}}));
    ASSERT_TRUE(d.server->store().set_key(server_functions::FUNCTIONS_DOWN, Value(true)));
    d.start();
    d.node->play_as_guest();
    EXPECT_FALSE(d.node->online());
    EXPECT_EQ(d.node->status(), "ready") << "the cloud save keeps in step without a session";
    EXPECT_TRUE(d.node->features().empty());
    d.run(CloudSync::RECONNECT - 0.5);
    // The functions come back half a second before the reconnect wait ends, and the next 1.0 s
    // carries the run half a second past it, where the session is asked for again.
    ASSERT_TRUE(d.server->store().set_key(server_functions::FUNCTIONS_DOWN, Value(false)));
    d.run(1.0);
    EXPECT_TRUE(d.node->online());
    EXPECT_EQ(d.node->status(), "ready");
    EXPECT_TRUE(json::flag(d.node->features(), "guild"));
    EXPECT_EQ(d.node->update_verdict(), "") << "only the phone's gate asks for an update";
    EXPECT_EQ(d.pauses, 0);
    EXPECT_EQ(d.gate_changes, 0);
}

TEST(DesktopSession, ChatFromAnotherGameOnTheSameStoreFileArrivesAtTheNextDrain) {
    test_support::SqliteEngine engine;
    Desktop mine(engine.open());
    mine.start();
    mine.node->play_as_guest();
    ASSERT_TRUE(
        mine.device->store().put("users/" + mine.device->uid, Dict{{"profile", Dict{{"name", "Mira"}}}}));
    std::vector<Dict> heard;
    // Failed updates are dropped here. `heard` is declared first, so it outlives the connection
    // that writes into it.
    ScopedConnection listen = mine.device->chat_update.connect([&](const Dict &u) {
        if (json::flag(u, "ok"))
            heard.push_back(u);
    });
    mine.device->chat_listen("world", 20);
    mine.run(0.1);
    // Whatever listening itself brought is thrown away, so that only the other game's message can
    // count below.
    heard.clear();

    // The other game: its own connection to the file, its own server and device.
    ManualClock other_clock;
    // Nothing in memory joins the two servers; the message can cross only through the file.
    auto other_server = std::make_shared<EmulatedServer>(engine.open());
    Mock other(other_server, other_clock);
    other.account = "rival-uid";
    other.sign_in(true, true);
    ASSERT_TRUE(other.store().put("users/rival-uid", Dict{{"profile", Dict{{"name", "Rook"}}}}));
    std::optional<Dict> sent;
    other.op("chat_send",
             Dict{{"channel", "world"},
                  {"doc", Dict{{"name", "Rook"}, {"text", "hello from the other window"}, {"rank", 0}}}},
             [&](const Dict &r) { sent = r; });
    ASSERT_TRUE(sent);
    ASSERT_TRUE(json::flag(*sent, "ok")) << json::print(Value(*sent)).text;
    EXPECT_TRUE(heard.empty()) << "nothing reaches the other process inside the send";

    // The frames ask the store a few times a second, not every frame.
    mine.run(EmulatedServer::DRAIN_EVERY_MS / 1000.0);
    // `run` goes in whole ticks of 0.1 s, so it covers at least one full drain interval: 250 ms,
    // say, would take three ticks.
    ASSERT_EQ(heard.size(), 1u);
    const List &messages = json::list(heard[0], "messages");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(json::text(messages[0].as_object(), "text"), "hello from the other window");
    mine.run(0.5);
    EXPECT_EQ(heard.size(), 1u) << "an unchanged store sends nothing again";
}

} // namespace
