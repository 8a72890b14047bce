// A registered content document with a wrong value stops the start-up on the content message, which
// names the file and the field, before any game is made.

#include "combat/boss_knockback.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "support/content_fixture.h"
#include "support/game_content.h"

#include <gtest/gtest.h>

using namespace game_run;

TEST(ContentStop, AWrongValueInAFeatureDocumentIsNamedOnTheStopMessage) {
    fixture::Root root;
    test_support::game_content(root);
    root.doc(std::string(boss_knockback::RULES_PATH)) = Dict{{"cooldown_seconds", "soon"}};
    root.write();
    Scratch data;
    GameRun run(data.str(), root.pack().absolute(""));
    run.frames(300);
    EXPECT_TRUE(run.screen().content_stopped());
    EXPECT_EQ(run.screen().game(), nullptr);
    Label *toast = run.find<Label>("NotificationRow");
    ASSERT_TRUE(toast);
    const std::string &text = toast->text();
    EXPECT_TRUE(text.starts_with(MainScreen::CONTENT_STOP)) << text;
    EXPECT_NE(text.find("data/combat/boss_knockback_v1.json: cooldown_seconds: not a finite number"),
              std::string::npos)
        << text;
    EXPECT_TRUE(fs::is_empty(data.path));
}
