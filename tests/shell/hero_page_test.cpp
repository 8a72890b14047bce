// The hero page in the running game, headless: the dock's hero button opens it on "Enhance", whose
// training rows buy on a tap and on a hold, show why a row cannot buy, keep their prices current one
// requote a frame and keep the amount chosen across rebuilds; and the "Growth" tab's growth points
// card, which spends in place and is rebuilt when its structure changes.

#include "base/format.h"
#include "engine/containers.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "game_run.h"
#include "screens/growth/growth_panel.h"
#include "screens/growth/growth_points_panel.h"
#include "ui/growth_stat_icon.h"
#include "ui/hold_repeat.h"
#include "ui/page_parking.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace game_run;
namespace panel = growth_panel;

// Compares the channels as bytes, so the tolerance is in steps of 0 to 255 and is inclusive: 100
// against 108 passes at the default 8, 100 against 109 fails. Alpha is not compared.
bool hero_near(Color a, Color b, int tolerance = 8) {
    auto d = [&](float x, float y) {
        return std::abs(int(Color::to_byte(x)) - int(Color::to_byte(y))) <= tolerance;
    };
    return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b);
}

// A new hero on the hero page, the screen's clock driven by hand.
struct Hero {
    // The order of these three fields matters: the run is built from the data path and the clock's
    // address, so both must be constructed before it and, as members are destroyed in reverse,
    // outlive it.
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    // The gold is written before the dock button is tapped, so the page is first built with it and
    // needs no rebuild. Later changes made straight to the state do need one.
    explicit Hero(double gold = 1e6) {
        create(run);
        game().state()["gold"] = gold;
        run.tap("Nav_HERO");
        settle();
    }
    GameState &game() { return run.game(); }
    MainScreen &screen() { return run.screen(); }
    // Kept pages stay in the tree, parked: only the live nodes count.
    template <class T = Control> T *find(std::string_view name) {
        for (Node *n : page_parking::live(&screen()))
            if (n->name() == name && !n->queued_for_freeing())
                if (auto *t = dynamic_cast<T *>(n))
                    return t;
        return nullptr;
    }
    bool visible(std::string_view name) {
        auto *c = find(name);
        return c && c->is_visible_in_tree();
    }
    // Brings a control of the page into the scroll area's view first.
    void into_view(Control &c) {
        if (auto *scroll = find<ScrollContainer>("PageScroll"); scroll && scroll->is_ancestor_of(&c)) {
            scroll->ensure_control_visible(&c);
            run.frames(2);
        }
    }
    // Press and release arrive with no clock time between them, so the press can't grow into a
    // hold; the one frame after them lets the page react. A missing name fails the test but
    // returns from this helper only, and the caller carries on.
    void tap(std::string_view name) {
        Control *c = find(name);
        ASSERT_TRUE(c) << name;
        into_view(*c);
        const Vec2 at = c->global_rect().position + c->global_rect().size * 0.5f;
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        later(1000.0 / 60);
    }
    // The page catches up at the screen's next signature check.
    void settle(int frames = 12) {
        for (int i = 0; i < frames; ++i) {
            clock.advance_ms(1000.0 / 60);
            run.frames(1);
        }
    }
    // Clearing the signature makes the next check see a changed page, so it is built anew from the
    // current state. Call it after writing to the game state directly.
    void rebuild() {
        screen().clear_page_signature();
        settle();
    }
    panel::GrowthPanel *growth() { return panel::find(screen()); }
    Label *label(const std::string &name) { return find<Label>(name); }
    Node *row(std::string_view stat) { return find(panel::ROW_PREFIX + std::string(stat)); }
    // Searches below the one row, because the rows share the names of their inner labels and a
    // search of the whole page would return the first row's. Null if either the row or the label
    // is missing.
    Label *in_row(std::string_view stat, const char *name) {
        Node *r = row(stat);
        return r ? dynamic_cast<Label *>(r->find(name)) : nullptr;
    }
    // Reads the game state rather than a label, so a purchase is checked apart from how it is
    // drawn.
    int64_t rank(std::string_view stat) { return json::whole(json::rec(game().state(), "training"), stat); }
    // A hidden toast reads as an empty string, even if its label still holds old text.
    std::string toast() {
        Label *t = screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    // For presses that are held, where the test sends the down and up itself. The name must exist:
    // the result of the lookup is used unchecked.
    Vec2 middle(std::string_view name) {
        into_view(*find(name));
        const Rect2 r = find(name)->global_rect();
        return r.position + r.size * 0.5f;
    }
    // One frame `ms` of the hand clock later.
    void later(double ms) {
        clock.advance_ms(ms);
        run.frames(1);
    }
};

TEST(HeroPage, TheDockOpensEnhanceWithItsRowsDrawn) {
    Hero h;
    ASSERT_EQ(h.screen().page_index(), 5);
    auto *enhance = h.find<Button>("CharacterSection_Enhance");
    ASSERT_TRUE(enhance);
    EXPECT_EQ(enhance->get_meta("selected"), Value(true));
    for (const char *name : {panel::AMOUNTS, panel::LEVEL_EXP, panel::BUDGET, panel::LORE, panel::CYCLE})
        EXPECT_TRUE(h.visible(name)) << name;
    for (std::string_view stat : panel::ENHANCE_STATS)
        EXPECT_TRUE(h.row(stat)) << stat;
    // The pixels below are read from the drawn picture, so the row must be scrolled into view and
    // settled before the shot is taken.
    auto *scroll = h.find<ScrollContainer>("PageScroll");
    scroll->ensure_control_visible(h.find(panel::ROW_PREFIX + std::string("health")));
    h.settle(6);
    const Image shot = h.run.shot("hero_page_enhance");
    ASSERT_GT(shot.width(), 0);
    // The health row has no painted art: its drawn icon's disc shows above the heart.
    auto *icon = dynamic_cast<GrowthStatIcon *>(h.row("health")->find("GrowthStatIcon"));
    ASSERT_TRUE(icon);
    const Rect2 r = icon->global_rect();
    // The icon is laid out on a square of DESIGN units and fitted to the shorter side of its
    // rectangle. The sample point (32, 10) is in those units: an icon drawn at half size is read
    // at (16, 5) from its corner.
    const float scale = std::min(r.size.x, r.size.y) / GrowthStatIcon::DESIGN;
    const Color disc = shot.get_pixel(int(r.position.x + 32 * scale), int(r.position.y + 10 * scale));
    EXPECT_TRUE(hero_near(disc, GrowthStatIcon::DISC)) << disc.r << " " << disc.g << " " << disc.b;
    // An affordable row's plate and a locked row's plate wear different looks.
    auto plate = [&](std::string_view stat) {
        // Samples 10 pixels in from the left edge at half the height, the same spot on both
        // plates, so that a difference comes from the plate's look and not from the place.
        const Rect2 b = h.find(panel::BUY_PREFIX + std::string(stat))->global_rect();
        return shot.get_pixel(int(b.position.x + 10), int(b.position.y + b.size.y * 0.5f));
    };
    // The two quotes are checked first, since comparing colours means something only if one row
    // can buy and the other can't.
    ASSERT_TRUE(json::flag(*h.growth()->quote_of("health"), "ok"));
    ASSERT_FALSE(json::flag(*h.growth()->quote_of("crit_chance"), "ok"));
    EXPECT_FALSE(hero_near(plate("health"), plate("crit_chance"), 12));
}

// The pill starts at x1, so the fourth tap comes full circle and the fifth leaves it on x10.
// Ending off the starting value matters: a pill that fell back to x1 on a tab change would
// otherwise go unnoticed.
TEST(HeroPage, TheAmountPillWalksItsCycleAndSurvivesRebuildsAndTabs) {
    Hero h;
    for (const char *want : {"x10", "x100", "MAX", "x1", "x10"}) {
        h.tap(panel::CYCLE);
        h.settle();
        auto *cycle = h.find<Button>(panel::CYCLE);
        ASSERT_TRUE(cycle);
        EXPECT_EQ(cycle->text(), want);
    }
    h.tap("CharacterSection_Growth");
    h.settle();
    EXPECT_FALSE(h.row("attack")) << "the Growth tab shows the level row only";
    EXPECT_EQ(h.find<Button>(panel::CYCLE)->text(), "x10");
    h.tap("CharacterSection_Enhance");
    h.settle();
    EXPECT_EQ(h.find<Button>(panel::CYCLE)->text(), "x10");
    // The button's text alone would not show that the amount is in force; the quote of a row must
    // have been asked for 10 as well.
    EXPECT_EQ(json::whole(*h.growth()->quote_of("attack"), "request"), 10);
}

TEST(HeroPage, ATapBuysAndTheGoldLabelDrops) {
    Hero h;
    // The text is copied, not the label, because the label may be rewritten or replaced by the
    // purchase.
    const std::string before = h.label(panel::BUDGET)->text();
    const double gold = json::num(h.game().state(), "gold");
    h.tap(panel::BUY_PREFIX + std::string("attack"));
    h.settle(2);
    EXPECT_EQ(h.rank("attack"), 1);
    EXPECT_LT(json::num(h.game().state(), "gold"), gold);
    EXPECT_NE(h.label(panel::BUDGET)->text(), before);
    EXPECT_EQ(h.in_row("attack", "GrowthRowRank")->text(), "Lv.1");
}

// In the table an empty caption stands for a hidden or blank one, and an empty price for a hidden
// one. The exception is the row short of gold, told by its "Requires " toast: its price must be
// visible, but its text is not pinned. The toast column is the start of the message.
TEST(HeroPage, ARowThatCannotBuyShowsWhyAndToastsOncePerPress) {
    struct Case {
        const char *stat;
        std::function<void(GameState &)> setup;
        std::string caption, price;
        bool coin, lock;
        std::string toast;
    } cases[] = {
        {"attack", [](GameState &g) { g.state()["gold"] = 0; }, "", "", true, false, "Requires "},
        {"crit_chance", [](GameState &) {}, "Lv 8 · St 5", "", false, true, "Level 8 + Stage 5 victory"},
        {"death_strike", [](GameState &) {}, "Crit Lv", "1000", false, true, "Critical Chance Lv 1000"},
        {"attack",
         [](GameState &g) { g.state().rec_mut("training")["attack"] = growth_rules::cap("attack"); }, "",
         "MAX", false, false, "Training limit reached."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stat) + " " + c.toast);
        // Each case gets a new game, so the emptied purse or the capped rank of one case can't
        // reach the next.
        Hero h;
        c.setup(h.game());
        // The setup wrote to the state behind the page's back, so the rows are built again before
        // they are read.
        h.rebuild();
        Label *caption = h.in_row(c.stat, panel::CAPTION);
        Label *price = h.in_row(c.stat, panel::PRICE);
        ASSERT_TRUE(caption && price);
        EXPECT_EQ(caption->is_visible() ? caption->text() : "", c.caption);
        if (!c.price.empty())
            EXPECT_EQ(price->text(), c.price);
        else if (std::string(c.toast) == "Requires ")
            EXPECT_TRUE(price->is_visible()) << "the next price shows in red";
        else
            EXPECT_FALSE(price->is_visible());
        EXPECT_EQ(dynamic_cast<Control *>(h.row(c.stat)->find(panel::COIN))->is_visible(), c.coin);
        EXPECT_EQ(dynamic_cast<Control *>(h.row(c.stat)->find(panel::LOCK))->is_visible(), c.lock);

        // A tap toasts the reason; a held press toasts it once, never on its repeats.
        const std::string buy = panel::BUY_PREFIX + std::string(c.stat);
        h.tap(buy);
        // Finding the text at position 0 is a "starts with" test, so whatever follows the prefix
        // may vary.
        EXPECT_EQ(h.toast().rfind(c.toast, 0), 0u) << h.toast();
        // Hidden here so that the next check can only be met by a toast of the held press, not by
        // this one left over.
        h.screen().hide_toast();
        const Vec2 at = h.middle(buy);
        h.run.input().pointer_down(at);
        // 450 ms is past the 0.4 s hold delay, so the press has become a hold within this one
        // frame.
        h.later(450);
        EXPECT_EQ(h.toast().rfind(c.toast, 0), 0u) << "the held press answers once: " << h.toast();
        h.screen().hide_toast();
        // Another 1.2 s in steps of 100 ms gives the hold time for many repeats, each of which
        // must stay silent.
        for (int i = 0; i < 12; ++i)
            h.later(100);
        EXPECT_EQ(h.toast(), "") << "no toast on the repeats";
        h.run.input().pointer_up(at);
        h.later(10);
        EXPECT_EQ(h.toast(), "") << "the release of a hold is no tap";
    }
}

// Hands made-up quotes straight to row_view, so each reason is reached without bringing the game
// into that state. In the first case 10 levels were asked for and 7 can be paid: the caption
// follows the count, 1234 is shortened to 1.2K, and 2000 - 1234 leaves 766. The row short of gold
// takes its price from next_cost, as its cost is 0, and its absent wallet reads as 0. At the
// effect limit the quote's own message becomes the tooltip.
TEST(HeroPage, RowViewsReadEachReasonOfAQuote) {
    Hero h;
    const GameState &g = h.game();
    struct Case {
        const char *what;
        const char *stat;
        Dict quote;
        std::string caption, price, tooltip;
        panel::PriceTone tone;
    } cases[] = {
        {"seven of ten levels", "attack",
         Dict{{"ok", true},
              {"reason", ""},
              {"count", 7},
              {"cost", 1234.0},
              {"request", 10},
              {"rank", 3},
              {"wallet", 2000.0}},
         "x7", "1.2K", "7 levels for 1.2K gold. Remaining: 766.", panel::PriceTone::White},
        {"a level up of several", "level",
         Dict{{"ok", true},
              {"reason", ""},
              {"count", 2},
              {"cost", 50.0},
              {"request", -1},
              {"rank", 1},
              {"wallet", 60.0}},
         "Level up x2", "50 EXP", "2 levels for 50 xp. Remaining: 10.", panel::PriceTone::White},
        {"short of gold", "health",
         Dict{{"ok", false},
              {"reason", "funds"},
              {"count", 0},
              {"cost", 0.0},
              {"next_cost", 900.0},
              {"request", 1}},
         "", "900", "0 levels for 0 gold. Remaining: 0.", panel::PriceTone::Red},
        {"at the effect limit", "crit_multiplier",
         Dict{{"ok", false},
              {"reason", "effective_cap"},
              {"message", "Already at the limit."},
              {"request", 1}},
         "", "LIMIT", "Already at the limit.", panel::PriceTone::Muted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const panel::RowView v = panel::row_view(g, c.stat, c.quote);
        EXPECT_EQ(v.caption, c.caption);
        EXPECT_EQ(v.price, c.price);
        EXPECT_EQ(v.tooltip, c.tooltip);
        EXPECT_EQ(v.tone, c.tone);
    }
}

// Training values are shown as they are, but death_strike is a multiplier shown as its gain over
// 1: 1.40 gives (1.40 - 1) * 100 = 40%, and 1.41 gives 41%.
TEST(HeroPage, PreviewsShowTheJumpsOfTheTrainedValues) {
    Hero h;
    const GameState &g = h.game();
    const panel::RowView attack = panel::row_view(g, "attack",
                                                  Dict{{"ok", true},
                                                       {"count", 1},
                                                       {"own_before", 99.0},
                                                       {"own_after", 200.0},
                                                       {"rank", 99},
                                                       {"request", 1}});
    EXPECT_EQ(attack.preview, "99 → 200");
    const panel::RowView deathblow = panel::row_view(g, "death_strike",
                                                     Dict{{"ok", true},
                                                          {"count", 1},
                                                          {"own_before", 1.40},
                                                          {"own_after", 1.41},
                                                          {"rank", 40},
                                                          {"request", 1}});
    EXPECT_EQ(deathblow.preview, "40% → 41%");
    // A capped row has no value after the purchase, so the preview is the present value alone,
    // without the arrow and the gold colour.
    const panel::RowView capped = panel::row_view(
        g, "attack",
        Dict{{"ok", false}, {"reason", "cap"}, {"count", 0}, {"own_before", 5.0}, {"request", 1}});
    EXPECT_EQ(capped.preview, "5");
    EXPECT_FALSE(capped.preview_gold);
}

// The gold is large enough that funds never end the hold. The clock goes through 300, 410, 450 and
// 510 ms after the press: no purchase, the first, still one, then the second, which brackets both
// the delay and the repeat step.
TEST(HeroPage, AHoldBuysAfterTheDelayAtTheRepeatPaceAndStopsWhenTheFingerLeaves) {
    Hero h(1e12);
    const std::string buy = panel::BUY_PREFIX + std::string("attack");
    const Vec2 at = h.middle(buy);
    h.run.input().pointer_down(at);
    h.later(300);
    EXPECT_EQ(h.rank("attack"), 0) << "nothing before the hold delay";
    h.later(110);
    EXPECT_EQ(h.rank("attack"), 1) << "the first repeat at 0.4 s";
    h.later(40);
    EXPECT_EQ(h.rank("attack"), 1) << "no sooner than the repeat step";
    h.later(60);
    EXPECT_EQ(h.rank("attack"), 2);
    const Rect2 r = h.find(buy)->global_rect();
    // 8 pixels past the right edge at the same height, with the pointer still down: leaving the
    // button, not releasing it, has to end the hold.
    h.run.input().pointer_move({r.position.x + r.size.x + 8, at.y});
    // 600 ms is enough for several more repeats if the hold were still running.
    for (int i = 0; i < 6; ++i)
        h.later(100);
    EXPECT_EQ(h.rank("attack"), 2) << "the hold stopped when the finger left";
    h.run.input().pointer_up({r.position.x + r.size.x + 8, at.y});
    h.later(10);
    EXPECT_EQ(h.rank("attack"), 2) << "the release of a hold is no extra tap";
}

TEST(HeroPage, AfterAPurchaseTheOtherRowsRequoteOneAFrameFromTheRowBought) {
    // Three taps take the pill from x1 through x10 and x100 to MAX.
    Hero h(5e6);
    h.tap(panel::CYCLE);
    h.settle();
    h.tap(panel::CYCLE);
    h.settle();
    h.tap(panel::CYCLE);
    h.settle();
    ASSERT_EQ(h.find<Button>(panel::CYCLE)->text(), "MAX");
    panel::GrowthPanel *p = h.growth();
    ASSERT_TRUE(p);
    // The queue must be empty before the purchase, or quotes left from the change of amount would
    // be counted with those of the purchase.
    ASSERT_TRUE(p->pending().empty());
    const int made = p->quotes_made();
    h.tap(panel::BUY_PREFIX + std::string("attack"));
    ASSERT_GT(h.rank("attack"), 0);
    EXPECT_EQ(p->quotes_made(), made + 1) << "the row bought from first, alone";
    EXPECT_GT(p->pending().size(), 1u);
    int frames = 0;
    // The limit of 20 frames makes a queue that stops draining fail the check below instead of
    // looping forever.
    while (!p->pending().empty() && frames < 20) {
        const int before = p->quotes_made();
        const size_t waiting = p->pending().size();
        // The clock is not advanced here, so the queue has to drain by frames alone.
        h.run.frames(1);
        ++frames;
        // quotes_made may stay the same in a frame, as a cached quote is not counted, but the
        // queue must still get shorter every time.
        EXPECT_LE(p->quotes_made(), before + 1) << "at most one uncached quote a frame";
        EXPECT_LT(p->pending().size(), waiting);
    }
    EXPECT_TRUE(p->pending().empty());
}

TEST(HeroPage, OpeningASectionShowsItsTab) {
    Hero h;
    for (int section : {2, 1, 0}) {
        SCOPED_TRACE(section);
        // Going to page 0 first makes each opening arrive from another page. Starting with section
        // 2 keeps the first pass from succeeding merely because Enhance is what the hero button
        // shows.
        h.screen()._navigate(0);
        h.settle();
        h.screen()._open_character_section(section);
        h.settle();
        EXPECT_EQ(h.screen().page_index(), 5);
        const char *names[] = {"Enhance", "Growth", "Promotion"};
        auto *panel_node = h.find("CharacterSectionPanel");
        ASSERT_TRUE(panel_node);
        EXPECT_EQ(panel_node->get_meta("section"), Value(names[section]));
    }
}

TEST(HeroPage, ThePromotionTabHoldsTheRankPage) {
    Hero h;
    h.screen()._open_character_section(2);
    h.settle();
    ASSERT_TRUE(h.find("CharacterSectionPanel"));
    EXPECT_TRUE(h.find("PromotionRankName"));
    h.screen()._open_character_section(0);
    h.settle();
    // The lookup covers live nodes, so a rank page that is kept but parked counts as gone.
    EXPECT_FALSE(h.find("PromotionRankName"));
}

TEST(HeroPage, AFollowUpOfARebuiltPageIsDropped) {
    Hero h(5e6);
    // At MAX a purchase leaves the other rows waiting for new quotes, which is the follow-up work
    // the rebuild must drop.
    for (int i = 0; i < 3; ++i) {
        h.tap(panel::CYCLE);
        h.settle();
    }
    // A NodeRef can be asked whether its node still exists; a plain pointer would dangle once the
    // rebuild frees the panel.
    NodeRef before(h.growth());
    h.tap(panel::BUY_PREFIX + std::string("attack"));
    ASSERT_TRUE(before.alive());
    // Without rows still waiting at this point, the rebuild would have nothing to drop and the
    // checks after it would prove nothing.
    ASSERT_FALSE(before.as<panel::GrowthPanel>()->pending().empty());
    h.rebuild();
    EXPECT_FALSE(before.alive()) << "the old rows went with their page";
    panel::GrowthPanel *now = h.growth();
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->pending().empty()) << "a fresh build quotes every row at once";
    EXPECT_EQ(h.label(panel::BUDGET)->text(),
              panel::wallet_number(&h.game(), json::num(h.game().state(), "gold")));
}

// ---- The Growth tab ----

struct GrowthTab : Hero {
    explicit GrowthTab(int64_t level = 10) {
        game().state()["level"] = level;
        tap("CharacterSection_Growth");
        settle();
    }
    // Comes from the game's summary, not the card, so the card's label can be checked against it.
    int64_t available() { return json::whole(game().growth_points_summary(), "available"); }
    Node *card() { return find(growth_points_panel::CARD); }
};

TEST(GrowthTab, TheLevelOnlyPanelHoldsTheCardAndItsEntries) {
    GrowthTab g;
    EXPECT_TRUE(g.row("level"));
    EXPECT_FALSE(g.find(panel::BUDGET));
    ASSERT_TRUE(g.card());
    for (const char *name : {growth_points_panel::LEDGER, growth_points_panel::WYRMBLOOD,
                             growth_points_panel::FONT, growth_points_panel::RESET})
        EXPECT_TRUE(g.find(name)) << name;
    EXPECT_EQ(g.label(growth_points_panel::AVAILABLE)->text(), fill("Points : %d", {g.available()}));
    ASSERT_GT(g.available(), 1);
}

TEST(GrowthTab, ASpendRewritesTheCardInPlaceAndAStructureChangeRebuildsIt) {
    GrowthTab g;
    // Follows this very node: if it is still alive after the spend, the card was rewritten in
    // place, and if not, it was built again.
    NodeRef card(g.card());
    const int64_t left = g.available();
    g.tap(growth_points_panel::ADD_PREFIX + std::string("str"));
    g.settle();
    EXPECT_TRUE(card.alive()) << "no new nodes";
    EXPECT_EQ(g.available(), left - 1);
    EXPECT_EQ(g.label(growth_points_panel::AVAILABLE)->text(), fill("Points : %d", {left - 1}));
    auto *level = dynamic_cast<Label *>(g.find("GrowthPoints_str")->find("RowLevel"));
    EXPECT_EQ(level->text(), "Lv.1");

    // Spending the whole pool flips every "+" to the quiet style: the card is built again.
    g.tap(panel::CYCLE);
    g.settle();
    g.tap(panel::CYCLE);
    g.settle();
    g.tap(panel::CYCLE);
    g.settle();
    // Taken anew, because changing the amount may itself have replaced the card, and the old
    // reference would then say nothing about the spend.
    card = NodeRef(g.card());
    g.tap(growth_points_panel::ADD_PREFIX + std::string("hp"));
    g.settle();
    EXPECT_EQ(g.available(), 0);
    EXPECT_FALSE(card.alive());
    ASSERT_TRUE(g.card());
    EXPECT_EQ(g.label(growth_points_panel::AVAILABLE)->text(), "Points : 0");
    auto *next = dynamic_cast<Label *>(g.find("GrowthPoints_str")->find("RowNext"));
    EXPECT_EQ(next->text(), "") << "nothing left to preview";
}

// With no points spent there is nothing to return, so the button answers with a toast and opens no
// window. One spent point is enough to bring up the question, and cancelling must leave no overlay
// behind.
TEST(GrowthTab, ResetAsksFirstAndNothingSpentOnlyToasts) {
    GrowthTab g;
    g.tap(growth_points_panel::RESET);
    EXPECT_EQ(g.toast(), "Nothing to reset.");
    EXPECT_FALSE(g.find(growth_points_panel::RESET_WINDOW));
    g.tap(growth_points_panel::ADD_PREFIX + std::string("str"));
    g.settle();
    g.tap(growth_points_panel::RESET);
    ASSERT_TRUE(g.find(growth_points_panel::RESET_WINDOW));
    EXPECT_EQ(g.screen().modal_title_text()->text(), "RESET GROWTH");
    bool asked = false;
    // The question is found by its text among the window's live labels, so the check does not
    // depend on a node name.
    for (Node *n : page_parking::live(g.find(growth_points_panel::RESET_WINDOW)))
        if (auto *l = dynamic_cast<Label *>(n);
            l && l->text() == "Return every Growth point for 100 Diamond?")
            asked = true;
    EXPECT_TRUE(asked);
    EXPECT_EQ(g.find<Button>("GrowthResetConfirm")->text(), "RESET");
    g.tap("GrowthResetCancel");
    EXPECT_FALSE(g.screen().overlay());
}

// A tap spends the least of the amount asked for, the levels left to the maximum and the points
// available; a request of -1 sets no limit of its own. So -1 with 50 - 20 = 30 levels left and 12
// points gives 12, and 10 with 50 - 45 = 5 levels left gives 5. A full stat or an empty pool gives
// 0.
TEST(GrowthTab, PointCountsAndValueTexts) {
    struct Case {
        int64_t request, max_level, spent, available, want;
    } cases[] = {{-1, 50, 20, 12, 12}, {10, 50, 45, 100, 5}, {1, 50, 50, 9, 0}, {100, 50, 0, 0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(growth_points_panel::tap_count(c.request, c.max_level, c.spent, c.available), c.want);
    GrowthTab g;
    // With nothing spent the text is the bare "+0". Otherwise it opens with the value per point
    // times the points, 5.0 * 3 = 15 or 0.01 * 2 = 2.0%, and only that opening is checked.
    EXPECT_EQ(growth_points_panel::value_text(&g.game(), "str", 5.0, 0), "+0");
    EXPECT_EQ(growth_points_panel::value_text(&g.game(), "str", 5.0, 3).rfind("+15 +", 0), 0u);
    EXPECT_EQ(growth_points_panel::value_text(&g.game(), "cri", 0.01, 2).rfind("+2.0% ×", 0), 0u);
}

} // namespace
