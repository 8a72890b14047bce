// Start-up behind the online gate, with the server emulation behind the plugin path as
// `--emulated-plugin` puts it: a returning player passes the gate within a few frames, a new one
// picks a way to sign in, a server out of reach holds the gate with RETRY, and a connection lost in
// play pauses the game until it is back. On the desktop's own server no gate shows.

#include "cloud/cloud_meta.h"
#include "cloud/cloud_sync.h"
#include "cloud/emulated_plugin.h"
#include "cloud/plugin.h"
#include "debug/developer_tools.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/cloud/online_gate_ui.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

namespace {

using game_run::Scratch;

// The game over an emulated phone, started on a data folder of its own.
struct Phone {
    // Declaration order matters: `files` is built from this folder's path, and members are
    // destroyed in reverse, so the shell, input and app go before the registry, plugin, clock and
    // folder they were given.
    Scratch data;
    RealFileSystem files{data.str()};
    SystemClock clock;
    PluginRegistry plugins;
    std::shared_ptr<EmulatedPlugin> plugin;
    std::unique_ptr<App> app;
    std::unique_ptr<InputRouter> input;
    std::unique_ptr<Shell> shell;

    // `server`: the emulated server this phone shares with others (null: its own, in its data folder).
    explicit Phone(bool returning, bool server_online = true, bool with_plugin = true,
                   std::shared_ptr<EmulatedServer> server = nullptr) {
        // The flag is saved before the shell exists, so start-up already finds it on disk. Without
        // it the player counts as new and the gate asks for a sign-in.
        if (returning) {
            cloud_meta::Meta meta;
            meta.signed_in_before = true;
            EXPECT_TRUE(cloud_meta::save(files, cloud_meta::FILE_NAME, meta));
        }
        if (with_plugin) {
            // A shared server lets two phones see the same saves, while a null one gives this
            // phone its own server, kept through `files`. The online state is set before the
            // plugin is registered, so the game never sees a moment of the wrong state.
            plugin = server ? std::make_shared<EmulatedPlugin>(server, clock)
                            : EmulatedPlugin::on_folder(files, clock);
            plugin->device().set_online(server_online);
            plugins.add(plugin);
        }
        AppOptions app_options;
        app_options.headless = true;
        app = std::make_unique<App>(app_options);
        // The tree gets a plain pointer to a registry owned here. It is set even when the registry
        // is empty, which is how the desktop case runs, and before the shell is built.
        app->tree().set_service<PluginRegistry>(&plugins);
        input = std::make_unique<InputRouter>(app->tree(), app.get());
        ShellOptions options;
        options.data_dir = data.str();
        options.pack_dir = DRAVIK_PACK_DIR;
        shell = std::make_unique<Shell>(*app, options);
        developer_tools::install(*shell);
        shell->register_scene();
        // A constructor cannot use the ASSERT macros because they return a value-less `return`, so
        // a failed start is recorded and the test body still runs.
        EXPECT_TRUE(app->start());
    }
    ~Phone() {
        // The shell holds a reference to the app, so it goes first, while the app and the registry
        // both still exist. Only then is the service pointer taken off the tree.
        shell.reset();
        app->tree().set_service<PluginRegistry>(nullptr);
    }
    // Needs a started shell with a screen and a cloud node, as neither pointer is checked here.
    CloudSync &cloud() { return *shell->screen()->cloud_sync(); }
    // Null means that no gate stands under the screen, which is how the tests tell that play is
    // open to the player.
    online_gate_ui::OnlineGate *gate() {
        return dynamic_cast<online_gate_ui::OnlineGate *>(shell->screen()->find(online_gate_ui::NODE_NAME));
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i)
            app->frame(dt);
    }
    // Presses and releases at the centre of the named control, through the input router, then runs
    // one frame. A control at (40, 100) sized 200 by 60 is hit at (140, 130). A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    void tap(std::string_view name) {
        auto *c = dynamic_cast<Control *>(shell->screen()->find(name));
        ASSERT_TRUE(c) << name;
        ASSERT_TRUE(c->is_visible_in_tree()) << name;
        const Vec2 at = c->global_rect().position + c->global_rect().size * 0.5f;
        input->pointer_down(at);
        input->pointer_up(at);
        frames(1);
    }
    // Frames until `done` holds, at most `limit`; answers how many it took.
    template <class F> int frames_until(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return i;
            frames(1);
        }
        return limit;
    }
};

TEST(OnlineStart, AReturningPlayerPassesTheGateWithinAFewFrames) {
    Phone phone(true);
    phone.frames(1);
    ASSERT_TRUE(phone.shell->screen());
    CloudSync &cloud = phone.cloud();
    EXPECT_EQ(cloud.backend()->backend_name(), "android");
    EXPECT_TRUE(cloud.online_required());
    // One frame has already run, so the bound of 6 below allows seven frames from the start in
    // total.
    const int took = phone.frames_until([&] { return cloud.gate_open(); }, 30);
    EXPECT_LE(took, 6) << "the plugin answers on the next frame";
    // The gate opening and its node leaving the screen are separate steps, so a few frames pass
    // before the node is looked for.
    phone.frames(3);
    EXPECT_FALSE(phone.gate());
    EXPECT_TRUE(cloud.online());
    EXPECT_EQ(cloud.uid(), "mock-uid-1");
    EXPECT_TRUE(phone.shell->screen()->find("CloudSync")) << "the node lives under the game screen";
}

// No meta file is written for this phone, so the plugin alone does not open the gate: it stays up
// in sign-in mode until a button is pressed.
TEST(OnlineStart, ANewPlayerChoosesHowToSignInBeforeThePlay) {
    Phone phone(false);
    phone.frames(6);
    CloudSync &cloud = phone.cloud();
    ASSERT_TRUE(phone.gate());
    EXPECT_EQ(cloud.gate_mode(), "signin");
    EXPECT_TRUE(phone.shell->screen()->find("GateSignIn"));
    EXPECT_FALSE(cloud.gate_open());
    phone.tap("GateGuest");
    // The tap has already run one frame of its own, so the guest sign-in has nine frames at most
    // from the press.
    EXPECT_LE(phone.frames_until([&] { return cloud.gate_open(); }, 30), 8);
    EXPECT_EQ(cloud.provider(), "anonymous");
    phone.frames(2);
    EXPECT_FALSE(phone.gate());
}

TEST(OnlineStart, AServerOutOfReachHoldsTheGateUntilItIsBack) {
    // The player has signed in before, so the offline mode below comes from the server being out
    // of reach and not from a missing sign-in.
    Phone phone(true, false);
    phone.frames(8);
    CloudSync &cloud = phone.cloud();
    ASSERT_TRUE(phone.gate());
    EXPECT_EQ(cloud.gate_mode(), "offline");
    EXPECT_TRUE(phone.shell->screen()->find("GateRetry"));
    EXPECT_FALSE(cloud.gate_open());
    // The retry button is left alone on purpose of the check: coming back online has to open the
    // gate without a press.
    phone.plugin->device().set_online(true);
    EXPECT_LE(phone.frames_until([&] { return cloud.gate_open(); }, 30), 8) << "the network event retries";
    phone.frames(2);
    EXPECT_FALSE(phone.gate());
}

TEST(OnlineStart, AConnectionLostInPlayPausesTheGameUntilItReturns) {
    Phone phone(true);
    CloudSync &cloud = phone.cloud();
    // The count is not needed here; the wait only brings the phone into open play, so that the
    // loss below happens after the gate has been passed.
    phone.frames_until([&] { return cloud.gate_open(); }, 30);
    phone.frames(3);
    // The frames that follow last a quarter of a second, so four of them make one second. A grace
    // of 3 seconds, for example, would give 12 + 4 = 16 frames, or 4 seconds: the grace plus one
    // second of margin.
    phone.plugin->device().set_online(false);
    // The loss counts once it has lasted the grace.
    phone.frames(int(CloudSync::OFFLINE_GRACE * 4) + 4, 0.25);
    EXPECT_EQ(cloud.gate_mode(), "reconnecting");
    EXPECT_TRUE(phone.app->tree().paused());
    EXPECT_TRUE(phone.gate());
    phone.plugin->device().set_online(true);
    // The tree is still paused while these frames run, so the reconnection must not depend on
    // nodes that stop with the pause.
    EXPECT_LE(phone.frames_until([&] { return cloud.online(); }, 30), 8);
    // Checked with no frame in between: the pause has to be lifted by the time the cloud reports
    // online. The gate's node gets two more frames to leave.
    EXPECT_FALSE(phone.app->tree().paused());
    phone.frames(2);
    EXPECT_FALSE(phone.gate());
}

TEST(OnlineStart, TheDesktopsOwnServerShowsNoGate) {
    // Without a plugin the online argument has no effect, and `phone.plugin` stays null, so it
    // must not be used in this test.
    Phone phone(false, true, false);
    phone.frames(4);
    CloudSync &cloud = phone.cloud();
    EXPECT_EQ(cloud.backend()->backend_name(), "mock");
    EXPECT_FALSE(cloud.online_required());
    EXPECT_FALSE(cloud.gate_required());
    EXPECT_FALSE(phone.gate());
}

TEST(OnlineStart, ASaveFollowsThePlayerToANewPhone) {
    // The server is created outside both phones and outlives the first one. The phones have
    // separate data folders, so the save can reach the second only through this server.
    auto server = std::make_shared<EmulatedServer>(nullptr);
    std::string name;
    {
        Phone first(true, true, true, server);
        CloudSync &cloud = first.cloud();
        first.frames_until([&] { return cloud.status() == "ready"; }, 60);
        ASSERT_EQ(cloud.status(), "ready");
        first.frames(2);
        first.tap("AWAKEN");
        ASSERT_TRUE(first.shell->screen()->started());
        // Read before the first phone is destroyed at the end of the block; the string is kept
        // outside so that it can be compared on the second.
        name = json::text(json::rec(first.shell->screen()->game()->state(), "player_profile"), "name");
        // Leaving for the background sends the new character, the run's first upload.
        first.app->tree().notify(Notice::AppPaused);
        first.frames(3);
        // Stops the test here if nothing was uploaded, so that a failure further down points at
        // the download and not at the upload.
        ASSERT_FALSE(server->store().slot(cloud.uid()).empty());
    }
    Phone second(true, true, true, server);
    CloudSync &cloud = second.cloud();
    second.frames_until([&] { return cloud.status() == "ready"; }, 60);
    ASSERT_EQ(cloud.status(), "ready");
    second.frames(2);
    // Nothing was tapped on this phone, so a started game can only come from the save it fetched.
    EXPECT_TRUE(second.shell->screen()->started()) << "play goes on from the installed save";
    EXPECT_FALSE(second.shell->screen()->find("AWAKEN")) << "the creation window is gone";
    EXPECT_EQ(json::text(json::rec(second.shell->screen()->game()->state(), "player_profile"), "name"), name);
    EXPECT_EQ(cloud.save_owner(), cloud.uid());
}

TEST(OnlineGate, EachModeShowsItsTextsAndButtons) {
    // The first five fields are the arguments of `view_of` and the rest is the expected view, so
    // the table runs without a phone. It pins, for example, that an error replaces the sign-in
    // body, and that the offline mode hides the Google button when it is not offered, even though
    // Google itself is usable.
    struct Case {
        const char *mode;
        bool offer_google, google_ok, guest_ok;
        const char *error;
        const char *title, *body;
        bool google, guest, note, retry, update, later;
    } cases[] = {
        {"connecting", true, true, true, "", "Connecting...", "Morvane Tolvar plays online.", false, false,
         false, false, false, false},
        {"reconnecting", false, true, true, "", "Reconnecting...",
         "Progress is paused until you are back online.", false, false, false, true, false, false},
        {"offline", true, true, true, "", "CONNECTION NEEDED", "Connect to the internet to keep playing.",
         true, false, false, true, false, false},
        {"offline", false, true, true, "", "CONNECTION NEEDED", "Connect to the internet to keep playing.",
         false, false, false, true, false, false},
        {"signin", true, true, true, "", "SIGN IN TO PLAY",
         "Your progress is kept safe on your Google account.", true, true, true, false, false, false},
        {"signin", true, true, false, "Sign-in failed.", "SIGN IN TO PLAY", "Sign-in failed.", true, false,
         false, true, false, false},
        {"signin", true, false, true, "", "SIGN IN TO PLAY", "", false, true, true, false, false, false},
        {"update_required", true, true, true, "", "UPDATE REQUIRED", "Update the game to keep playing.",
         false, false, false, false, true, false},
        {"update_available", true, true, true, "", "NEW VERSION", "A new version of the game is ready.",
         false, false, false, false, true, true},
    };
    for (const Case &c : cases) {
        // The trace holds only mode and error, so the two offline rows print the same one, as do
        // the two sign-in rows without an error.
        SCOPED_TRACE(std::string(c.mode) + " " + c.error);
        const online_gate_ui::ModeView v =
            online_gate_ui::view_of(c.mode, c.offer_google, c.google_ok, c.guest_ok, c.error);
        EXPECT_EQ(v.title, c.title);
        EXPECT_EQ(v.body, c.body);
        EXPECT_EQ(v.google, c.google);
        EXPECT_EQ(v.guest, c.guest);
        EXPECT_EQ(v.guest_note, c.note);
        EXPECT_EQ(v.retry, c.retry);
        EXPECT_EQ(v.update, c.update);
        EXPECT_EQ(v.later, c.later);
    }
}

} // namespace
