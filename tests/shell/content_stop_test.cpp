// A registered content document with a wrong value, or a required one missing, stops the start-up on the
// content message, which names the file and the field, before any game is made.

#include "adventure/adventure_runtime.h"
#include "adventure/cinder_mine_schema.h"
#include "combat/boss_knockback.h"
#include "game_run.h"
#include "growth/promotion.h"
#include "shell/main_screen.h"
#include "support/content_fixture.h"
#include "support/game_content.h"
#include "trials/dungeons.h"

#include <gtest/gtest.h>

using namespace game_run;

// Each case starts from a complete content root and spoils one document, so the named file and
// field can be traced to that change. The root, the save folder and the run are made anew in every
// pass.
TEST(ContentStop, AWrongOrMissingFeatureDocumentIsNamedOnTheStopMessage) {
    struct Case {
        const char *what;
        std::string path;
        Value doc;
        const char *named;
    } cases[] = {
        {"a wrong value", std::string(boss_knockback::RULES_PATH), Dict{{"cooldown_seconds", "soon"}},
         "data/combat/boss_knockback_v1.json: cooldown_seconds: not a finite number"},
        {"the rank table removed", std::string(promotion::RANKS_PATH), Value(),
         "data/progression/promotion_ranks_v1.json: file: missing"},
        {"the dungeon catalogue removed", std::string(dungeons::PATH), Value(),
         "data/progression/dungeons_v1.json: file: missing"},
        {"the dungeon tables removed", std::string(dungeons::TABLES_PATH), Value(),
         "data/progression/dungeon_tables_v1.json: file: missing"},
        {"an oath chapter removed", std::string(adventure_runtime::CHAPTER_PATHS[4]), Value(),
         "data/adventure/story_oath05.json: file: missing"},
        {"the mine's areas removed", std::string(cinder_mine_schema::AREAS_PATH), Value(),
         "data/adventure/cinder_mine_areas_v1.json: file: missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Root root;
        test_support::game_content(root);
        // This has to come before root.write(), which puts the files in place for the run. A null
        // Value makes the document count as missing, so those cases expect "file: missing", while
        // the first keeps its document and gives one field text where a number belongs.
        root.files[c.path] = c.doc;
        root.write();
        Scratch data;
        GameRun run(data.str(), root.pack().absolute(""));
        // The checks below read the screen once and do not wait, so the start-up must reach its
        // stop within these frames.
        run.frames(300);
        EXPECT_TRUE(run.screen().content_stopped());
        EXPECT_EQ(run.screen().game(), nullptr);
        Label *toast = run.find<Label>("NotificationRow");
        ASSERT_TRUE(toast);
        const std::string &text = toast->text();
        EXPECT_TRUE(text.starts_with(MainScreen::CONTENT_STOP)) << text;
        // The text is searched, not compared whole, so the message may say more around the
        // expected file and field.
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
        EXPECT_TRUE(fs::is_empty(data.path)) << "no save is written";
    }
}
