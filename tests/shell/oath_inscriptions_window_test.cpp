// The oath inscriptions windows in the running game, headless: the gate, the line rows at the first
// rank and on a written page, locks and the change button, the top-tier question, the page tabs and
// the pages per content, the odds, the automatic change window's choices, and a run in timed steps
// that pauses with its window, ends on its budget, on a hit or on a failed save. Shots probe the
// drawn sigil, a tier swatch and the gold glow of changed rows.

#include "base/files.h"
#include "companions/oath_inscriptions.h"
#include "engine/containers.h"
#include "engine/image.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/companions/oath_inscriptions_ui.h"
#include "shell/main_screen.h"
#include "ui/proto_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using namespace game_run;
namespace oi = oath_inscriptions;
namespace ou = oath_inscriptions_ui;

// `tier` counts from 0 and indexes TIER_COLOURS; `value` is the number shown in the row. So
// ("attack", 2, 12) reads as "Extra ATK 12%" in the third colour.
Dict oath_test_line(const char *stat, int64_t tier, int64_t value, bool locked = false) {
    return Dict{{"stat", stat}, {"tier", tier}, {"value", value}, {"locked", locked}};
}

// Splits a 0xRRGGBB number by shifting and letting the cast keep the low byte: 0xc6a474 gives 198,
// 164, 116.
Color oath_rgb(uint32_t rgb) {
    return Color::bytes(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// Compares channel by channel in byte steps and ignores alpha. The limit is inclusive: with 8, a
// red of 200 matches 208 but not 209.
bool oath_close(Color a, Color b, int within = 8) {
    auto byte = [](float v) { return int(std::lround(v * 255)); };
    return std::abs(byte(a.r) - byte(b.r)) <= within && std::abs(byte(a.g) - byte(b.g)) <= within &&
           std::abs(byte(a.b) - byte(b.b)) <= within;
}

// Starts with the feature's gate shut, because a new character has no inscription record. Tests
// that need it open call `seed` or `written` first.
struct OathRun {
    Scratch data;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    GameRun run{data.str(), DRAVIK_PACK_DIR, &faulty};

    OathRun() { create(run); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    // The gate open (the record is there), `rank` and the lines from line 0 up on page 1.
    void seed(int64_t rank, int64_t sigils, List lines = {}) {
        Dict &state = game().state().edit();
        state["level"] = 30;
        json::rec_mut(state, "promotion")["rank"] = rank;
        Dict record = oi::empty();
        record["balance"] = sigils;
        // Works on a copy of the empty page and writes it back below. Lines overwrite slots by
        // index and nothing here grows the page, so `lines` must not be longer than it.
        List page = json::list(json::rec(record, "pages"), "combat");
        for (size_t i = 0; i < lines.size(); ++i)
            page[i] = lines[i];
        json::rec_mut(record, "pages")["combat"] = page;
        // Replaces the whole record, so seeding twice in one test also drops the earlier lines,
        // locks, page choices and revision.
        state[oi::KEY] = record;
        game().recalculate();
    }
    // Five open lines after Footman II: a doubled attack line, a locked dodge line doubled too, a
    // top-tier line, one more and an empty one, then an empty line under it.
    void written() {
        seed(5, 1000,
             List{oath_test_line("attack", 2, 12), oath_test_line("dodge", 3, 14, true),
                  oath_test_line("crit", 5, 60), oath_test_line("xp", 1, 3)});
    }
    Dict record() { return oi::view(game().state()); }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    // The message is read from the toast's tooltip, and no toast gives an empty string.
    std::string toast() { return host().toast() ? host().toast()->tooltip : std::string(); }
    // The order of the lookups matters. A line row is a button whose words sit in a label inside
    // it, so that label is tried first, then a plain label, then the button's own text. A missing
    // name comes back inside the result, so a failed comparison says which one.
    std::string text(std::string_view name) {
        if (auto *b = run.find<Button>(name))
            if (auto *l = dynamic_cast<Label *>(b->find(option_lines_ui::LINE_TEXT)))
                return l->text();
        if (auto *l = run.find<Label>(name))
            return l->text();
        if (auto *b = run.find<Button>(name))
            return b->text();
        return "<missing " + std::string(name) + ">";
    }
    Color colour(std::string_view row) {
        auto *b = run.find<Button>(row);
        auto *l = b ? dynamic_cast<Label *>(b->find(option_lines_ui::LINE_TEXT)) : nullptr;
        return l ? l->theme_color("font_color") : Color();
    }
    // Throws instead of returning null, so a missing button ends the test with its name rather
    // than with a crash.
    Button &button(std::string_view name) {
        auto *b = run.find<Button>(name);
        if (!b)
            throw std::runtime_error("no button " + std::string(name));
        return *b;
    }
    // Drives the button object directly and runs one frame. Tests use `run.tap` instead where the
    // answer to a disabled button is wanted, such as the toast that tells why.
    void press(std::string_view name) {
        Button &b = button(name);
        b.press();
        b.release();
        run.frames(1);
    }
    // Counts every entry of this cue so far, and 0 without an audio node. Tests take the count
    // beforehand and compare the difference.
    int cues(const std::string &cue) {
        auto *audio = dynamic_cast<ProtoAudio *>(host().find_child("ProtoAudio"));
        int n = 0;
        if (audio)
            for (const std::string &c : audio->cues())
                n += c == cue;
        return n;
    }
    // The choices hang on the host, not on a window, which is how a run and its settings outlast
    // the windows that show them.
    ou::Choices &choices() { return ou::choices(host()); }
    // Frames until the run ends (or `limit` frames), answering how many steps it took.
    int run_out(int limit = 600) {
        // Counts steps, not changes: one step may raise `done` by several, so a rise seen after a
        // frame adds one. The run is looked up anew each time round because it can be dropped.
        // Reaching the limit is not an error here; callers check the final state.
        int steps = 0;
        int64_t done = choices().run ? choices().run->done : 0;
        for (int i = 0; i < limit && choices().run && choices().run->active; ++i) {
            run.frames(1);
            if (choices().run && choices().run->done != done) {
                ++steps;
                done = choices().run->done;
            }
        }
        return steps;
    }
};

} // namespace

// Nothing is seeded, so the gate is shut: a toast and one error cue must come in place of the
// window.
TEST(OathWindow, AClosedGateOpensNothingAndSaysWhy) {
    OathRun o;
    const int errors = o.cues("error");
    ou::show_page(o.host());
    o.run.frames(1);
    EXPECT_EQ(o.window(), "<none>");
    EXPECT_NE(o.toast().find("Oath Inscriptions"), std::string::npos) << o.toast();
    EXPECT_EQ(o.cues("error"), errors + 1);
}

TEST(OathWindow, AtTheFirstRankOneLineIsOpenAndTheOthersNameTheirRanks) {
    OathRun o;
    o.seed(0, 5);
    ou::show_page(o.host());
    o.run.frames(2);
    ASSERT_EQ(o.window(), ou::NAME);
    EXPECT_EQ(o.host().overlay_title(), "OATH INSCRIPTIONS");
    EXPECT_EQ(o.text("OathLine0"), "Empty · press CHANGE");
    EXPECT_TRUE(oath_close(o.colour("OathLine0"), option_lines_ui::EMPTY_TEXT, 1));
    const char *ranks[] = {"Recruit II", "Recruit III", "Footman I",
                           "Footman II", "Footman III", "Sentinel I"};
    for (int i = 1; i < 7; ++i) {
        SCOPED_TRACE(i);
        const std::string row = "OathLine" + std::to_string(i);
        EXPECT_EQ(o.text(row), ranks[i - 1]);
        EXPECT_TRUE(o.button(row).disabled());
        EXPECT_EQ(o.button(row).tooltip, std::string("Opens at ") + ranks[i - 1]);
    }
    // One open line costs 5 and the wallet holds exactly 5, so this is the smallest balance that
    // still leaves the button enabled.
    EXPECT_EQ(o.text("OathChange"), "Change x1  ·  5");
    EXPECT_FALSE(o.button("OathChange").disabled());
    EXPECT_FALSE(o.button("OathAuto").disabled());
    EXPECT_EQ(o.text("OathWalletAmount"), "5");
    EXPECT_GE(o.button("OathLine0").size().y, ou::MAIN_ROW);
    // A tap on a sealed line tells where it opens.
    o.run.tap("OathLine1");
    EXPECT_EQ(o.toast(), "Opens at Recruit II");

    o.press("OathChange");
    EXPECT_EQ(oi::balance(o.game().state()), 0);
    // The new line is drawn at random, so its stat is not known here. A percent sign is enough, as
    // even a flat stat like dodge ends with its chance in percent.
    EXPECT_NE(o.text("OathLine0").find('%'), std::string::npos) << o.text("OathLine0");
    EXPECT_EQ(o.text("OathLine1"), "Recruit II") << "closed lines stay as they are";
    EXPECT_TRUE(o.button("OathChange").disabled()) << "no sigils left";
    // A disabled button still answers a tap, with the reason as a toast.
    o.run.tap("OathChange");
    EXPECT_EQ(o.toast(), "Requires 5 Oath Sigils.");
}

TEST(OathWindow, WrittenLinesReadInTheirTierColourWithTheirMultiplierAndChance) {
    OathRun o;
    o.written();
    ou::show_page(o.host());
    o.run.frames(2);
    EXPECT_EQ(o.text("OathLine0"), "Extra ATK 12% (x 2)");
    EXPECT_TRUE(oath_close(o.colour("OathLine0"), oath_rgb(oi::TIER_COLOURS[2]), 1));
    const std::string dodge = o.text("OathLine1");
    // The chance at the end is worked out by the game, so the test fixes what stands before and
    // after it and leaves the number open.
    EXPECT_EQ(dodge.rfind("Dodge 14 (x 2) (+", 0), 0u) << dodge;
    EXPECT_EQ(dodge.substr(dodge.size() - 2), "%)") << dodge;
    EXPECT_TRUE(oath_close(o.colour("OathLine1"), oath_rgb(oi::TIER_COLOURS[3]), 1));
    EXPECT_EQ(o.text("OathLine2"), "CRIT Dmg 60%");
    EXPECT_EQ(o.text("OathLine3"), "Extra EXP 3%");
    EXPECT_EQ(o.text("OathLine4"), "Empty · press CHANGE");
    EXPECT_EQ(o.text("OathLine5"), "Empty");
    EXPECT_EQ(o.text("OathLine6"), "Sentinel I");
    EXPECT_TRUE(json::flag(o.button("OathLine1").meta(), "locked"));
    EXPECT_TRUE(o.button("OathLine4").disabled()) << "an unwritten line cannot be locked";
}

TEST(OathWindow, ATapTogglesTheLockAndTheChangeButtonCountsTheUnlockedLines) {
    OathRun o;
    o.written();
    ou::show_page(o.host());
    o.run.frames(2);
    EXPECT_EQ(o.text("OathChange"), "Change x5  ·  25");
    o.run.tap("OathLine0");
    EXPECT_TRUE(json::flag(json::list(json::rec(o.record(), "pages"), "combat")[0].as_object(), "locked"));
    EXPECT_NE(o.toast(), "Locked.") << "the rules' success messages are not shown";
    EXPECT_EQ(o.text("OathChange"), "Change x4  ·  20");
    o.run.tap("OathLine1");
    EXPECT_EQ(o.text("OathChange"), "Change x5  ·  25");

    // Every open line locked: nothing to change.
    o.seed(0, 50, List{oath_test_line("health", 1, 11, true)});
    ou::show_page(o.host());
    o.run.frames(2);
    // The price disappears with nothing left to change. The 50 sigils would pay for a change, so
    // the lock alone disables the button.
    EXPECT_EQ(o.text("OathChange"), "Change");
    EXPECT_TRUE(o.button("OathChange").disabled());
    EXPECT_TRUE(o.button("OathAuto").disabled());
    o.run.tap("OathChange");
    EXPECT_EQ(o.toast(), "Unlock at least one line.");
}

TEST(OathWindow, AnUnlockedTopTierLineAsksBeforeAChange) {
    OathRun o;
    o.written();
    ou::show_page(o.host());
    o.run.frames(2);
    // A copy of the whole record, so the comparison after Cancel covers balance, lines, locks and
    // revision at once.
    const Dict before = o.record();
    o.press("OathChange");
    ASSERT_EQ(o.window(), ou::TOP_TIER_NAME);
    EXPECT_EQ(o.host().overlay_title(), "TOP TIER");
    o.press("OathTopTierCancel");
    EXPECT_EQ(o.window(), ou::NAME);
    EXPECT_EQ(o.record(), before) << "Cancel changes nothing";
    // Pressed again after Cancel: the question has to be confirmed before 25 sigils go and 1000
    // becomes 975.
    o.press("OathChange");
    o.press("OathTopTierChange");
    EXPECT_EQ(o.window(), ou::NAME);
    EXPECT_EQ(oi::balance(o.game().state()), 975);
    EXPECT_GT(json::whole(o.record(), "revision"), json::whole(before, "revision"));
}

TEST(OathWindow, PageTabsChooseTheActivePageAndTheStarGivesEachContentItsPage) {
    OathRun o;
    o.written();
    ou::show_page(o.host());
    o.run.frames(2);
    EXPECT_TRUE(json::flag(o.button("OathPage1").meta(), "selected"));
    o.press("OathPage2");
    // The tabs are numbered, but the record stores page names: page 1 is "combat" and page 2 is
    // "gold".
    EXPECT_EQ(json::text(o.record(), "active"), "gold");
    EXPECT_TRUE(json::flag(o.button("OathPage2").meta(), "selected"));
    EXPECT_EQ(o.text("OathLine0"), "Empty · press CHANGE") << "page 2 is empty";
    EXPECT_NE(o.toast(), "Page 2.");

    o.press("OathStarTab");
    ASSERT_EQ(o.window(), ou::CONTENT_NAME);
    EXPECT_TRUE(json::flag(o.button("OathStarTab").meta(), "selected"));
    EXPECT_FALSE(json::flag(o.button("OathPage2").meta(), "selected"));
    EXPECT_EQ(o.text("OathContentName"), "Hollow Cave");
    // This content has no entry of its own yet, so it follows the active page, which the tab press
    // above made page 2.
    EXPECT_TRUE(json::flag(o.button("OathContentPage2").meta(), "selected"))
        << "no page of its own: the active one";
    // Back from the first name wraps to the last of the six. Two steps forward then pass Hollow
    // Cave again and stop at Unslain Ember.
    o.press("OathContentPrev");
    EXPECT_EQ(o.text("OathContentName"), "Cinder Mine") << "the six wrap around";
    o.press("OathContentNext");
    o.press("OathContentNext");
    EXPECT_EQ(o.text("OathContentName"), "Unslain Ember");
    o.press("OathContentPage1");
    EXPECT_EQ(json::text(json::rec(o.record(), "content"), "unslain_ember"), "combat");
    EXPECT_TRUE(json::flag(o.button("OathContentPage1").meta(), "selected"));
    EXPECT_EQ(o.text("OathLine0"), "Extra ATK 12% (x 2)") << "the content's page";
    EXPECT_NE(o.toast(), "Unslain Ember uses page 1.");
    EXPECT_GE(o.button("OathLine0").size().y, ou::CONTENT_ROW);
}

TEST(OathOdds, EveryStatShowsItsRangePerTierAndBackReturns) {
    OathRun o;
    o.written();
    // Opened on "gold" rather than the active "combat" page, so that the last check can tell a
    // return to the same page from a return to the default one.
    ou::show_page(o.host(), "gold");
    o.run.frames(1);
    o.press("OathOdds");
    ASSERT_EQ(o.window(), ou::ODDS_NAME);
    EXPECT_EQ(o.host().overlay_title(), "OATH INSCRIPTION ODDS");
    // A cell is named by stat and tier. Where the lowest and highest value are the same the range
    // shrinks to one number, as "3" for xp at tier 1.
    const struct {
        const char *cell, *text;
        int64_t tier;
    } cells[] = {{"OathOdds_attack_0", "3~5", 0},
                 {"OathOdds_crit_5", "48~70", 5},
                 {"OathOdds_xp_1", "3", 1},
                 {"OathOdds_mana_3", "11~15", 3}};
    for (const auto &c : cells) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(o.text(c.cell), c.text);
        auto *l = o.run.find<Label>(c.cell);
        ASSERT_TRUE(l);
        EXPECT_TRUE(oath_close(l->theme_color("font_color"), oath_rgb(oi::TIER_COLOURS[size_t(c.tier)]), 1));
    }
    o.run.back();
    EXPECT_EQ(o.window(), ou::NAME);
    EXPECT_EQ(json::text(o.host().modal_box()->meta(), "oath_page"), "gold");
}

TEST(OathAuto, TheChoicesLastBetweenOpeningsAndTheCountIsWhatTheSigilsPay) {
    OathRun o;
    o.written(); // 1,000 sigils, 25 a change
    ou::show_page(o.host());
    o.run.frames(1);
    o.press("OathAuto");
    ASSERT_EQ(o.window(), ou::AUTO_NAME);
    EXPECT_TRUE(json::flag(o.button("OathAutoTier5").meta(), "selected")) << "top tier by default";
    EXPECT_EQ(o.button("OathAutoTier2").accessible_name, "Colour 3 or better");
    EXPECT_FALSE(o.run.find("OathAutoTier0")) << "tier 0 is not offered";
    // Fifty changes would cost 50 * 25 = 1250, more than the 1000 in the wallet, so the window
    // shows the 40 it can pay. Ten changes cost 250 and fit.
    EXPECT_EQ(o.text("OathAutoAfford"), "≤ 1K / 1K") << "of fifty changes the sigils pay forty";
    o.press("OathAutoTier3");
    EXPECT_TRUE(json::flag(o.button("OathAutoTier3").meta(), "selected"));
    EXPECT_FALSE(o.run.visible("OathAutoStatList"));
    o.press("OathAutoStat");
    EXPECT_TRUE(o.run.visible("OathAutoStatList"));
    o.press("OathAutoStat_xp");
    EXPECT_EQ(o.text("OathAutoStat"), "Extra EXP  ▾");
    o.press("OathAutoRolls10");
    EXPECT_EQ(o.text("OathAutoAfford"), "≤ 250 / 1K");
    o.press("OathAutoRollsMAX");
    EXPECT_EQ(o.text("OathAutoAfford"), "≤ 1K / 1K");

    // Closing the window and opening it anew shows that tier, stat and count are read back from
    // the host's choices.
    o.host()._close_modal();
    ou::auto_window(o.host(), "combat");
    o.run.frames(1);
    EXPECT_TRUE(json::flag(o.button("OathAutoTier3").meta(), "selected"));
    EXPECT_TRUE(json::flag(o.button("OathAutoRollsMAX").meta(), "selected"));
    EXPECT_EQ(o.choices().stat, "xp");

    // "MAX" with a deep wallet stops at the cap.
    o.seed(0, 1'000'000);
    ou::auto_window(o.host(), "combat");
    o.run.frames(1);
    // One open line costs 5, so a million sigils would pay for 200,000 changes. The budget must
    // come from AUTO_MAX and not from the wallet.
    o.press("OathAutoStart");
    EXPECT_EQ(o.window(), ou::NAME);
    ASSERT_TRUE(o.choices().run);
    EXPECT_EQ(o.choices().run->budget, oi::AUTO_MAX);
    EXPECT_EQ(o.choices().run->tier, 3);
    EXPECT_EQ(o.choices().run->stat, "xp");
    // Stopping makes the run inactive but keeps it, so it can still be looked at.
    o.press("OathStop");
    EXPECT_FALSE(o.choices().run->active);
}

TEST(OathRun, ARunStepsOnlyWhileItsWindowIsOpenAndEndsAtItsBudget) {
    OathRun o;
    o.seed(0, 250); // fifty changes of the one open line
    // The fight shares the generator; frames of a fixed length keep its draws the same each run.
    o.game().rng().set_state(1);
    // Asks for a top-tier xp line within 50 changes. With the generator state set above, the draws
    // do not hit it, so the run reaches its budget.
    ou::start_auto(o.host(), "combat", oi::TOP_TIER, "xp", 50);
    ou::show_page(o.host());
    o.run.frames(1);
    EXPECT_EQ(o.text("OathStatusResult"), "Changing… 0 tries · 0 sigils");
    EXPECT_TRUE(o.button("OathChange").disabled()) << "a run of this page is under way";
    EXPECT_TRUE(o.button("OathAuto").disabled());
    EXPECT_TRUE(o.run.find("OathStop"));
    o.run.frames(12);
    ASSERT_TRUE(o.choices().run);
    // A twentieth of 50 is 2.5, rounded up to 3 changes a step. Twelve frames are 0.2 s, enough
    // for the first step but not the second, and 3 * 5 = 15 sigils are spent.
    EXPECT_EQ(o.choices().run->done, 3) << "one step of a twentieth";
    EXPECT_EQ(o.text("OathStatusCount"), "3 / 50");
    EXPECT_EQ(o.text("OathStatusSpent"), "-15");

    // Closed, or under another window, the run waits.
    o.host()._close_modal();
    o.run.frames(30);
    EXPECT_EQ(o.choices().run->done, 3);
    // Opens a window other than the run's page. Having some window open is not enough; `done` must
    // stay at 3 for these 30 frames too.
    ou::details(o.host(), "combat");
    o.run.frames(30);
    EXPECT_EQ(o.choices().run->done, 3);
    ou::show_page(o.host());
    const int clicks = o.cues("click");
    const int steps = o.run_out();
    // `run_out` sees the steps after the first one, hence the + 1. The 47 changes left take 16
    // steps of up to 3, which makes 17 in all.
    EXPECT_LE(steps + 1, int(oi::AUTO_STEPS));
    // A reference into the host's choices. It must not be used after OathStatusOk is pressed
    // below, since that drops the run.
    const oi::AutoRun &run = *o.choices().run;
    // A line of -1 means that the run ended without a hit; otherwise it holds the index of the
    // line found.
    EXPECT_EQ(run.line, -1);
    EXPECT_EQ(run.done, 50);
    o.run.frames(1);
    EXPECT_EQ(o.text("OathStatusResult"), "Stopped after 50 changes (250 sigils).");
    auto *result = o.run.find<Label>("OathStatusResult");
    ASSERT_TRUE(result);
    EXPECT_TRUE(oath_close(result->theme_color("font_color"), ou::STOPPED, 1));
    EXPECT_EQ(o.cues("click"), clicks + 1);
    ou::show_page(o.host());
    o.run.frames(1);
    EXPECT_EQ(o.cues("click"), clicks + 1) << "the end is heard once";
    o.press("OathStatusOk");
    EXPECT_FALSE(o.choices().run);
    EXPECT_FALSE(o.run.find("OathStatus"));
}

TEST(OathRun, AFailedSaveEndsTheRunShowingTheCountsOfTheStepBefore) {
    OathRun o;
    o.seed(0, 250);
    o.game().rng().set_state(1);
    ou::start_auto(o.host(), "combat", oi::TOP_TIER, "xp", 50);
    ou::show_page(o.host());
    // Stops right after the second step, 3 + 3 = 6 changes, so the fault set next strikes the
    // third. The bound of 100 frames keeps a stalled run from looping forever.
    for (int i = 0; i < 100 && o.choices().run->done < 6; ++i)
        o.run.frames(1);
    ASSERT_EQ(o.choices().run->done, 6);
    o.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    o.run_out();
    o.run.frames(1);
    EXPECT_EQ(o.text("OathStatusResult"), "Could not save. Sigils and inscriptions were restored.");
    // The failed third step leaves no trace: the count stays at 6, the spending at 6 * 5 = 30 and
    // the balance at 250 - 30 = 220.
    EXPECT_EQ(o.text("OathStatusCount"), "6 / 50");
    EXPECT_EQ(o.text("OathStatusSpent"), "-30");
    EXPECT_EQ(oi::balance(o.game().state()), 220);
    EXPECT_TRUE(o.run.find("OathStatusOk"));
}

TEST(OathRun, AHitEndsOnItsLineAndTheChangedRowsGlowGold) {
    OathRun o;
    o.seed(3, 1000, List{oath_test_line("attack", 0, 3, true)});
    ou::start_auto(o.host(), "combat", 0, "", 50);
    ou::show_page(o.host());
    const int upgrades = o.cues("upgrade");
    o.run_out();
    o.run.frames(1);
    const oi::AutoRun &run = *o.choices().run;
    EXPECT_EQ(run.line, 1);
    EXPECT_EQ(o.text("OathStatusResult"), "Found after 1 changes (15 sigils). The line is locked.");
    auto *result = o.run.find<Label>("OathStatusResult");
    ASSERT_TRUE(result);
    EXPECT_TRUE(oath_close(result->theme_color("font_color"), ou::FOUND, 1));
    EXPECT_EQ(o.cues("upgrade"), upgrades + 1);
    EXPECT_FALSE(o.button("OathLine0").find_child("OathGlow")) << "the locked line did not change";
    for (const char *row : {"OathLine1", "OathLine2", "OathLine3"})
        EXPECT_TRUE(o.button(row).find_child("OathGlow")) << row;

    // The glow over the changed row, the sigil drawn over the chapel and a tier swatch, on screen.
    const Image shot = o.run.shot("oath_run_found");
    // Rectangles are in the host's units and the shot in pixels. The scale turns one into the
    // other, and `at` rounds down to the pixel that holds the point.
    const float scale = float(shot.width()) / o.host().size().x;
    auto at = [&](Vec2 p) {
        return shot.get_pixel(int(std::floor(p.x * scale)), int(std::floor(p.y * scale)));
    };
    // Probes 2 units in from the left edge at half height, on the frame and away from the text.
    // The glow is blended over the row, hence the wide tolerance of 24.
    const Rect2 row = o.button("OathLine1").global_rect();
    EXPECT_TRUE(oath_close(at(row.position + Vec2{2, row.size.y * 0.5f}), ou::GLOW, 24))
        << "the gold frame, freshly lit";
    auto *sigil = o.run.find("OathSigilIcon");
    ASSERT_TRUE(sigil) << "the sigil over the chapel";
    const Rect2 s = sigil->global_rect();
    const Vec2 centre = s.position + s.size * 0.5f;
    // The ring's radius is 0.38 of the icon's shorter side. The ring is thin, so nine points from
    // 2 units inside to 2 outside are tried and one match is enough.
    const float r = 0.38f * std::min(s.size.x, s.size.y);
    bool ring = false;
    for (float dx = -2; dx <= 2 && !ring; dx += 0.5f)
        ring = oath_close(at(centre + Vec2{r + dx, 0}), Color::bytes(0xc6, 0xa4, 0x74), 20);
    EXPECT_TRUE(ring) << "the sigil's gold ring";
    // This point lies about 0.55 of the radius from the centre, well inside the ring.
    EXPECT_TRUE(oath_close(at(centre + Vec2{0.51f * r, -0.2f * r}), Color::bytes(0x30, 0x2b, 0x29), 12))
        << "its dark disc";

    o.run.frames(60);
    auto *glow = dynamic_cast<Control *>(o.button("OathLine1").find_child("OathGlow"));
    ASSERT_TRUE(glow);
    EXPECT_NEAR(glow->modulate().a, ou::GLOW_REST, 0.01) << "faded to a quarter";

    // The found run is still in the choices, yet the automatic window opens over it. The shot is
    // the same size as the last one, so `scale` is used again to reach the middle of the tier 5
    // swatch.
    ou::auto_window(o.host(), "combat");
    o.run.frames(2);
    const Image swatches = o.run.shot("oath_auto_swatches");
    const Rect2 top = o.button("OathAutoTier5").global_rect();
    EXPECT_TRUE(oath_close(swatches.get_pixel(int((top.position.x + top.size.x * 0.5f) * scale),
                                              int((top.position.y + top.size.y * 0.5f) * scale)),
                           oath_rgb(oi::TIER_COLOURS[5]), 10));
}
