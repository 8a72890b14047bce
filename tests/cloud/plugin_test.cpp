/*
 * Pins down the scripted plugin that stands in for the platform and the registry that hands it to
 * the game. A call returns its value at once, while its signals are queued and reach the connected
 * handlers from a later poll(), in the order they were sent. A delay of n skips n polls, so with a
 * delay of 1 a test polls twice before it looks. The last test starts three services with and
 * without the plugin and reads what they log.
 */
#include "cloud/plugin.h"

#include "base/log.h"
#include "cloud/play_review.h"
#include "cloud/play_update.h"
#include "shop/ad_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Replies of a plugin reach their handlers only from a poll, never inside the call that caused them
// nor from the poll of the frame the call was made in.
TEST(ScriptedPlugin, RepliesArriveFromALaterPollInEmissionOrder) {
    auto plugin = ScriptedPlugin::with_preset();
    std::vector<std::string> heard;
    for (const char *s : {"ad_loaded", "ad_rewarded", "ad_closed", "ad_failed"})
        plugin->connect(s, [&heard, s](const std::string &payload) { heard.push_back(s + (":" + payload)); });

    // The failure is decided at the call, so the load on the next line does not rescue this show,
    // though both replies arrive in the same poll.
    plugin->call("adShow", {}); // nothing loaded yet
    plugin->call("adLoad", {});
    EXPECT_TRUE(heard.empty());
    plugin->poll(); // this frame's poll
    EXPECT_TRUE(heard.empty());
    plugin->poll();
    EXPECT_EQ(heard, (std::vector<std::string>{"ad_failed:not_loaded", "ad_loaded:"}));

    heard.clear();
    plugin->call("adShow", {});
    plugin->poll();
    plugin->poll();
    EXPECT_EQ(heard, (std::vector<std::string>{"ad_rewarded:", "ad_closed:"}));
}

TEST(ScriptedPlugin, RepliesQueuedByAHandlerWaitForLaterPolls) {
    ScriptedPlugin plugin("Test");
    plugin.add_signal("ping");
    plugin.add_signal("pong");
    // The default delay for replies that name none, such as the ping below; the pong sets its own
    // delay of 1.
    plugin.set_reply_frames(2);
    plugin.add_method("ping", [&](const List &args) {
        plugin.reply("ping", args.empty() ? "" : std::string(args[0].as_string()));
        return Value("sent");
    });
    std::vector<std::string> heard;
    plugin.connect("ping", [&](const std::string &p) {
        heard.push_back("ping " + p);
        plugin.reply("pong", p, 1);
    });
    plugin.connect("pong", [&](const std::string &p) { heard.push_back("pong " + p); });

    EXPECT_EQ(plugin.call("ping", {"a"}), Value("sent"));
    plugin.call("ping", {"b"});
    std::vector<size_t> after_poll;
    for (int i = 0; i < 5; ++i) {
        plugin.poll();
        after_poll.push_back(heard.size());
    }
    // The pings skip two polls and arrive in the third. The pongs queued there skip the fourth and
    // arrive in the fifth, so the count stays at 2 for one poll.
    EXPECT_EQ(after_poll, (std::vector<size_t>{0, 0, 2, 2, 4}));
    EXPECT_EQ(heard, (std::vector<std::string>{"ping a", "ping b", "pong a", "pong b"}));
    ASSERT_EQ(plugin.calls().size(), 2u);
    // Calls are recorded with their arguments in order; the replies they cause are not counted
    // among them.
    EXPECT_EQ(plugin.calls()[1].args, List({"b"}));
    EXPECT_EQ(plugin.call_count("ping"), 2);
}

TEST(ScriptedPlugin, PresetAnswersWhatTheGameAsksFor) {
    auto plugin = ScriptedPlugin::with_preset();
    EXPECT_EQ(plugin->name(), "MorvaneCloud");
    for (const char *m :
         {"adInit", "adLoad", "adShow", "adInitSlot", "adLoadSlot", "adShowSlot", "adPrivacyRequired",
          "adPrivacyOptions", "shareText", "reviewRequest", "updateCheck", "updateStart"}) {
        SCOPED_TRACE(m);
        EXPECT_TRUE(plugin->has_method(m));
    }
    for (const char *s : {"ad_ready", "ad_loaded", "ad_failed", "ad_rewarded", "ad_closed", "ad_slot_loaded",
                          "ad_slot_failed", "ad_slot_rewarded", "ad_slot_closed", "share_result",
                          "review_result", "update_info", "update_failed"}) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(plugin->has_signal(s));
    }
    // The transport's document functions are not part of the preset.
    EXPECT_FALSE(plugin->has_signal("op_result"));
    EXPECT_FALSE(plugin->has_method("getDoc"));
    EXPECT_EQ(plugin->call("adPrivacyRequired", {}), Value(false));
    // Connecting to a signal the plugin lacks does no harm: it gives back a connection that
    // reports itself as not connected.
    EXPECT_FALSE(plugin->connect("op_result", [](const std::string &) {}).connected());

    std::vector<std::string> slot;
    plugin->connect("ad_slot_rewarded", [&](const std::string &p) { slot.push_back(p); });
    plugin->connect("ad_slot_closed", [&](const std::string &p) { slot.push_back(p); });
    plugin->call("adLoadSlot", {1});
    // Showing in the same frame works because the slot counts as loaded from the call itself, not
    // from the arrival of ad_slot_loaded. The slot number comes back as JSON in the payload.
    plugin->call("adShowSlot", {1});
    plugin->poll();
    plugin->poll();
    EXPECT_EQ(slot, (std::vector<std::string>{R"({"slot":1})", R"({"slot":1})"}));
}

TEST(PluginRegistry, FindsPluginsByNameAndPollsThemAll) {
    PluginRegistry registry;
    EXPECT_FALSE(registry.has(MORVANE_CLOUD));
    EXPECT_TRUE(registry.names().empty());
    auto plugin = ScriptedPlugin::with_preset();
    registry.add(plugin);
    ASSERT_TRUE(registry.has("MorvaneCloud"));
    int ready = 0;
    registry.get(MORVANE_CLOUD)->connect("ad_ready", [&](const std::string &) { ++ready; });
    registry.get(MORVANE_CLOUD)->call("adInit", {"unit"});
    // One poll of the registry polls its plugins. It takes two for the signal, as with a plugin
    // polled directly.
    registry.poll();
    registry.poll();
    EXPECT_EQ(ready, 1);
    registry.remove(MORVANE_CLOUD);
    EXPECT_FALSE(registry.has(MORVANE_CLOUD));
}

// Start-up says for each platform service whether the registered plugin offers it: with the scripted
// stand-in registered, no line may claim the platform has none.
TEST(PluginRegistry, StartUpReportsTheServicesTheRegisteredPluginOffers) {
    PluginRegistry empty;
    PluginRegistry scripted;
    scripted.add(ScriptedPlugin::with_preset());
    struct Case {
        const char *name;
        PluginRegistry *plugins;
        bool offered;
    };
    // A null registry must be as harmless at start-up as an empty one, and give the same lines.
    for (const Case &c : {Case{"no registry", nullptr, false}, Case{"empty registry", &empty, false},
                          Case{"scripted plugin", &scripted, true}}) {
        SCOPED_TRACE(c.name);
        // A new sink for each row, so that lines logged in an earlier case cannot satisfy a later
        // one.
        log_line::TestSink sink;
        // The least a host must supply: no game, no toasts, only the registry. The advert service
        // asks the host for it, while the other two boot calls take it directly.
        struct BootHost : ad_service::Host {
            PluginRegistry *plugins = nullptr;
            GameState *game() const override { return nullptr; }
            void _toast_message(const std::string &) override {}
            PluginRegistry *ad_plugins() const override { return plugins; }
        } host;
        host.plugins = c.plugins;
        ad_service::boot(host);
        play_update::boot(c.plugins);
        play_review::boot(c.plugins);
        EXPECT_EQ(sink.contains("no advert plugin on this platform"), !c.offered);
        EXPECT_EQ(sink.contains("no in-app update on this platform"), !c.offered);
        EXPECT_EQ(sink.contains("no in-app review on this platform"), !c.offered);
        // One matching line is enough here, whichever service wrote it; the three checks above are
        // what cover each service by itself.
        EXPECT_EQ(sink.contains("through the MorvaneCloud plugin"), c.offered);
    }
}

} // namespace
