// The relic windows in the running game: Wyrmblood's page tabs, statues, rerolls and the
// keep-old/keep-new choice; the awakening's stars, values, ignite buttons and odds; the Vigil Font's
// requirement chips, veiled crystals and basins; and the ways into them.

#include "engine/containers.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
#include "screens/growth/growth_points_panel.h"
#include "screens/growth/wyrmblood_awakening_ui.h"
#include "screens/growth/wyrmblood_ui.h"
#include "screens/trials/dungeons_ui.h"
#include "screens/trials/vigil_font_ui.h"
#include "trials/vigil_font.h"
#include "ui/page_parking.h"
#include "ui/relic_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace game_run;
namespace wb = wyrmblood;
namespace wa = wyrmblood_awakening;

// A page with the same points in the five stats, so page(2) sums to 10.
Dict page(int64_t points) {
    return Dict{{"str", points}, {"hp", points}, {"vit", points}, {"cri", points}, {"luk", points}};
}

// Compares in byte steps and ignores alpha. The default is wide, for pixels read from a
// screenshot; checks on theme colours pass 2 instead.
bool near(Color a, Color b, int tolerance = 24) {
    auto d = [&](float x, float y) {
        return std::abs(int(Color::to_byte(x)) - int(Color::to_byte(y))) <= tolerance;
    };
    return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b);
}

// A created hero whose Wyrmblood and Vigil Font records the test writes.
struct Relics {
    // Declaration order matters: run is built from the folder and the clock's address, so both
    // come before it and are destroyed after it.
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    Relics() {
        create(run);
        game().state()["highest_stage"] = 80;
        settle();
    }
    GameState &game() { return run.game(); }
    MainScreen &screen() { return run.screen(); }
    const ContentDB *db() { return game().data().get(); }
    // Moves the manual clock by a sixtieth of a second before each frame, so time passes in fixed
    // steps. The default four frames make about 67 ms.
    void settle(int frames = 4) {
        for (int i = 0; i < frames; ++i) {
            clock.advance_ms(1000.0 / 60);
            run.frames(1);
        }
    }
    // Replaces the whole Wyrmblood record, starting from the empty one, with earned set to the
    // same amount as the ash. The tests call it before they open the window.
    void blood(List pages, int64_t ash, Dict awaken = {}) {
        Dict r = wb::empty();
        r["pages"] = std::move(pages);
        r["ash"] = ash;
        r["earned"] = ash;
        // The awaken block is written only when fields are given. They are laid over the empty
        // block, so Dict{{"step", 3}} changes the step and leaves the other defaults.
        if (!awaken.empty()) {
            Dict block = wa::empty();
            for (const auto &kv : awaken)
                block[kv.key()] = kv.value();
            r["awaken"] = std::move(block);
        }
        game().state()[wb::KEY] = std::move(r);
    }
    // Returns the first live node with this name and type, or null. Nodes queued for freeing are
    // skipped, so a window that has just been rebuilt does not yield its old controls; a node of
    // the right name but the wrong type is passed over.
    template <class T = Control> T *find(std::string_view name) {
        for (Node *n : page_parking::live(&screen()))
            if (n->name() == name && !n->queued_for_freeing())
                if (auto *t = dynamic_cast<T *>(n))
                    return t;
        return nullptr;
    }
    // Presses a control through the pointer input, as a player would, instead of calling its
    // handler. A failed assertion leaves only this helper and the test goes on, so later checks
    // may fail as well.
    void tap(std::string_view name) {
        Control *c = find(name);
        ASSERT_TRUE(c) << name;
        // A control inside the modal's scroll area may be out of view. It is scrolled in and given
        // two frames before its position is read, because scrolling changes its global rectangle.
        if (auto *scroll = screen().modal_scroll(); scroll && scroll->is_ancestor_of(c)) {
            scroll->ensure_control_visible(c);
            run.frames(2);
        }
        const Vec2 at = c->global_rect().position + c->global_rect().size * 0.5f;
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        settle(2);
    }
    // The name of the open modal, or an empty string when there is none.
    std::string window() {
        VBoxContainer *box = screen().modal_box();
        return box ? box->name() : "";
    }
    std::string text(std::string_view name) {
        auto *l = find<Label>(name);
        return l ? l->text() : std::string("<none>");
    }
    // Looks inside one parent, for names that repeat: the statues each have their own StatueValue.
    std::string text_in(std::string_view parent, std::string_view name) {
        Control *p = find(parent);
        auto *l = p ? dynamic_cast<Label *>(p->find(name)) : nullptr;
        return l ? l->text() : std::string("<none>");
    }
    // A button's caption, its own text or the glyph label a short one is drawn with.
    std::string caption(std::string_view name) {
        auto *b = find<Button>(name);
        if (!b)
            return "<none>";
        // The button's own text wins; the glyph label is read only when that text is empty.
        auto *glyph = dynamic_cast<Label *>(b->find("GlyphCaption"));
        return b->text().empty() && glyph ? glyph->text() : b->text();
    }
    // A hidden toast counts as no message, so text left in its label is not taken for a new one.
    std::string toast() {
        Label *t = screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    // The named control must exist, as the result of find is used without a check.
    Vec2 centre(std::string_view name) {
        const Rect2 r = find(name)->global_rect();
        return r.position + r.size * 0.5f;
    }
};

TEST(WyrmbloodWindow, SealedTabsShowTheirDepthAndTheShownPageIsClampedToTheOpenOnes) {
    Relics r;
    // One open page with 2 points in each stat gives the sums checked at the end: 5 * 2 = 10, out
    // of 5 * 10 = 50.
    r.blood(List{page(2)}, 0);
    // Page III from an earlier visit, when only page I is open.
    r.screen().meta()["wyrmblood_page"] = 2;
    // The page index counts from zero, so the remembered 2 lies past the single open page and has
    // to come back as 0.
    wyrmblood_ui::show(r.screen());
    r.settle();
    EXPECT_EQ(wyrmblood_ui::page_index(r.screen()), 0);
    const int64_t depths[] = {1, 5, 10, 20, 35};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto *tab = r.find<Button>("WyrmbloodTab" + std::to_string(i + 1));
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->tooltip, "Depth " + std::to_string(depths[i]));
        EXPECT_EQ(tab->disabled(), i > 0);
    }
    // An open tab is captioned with its numeral, a sealed one with the depth that opens it.
    EXPECT_EQ(r.caption("WyrmbloodTab1"), "I");
    EXPECT_EQ(r.caption("WyrmbloodTab2"), "Depth 5");
    EXPECT_EQ(r.text_in("Statue_str", "StatueValue"), "2 / 10");
    EXPECT_EQ(r.text("PlateSum"), "10 / 50");
    EXPECT_EQ(r.text("PlateTotal_cri"), "CRI  +2");
}

TEST(WyrmbloodWindow, TheStatuesStandOnThePentagonAndAFullStatReadsAmber) {
    Relics r;
    // Four stats stay at 4 and one is at the limit of 10, so the full colour can be compared with
    // an ordinary one in the same window.
    Dict full = page(4);
    full["luk"] = 10;
    r.blood(List{full}, 0);
    wyrmblood_ui::show(r.screen());
    r.settle();
    const Vec2 mid = r.centre("WyrmbloodStage");
    struct Corner {
        const char *stat;
        int dx, dy; // -1 left/above, 0 centred, 1 right/below
    } corners[] = {{"str", 0, -1}, {"hp", -1, -1}, {"cri", 1, -1}, {"vit", -1, 1}, {"luk", 1, 1}};
    const Image shot = r.run.shot("wyrmblood_statues");
    for (const Corner &c : corners) {
        SCOPED_TRACE(c.stat);
        // Statue positions are taken relative to the middle of the stage, so the check does not
        // depend on where the window sits on the screen.
        const Vec2 at = r.centre(std::string("Statue_") + c.stat) - mid;
        // An offset under 4 pixels counts as centred; beyond that only the side matters. On the
        // vertical axis a negative value is above the middle.
        EXPECT_EQ(std::abs(at.x) < 4 ? 0 : at.x < 0 ? -1 : 1, c.dx) << at.x;
        EXPECT_EQ(at.y < 0 ? -1 : 1, c.dy) << at.y;
        // Accepts distances from 164 to 244 pixels.
        EXPECT_NEAR(std::hypot(at.x, at.y), 190 + 14, 40) << "on the circle";
        // The pedestal is painted where the statue stands.
        const Vec2 stand = r.centre(std::string("Statue_") + c.stat);
        // Reads the screenshot 30 pixels below the statue's centre. near needs all three channels
        // within 4, so one channel further off is enough to show that something else is painted
        // there.
        EXPECT_FALSE(
            near(shot.get_pixel(int(stand.x), int(stand.y + 30)), Color::bytes(0x1e, 0x16, 0x11), 4));
    }
    auto *luk = dynamic_cast<Label *>(r.find("Statue_luk")->find("StatueValue"));
    auto *str = dynamic_cast<Label *>(r.find("Statue_str")->find("StatueValue"));
    ASSERT_TRUE(luk && str);
    EXPECT_EQ(luk->text(), "10 / 10");
    EXPECT_TRUE(near(luk->theme_color("font_color"), relic_stage::AMBER, 2));
    EXPECT_FALSE(near(str->theme_color("font_color"), relic_stage::AMBER, 2));
}

TEST(WyrmbloodWindow, EachRerollIsEnabledOnceTheAshEqualsItsPrice) {
    const int64_t plain = 50, advanced = 150;
    struct Case {
        int64_t ash;
        // Tries each price at one less and at the exact amount: 49 and 50 for the plain reroll,
        // 149 and 150 for the emberforge.
        bool reroll, emberforge;
    } cases[] = {
        {plain - 1, false, false}, {plain, true, false}, {advanced - 1, true, false}, {advanced, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ash);
        Relics r;
        r.blood(List{page(1)}, c.ash);
        // The prices come from the game's content. They are asserted first, so a change in the
        // data stops the test here and not as a puzzling button state.
        ASSERT_EQ(wb::cost(r.db(), 0, false), plain);
        ASSERT_EQ(wb::cost(r.db(), 0, true), advanced);
        wyrmblood_ui::show(r.screen());
        r.settle();
        EXPECT_EQ(!r.find<Button>("WyrmbloodReroll")->disabled(), c.reroll);
        EXPECT_EQ(!r.find<Button>("WyrmbloodEmberforge")->disabled(), c.emberforge);
        // The dot follows the cheaper price: with 50 ash it is already on while the emberforge is
        // still disabled.
        EXPECT_EQ(wyrmblood_ui::needs_attention(r.db(), r.game().state()), c.reroll) << "the entry's dot";
    }
}

TEST(WyrmbloodWindow, AnEmberforgeChoiceSurvivesAReopenAndEachKeepSettlesIt) {
    // Runs the whole sequence twice, once for each answer, on a new hero each time.
    for (const bool keep_new : {false, true}) {
        SCOPED_TRACE(keep_new);
        Relics r;
        // 150 ash pays for exactly one emberforge.
        r.blood(List{page(1)}, 150);
        wyrmblood_ui::show(r.screen());
        r.settle();
        r.tap("WyrmbloodEmberforge");
        // If the choice did not appear, the toast is printed with the failure, as it may hold the
        // reason for a refusal.
        ASSERT_TRUE(r.find("WyrmbloodKeepNew")) << r.toast();
        EXPECT_EQ(r.text("WyrmbloodChoiceHeading"), "PAGE I");
        EXPECT_FALSE(r.find("TabBar")) << "no tabs, rerolls or awakening while a choice waits";
        EXPECT_FALSE(r.find("WyrmbloodReroll"));
        EXPECT_FALSE(r.find("WyrmbloodAwaken"));
        EXPECT_TRUE(wyrmblood_ui::needs_attention(r.db(), r.game().state()));
        const auto waiting = wb::pending(r.db(), r.game().state());
        ASSERT_TRUE(waiting);
        // The offered roll is copied now, because the pending choice is gone once it is settled
        // and the kept page is compared with it at the end.
        const Dict roll = waiting->roll;
        // Closing the window must not settle the choice. It lives in the game state, so the
        // reopened window has to show it again.
        r.screen()._close_modal();
        r.settle();
        wyrmblood_ui::show(r.screen());
        r.settle();
        ASSERT_TRUE(r.find("WyrmbloodKeepOld")) << "the choice waits across a reopen";
        r.tap(keep_new ? "WyrmbloodKeepNew" : "WyrmbloodKeepOld");
        EXPECT_FALSE(wb::pending(r.db(), r.game().state()));
        EXPECT_FALSE(r.toast().empty()) << "the settle's message is told";
        const Dict kept = json::list(wb::view(r.game().state()), "pages")[0].get_object();
        // Keeping the new roll must store exactly what was offered; keeping the old must leave the
        // page at 1 point per stat, as it was written at the start.
        EXPECT_EQ(kept, keep_new ? roll : page(1));
        EXPECT_TRUE(r.find("WyrmbloodReroll")) << "back on the page";
    }
}

TEST(WyrmbloodWindow, WithNoPageOpenTheStatuesReadZeroAndNothingIsOffered) {
    Relics r;
    // 500 ash would cover both rerolls, so their absence below is due to there being no open page
    // and not to the price.
    r.blood(List{}, 500);
    wyrmblood_ui::show(r.screen());
    r.settle();
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(r.find<Button>("WyrmbloodTab" + std::to_string(i))->disabled());
    EXPECT_EQ(r.text_in("Statue_hp", "StatueValue"), "0 / 10");
    ASSERT_TRUE(r.find("WyrmbloodSealed"));
    EXPECT_EQ(r.find("WyrmbloodSealed")->tooltip, "Unslain Ember · Stage 35");
    EXPECT_EQ(r.text("SealedStage"), "Stage 35");
    EXPECT_FALSE(r.find("WyrmbloodReroll"));
    EXPECT_FALSE(r.find("WyrmbloodAwaken"));
}

TEST(WyrmbloodWindow, TheAwakeningButtonOpensItsWindowSealedOrNotAndBackReturns) {
    // One page is short of the fourth, which the awakening needs; four pages just reach it.
    for (const int pages : {1, 4}) {
        SCOPED_TRACE(pages);
        Relics r;
        List all;
        for (int i = 0; i < pages; ++i)
            all.emplace_back(page(1));
        r.blood(all, 0);
        wyrmblood_ui::show(r.screen());
        r.settle();
        EXPECT_EQ(r.find("WyrmbloodAwaken")->tooltip, pages == 4 ? "AWAKENING" : "AWAKEN  ·  PAGE IV");
        EXPECT_EQ(r.text("WyrmbloodGrade"), pages == 4 ? "GRADE 1" : "IV");
        r.tap("WyrmbloodAwaken");
        EXPECT_EQ(r.window(), wyrmblood_awakening_ui::NAME);
        // The window opens in both cases. When sealed it adds a line saying so and disables both
        // ignite buttons.
        EXPECT_EQ(r.find("AwakeningSealedLine") != nullptr, pages < 4);
        EXPECT_EQ(r.find<Button>("IgniteOnce")->disabled(), pages < 4);
        EXPECT_EQ(r.find<Button>("RandomIgnite")->disabled(), pages < 4);
        // Back must lead to the Wyrmblood window the awakening was opened from, not close
        // everything.
        r.run.back();
        r.settle(2);
        EXPECT_EQ(r.window(), wyrmblood_ui::NAME);
    }
}

TEST(WyrmbloodPieces, ThePriceFixWidensEachTextToItsMeasureAndTheBarFillsBySegments) {
    EXPECT_EQ(relic_stage::_fixed_width(100), 104);
    // 99.2 and 100 give the same width, which fits rounding up to 100 and then adding 4.
    EXPECT_EQ(relic_stage::_fixed_width(99.2f), 104);
    Relics r;
    r.blood(List{page(1)}, 0);
    wyrmblood_ui::show(r.screen());
    r.settle();
    auto *amount = dynamic_cast<Label *>(r.find("WyrmbloodEmberforge")->find("PriceAmount"));
    ASSERT_TRUE(amount);
    // Measures the price with the label's own font and size, so the expected width holds for
    // whatever font the theme gives.
    const float measured = ui_kit::own_font(*amount)->string_width("150", amount->theme_font_size());
    EXPECT_EQ(amount->custom_minimum_size().x, relic_stage::_fixed_width(measured));
    // The fill stays between 0 and 1: 12 of 10 is full and -1 of 10 is empty. A maximum of 0
    // counts as full, with no division by zero.
    struct Bar {
        int64_t value, maximum;
        float fill;
    } bars[] = {{3, 10, 0.3f}, {12, 10, 1.0f}, {-1, 10, 0.0f}, {1, 0, 1.0f}};
    for (const Bar &b : bars)
        EXPECT_FLOAT_EQ(relic_stage::EmberBar(b.value, b.maximum).fill(), b.fill)
            << b.value << "/" << b.maximum;
}

TEST(AwakeningWindow, TheStarRowLightsAsManyStarsAsTheStepHolds) {
    for (const int64_t step : {0, 3}) {
        SCOPED_TRACE(step);
        Relics r;
        r.blood(List{page(1), page(1), page(1), page(1)}, 0, Dict{{"step", step}});
        const int64_t lit = wa::stars(r.db(), r.game().state());
        // Confirms that the step gives the same number of stars before the picture is checked
        // against it.
        ASSERT_EQ(lit, step);
        wyrmblood_awakening_ui::show(r.screen());
        r.settle();
        auto *stars = r.find<wyrmblood_awakening_ui::StarRow>("StarRow");
        ASSERT_TRUE(stars);
        const Image shot = r.run.shot("awakening_stars_" + std::to_string(step));
        int amber = 0;
        for (int i = 0; i < 5; ++i) {
            // star_centre is relative to the row, so the row's global position is added to find
            // the pixel in the screenshot.
            const Vec2 at = stars->global_rect().position + stars->star_centre(i);
            // Counts the centres painted amber, within the wide default tolerance. The count is
            // compared, not which stars are lit.
            amber += near(shot.get_pixel(int(at.x), int(at.y)), relic_stage::AMBER) ? 1 : 0;
        }
        EXPECT_EQ(amber, lit);
    }
}

TEST(AwakeningWindow, ValueTextsKeepTheirDecimalsByStatAndSize) {
    // cri and luk are shown as percentages, with more decimals when tiny: 0.0125 is 1.25%,
    // 0.000123456 is 0.012%. The others get four decimals below one, two at 12.345 and none at
    // 120, and 12345 is shortened to 12.3K. Trailing zeros are dropped, as in 0.5.
    struct Case {
        const char *stat;
        double value;
        const char *text;
    } cases[] = {
        {"cri", 0.0125, "1.25%"},    {"luk", 0.000123456, "0.012%"},
        {"str", 0.123456, "0.1235"}, {"hp", 0.5, "0.5"},
        {"str", 12.345, "12.35"},    {"vit", 120, "120"},
        {"str", 12345, "12.3K"},     {"hp", 0, "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wyrmblood_awakening_ui::_value_text(c.stat, c.value), c.text) << c.stat << " " << c.value;
}

TEST(AwakeningWindow, NowAndNextValuesShowUntilFullyAwakened) {
    Relics r;
    // Four pages unseal the awakening. The step stays at its default, and the 4 sparks show up as
    // "4 / 10".
    r.blood(List{page(1), page(1), page(1), page(1)}, 0, Dict{{"sparks", 4}});
    wyrmblood_awakening_ui::show(r.screen());
    r.settle();
    const Dict &state = r.game().state();
    // The expected texts come from the window's own helpers, where the last argument selects the
    // current value (false) or the next one (true). This checks that each label shows the right
    // one of the two.
    EXPECT_EQ(r.text_in("Statue_str", "ValueNow"),
              wyrmblood_awakening_ui::_value_text(
                  "str", wyrmblood_awakening_ui::_value(r.db(), state, "str", false)));
    EXPECT_EQ(r.text_in("Statue_str", "ValueNext"),
              wyrmblood_awakening_ui::_value_text(
                  "str", wyrmblood_awakening_ui::_value(r.db(), state, "str", true)));
    // Needed besides the text checks, which would also pass if both values were equal.
    EXPECT_GT(wyrmblood_awakening_ui::_value(r.db(), state, "str", true),
              wyrmblood_awakening_ui::_value(r.db(), state, "str", false));
    EXPECT_EQ(r.text("SparkText"), "4 / 10");
    EXPECT_EQ(r.text("AwakeningGrade"), "GRADE 1");
    EXPECT_EQ(r.text("IgniteOnceOdds"), "100%");
}

TEST(AwakeningWindow, TooLittleCinderForTheRandomPriceLightsOnlyIgniteOnceAndItsTapIsRefused) {
    Relics r;
    r.blood(List{page(1), page(1), page(1), page(1)}, 0, Dict{{"cinder", 20}, {"cost_index", 1}});
    const Dict &state = r.game().state();
    // 20 cinder has to lie between the two prices, otherwise the test proves nothing. Both sides
    // are asserted because the prices come from content.
    ASSERT_LE(wa::cost_once(r.db(), state), 20);
    ASSERT_GT(wa::cost_random(r.db(), state), 20);
    wyrmblood_awakening_ui::show(r.screen());
    r.settle();
    // The button stays enabled so that a tap gets the rule's message. The last check then confirms
    // that the refusal costs no cinder.
    EXPECT_FALSE(r.find<Button>("RandomIgnite")->disabled()) << "too little cinder still reaches the rule";
    r.tap("RandomIgnite");
    EXPECT_EQ(r.toast(), "Not enough Wyrm Cinder.");
    EXPECT_EQ(json::whole(wa::view(r.game().state()), "cinder"), 20);
}

TEST(AwakeningWindow, TheOddsWindowSignsEachGainOverItsRawWeight) {
    Relics r;
    r.blood(List{page(1), page(1), page(1), page(1)}, 0);
    wyrmblood_awakening_ui::show(r.screen());
    r.settle();
    r.tap("RandomIgniteOdds");
    ASSERT_EQ(r.window(), wyrmblood_awakening_ui::ODDS_NAME);
    const wa::Content &table = wa::doc(r.db());
    // The rows are named by their index in the content table, and a value and its weight share
    // that index. Reading the table keeps the test valid when its entries change.
    for (size_t i = 0; i < table.random_values.size(); ++i) {
        const int64_t v = table.random_values[i];
        auto *value = r.find<Label>("OddsValue" + std::to_string(i));
        ASSERT_TRUE(value);
        // A gain needs its plus sign added; std::to_string already writes the minus, and zero gets
        // no sign.
        EXPECT_EQ(value->text(), v > 0 ? "+" + std::to_string(v) : std::to_string(v));
        const Color want = v < 0 ? ui_kit::RED : v > 0 ? ui_kit::GREEN : ui_kit::BONE;
        EXPECT_TRUE(near(value->theme_color("font_color"), want, 2)) << v;
        EXPECT_EQ(r.text("OddsWeight" + std::to_string(i)), std::to_string(table.random_weights[i]) + "%");
    }
    EXPECT_EQ(wyrmblood_awakening_ui::_signed(1), "+1");
    EXPECT_EQ(wyrmblood_awakening_ui::_signed(0), "0");
    EXPECT_EQ(wyrmblood_awakening_ui::_signed(-1), "-1");
    // Closing the odds must return to the awakening window beneath, not leave the screen without a
    // modal.
    r.tap("OddsOk");
    EXPECT_EQ(r.window(), wyrmblood_awakening_ui::NAME);
}

TEST(VigilFontWindow, RequirementCountsStopAtTheNeed) {
    // The count is held between 0 and the need: 15 held of 12 reads 12/12, and -2 reads 0/10.
    struct Case {
        int64_t held, need;
        const char *text;
    } cases[] = {{15, 12, "12/12"}, {3, 12, "3/12"}, {0, 10, "0/10"}, {-2, 10, "0/10"}};
    for (const Case &c : cases)
        EXPECT_EQ(vigil_font_ui::_need_text(c.held, c.need), c.text);
}

TEST(VigilFontWindow, ABasinsButtonSaysWhatItWaitsFor) {
    // The price 115 and the depth 4 are passed in each case, so the flags alone decide the
    // caption. Retired wins over open, a full basin shows no price, and one that is not open names
    // its depth.
    struct Case {
        bool retired, open, full;
        const char *text;
    } cases[] = {{true, true, false, "SEALED"},
                 {false, true, false, "POUR\n115"},
                 {false, true, true, "FULL"},
                 {false, false, false, "DEPTH 4"}};
    for (const Case &c : cases)
        EXPECT_EQ(vigil_font_ui::_basin_caption(c.retired, c.open, c.full, 115, 4), c.text);
}

TEST(VigilFontWindow, TheCrystalsHideTheirPointsAndTheBasinsPourWhatTheOilCovers) {
    Relics r;
    Dict font = vigil_font::empty();
    // Exactly the wick's first price, so pouring it must bring the oil to 0, while the halo stays
    // out of reach.
    font["oil"] = 100;
    font["earned"] = 100;
    r.game().state()[vigil_font::KEY] = font;
    vigil_font_ui::show(r.screen());
    r.settle();
    ASSERT_EQ(r.window(), vigil_font_ui::NAME);
    EXPECT_EQ(r.text("FontRule"), vigil_font_ui::RULE_LINE);
    EXPECT_EQ(r.text_in("FontOil", "WalletAmount"), "100");
    // Taken from the rules, to know which numbers must not appear anywhere on the crystals.
    const std::vector<int64_t> points = vigil_font::crystals(r.db(), r.game().state());
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        auto *crystal = r.find<Button>("FontCrystal" + std::to_string(i));
        ASSERT_TRUE(crystal);
        EXPECT_EQ(crystal->accessible_name, "Veiled crystal " + std::to_string(i));
        // Walks the crystal's whole subtree with a stack, so a label nested at any depth is
        // checked. Each label is compared with the points of all the crystals, not just its own.
        std::vector<Node *> todo{crystal};
        while (!todo.empty()) {
            Node *n = todo.back();
            todo.pop_back();
            for (int k = 0; k < n->child_count(); ++k)
                todo.push_back(n->child(k));
            if (auto *l = dynamic_cast<Label *>(n))
                for (int64_t p : points)
                    EXPECT_NE(l->text(), std::to_string(p)) << "a crystal's points stay veiled";
        }
    }
    // Twelve Mythic spirits are needed and none is held: the chip counts 0 of 12.
    EXPECT_EQ(r.text_in("NeedMythic", "NeedCount"), "0/12");
    // The crystal can be tapped before the needs are met; the answer is a message that names the
    // missing one.
    r.tap("FontCrystal1");
    EXPECT_EQ(r.toast(), "Raise 12 Spirits to Mythic to awaken the Font.");
    // The wick's first level costs 100 and the halo's 200: one pours, the other waits.
    auto *wick = dynamic_cast<Button *>(r.find("FontBasin_wick")->find("BasinPour"));
    auto *halo = dynamic_cast<Button *>(r.find("FontBasin_halo")->find("BasinPour"));
    ASSERT_TRUE(wick && halo);
    EXPECT_EQ(r.text_in("FontBasin_wick", "BasinCaption"), "POUR\n100");
    EXPECT_FALSE(wick->disabled());
    EXPECT_EQ(r.text_in("FontBasin_halo", "BasinCaption"), "POUR\n200");
    EXPECT_TRUE(halo->disabled()) << "open but unaffordable";
    // Searched over the whole screen, this name gives the first match, and the level check below
    // confirms that it is the wick's.
    r.tap("BasinPour");
    EXPECT_EQ(vigil_font::level(r.game().state(), "wick"), 1);
    EXPECT_EQ(json::whole(vigil_font::view(r.game().state()), "oil"), 0);
    EXPECT_EQ(r.text_in("FontBasin_wick", "BasinEffect"), "Attack +1% per level +1%  ·  Lv. 1");
}

TEST(VigilFontWindow, AFullyAwakenedFontShowsOnlyItsStepsAndTheLevelCap) {
    Relics r;
    const vigil_font::Awakening &a = vigil_font::doc(r.db()).awakening;
    const int64_t steps = int64_t(a.steps.size());
    ASSERT_GT(steps, 0);
    Dict font = vigil_font::empty();
    font["earned"] = 10;
    // A step equal to the number of steps means none is left to awaken. The count comes from
    // content and is asserted above to be positive, which the use of back() below also relies on.
    font["awaken"] = Dict{{"step", steps}, {"level", 0}, {"points", 0}, {"picks", 0}};
    r.game().state()[vigil_font::KEY] = font;
    vigil_font_ui::show(r.screen());
    r.settle();
    EXPECT_TRUE(r.find("FontCapLine"));
    EXPECT_EQ(r.text("FontCapText"), "Lv +" + std::to_string(a.steps.back().level_expand));
    EXPECT_FALSE(r.find("AwakeningNeeds"));
    EXPECT_FALSE(r.find("FontCrystal1"));
}

TEST(VigilFontWindow, TheFontEntryIsOpenedByEarnedOilAndDottedWhenAnOfferingCanBeMade) {
    Relics r;
    // Builds a bare state by hand: the earned amount is also the oil held, and the spirits get
    // distinct keys so that none overwrites another. The checks take this state directly, so no
    // window is opened and the hero only supplies the content.
    auto with = [](int64_t earned, int mythic, int64_t grove) {
        Dict instances;
        for (int i = 0; i < mythic; ++i)
            instances["s" + std::to_string(i)] =
                Dict{{"id", "spirit_" + std::to_string(i)}, {"rarity", 5}, {"awakening", 6}};
        Dict font = vigil_font::empty();
        font["earned"] = earned;
        font["oil"] = earned;
        return Dict{{"vigil_font", font},
                    {"bound_lanterns", Dict{{"instances", instances}}},
                    {"dungeons", Dict{{"levels", Dict{{"vigil_grove", grove}}}}}};
    };
    struct Case {
        const char *what;
        Dict state;
        bool open, dot;
    } cases[] = {
        {"nothing earned", with(0, 12, 11), false, false},
        {"every need met", with(5000, 12, 11), true, true},
        {"one Mythic short", with(5000, 11, 11), true, false},
        {"one Grove clear short", with(5000, 12, 10), true, false},
        {"too little oil", with(999, 12, 11), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vigil_font_ui::ever_earned(c.state), c.open);
        EXPECT_EQ(vigil_font_ui::needs_attention(r.db(), c.state), c.dot);
    }
}

TEST(VigilFontWindow, TheGroveLobbysToolOpensTheFont) {
    Relics r;
    dungeons_ui::show(r.screen(), "vigil_grove");
    r.settle();
    ASSERT_TRUE(r.find("OpenVigilFont"));
    r.tap("OpenVigilFont");
    EXPECT_EQ(r.window(), vigil_font_ui::NAME);
    // The other lobby is opened over the Font, and settling lets it take its place before the tool
    // is looked for.
    dungeons_ui::show(r.screen(), "hollow_cave");
    r.settle();
    EXPECT_FALSE(r.find("OpenVigilFont")) << "only the grove's lobby has it";
}

} // namespace
