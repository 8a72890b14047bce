// Which transport the running game talks to its server through: the native plugin when it is
// registered, the server emulation over the data folder's store when none is, and none when the game
// was started with `--offline`, whatever is registered.

#include "cloud/cloud_backend.h"
#include "cloud/cloud_sync.h"
#include "cloud/plugin.h"
#include "debug/developer_tools.h"
#include "game_run.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

namespace {

// Each case builds a whole headless app from nothing, runs three frames and then reads which
// backend the screen's CloudSync ended up with. Every plugin setup comes both with and without the
// switch, so the offline rows show that the switch wins whether or not a plugin is registered.
TEST(OfflineStart, TheOfflineSwitchLeavesTheGameWithoutAServer) {
    struct Case {
        const char *name;
        bool plugin;
        bool offline;
        const char *backend;
        const char *status;
    };
    // The first row reports "unavailable" although it is not offline, so the status alone cannot
    // tell it from the offline rows. The backend's name is what separates them.
    for (const Case &c : {Case{"plugin without cloud services", true, false, "android", "unavailable"},
                          Case{"plugin, offline", true, true, "unavailable", "unavailable"},
                          Case{"no plugin", false, false, "mock", "guest"},
                          Case{"no plugin, offline", false, true, "unavailable", "unavailable"}}) {
        SCOPED_TRACE(c.name);
        game_run::Scratch data;
        PluginRegistry plugins;
        if (c.plugin)
            plugins.add(ScriptedPlugin::with_preset());
        AppOptions app_options;
        app_options.headless = true;
        App app(app_options);
        app.tree().set_service<PluginRegistry>(&plugins);
        ShellOptions options;
        options.data_dir = data.str();
        options.pack_dir = DRAVIK_PACK_DIR;
        options.offline = c.offline;
        {
            // The inner braces end the shell's life before the plugin service is taken out of the
            // tree below.
            Shell shell(app, options);
            developer_tools::install(shell);
            shell.register_scene();
            ASSERT_TRUE(app.start());
            for (int i = 0; i < 3; ++i)
                app.frame(1.0 / 60.0);
            ASSERT_TRUE(shell.screen());
            CloudSync *cloud = shell.screen()->cloud_sync();
            ASSERT_TRUE(cloud && cloud->backend());
            EXPECT_EQ(cloud->backend()->backend_name(), c.backend);
            EXPECT_EQ(cloud->status(), c.status);
            Dict reply;
            // The reply is read straight after this call, so the offline check also needs the
            // callback to have run by then.
            cloud->backend()->op("get_doc", Dict{{"path", "players/me"}}, [&](const Dict &d) { reply = d; });
            if (c.offline)
                EXPECT_EQ(json::text(reply, "error_code"), "unavailable");
        }
        app.tree().set_service<PluginRegistry>(nullptr);
    }
}

} // namespace
