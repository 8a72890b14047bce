// The chronicle in a headless run of the game: the Map route opens the book, its pages lead to a
// chapter's start window, and the player plays the chapter over the held world: lines typed at 38
// characters a second, a tap and SKIP, the fight in the special battle frame with its holds, QUIT
// after a win and before any result, the world's presence written every 5 s and no step while the
// app is away. The dialogue, the fight and the reveal are shot and probed by pixels.

#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/boss_skill_fx.h"
#include "presentation/special_battle_frame.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/trials/morvane_chronicle_player.h"
#include "screens/trials/morvane_chronicle_ui.h"
#include "shell/main_screen.h"
#include "support/economy_probe.h"
#include "trials/chronicle_trial.h"
#include "trials/morvane_chronicle.h"
#include "ui/reward_reveal.h"
#include "ui/world_hold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace game_run;
namespace mc = morvane_chronicle;

namespace {

// Plays the chronicle headlessly by tapping named nodes, then compares the player's state, the
// open window and the recorded clears. BookRun creates a game in scratch storage and walks from
// the Map route to a running chapter; fight() goes on past the intro, and win() closes the trial.
// Time is advanced in whole frames, so waits can sit just below or just above a hold. Each test
// builds its own BookRun, so a clear carries over between steps of one test but not between tests.
// Shots are probed by counting colours, since a blank area would hold very few.
struct BookRun {
    BookRun() : run(data.str()) {
        create(run);
        run.frames(2);
    }
    MainScreen &host() { return run.screen(); }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    // The node is looked up afresh on every call, and null means no player is on screen. The tests
    // use that null as the sign that a chapter has ended, rather than reading a pointer kept from
    // its start.
    ChroniclePlayer *player() { return run.find<ChroniclePlayer>(morvane_chronicle_player::NODE); }
    // Opens chapter 1 of "easy" from the Map route, through every page of the book.
    ChroniclePlayer *start_first_chapter() {
        // The path may be walked several times in one test, when the chapter list of the last
        // round is still open. Closing it first lets the route start from the page itself.
        host()._close_modal();
        host()._navigate(8);
        run.frames(2);
        // A map still open stays on the tab it shows.
        if (AdventureStoryMap *map = AdventureStoryMap::on(host()); map && map->tab() != "story")
            run.tap("MapStory");
        run.tap("MapChronicle");
        run.tap("ChronicleOpen_easy");
        run.tap("ChronicleEpisodeOpen_1");
        run.tap("ChronicleChapterOpen_1");
        run.tap("ChronicleStartPlay");
        // If a step on the way did not lead to a running chapter this is null, so callers assert
        // it before using it.
        return player();
    }
    // Seconds of frames at the app's fixed step.
    void seconds(double s) { run.frames(int(std::lround(s * 60.0))); }
    // Into the fight, past every line.
    ChroniclePlayer *fight() {
        // A failed start is passed on as null instead of being skipped over, so the calling test
        // fails on its own assertion and not in here.
        ChroniclePlayer *p = start_first_chapter();
        if (p)
            p->_skip();
        run.frames(1);
        return p;
    }
    // Ends the open fight with a win, as the last kill does.
    void win(ChroniclePlayer &p) {
        // Needs an open fight, as trial() is dereferenced unchecked. The kill count is raised to
        // the goal and both the living and the queued enemies are removed before the stage is
        // finished, so the result agrees with the field it leaves behind.
        ChronicleTrial &t = *p.trial();
        t.combat().trial.kills = t.combat().trial.kill_goal;
        t.combat().enemies.clear();
        t.fight().spawn_queue().clear();
        t.finish_stage(true);
    }
    // Must stay above run: members are built in the order of declaration and the game takes its
    // path from here. On the way out the game is destroyed first, while its storage still exists.
    Scratch data;
    GameRun run;
};

// How many different colours a rectangle of the shot holds, sampled on a grid.
size_t colours_in(const Image &shot, Rect2 r) {
    // Sampling every sixth pixel keeps a full-screen probe cheap: a 60 by 30 rectangle costs 10
    // times 5, or 50 samples. A flat fill yields one entry however large it is, which is why the
    // tests ask for more than 4 or 8.
    std::set<uint32_t> seen;
    for (int y = int(r.position.y); y < int(r.position.y + r.size.y); y += 6)
        for (int x = int(r.position.x); x < int(r.position.x + r.size.x); x += 6) {
            const Color c = shot.get_pixel(x, y);
            // Each channel is scaled to 0..255 and given its own eight bits, so two samples count
            // as one colour only when all three channels agree. Pure red, for example, becomes 255
            // shifted by 16. Alpha is left out.
            seen.insert(uint32_t(c.r * 255) << 16 | uint32_t(c.g * 255) << 8 | uint32_t(c.b * 255));
        }
    return seen.size();
}

// The pages form a chain that is checked in both directions: each tap must open the next window by
// name, and a back must return to the window before it, not close the book.
TEST(Chronicle, TheMapRouteOpensTheBookAndItsPagesLeadToAChapter) {
    BookRun b;
    b.host()._navigate(8);
    b.run.frames(2);
    b.run.tap("MapStory");
    ASSERT_TRUE(b.run.visible("MapChronicle"));
    b.run.tap("MapChronicle");
    EXPECT_EQ(b.window(), "ChronicleWindow");
    for (const char *diff : {"easy", "normal", "hard"})
        EXPECT_TRUE(b.run.visible(std::string("ChronicleDifficulty_") + diff)) << diff;
    EXPECT_EQ(b.run.find("ChronicleDifficulty_hell"), nullptr) << "hell waits for every hard chapter";
    EXPECT_TRUE(b.run.visible("ChronicleNextReward"));
    const Image main = b.run.shot("chronicle_book_main");
    const Rect2 tiles = b.run.find("ChronicleDifficulties")->global_rect();
    EXPECT_GT(colours_in(main, tiles), 8u) << "the tiles are drawn";

    b.run.tap("ChronicleTabSub");
    EXPECT_EQ(b.window(), "ChronicleWindow");
    for (const char *tale : {"veyra", "mara", "sera"})
        EXPECT_TRUE(b.run.visible(std::string("ChronicleTale_") + tale)) << tale;
    const Image sub = b.run.shot("chronicle_book_sub");
    EXPECT_GT(colours_in(sub, b.run.find("ChronicleTale_veyra")->global_rect()), 4u);
    b.run.tap("ChronicleTabMain");

    b.run.tap("ChronicleOpen_normal");
    EXPECT_EQ(b.window(), "ChronicleEpisodes");
    // The locked chapter's button is present but disabled, so it is fetched as a Button to read
    // that state; a check for visibility alone would not tell locked from open.
    auto *locked = b.run.find<Button>("ChronicleEpisodeOpen_1");
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->disabled()) << "normal opens a chapter only once it is cleared on easy";
    b.run.back();
    EXPECT_EQ(b.window(), "ChronicleWindow");

    b.run.tap("ChronicleOpen_easy");
    b.run.tap("ChronicleEpisodeOpen_1");
    EXPECT_EQ(b.window(), "ChronicleChapters");
    // Nothing is cleared in a new game, so chapter 1 is the one that can be opened and chapter 2
    // waits behind it.
    auto *second = b.run.find<Button>("ChronicleChapterOpen_2");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->disabled());
    b.run.tap("ChronicleChapterOpen_1");
    EXPECT_EQ(b.window(), "ChronicleStart");
    EXPECT_TRUE(b.run.visible("ChronicleInfo"));
    EXPECT_TRUE(b.run.visible("ChronicleReward"));
    b.run.back();
    EXPECT_EQ(b.window(), "ChronicleChapters");
    b.run.tap("ChronicleChapterOpen_1");
    b.run.tap("ChronicleStartPlay");
    ChroniclePlayer *p = b.player();
    ASSERT_TRUE(p);
    // The player is not a modal window. The start window has to be gone once the chapter runs,
    // while the held world and the music context show that the player has taken over.
    EXPECT_EQ(b.window(), "<none>");
    EXPECT_TRUE(world_hold::held(&b.host()));
    EXPECT_EQ(b.host().music_context(), morvane_chronicle_player::MUSIC);
}

TEST(Chronicle, LinesAreTypedAndATapCompletesThenAdvances) {
    BookRun b;
    ChroniclePlayer *p = b.start_first_chapter();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->phase(), ChroniclePlayer::Phase::Intro);
    // The second tap below must have a line to move on to; with a single line it could not show an
    // advance.
    ASSERT_GE(p->line_count(), 2u);
    b.seconds(0.5);
    // Half a second at 38 characters a second is 19 characters. The tolerance of 1 allows for a
    // frame more or less, as one frame types 38 / 60, about 0.63 of a character.
    EXPECT_NEAR(p->reveal(), 0.5 * morvane_chronicle_player::CPS, 1.0);
    EXPECT_LT(p->shown_share(), 1.0);
    const Image typed = b.run.shot("chronicle_dialogue");
    const Rect2 panel = b.run.find("ChronicleDialogue")->global_rect();
    EXPECT_GT(colours_in(typed, panel), 4u) << "the panel and its text are drawn";

    b.run.tap("ChronicleDialogue");
    // A tap during typing only completes the line, so the index stays at 0. The same tap on a
    // complete line moves to index 1, which starts typing from its beginning and is therefore not
    // fully shown.
    EXPECT_EQ(p->line_index(), 0u);
    EXPECT_DOUBLE_EQ(p->shown_share(), 1.0) << "the first tap shows the whole line";
    b.run.tap("ChronicleDialogue");
    EXPECT_EQ(p->line_index(), 1u);
    EXPECT_LT(p->shown_share(), 1.0);

    // One SKIP passes over all the lines that remain, not just the current one, and lands in the
    // fight with its trial and frame in place.
    b.run.tap("ChronicleSkip");
    EXPECT_EQ(p->phase(), ChroniclePlayer::Phase::Battle);
    ASSERT_TRUE(p->trial());
    ASSERT_TRUE(p->battle_frame());
    EXPECT_FALSE(b.run.visible("ChronicleDialogue"));
}

TEST(Chronicle, TheFightIsShownTheHoldTimesAndTheWorldStandsStill) {
    BookRun b;
    ChroniclePlayer *p = b.fight();
    ASSERT_TRUE(p && p->trial());
    GameState &world = b.run.game();
    auto *fx = b.run.find<BossSkillFx>("BossSkillFx");
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->watched(), 2u) << "the boss warnings follow the trial beside the main game";
    // The whole combat state is compared as JSON, so a change in any field that is written there
    // shows up, not just a moving clock.
    const Dict world_fight = to_json(world.combat());
    b.seconds(0.5);
    EXPECT_EQ(to_json(world.combat()), world_fight) << "the main game is held";
    const Image fight = b.run.shot("chronicle_fight");
    const Rect2 field = p->battle_frame()->global_rect();
    EXPECT_GT(colours_in(fight, field), 8u) << "the fight is drawn in the frame";

    // Lost 0.5 s in: still shown until 2.5 s.
    p->trial()->finish_stage(false, "", "hero_death");
    // The loss came at 0.5 s, so this reaches about 2.3 s, still short of the 2.5 s minimum. The
    // 0.3 s that follow bring it to about 2.6 s, and the player is gone.
    b.seconds(1.8);
    EXPECT_EQ(p->phase(), ChroniclePlayer::Phase::Battle);
    EXPECT_LT(p->battle_shown(), morvane_chronicle_player::MIN_BATTLE_SHOWN);
    b.seconds(0.3);
    EXPECT_EQ(b.player(), nullptr);
    ASSERT_TRUE(reward_reveal::is_open(b.host()));
    EXPECT_EQ(reward_reveal::sheet(b.host())->spec().outcome, "defeat");
    // The end of the chapter must give back what its start took: the world runs again and the
    // music context is empty, even while the reveal is still open.
    EXPECT_FALSE(world_hold::held(&b.host()));
    const Image reveal = b.run.shot("chronicle_reveal");
    EXPECT_GT(colours_in(reveal, Rect2{Vec2{0, 0}, Vec2{float(reveal.width()), float(reveal.height())}}), 4u);
    EXPECT_EQ(b.host().music_context(), "");

    // The reveal's close opens the chapters of the chapter's episode.
    reward_reveal::sheet(b.host())->_confirm();
    b.run.frames(1);
    EXPECT_EQ(b.window(), "ChronicleChapters");

    // A fight ended after 3 s stays 1.7 s more.
    ChroniclePlayer *again = b.fight();
    ASSERT_TRUE(again && again->trial());
    b.seconds(3.0);
    // The fight runs by itself for these three seconds and may already have a result. The loss is
    // given only while there is none, so a stage is not finished twice.
    if (again->trial() && again->trial()->terminal_result().empty())
        again->trial()->finish_stage(false, "", "hero_death");
    b.seconds(1.6);
    EXPECT_EQ(again->phase(), ChroniclePlayer::Phase::Battle);
    // The minimum time on screen is already used up here, so what still keeps the fight open is
    // the hold counted from its result: 1.6 s is within the 1.7 s, and 1.8 s is past it.
    EXPECT_GE(again->battle_shown(), morvane_chronicle_player::MIN_BATTLE_SHOWN);
    b.seconds(0.2);
    EXPECT_EQ(b.player(), nullptr);
}

TEST(Chronicle, QuitKeepsAWinAndAbandonsAnOpenFight) {
    BookRun b;
    // Before any result: abandoned, a defeat, nothing settled.
    ChroniclePlayer *p = b.fight();
    ASSERT_TRUE(p && p->trial());
    // The fight has no result yet, so quitting counts as a defeat. The reveal still opens, but no
    // clear is recorded for the chapter.
    b.run.tap("ChronicleQuit");
    EXPECT_EQ(b.player(), nullptr);
    ASSERT_TRUE(reward_reveal::is_open(b.host()));
    EXPECT_EQ(reward_reveal::sheet(b.host())->spec().outcome, "defeat");
    EXPECT_FALSE(mc::cleared(b.run.game().state().view(), "easy", 1));
    // The reveal is closed before the next round, so that the one checked after the win can only
    // be the new one.
    reward_reveal::sheet(b.host())->_confirm();
    b.run.frames(1);

    // After a win, before the holds: settled at once, the outro skipped, the reward shown.
    p = b.fight();
    ASSERT_TRUE(p && p->trial());
    b.win(*p);
    ASSERT_EQ(p->trial()->terminal_result(), "won");
    // No frame has been run since the win, so neither the hold nor the outro has started. The
    // clear checked below must come from the quit itself.
    b.run.tap("ChronicleQuit");
    EXPECT_EQ(b.player(), nullptr);
    ASSERT_TRUE(reward_reveal::is_open(b.host()));
    // This is a reference into the open sheet, so it may be read only as long as the reveal stays
    // open.
    const ResultSheet &sheet = reward_reveal::sheet(b.host())->spec();
    EXPECT_EQ(sheet.outcome, "victory");
    EXPECT_EQ(sheet.name, "chronicle_result");
    EXPECT_EQ(sheet.rewards.size(), 1u);
    EXPECT_TRUE(mc::cleared(b.run.game().state().view(), "easy", 1));
}

TEST(Chronicle, AWonFightPlaysTheOutroThenSettles) {
    BookRun b;
    ChroniclePlayer *p = b.fight();
    ASSERT_TRUE(p && p->trial());
    b.win(*p);
    // 2.6 s passes both the 2.5 s minimum and the 1.7 s hold after the result, which is where the
    // fight gives way to the outro.
    b.seconds(2.6);
    // The same node carries the chapter from the fight into the outro, so p is still good to use
    // here.
    ASSERT_EQ(b.player(), p);
    EXPECT_EQ(p->phase(), ChroniclePlayer::Phase::Outro);
    EXPECT_FALSE(mc::cleared(b.run.game().state().view(), "easy", 1)) << "settled after the outro";
    b.run.tap("ChronicleSkip");
    // Skipping the outro ends the chapter and settles it in the same step: the player is gone, the
    // clear is recorded and the victory is shown.
    EXPECT_EQ(b.player(), nullptr);
    EXPECT_TRUE(mc::cleared(b.run.game().state().view(), "easy", 1));
    EXPECT_EQ(reward_reveal::sheet(b.host())->spec().outcome, "victory");
}

TEST(Chronicle, PresenceIsWrittenEveryFiveSecondsAndNothingMovesWhileAway) {
    BookRun b;
    ChroniclePlayer *p = b.fight();
    ASSERT_TRUE(p && p->trial());
    GameState &world = b.run.game();
    FileSystem &files = *world.services().files;
    const std::string presence = EconomyProbe(world).presence_path();
    // A presence file may remain from before the chapter. With it removed, its reappearance proves
    // a new write.
    files.remove(presence);
    // 4.0 s stays short of the 5 s interval and 5.2 s passes it, so the two checks bracket the
    // first write.
    b.seconds(4.0);
    EXPECT_FALSE(files.exists(presence));
    b.seconds(1.2);
    EXPECT_TRUE(files.exists(presence)) << "the held world's presence is the player's to write";

    b.run.app().tree().notify(Notice::AppPaused);
    b.run.frames(1);
    ASSERT_TRUE(b.host().suspended());
    const double elapsed = p->trial()->combat().terminal_elapsed;
    // Both clocks are compared for exact equality after 60 more frames. Even one step taken while
    // suspended would change them.
    const double shown = p->battle_shown();
    b.seconds(1.0);
    EXPECT_EQ(p->trial()->combat().terminal_elapsed, elapsed);
    EXPECT_EQ(p->battle_shown(), shown);
}

// The back button reaches the player before the host's own handling (which would open the quit
// prompt over the battle page): it asks, a second back or STAY keeps playing, and nothing moves
// while it asks. LEAVE costs what QUIT costs at that point of the chapter.
TEST(Chronicle, BackAsksBeforeLeavingAndLeavingKeepsWhatTheChapterReached) {
    BookRun b;
    // A missing prompt gives a marker text instead of a null access, so the comparison fails with
    // a readable message.
    auto note = [&b] {
        auto *l = b.run.find<Label>("ChronicleLeaveNote");
        return l ? l->text() : std::string("<no prompt>");
    };
    {
        SCOPED_TRACE("the intro");
        ChroniclePlayer *p = b.start_first_chapter();
        ASSERT_TRUE(p);
        b.seconds(0.2);
        b.run.back();
        EXPECT_TRUE(b.run.visible("ChronicleLeavePrompt"));
        EXPECT_EQ(b.window(), "<none>") << "the host's quit prompt stays shut";
        // Taken while the prompt is open, as the mark for both checks: equal after half a second
        // under the question, greater once playing goes on.
        const double reveal = p->reveal();
        b.seconds(0.5);
        EXPECT_EQ(p->reveal(), reveal) << "no typing under the question";
        EXPECT_EQ(p->phase(), ChroniclePlayer::Phase::Intro);
        b.run.back();
        EXPECT_FALSE(p->leave_prompt_shown()) << "a second back keeps playing";
        EXPECT_FALSE(b.run.visible("ChronicleLeavePrompt"));
        b.seconds(0.2);
        EXPECT_GT(p->reveal(), reveal);
        b.run.back();
        b.run.tap("ChronicleLeaveConfirm");
        EXPECT_EQ(b.player(), nullptr);
        // No fight was begun in the intro, so there is no result to reveal and leaving goes
        // straight to the chapter list.
        EXPECT_FALSE(reward_reveal::is_open(b.host()));
        EXPECT_EQ(b.window(), "ChronicleChapters") << "back to the list it was started from";
        EXPECT_FALSE(world_hold::held(&b.host()));
    }
    {
        SCOPED_TRACE("an open fight");
        ChroniclePlayer *p = b.fight();
        ASSERT_TRUE(p && p->trial());
        b.seconds(0.5);
        b.run.back();
        EXPECT_EQ(note(), "The fight is lost and nothing is paid.");
        const double left = p->trial()->time_left();
        const double shown = p->battle_shown();
        b.seconds(1.0);
        EXPECT_EQ(p->trial()->time_left(), left) << "the fight waits for the answer";
        EXPECT_EQ(p->battle_shown(), shown);
        b.run.tap("ChronicleLeaveCancel");
        EXPECT_FALSE(p->leave_prompt_shown());
        b.seconds(0.5);
        // The time left must fall again after STAY, which shows that the fight was paused by the
        // question and not ended by it.
        EXPECT_LT(p->trial()->time_left(), left);
        b.run.back();
        b.run.tap("ChronicleLeaveConfirm");
        EXPECT_EQ(b.player(), nullptr);
        ASSERT_TRUE(reward_reveal::is_open(b.host()));
        EXPECT_EQ(reward_reveal::sheet(b.host())->spec().outcome, "defeat");
        EXPECT_FALSE(mc::cleared(b.run.game().state().view(), "easy", 1));
        reward_reveal::sheet(b.host())->_confirm();
        b.run.frames(1);
    }
    {
        SCOPED_TRACE("the outro after a win");
        ChroniclePlayer *p = b.fight();
        ASSERT_TRUE(p && p->trial());
        b.win(*p);
        b.seconds(2.6);
        ASSERT_EQ(p->phase(), ChroniclePlayer::Phase::Outro);
        b.run.back();
        EXPECT_EQ(note(), "Your victory is kept.");
        b.run.tap("ChronicleLeaveConfirm");
        EXPECT_EQ(b.player(), nullptr);
        // Leaving during the outro settles the win at once, as the end of the outro would have
        // done.
        EXPECT_TRUE(mc::cleared(b.run.game().state().view(), "easy", 1));
        ASSERT_TRUE(reward_reveal::is_open(b.host()));
        EXPECT_EQ(reward_reveal::sheet(b.host())->spec().outcome, "victory");
    }
}

TEST(Chronicle, ATaleIsReadOnceForItsRewardThenReturnsToItsList) {
    BookRun b;
    for (int reading = 0; reading < 2; ++reading) {
        SCOPED_TRACE(reading == 0 ? "the first reading" : "a reread");
        // The start window is opened directly, without the book's pages. Both readings use the
        // same game, so the second one finds the tale already read.
        morvane_chronicle_ui::tale_start(b.host(), "veyra", 1);
        b.run.frames(1);
        EXPECT_EQ(b.window(), "ChronicleTaleStart");
        b.run.tap("ChronicleStartPlay");
        ChroniclePlayer *p = b.player();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->phase(), ChroniclePlayer::Phase::Intro);
        EXPECT_GE(p->line_count(), 1u);
        EXPECT_FALSE(p->trial()) << "a tale has no fight";
        b.run.tap("ChronicleSkip");
        EXPECT_EQ(b.player(), nullptr);
        EXPECT_TRUE(mc::tale_read(b.run.game().state().view(), "veyra", 1));
        if (reading == 0) {
            ASSERT_TRUE(reward_reveal::is_open(b.host()));
            const ResultSheet &sheet = reward_reveal::sheet(b.host())->spec();
            EXPECT_EQ(sheet.outcome, "clear");
            EXPECT_EQ(sheet.name, "tale_result");
            EXPECT_EQ(sheet.rewards.size(), 1u);
            reward_reveal::sheet(b.host())->_confirm();
            b.run.frames(1);
        } else {
            EXPECT_FALSE(reward_reveal::is_open(b.host())) << "a reread pays nothing and shows no sheet";
        }
        // Both readings must end on the same list: the first gets there by confirming the reward
        // sheet, the reread directly.
        EXPECT_EQ(b.window(), "ChronicleTale");
    }
}

} // namespace
