// The story scenes in the running game: a new hero's first stage opens the opening scene with its
// lines, the note and SKIP, the fight holds while it plays, and each way it ends is saved as how it
// ended. A reservation that cannot be saved shows nothing but the refusal. The toast that greets a
// new bearer keeps off the scene's lines. The developer scene shows the crypt's passage.

#include "base/files.h"
#include "game/game_state.h"
#include "game_run.h"
#include "save/game_saver.h"
#include "shell/main_screen.h"
#include "story/story_passages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace game_run;

const std::string STORY_SAVE = GameState::SAVE_FILE_NAME;

struct StoryRun {
    Scratch data;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    GameRun run{data.str(), DRAVIK_PACK_DIR, &faulty};

    std::string disposition() {
        return json::text(
            json::rec(json::rec(json::rec(run.game().state(), "story"), "scene_first_seen"), "scene_intro"),
            "disposition");
    }
    // The intro's disposition as the save on disk holds it.
    std::string saved_disposition() {
        const Dict read = run.game().saver().read_save(STORY_SAVE);
        return json::text(
            json::rec(json::rec(json::rec(json::rec(read, "state"), "story"), "scene_first_seen"),
                      "scene_intro"),
            "disposition");
    }
    std::string text(std::string_view name) {
        auto *label = run.find<Label>(name);
        return label ? label->text() : std::string("<none>");
    }
};

TEST(StoryScene, ANewHerosFirstStagePlaysTheOpeningAndTheFightHolds) {
    StoryRun s;
    create_into_story(s.run);
    s.run.frames(1);
    ASSERT_TRUE(s.run.screen().story_scene_active());
    ASSERT_TRUE(s.run.visible("StoryScene"));
    const story_passages::Passage *intro = story_passages::passages(*s.run.screen().db()).find("scene_intro");
    ASSERT_TRUE(intro);
    EXPECT_EQ(s.run.screen().overlay_title(), intro->title);
    EXPECT_EQ(s.text("StoryNote"), "The road resumes shortly. Skip at any time.");
    auto *skip = s.run.find<Button>("StorySkip");
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->text(), "SKIP");
    size_t lines = 0;
    for (Node *n : s.run.find("StoryScene")->children())
        lines += n->name().starts_with("PassageText");
    EXPECT_EQ(lines, intro->lines.size());
    // Saved as reserved before it shows.
    EXPECT_EQ(s.saved_disposition(), "reserved");

    const double elapsed = s.run.game().combat().elapsed;
    s.run.frames(30);
    EXPECT_EQ(s.run.game().combat().elapsed, elapsed);
    // Its time runs out: completed, and the fight moves again.
    s.run.frames(int(intro->duration_seconds * 60));
    EXPECT_FALSE(s.run.screen().story_scene_active());
    EXPECT_FALSE(s.run.find("StoryScene") && s.run.visible("StoryScene"));
    EXPECT_EQ(s.disposition(), "completed");
    EXPECT_EQ(s.saved_disposition(), "completed");
    s.run.frames(10);
    EXPECT_GT(s.run.game().combat().elapsed, elapsed);
}

TEST(StoryScene, EachWayOfEndingTheSceneIsSavedAsItEnded) {
    struct Case {
        const char *what;
        std::function<void(StoryRun &)> end;
        const char *disposition;
    };
    const Case cases[] = {
        {"SKIP", [](StoryRun &s) { s.run.tap("StorySkip"); }, "skipped"},
        {"a page change", [](StoryRun &s) { s.run.screen()._navigate(MainScreen::ROUTE_BATTLE + 1); },
         "skipped"},
        {"the back request", [](StoryRun &s) { s.run.screen()._close_modal(); }, "skipped"},
        {"another window", [](StoryRun &s) { s.run.screen()._show_settings(); }, "skipped"},
        {"the background",
         [](StoryRun &s) {
             s.run.app().tree().notify(Notice::AppPaused);
             s.run.frames(1);
         },
         "interrupted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoryRun s;
        create_into_story(s.run);
        s.run.frames(1);
        ASSERT_TRUE(s.run.screen().story_scene_active());
        c.end(s);
        EXPECT_FALSE(s.run.screen().story_scene_active());
        EXPECT_EQ(s.disposition(), c.disposition);
        EXPECT_EQ(s.saved_disposition(), c.disposition);
        Node *window = s.run.find("StoryScene");
        EXPECT_TRUE(!window || window->queued_for_freeing());
    }
}

TEST(StoryScene, AReservationThatCannotBeSavedShowsOnlyTheRefusal) {
    StoryRun s;
    s.faulty.fail_on(FaultyFileSystem::Op::Rename, STORY_SAVE);
    create_into_story(s.run);
    s.run.frames(1);
    EXPECT_FALSE(s.run.screen().story_scene_active());
    EXPECT_FALSE(s.run.find("StoryScene"));
    ASSERT_TRUE(s.run.screen().toast());
    EXPECT_EQ(s.run.screen().toast()->text(), "This passage could not be saved. The road continues.");
    EXPECT_TRUE(s.disposition().empty());
    // The fight carries on.
    const double elapsed = s.run.game().combat().elapsed;
    s.run.frames(10);
    EXPECT_GT(s.run.game().combat().elapsed, elapsed);
}

TEST(StoryScene, TheDeveloperSceneShowsTheCryptPassageWithSkip) {
    Scratch data;
    GameRun run(data.str());
    ASSERT_TRUE(run.app().tree().change_scene("story_scene"));
    create_into_story(run);
    run.frames(3);
    ASSERT_TRUE(run.find("StoryScene"));
    const story_passages::Passage *crypt =
        story_passages::passages(*run.screen().db()).find("scene_crypt_pre");
    ASSERT_TRUE(crypt);
    EXPECT_EQ(run.screen().overlay_title(), crypt->title);
    auto *skip = run.find<Button>("StorySkip");
    ASSERT_TRUE(skip);
    const Rect2 r = skip->global_rect();
    const Image shot = run.shot("story_scene");
    const Color mid = shot.get_pixel(int(r.position.x + r.size.x / 2), int(r.position.y + 4));
    EXPECT_GT(mid.r + mid.g + mid.b, 0.2f) << "the SKIP button is drawn";
    // Shown without a reservation: skipping it writes no scene record.
    run.tap("StorySkip");
    EXPECT_FALSE(run.screen().story_scene_active());
    EXPECT_FALSE(
        json::rec(json::rec(run.game().state(), "story"), "scene_first_seen").contains("scene_crypt_pre"));
}

} // namespace

// The toast that greets a new bearer comes up with the opening scene's window and stays clear of
// its title and lines.
TEST(StoryScene, TheOpeningToastKeepsOffTheStoryLines) {
    StoryRun s;
    create_into_story(s.run);
    s.run.frames(3);
    ASSERT_TRUE(s.run.screen().story_scene_active());
    EXPECT_EQ(toast_covers(s.run.screen()), std::vector<std::string>{});
}
