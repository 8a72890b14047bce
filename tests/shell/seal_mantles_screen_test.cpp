// The seal mantle windows in the running game, headless with a hand clock: the list's worn summary
// and its fallback selection, the Enhance tab's prices, refusals and held LEVEL UP, the second tab of
// a low and the top grade, batch combining with its one request and reveal, the daily mantle from
// pending to the advert's claim, an awakening taken here opening the memory tree, the watch that
// rebuilds only on a change, and a shot probed for the worn rim, the lock tile and a full copy bar.

#include "engine/containers.h"
#include "engine/image.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game_run.h"
#include "mantles/memory_tree.h"
#include "mantles/seal_mantles.h"
#include "screens/mantles/seal_mantles_parts.h"
#include "screens/mantles/seal_mantles_ui.h"
#include "ui/reward_reveal.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace game_run;
namespace ui = seal_mantles_ui;

// The two mantles most cases use. After ui::_sample the ash linen is worn at +0 with twelve
// copies, and the cape is owned with three copies and not worn. The expected texts "12 / 5", "3 /
// 5" and "4 / 5" rest on those counts.
const std::string ASH = "mantle_ash_linen";
const std::string CAPE = "mantle_cinderstitch_cape";

// A started game on its own scratch folder. Member order matters: run is built from data's path
// and the clock's address, so both come before it and are destroyed after it.
struct Mantles {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    // Pass false for a new game that owns no mantle. The two frames come first, so the sample is
    // written into a game whose main screen is already up.
    explicit Mantles(bool sample = true) {
        create(run);
        run.frames(2);
        if (sample)
            ui::_sample(host());
    }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    const SealMantles &mantles() { return game().part<SealMantles>(); }
    // Looks the record up again on each call, so a check after a press reads what the press left
    // behind.
    Dict sub() { return json::rec(game().state(), seal_mantles::KEY); }
    int64_t copies(const std::string &id) { return json::whole(json::rec(sub(), "copies"), id); }
    int64_t level(const std::string &id) { return json::whole(json::rec(sub(), "enhancements"), id); }
    // Sets the balance outright instead of adding to it. Soul Splinters are kept under "cubes" in
    // the equipment collection, not in the mantle record.
    void splinters(int64_t n) { game().state().rec_mut("equipment_collection")["cubes"] = n; }
    // Moves the hand clock in one jump and then runs a single frame, so later(300) is one frame
    // that sees 300 ms gone, not a run of small steps.
    void later(double ms) {
        clock.advance_ms(ms);
        run.frames(1);
    }
    // Opens a mantle's detail without tapping through the list. The selection and the tab are host
    // metadata that _detail reads, so both are set before the call; tab 0 is Enhance and 1 is the
    // combine or awaken tab.
    void detail(const std::string &id, int tab = 0) {
        host().set_meta(ui::SELECTED_META, Value(id));
        host().set_meta(ui::TAB_META, Value(int64_t(tab)));
        ui::_detail(host());
        run.frames(2);
    }
    // The list's rows share label names such as RowStatus, so `under` names the row to search in.
    // A missing label, or a node that is not a Label, gives an empty string, which fails a
    // comparison with real text instead of crashing.
    std::string text(std::string_view name, std::string_view under = "") {
        Node *root = under.empty() ? nullptr : run.find(under);
        auto *label = dynamic_cast<Label *>(root ? root->find(std::string(name)) : run.find(name));
        return label ? label->text() : "";
    }
    std::string caption(std::string_view button) {
        auto *b = run.find<Button>(button);
        return b ? b->text() : "";
    }
    // A missing button records a failure and then counts as disabled. EXPECT_TRUE(disabled(...))
    // therefore cannot pass on a button that is not there, and ASSERT_FALSE(disabled(...)) proves
    // that it exists.
    bool disabled(std::string_view button) {
        auto *b = run.find<Button>(button);
        EXPECT_TRUE(b) << button;
        return !b || b->disabled();
    }
    // A hidden toast reads as empty, so the words of an earlier message that has faded are not
    // taken for a new one.
    std::string toast() {
        Label *t = host().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    // Works the button directly, without a pointer position. The ASSERT leaves just this helper
    // when the button is missing; the calling test goes on with its failure recorded.
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->press();
        b->release();
        run.frames(1);
    }
};

// Plain functions from flags and numbers to text, checked without starting a game.
TEST(SealMantleTexts, SummaryStatusAndPercents) {
    EXPECT_EQ(ui::header_text(true, true), "EQUIPPED");
    EXPECT_EQ(ui::header_text(false, true), "NOT EQUIPPED");
    EXPECT_EQ(ui::header_text(false, false), "NO MANTLE");
    EXPECT_EQ(ui::row_status(true, true), "EQUIPPED");
    EXPECT_EQ(ui::row_status(false, true), "OWNED · NOT EQUIPPED");
    EXPECT_EQ(ui::row_status(false, false), "UNFOUND");
    // Trailing zeros are dropped and a positive value gets its plus sign: 1.25 keeps both
    // decimals, 0.5 keeps one, 12.0 keeps none, and zero has no sign at all.
    const struct {
        double v;
        const char *text;
    } cases[] = {{0.5, "+0.5%"}, {1.25, "+1.25%"}, {-3.1, "-3.1%"}, {12.0, "+12%"}, {0.0, "0%"}};
    for (const auto &c : cases)
        EXPECT_EQ(ui::pct2(c.v), c.text) << c.v;
    EXPECT_EQ(ui::pct2(250.0), window_kit::fmt_pct(250.0, true)) << "outside two decimals the kit's form";
    for (const char *reason : {"cap", "effective_cap", "record_cap"})
        EXPECT_EQ(ui::enhance_block(reason), "MAX") << reason;
    EXPECT_EQ(ui::enhance_block("unowned"), "OWN A COPY FIRST");
    EXPECT_EQ(ui::enhance_block("disabled"), "LOCKED");
    // Too few splinters gives no blocking text. That leaves room for the price on the button,
    // which stays enabled so that a press can say what is required.
    EXPECT_EQ(ui::enhance_block("funds"), "");
}

// One game taken through three states: nothing owned, owned but not worn, and worn. The window is
// shown again after each change, so the case does not depend on the watch noticing it.
TEST(SealMantleList, TheSummaryFollowsWhatIsOwnedAndWorn) {
    Mantles m(false);
    ui::show(m.host());
    m.run.frames(2);
    EXPECT_EQ(m.host().overlay_title(), "MANTLE");
    EXPECT_EQ(m.text("SealMantlesHeader"), "NO MANTLE");
    EXPECT_TRUE(m.run.find("SummaryLock"));
    EXPECT_EQ(m.caption("SealMantlesClaimFirst"), "LV 25  /  CLEAR 20");
    EXPECT_TRUE(m.disabled("SealMantlesClaimFirst"));
    EXPECT_EQ(m.text("RowStatus", "MantleRow_" + ASH), "UNFOUND");

    // Adding copies does not equip anything, so two capes in an otherwise empty collection give
    // the middle state.
    seal_mantles::add_copies(m.game().state(), CAPE, 2);
    ui::show(m.host());
    m.run.frames(2);
    EXPECT_EQ(m.text("SealMantlesHeader"), "NOT EQUIPPED");
    EXPECT_EQ(m.text("RowStatus", "MantleRow_" + CAPE), "OWNED · NOT EQUIPPED");

    ui::_sample(m.host());
    ui::show(m.host());
    m.run.frames(2);
    EXPECT_EQ(m.text("SealMantlesHeader"), "EQUIPPED");
    EXPECT_FALSE(m.run.find("SealMantlesClaimFirst")) << "the first mantle is claimed";
    EXPECT_EQ(m.text("RowStatus", "MantleRow_" + ASH), "EQUIPPED");
    EXPECT_EQ(m.text("RowBarValue", "MantleRow_" + ASH), "12 / 5") << "the bar's label keeps the real count";
}

TEST(SealMantleList, ASelectionThatVanishedFallsBackToTheFirstMantle) {
    Mantles m;
    // An id that no mantle has stands for a remembered selection whose mantle is gone. _selected
    // must not just answer with the first mantle but also replace the stored id, or the next
    // reader would meet the bad one again.
    m.host().set_meta(ui::SELECTED_META, Value("mantle_gone"));
    EXPECT_EQ(ui::_selected(m.host()), m.mantles().first_id());
    EXPECT_EQ(json::text(m.host().meta(), ui::SELECTED_META), m.mantles().first_id()) << "stored back";
    // With the memory removed, the worn mantle decides. The cape is written as worn because the
    // sample wears the ash linen, and a fallback to the worn mantle has to show a different answer
    // from the one above.
    m.host().remove_meta(ui::SELECTED_META);
    m.game().state().rec_mut(seal_mantles::KEY)["equipped"] = CAPE;
    EXPECT_EQ(ui::_selected(m.host()), CAPE) << "nothing remembered: the worn one";
    // A row opens its detail on the Enhance tab.
    m.host().set_meta(ui::TAB_META, Value(int64_t(1)));
    // The remembered tab is 1 and the selection is the cape at this point, so the tap on the ash
    // linen row has to change both.
    ui::show(m.host());
    m.run.frames(2);
    m.run.tap("MantleRow_" + ASH);
    m.run.frames(1);
    ASSERT_TRUE(m.run.find(ui::DETAIL_NAME));
    EXPECT_EQ(m.host().overlay_title(), "ASH LINEN");
    EXPECT_EQ(json::whole(m.host().meta(), ui::TAB_META), 0);
    EXPECT_TRUE(m.run.find("MantleAmount1"));
}

TEST(SealMantleEnhance, MaxWithoutSplintersShowsTheNextPriceAndToastsIt) {
    Mantles m;
    m.splinters(0);
    m.host().set_meta(ui::AMOUNT_META, Value(ui::AMOUNT_MAX));
    m.detail(ASH);
    // The same question the window asks, with the same mantle and amount. With no splinters the
    // quote is not ok, and next_cost is the price of the first level, which both the button and
    // the toast must show.
    const Dict quote = m.mantles().enhance_quote(m.game(), ASH, ui::AMOUNT_MAX);
    const std::string price = window_kit::fmt_num(double(json::whole(quote, "next_cost")));
    EXPECT_FALSE(json::flag(quote, "ok"));
    EXPECT_EQ(m.text("PriceAmount", "MantleLevelUp"), price);
    EXPECT_FALSE(m.disabled("MantleLevelUp"));
    // MAX buys as many levels as the balance allows, here none, so the target equals the present
    // level: +0 → +0 of 20.
    EXPECT_EQ(m.text("MantleLevels"), "+0 → +0 / 20");
    m.press("MantleLevelUp");
    EXPECT_EQ(m.toast(), "Requires " + price + " Soul Splinters.");
    EXPECT_EQ(m.level(ASH), 0);

    // An unowned mantle cannot be enhanced nor worn.
    m.detail("mantle_bellbound_shroud");
    m.detail("mantle_ironveil_coat");
    // The refusal takes the price's place on the button, and unlike a lack of splinters it
    // disables the button too.
    EXPECT_EQ(m.text("PriceAmount", "MantleLevelUp"), "OWN A COPY FIRST");
    EXPECT_TRUE(m.disabled("MantleLevelUp"));
    EXPECT_TRUE(m.disabled("MantleEquip"));
}

// No amount is set here, so a tap buys one level: +0 becomes +1 and the line then offers +2.
TEST(SealMantleEnhance, ATapLevelsAndEquipSwapsTheWornMantle) {
    Mantles m;
    m.splinters(1'000'000'000);
    m.detail(ASH);
    EXPECT_EQ(m.caption("MantleEquip"), "REMOVE");
    m.press("MantleLevelUp");
    m.run.frames(1);
    EXPECT_EQ(m.level(ASH), 1);
    EXPECT_EQ(m.text("MantleLevels"), "+1 → +2 / 20");
    m.detail(CAPE);
    EXPECT_EQ(m.caption("MantleEquip"), "EQUIP");
    // The record holds a single worn id, so equipping the cape takes the ash linen off without a
    // REMOVE first.
    m.press("MantleEquip");
    m.run.frames(1);
    EXPECT_EQ(json::text(m.sub(), "equipped"), CAPE);
    EXPECT_EQ(m.caption("MantleEquip"), "REMOVE") << "the detail rebuilt";
}

TEST(SealMantleEnhance, HoldingLevelUpRepeatsAcrossRebuildsAndStopsAtTheCap) {
    Mantles m;
    // A balance far above the price of four levels, so that the cap and not the funds ends the
    // hold.
    m.splinters(1'000'000'000);
    m.game().state().rec_mut(seal_mantles::KEY).operator[]("enhancements") = Dict{{ASH, 16}};
    m.detail(ASH);
    auto *b = m.run.find<Button>("MantleLevelUp");
    ASSERT_TRUE(b);
    // The point is worked out before the press. Every level bought rebuilds the detail and may
    // replace the button, so `b` is not used after this, while the pointer stays down at the same
    // place.
    const Rect2 r = b->global_rect();
    const Vec2 at = r.position + r.size * 0.5f;
    m.run.input().pointer_down(at);
    m.later(300);
    EXPECT_EQ(m.level(ASH), 16) << "nothing before the hold delay";
    // Forty steps of 100 ms are four seconds, ample for the four levels from 16 to 20. A hold that
    // ended with the button it began on would stop short of that.
    for (int i = 0; i < 40; ++i)
        m.later(100);
    EXPECT_EQ(m.level(ASH), 20) << "the hold outlived every rebuild and stopped at the cap";
    m.run.input().pointer_up(at);
    m.later(20);
    EXPECT_EQ(m.text("PriceAmount", "MantleLevelUp"), "MAX");
    EXPECT_TRUE(m.disabled("MantleLevelUp"));
}

// Five copies of one grade make one of the next. The cape has three, so it shows the refusals; the
// ash linen has twelve and shows the combining and the copy lock.
TEST(SealMantleCombine, TheSecondTabOfALowAndTheTopGrade) {
    Mantles m;
    m.detail(CAPE, 1);
    EXPECT_EQ(m.caption("MantleTabCombine"), "Combine");
    EXPECT_EQ(m.text("FlowCost"), "×5  →");
    EXPECT_FALSE(m.disabled("MantleReserve1"));
    EXPECT_TRUE(m.disabled("MantleReserve5")) << "three copies cannot keep five";
    EXPECT_TRUE(m.disabled("MantleReserveClear")) << "nothing kept yet";
    EXPECT_EQ(m.caption("MantleCombine"), "3 / 5");
    EXPECT_TRUE(m.disabled("MantleCombine"));
    m.press("MantleReserve1");
    m.run.frames(1);
    EXPECT_EQ(json::whole(m.mantles().copy_protection(m.sub(), CAPE), "reserved"), 1);
    EXPECT_FALSE(m.disabled("MantleReserveClear"));

    // Twelve copies combine; locked, they do not.
    m.detail(ASH, 1);
    EXPECT_EQ(m.caption("MantleCombine"), "Combine");
    m.press("MantleLockCopies");
    m.run.frames(1);
    EXPECT_EQ(m.caption("MantleLockCopies"), "UNLOCK COPIES");
    EXPECT_EQ(m.caption("MantleCombine"), "LOCKED");
    m.press("MantleLockCopies");
    m.run.frames(1);
    // Counted just before the press. Twelve copies hold two full sets of five, yet the button
    // makes one cape per press; batch combining is a separate window.
    const int64_t capes = m.copies(CAPE);
    m.press("MantleCombine");
    m.run.frames(1);
    EXPECT_EQ(m.copies(CAPE), capes + 1);

    // Nothing lies above grade 20, so the second tab offers the awakening instead and the combine
    // button reads MAX.
    const std::string top = m.mantles().mantle_of_grade(20);
    seal_mantles::add_copies(m.game().state(), top, 1);
    m.detail(top, 1);
    EXPECT_EQ(m.caption("MantleTabCombine"), "Awaken");
    EXPECT_EQ(m.caption("MantleCombine"), "MAX");
    EXPECT_TRUE(m.disabled("MantleCombine"));
    EXPECT_EQ(m.text("MantleAwakenTitle"), "AWAKEN  ★0  ·  ALL MANTLE LV 20 → 30");
}

TEST(SealMantleCombine, AnAwakeningTakenHereOpensTheMemoryTreeAtTheTwelfthStep) {
    Mantles m;
    const std::string top = m.mantles().mantle_of_grade(20), below = m.mantles().mantle_of_grade(19);
    const auto &steps = m.mantles().awake_doc().steps;
    ASSERT_GE(steps.size(), 12u);
    // Eleven steps are done, so the next is the twelfth, steps[11] counting from zero. The lines
    // below supply its price: a copy of the top mantle, dark_rain copies of the grade 19 one and
    // the light shards.
    m.game().state().rec_mut(seal_mantles::KEY)["awakening"] = 11;
    seal_mantles::add_copies(m.game().state(), top, 1);
    seal_mantles::add_copies(m.game().state(), below, steps[11].dark_rain);
    m.game().state().rec_mut("wallets")["light_shards"] = steps[11].light_shards;
    // Checked before the press as well, so that the unlocking is shown to come from this step.
    EXPECT_FALSE(memory_tree::unlocked(m.game().data().get(), m.game().state()));
    m.detail(top, 1);
    ASSERT_FALSE(m.disabled("MantleAwaken"));
    m.press("MantleAwaken");
    m.run.frames(1);
    EXPECT_EQ(SealMantles::awakening(m.game().state()), 12);
    EXPECT_TRUE(memory_tree::unlocked(m.game().data().get(), m.game().state()));
}

TEST(SealMantleBatch, NothingToCombineThenOneRequestAndItsReveal) {
    Mantles m(false);
    // Two copies are short of the five a combination takes, so the window must give a reason and
    // keep its button disabled.
    seal_mantles::add_copies(m.game().state(), CAPE, 2);
    ui::_batch(m.host());
    m.run.frames(2);
    EXPECT_EQ(m.host().overlay_title(), ui::BATCH_TITLE);
    EXPECT_EQ(m.text("BatchReason"), "No released grade has five spare copies.");
    EXPECT_TRUE(m.disabled("BatchCombineConfirm"));

    ui::_sample(m.host());
    ui::_batch(m.host());
    m.run.frames(2);
    // This also guards the pointer below, since disabled() answers true for a missing button and
    // the ASSERT would end the test.
    ASSERT_FALSE(m.disabled("BatchCombineConfirm"));
    EXPECT_TRUE(m.run.find("BatchStep1"));
    const int64_t before = json::whole(m.sub(), "revision");
    auto *b = m.run.find<Button>("BatchCombineConfirm");
    const Vec2 at = b->global_rect().position + b->global_rect().size * 0.5f;
    // Both taps land on the same point with no frame run between them, the case where a quick
    // double tap could send the request twice.
    for (int i = 0; i < 2; ++i) {
        m.run.input().pointer_down(at);
        m.run.input().pointer_up(at);
    }
    m.run.frames(2);
    EXPECT_LT(m.copies(ASH), 12);
    const int64_t after = json::whole(m.sub(), "revision");
    EXPECT_GT(after, before);
    EXPECT_TRUE(m.run.find(RewardRevealSheet::NODE_NAME)) << "the batch reveal is shown";
    // The revision rises when the record changes. Two further frames give a second request time to
    // arrive, and an unchanged number shows that none did.
    m.run.frames(2);
    EXPECT_EQ(json::whole(m.sub(), "revision"), after) << "the second tap sent nothing";
}

TEST(SealMantleDaily, PendingClaimedAndClaimedThroughTheAdvert) {
    Mantles m;
    // The daily record is written by hand with one of three chests done. The snapshot taken from
    // it is checked further down, so a change in the record's shape fails there and not in some
    // puzzling caption.
    Dict &s = m.game().state().rec_mut(seal_mantles::KEY);
    const int64_t today = m.mantles()._today();
    s["daily"] =
        Dict{{"version", 1}, {"day", today}, {"cycles", 1}, {"claimed", false}, {"last_uid", "20:1:1"}};
    const Dict d = m.mantles().daily_snapshot(m.game().state(), m.game().data()->max_stage());
    ui::_acquisition(m.host());
    m.run.frames(2);
    EXPECT_EQ(m.host().overlay_title(), ui::DAILY_TITLE);
    ASSERT_EQ(json::whole(d, "cycles"), 1) << "the saved daily record's shape";
    EXPECT_EQ(m.text("ActionCaption", "DailyAction"), "CLAIM");
    m.press("DailyAction");
    EXPECT_EQ(m.toast(), "FIELD CHESTS 1 / 3");

    // Three of three chests make the mantle claimable, and the caption turns from CLAIM to WATCH.
    m.game().state().rec_mut(seal_mantles::KEY)["daily"] =
        Dict{{"version", 1}, {"day", today}, {"cycles", 3}, {"claimed", false}, {"last_uid", "20:1:1"}};
    ui::_acquisition(m.host());
    m.run.frames(2);
    EXPECT_EQ(m.text("ActionCaption", "DailyAction"), "WATCH");
    const int64_t ash = m.copies(ASH);
    m.press("DailyAction");
    m.run.frames(2);
    EXPECT_EQ(m.copies(ASH), ash + 1) << "the simulated advert paid the claim";
    ui::_acquisition(m.host());
    m.run.frames(2);
    EXPECT_EQ(m.text("ActionCaption", "DailyAction"), "CLAIM");
    // The caption is CLAIM both before the chests are done and after the mantle is taken, so it is
    // the disabled state that tells a finished day.
    EXPECT_TRUE(m.disabled("DailyAction"));
}

// The fight goes on under the window and may drop Soul Splinters, which is a change too: every
// rebuild must answer a change of the stamp, and a change the test makes must be answered.
TEST(SealMantleWatch, TheOpenWindowRebuildsOnlyOnAChange) {
    Mantles m;
    ui::show(m.host());
    m.run.frames(2);
    int64_t changes = 0;
    std::string stamp = ui::_stamp(m.host());
    // Runs frames of a sixtieth of a second and counts in `changes` how often the stamp differs
    // from the frame before. That count is the most rebuilds the watch may make.
    const auto run_for = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            m.later(1000.0 / 60);
            if (const std::string now = ui::_stamp(m.host()); now != stamp) {
                stamp = now;
                ++changes;
            }
        }
    };
    const int64_t start = ui::_watch_rebuilds(m.host());
    run_for(90);
    EXPECT_LE(ui::_watch_rebuilds(m.host()) - start, changes) << "a rebuild without a change";
    const int64_t before = ui::_watch_rebuilds(m.host());
    changes = 0;
    seal_mantles::add_copies(m.game().state(), CAPE, 1);
    // The stamp is read again after the copy is added, so run_for does not count the test's own
    // change. It is the 1 in the bounds below; counted in both places, it would let one needless
    // rebuild pass.
    stamp = ui::_stamp(m.host());
    run_for(40);
    EXPECT_GE(ui::_watch_rebuilds(m.host()), before + 1) << "the added copy was seen";
    EXPECT_LE(ui::_watch_rebuilds(m.host()), before + 1 + changes);
    EXPECT_EQ(m.text("RowBarValue", "MantleRow_" + CAPE), "4 / 5");
}

// Compares red, green and blue as bytes, each within the tolerance, and leaves alpha out.
bool near(Color a, Color b, int tolerance = 12) {
    auto d = [&](float x, float y) {
        return std::abs(int(Color::to_byte(x)) - int(Color::to_byte(y))) <= tolerance;
    };
    return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b);
}

TEST(SealMantleShot, TheWornRimTheLockTileAndAFullBar) {
    Mantles m;
    ui::show(m.host());
    m.run.frames(3);
    const Image shot = m.run.shot("seal_mantles_list");
    ASSERT_GT(shot.width(), 0);
    const Rect2 portrait = m.run.find("SummaryPortrait")->global_rect();
    // One pixel in from the left edge at half height, which falls on the rim and not on the
    // picture inside it.
    EXPECT_TRUE(near(shot.get_pixel(int(portrait.left() + 1), int(portrait.top() + portrait.size.y / 2)),
                     seal_mantles_parts::WORN_RIM))
        << "the worn mantle's gold rim";
    Node *row = m.run.find("MantleRow_" + ASH);
    ASSERT_TRUE(row);
    auto *bar = dynamic_cast<Control *>(row->find("MantleCopyBar"));
    ASSERT_TRUE(bar);
    const Rect2 br = bar->global_rect();
    // Close to the bar's right end, which takes the fill colour when the fill runs the whole
    // width. Twelve of five must draw as a full bar even though its label keeps the true count.
    const Color fill = shot.get_pixel(int(br.right() - 4), int(br.top() + 3));
    EXPECT_TRUE(near(fill, window_kit::BAR_FULL, 24)) << "twelve copies fill the bar";

    // A second game beside the first, with its own scratch folder and nothing owned, so the
    // summary shows the lock tile instead of a portrait.
    Mantles bare(false);
    ui::show(bare.host());
    bare.run.frames(3);
    const Image locked = bare.run.shot("seal_mantles_none");
    const Rect2 tile = bare.run.find("SummaryLock")->global_rect();
    const Color rim = locked.get_pixel(int(tile.left() + 1), int(tile.top() + tile.size.y / 2));
    EXPECT_TRUE(near(rim, window_kit::TILE_RIM)) << "the lock tile's plain rim";
}

} // namespace
