// The oath chapters on the story map, in a headless run of the game: the chapter window offers the
// one action its state allows, ENTER holds a candle and fights over the held world, the result
// settles 1.2 s after the end (held by a failed save until it is retried), and the result panel and
// the claim say what happened.

#include "adventure/adventure_runtime.h"
#include "adventure/adventure_schema.h"
#include "adventure/oath_trial.h"
#include "base/files.h"
#include "combat/combat_state.h"
#include "engine/image.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/adventure/adventure_story_map.h"
#include "shell/main_screen.h"
#include "shop/dungeon_keys.h"
#include "ui/reward_reveal.h"
#include "ui/world_hold.h"

#include <gtest/gtest.h>

#include <set>

using namespace game_run;

namespace {

// Member order matters: `disk` takes its path from `data`, `faulty` wraps `disk`, and `run` gets a
// pointer to `faulty`. Members are destroyed in reverse, so the game goes before the file system
// it writes through.
struct OathRun {
    Scratch data;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    GameRun run{data.str(), DRAVIK_PACK_DIR, &faulty};
    // Leaves every test on the open story map, with stage and level raised but `first_clears`
    // untouched. A chapter's gate reads that list: with `highest_stage` at 200 the first window
    // still asks for Stage 3, until a test writes {1, 2, 3}.
    OathRun() {
        create(run);
        run.game().state()["highest_stage"] = 200;
        run.game().state()["level"] = 60;
        run.game().recalculate();
        run.frames(2);
        run.screen()._navigate(AdventureStoryMap::ROUTE);
        run.frames(3);
    }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    // Looked up again on each call rather than kept, so a test never holds a map pointer across
    // frames.
    AdventureStoryMap *map() { return AdventureStoryMap::on(host()); }
    int64_t glow() { return dungeon_keys::count(game().state().view(), "glow"); }
    Dict record() { return adventure_schema::view(game().state().view()); }
    // False for a missing button as well as a disabled one. Where the difference matters, a test
    // has to look the button up itself with `find`.
    bool enabled(std::string_view name) {
        auto *b = run.find<Button>(name);
        return b && !b->disabled();
    }
    std::string text(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : "<none>";
    }
    // Also the way to refresh: tests edit the state directly and then open the chapter again to
    // see the new offer. A failed ASSERT here leaves this helper but not the test that called it.
    void window(const std::string &id) {
        map()->open_chapter(id);
        run.frames(2);
        ASSERT_TRUE(run.visible("StoryChapterEntry"));
    }
    OathTrial *trial() { return map()->story_runtime ? map()->story_runtime->trial() : nullptr; }
    // Ticks the battle to its end, each foe falling to one hit.
    void fight_to_end() {
        OathTrial *t = trial();
        ASSERT_NE(t, nullptr);
        t->set_debug_one_hit(true);
        // The bound is 60 * 120 = 7200 frames, two minutes of battle at 60 frames a second. A
        // fight that never ends leaves the result empty and fails the check below instead of
        // hanging the run.
        for (int i = 0; i < 60 * 120 && t->terminal_result().empty(); ++i) {
            // Refilled before each frame, so damage cannot add up over a long fight and turn the
            // win into a loss.
            t->combat().hero_hp = t->combat().hero_max_hp;
            run.frames(1);
        }
        ASSERT_EQ(t->terminal_result(), "won");
    }
    // The fault sits on the save's temporary name, so the save itself fails while writes under
    // other names are left alone.
    void fail_saves(bool on) {
        if (on)
            faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
        else
            faulty.clear();
    }
};

} // namespace

// Walks one chapter through three states: gate shut, gate open without a candle, gate open with
// one. The window is opened again after each edit.
TEST(OathChapters, TheWindowOffersOnlyWhatTheChapterAllows) {
    OathRun o;
    o.window("oath_01");
    EXPECT_EQ(o.text("StoryChapterNote"), "Clear world Stage 3 to open this oath.");
    // A shut chapter has no button at all, while a missing candle leaves the button there but
    // disabled. `enabled` would answer false for both, hence the direct lookup.
    EXPECT_EQ(o.run.find("EnterOathEncounter"), nullptr);
    EXPECT_EQ(o.text("StoryChapterNumeral"), "STORY I");

    o.game().state()["first_clears"] = List{1, 2, 3};
    o.window("oath_01");
    EXPECT_FALSE(o.enabled("EnterOathEncounter")) << "no candle";
    dungeon_keys::add(o.game().state(), "glow", 1);
    o.window("oath_01");
    EXPECT_TRUE(o.enabled("EnterOathEncounter"));
    const Image window = o.run.shot("story_chapter_entry");
    // More than eight different colours within the window's rectangle shows that it was really
    // painted, not left as a flat fill.
    EXPECT_GT(shot_colours(window, o.run.find<Control>("StoryChapterEntry")->global_rect()), 8u);
    EXPECT_EQ(o.text("StoryChapterNote"),
              "1 Ash Candle reserved. First win: 50 Diamond. Loss or leaving returns the candle.");

    // The help panel and its way back.
    o.run.tap("StoryChapterHelp");
    o.run.frames(2);
    ASSERT_TRUE(o.run.visible("StoryChapterHelpPanel"));
    o.run.tap("BackToStoryChapter");
    o.run.frames(2);
    EXPECT_TRUE(o.run.visible("StoryChapterEntry"));
}

TEST(OathChapters, MarkersShowTheirChaptersSignAndTheWindowNamesWhoSpeaks) {
    OathRun o;
    o.map()->set_tab("story");
    o.run.frames(2);
    // Holds texture addresses, so two chapters sharing one picture would collapse into one entry
    // and leave the set smaller than the number of chapters checked.
    std::set<const Texture *> signs;
    // Starts at 1: the first entry of CHAPTERS is skipped, which is why the final count is
    // compared with the size less one.
    for (size_t i = 1; i < adventure_schema::CHAPTERS.size(); ++i) {
        const std::string id(adventure_schema::CHAPTERS[i]);
        SCOPED_TRACE(id);
        const adventure_runtime::Chapter *c = adventure_runtime::chapter(o.host().db(), id);
        ASSERT_NE(c, nullptr);
        Node *marker = o.run.find("MapNode_" + c->map_node);
        ASSERT_NE(marker, nullptr);
        auto *icon = dynamic_cast<TextureRect *>(marker->find_child("MarkerIcon"));
        ASSERT_NE(icon, nullptr) << "the chapter's picture, not a drawn stand-in";
        // Compares the texture object, not its pixels, so it rests on `hud_picture` handing back
        // the same object when asked twice for one path.
        EXPECT_EQ(icon->texture(), widgets::hud_picture(o.host().kit(), c->icon_path));
        signs.insert(icon->texture().get());
    }
    EXPECT_EQ(signs.size(), adventure_schema::CHAPTERS.size() - 1) << "each chapter its own sign";

    // Spoken lines carry their speaker above them; narration stands alone.
    o.window("oath_04");
    auto *lines = o.run.find("StoryChapterLines");
    ASSERT_NE(lines, nullptr);
    // Puts text, order and role into one list: labels whose name starts with StoryChapterSpeaker
    // get an "@" in front, and children that are not labels are passed over.
    std::vector<std::string> shown;
    for (Node *child : lines->children())
        if (auto *l = dynamic_cast<Label *>(child))
            shown.push_back((l->name().rfind("StoryChapterSpeaker", 0) == 0 ? "@" : "") + l->text());
    // The second line quotes the captain but is narration, so no speaker stands above it. His two
    // spoken lines each repeat the name.
    const std::vector<std::string> want = {"Tattered banners lean over an empty camp.",
                                           "\"We swore to stand until relieved,\" says a hollow captain.",
                                           "@Hollow Captain",
                                           "No one came. So we stood. And stood.",
                                           "@Hollow Captain",
                                           "Relieve us, if you can."};
    EXPECT_EQ(shown, want);
}

// Follows a win through its stages: the record has an "active" entry during the battle and its
// hold, then a "pending" one with the reward, and neither once the claim is taken.
TEST(OathChapters, EnterHoldsACandleAndTheWinSettlesOnlyAfterItsHold) {
    OathRun o;
    o.game().state()["first_clears"] = List{1, 2, 3};
    dungeon_keys::add(o.game().state(), "glow", 2);
    o.window("oath_01");
    o.run.tap("EnterOathEncounter");
    o.run.frames(2);
    ASSERT_TRUE(o.map()->_story_active);
    // Read after the entry, when the world is already held, so the later comparison can ask for
    // exact equality.
    const double world = o.game().combat().elapsed;
    EXPECT_TRUE(world_hold::held(&o.host()));
    EXPECT_EQ(o.glow(), 1) << "one candle reserved";
    EXPECT_TRUE(o.run.visible("LeaveOathEncounter"));
    // The map refuses to be parked while a battle is on.
    EXPECT_FALSE(o.map()->park());
    const Image fight = o.run.shot("oath_fight");
    EXPECT_GT(shot_colours(fight, o.run.find<Control>("SpecialBattleField")->global_rect()), 8u)
        << "the fight is drawn in the frame";

    o.fight_to_end();
    // 1.2 s at 60 frames a second: not settled a frame before, settled after.
    o.run.frames(70);
    EXPECT_TRUE(o.map()->_story_active) << "still shown";
    EXPECT_FALSE(json::rec(o.record(), "active").empty());
    EXPECT_EQ(o.game().combat().elapsed, world) << "the world stood still during the battle";
    o.run.frames(4);
    EXPECT_FALSE(o.map()->_story_active);
    EXPECT_FALSE(world_hold::held(&o.host()));
    // The 50 diamonds wait in the pending entry at this point; the claim button is what clears it
    // and opens the reveal.
    EXPECT_EQ(json::whole(json::rec(o.record(), "pending"), "diamond"), 50);
    // The first chapter reopens its window with the claim.
    ASSERT_TRUE(o.run.visible("StoryChapterEntry"));
    EXPECT_TRUE(o.run.visible("ResolveStoryPending"));
    EXPECT_TRUE(o.run.visible("ReadStoryFinding"));
    o.run.tap("ResolveStoryPending");
    o.run.frames(2);
    EXPECT_TRUE(reward_reveal::is_open(o.host())) << "50 diamonds are shown";
    EXPECT_TRUE(json::rec(o.record(), "pending").empty());
}

TEST(OathChapters, AFailedSettlementHoldsTheBattleUntilItsRetrySaves) {
    OathRun o;
    o.game().state()["first_clears"] = List{1, 2, 3};
    dungeon_keys::add(o.game().state(), "glow", 1);
    o.window("oath_01");
    o.run.tap("EnterOathEncounter");
    o.run.frames(2);
    // Switched on after the entry, so that the reservation goes through and the settlement is the
    // save that fails.
    o.fail_saves(true);
    o.run.tap("LeaveOathEncounter");
    o.run.frames(1);
    ASSERT_TRUE(o.run.visible("RetryOathSettlement"));
    EXPECT_TRUE(o.map()->_story_active);
    EXPECT_TRUE(world_hold::held(&o.host()));
    // One candle was added and one reserved, so 0 means the failed settlement has not handed it
    // back. After the retry the count is 1 again.
    EXPECT_EQ(o.glow(), 0) << "the candle stays reserved until the result is saved";
    o.fail_saves(false);
    o.run.tap("RetryOathSettlement");
    o.run.frames(2);
    EXPECT_FALSE(o.map()->_story_active);
    EXPECT_FALSE(world_hold::held(&o.host()));
    EXPECT_EQ(o.glow(), 1) << "a leave returns the candle";
}

TEST(OathChapters, TheResultPanelNamesTheOutcomeAndTheClaimShowsOnlyARealReward) {
    // `escrow` is the number of candles the attempt held: 1 for a paid attempt, 0 for a free
    // replay. It decides which candle line the panel shows.
    struct Row {
        const char *chapter, *outcome;
        int64_t escrow;
        const char *title, *line;
    };
    const Row rows[] = {
        {"oath_02", "abandoned", 1, "THE CROSSING WAITS", "Your reserved Ash Candle has been returned."},
        {"oath_03", "failed", 0, "THE OATH WAITS", "Free replay ended. No candle was spent."},
        {"oath_05", "won", 1, "A NAME RECOVERED", "<none>"},
    };
    // One run serves all three rows, so each panel is opened without closing the one before and
    // has to replace its texts.
    OathRun panels;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.chapter);
        OathRun &o = panels;
        o.map()->_story_result_panel(row.chapter, row.outcome, row.escrow);
        o.run.frames(1);
        ASSERT_TRUE(o.run.visible("StoryChapterResult"));
        EXPECT_EQ(o.text("AdventureNodeDetailsTitle"), row.title);
        EXPECT_EQ(o.text("StoryCandleLine"), row.line);
        EXPECT_TRUE(o.run.visible("CloseStoryResult"));
    }

    // A won first attempt pays 50 and shows them; a won replay pays nothing and shows nothing.
    for (int64_t escrow : {1, 0}) {
        SCOPED_TRACE(escrow);
        // A new run for each case, so the first claim's reward and record cannot leak into the
        // second.
        OathRun o;
        Value &v = o.game().state()["adventure"];
        if (!v.is_object())
            v = adventure_schema::empty();
        Dict &d = v.as_object();
        // Taken from the game's own clock, so the seeded attempt belongs to the current day
        // whenever the test runs.
        const int64_t today = AdventureRuntime(o.game()).day();
        d["day"] = today;
        d["seq"] = 2;
        d["revision"] = 5;
        d["glow_spent"] = escrow;
        d["story"] = List{"oath_01"};
        // The fields have to agree with the record around them: the id is the `seq` of 2, the day
        // is the same and the escrow equals `glow_spent`. The diamonds follow from it: 50 * 1 = 50
        // for the first attempt, 50 * 0 = 0 for the replay.
        d["pending"] = Dict{{"id", 2},          {"node", "oath_01"},         {"day", today},
                            {"escrow", escrow}, {"rule", "full_map_draft2"}, {"fingerprint", "f"},
                            {"outcome", "won"}, {"diamond", 50 * escrow}};
        o.map()->_story_result_panel("oath_01", "won");
        o.run.frames(1);
        auto *claim = o.run.find<Button>("ClaimChapterReward");
        ASSERT_NE(claim, nullptr);
        EXPECT_EQ(claim->text(), escrow ? "CLAIM 50 DIAMOND" : "CONTINUE / NO REWARD");
        o.run.tap("ClaimChapterReward");
        o.run.frames(2);
        EXPECT_EQ(reward_reveal::is_open(o.host()), escrow > 0);
        EXPECT_TRUE(json::rec(o.record(), "pending").empty());
        if (RewardRevealSheet *sheet = reward_reveal::sheet(o.host());
            sheet && reward_reveal::is_open(o.host()))
            sheet->_confirm();
        o.host()._close_modal();
        o.run.frames(2);
    }
}

// Goes from pause to resume to close within one battle, since each step needs the battle still to
// be active.
TEST(OathChapters, DuringABattleThePauseIsTheMapsAndACloseReturnsTheCandleBeforeQuitting) {
    OathRun o;
    o.game().state()["first_clears"] = List{1, 2, 3};
    dungeon_keys::add(o.game().state(), "glow", 1);
    o.window("oath_01");
    o.run.tap("EnterOathEncounter");
    o.run.frames(2);
    ASSERT_TRUE(o.map()->_story_active);
    ASSERT_EQ(o.glow(), 0);

    EXPECT_TRUE(o.map()->handle_notification(Notice::AppPaused)) << "the host does not handle it";
    const double at = o.trial()->combat().elapsed;
    o.run.frames(10);
    // Exact equality is meant: ten frames must not advance the battle clock at all.
    EXPECT_EQ(o.trial()->combat().elapsed, at) << "a suspended battle stands still";
    EXPECT_TRUE(o.map()->handle_notification(Notice::AppResumed));
    o.run.frames(3);
    EXPECT_GT(o.trial()->combat().elapsed, at);
    for (Node *child : o.run.find("NavigationBar")->children())
        if (auto *b = dynamic_cast<Button *>(child))
            EXPECT_TRUE(b->disabled()) << "the dock stays held";

    // Sent while the battle still runs. The leave has to be settled on the way out, so after one
    // frame the candle is back, "active" is empty and the quit has been requested.
    o.run.app().tree().notify(Notice::CloseRequest);
    o.run.frames(1);
    EXPECT_EQ(o.glow(), 1) << "the reserved candle is back before the app goes";
    EXPECT_TRUE(json::rec(o.record(), "active").empty());
    EXPECT_TRUE(o.run.app().tree().quit_requested());
}
