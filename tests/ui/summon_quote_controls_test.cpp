// The summon quote controls on the real game screen, headless: the buttons a quote makes, the
// columns the action grid takes at the widths players have, and the wallet row that wraps.

#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/widgets.h"
#include "game_run.h"
#include "screens/shop/summon_quote_controls.h"
#include "shell/main_screen.h"
#include "ui/button_skin_v2.h"
#include "ui/growth_visual_layout.h"

#include <gtest/gtest.h>

using namespace game_run;
namespace sq = summon_quote_controls;

namespace {

// Every currency but diamond is labelled Ember Keys, while the refusal text names Diamonds
// whatever the currency. That is why a refused ember_key quote is expected below with both names
// in its tooltip.
sq::Quote quote(int count, std::string currency = "diamond", bool ok = true) {
    sq::Quote q;
    q.count = count;
    q.cost = 1500;
    // The parameter is moved from here, so the next line must read q.currency and not currency.
    q.currency = std::move(currency);
    q.currency_label = q.currency == "diamond" ? "Diamonds" : "Ember Keys";
    q.ok = ok;
    q.message = ok ? "" : "Not enough Diamonds.";
    q.wallet = 123456;
    return q;
}

// Each test gets a game of its own, so panels and state do not carry over from one test to
// another.
class QuoteControls : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = std::make_unique<GameRun>(data_.str(), DRAVIK_PACK_DIR, nullptr, nullptr);
        create(*run_);
    }
    // The panel's width is the input under test. The screen owns the box, and the reference is
    // good until it is removed from its parent.
    VBoxContainer &panel(float width) {
        auto *box = run_->screen().make_child<VBoxContainer>("QuotePanel");
        box->set_position({0, 0});
        box->set_size({width, 0});
        return *box;
    }
    // Members are destroyed in reverse order, so the scratch data must stay declared before the
    // run that was given its path.
    Scratch data_;
    std::unique_ptr<GameRun> run_;
};

} // namespace

TEST(QuoteControlRules, ColumnsFromWidthAndCaptions) {
    struct Case {
        const char *what;
        double width;
        int buttons;
        bool wide_caption;
        int columns;
    };
    // The rows sit close on both sides of a switch: three buttons get two columns at 593 and three
    // at 593.5. A wide caption holds three buttons to two columns even at 900.
    for (const Case &c :
         {Case{"two at 380 dp stand stacked", 380, 2, false, 1},
          Case{"two at 400 dp stand side by side", 400, 2, false, 2},
          Case{"two from 393 dp", 393, 2, false, 2}, Case{"three at 593 dp", 593, 3, false, 2},
          Case{"three at 593.5 dp", 593.5, 3, false, 3},
          Case{"a wide caption keeps three to two", 900, 3, true, 2},
          Case{"never more columns than buttons", 900, 1, false, 1}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sq::grid_columns(c.width, 1, 1.375, c.buttons, c.wide_caption), c.columns);
    }
    // A third of 500 is about 167, yet 150 is already refused, so a caption has to leave some room
    // beside it.
    EXPECT_TRUE(sq::too_wide_for_three(150, 500, 1));
    EXPECT_FALSE(sq::too_wide_for_three(100, 500, 1));
    // The wallet text never takes the glyph's room.
    EXPECT_DOUBLE_EQ(sq::wallet_label_width(500, 200, true, 1), 174);
    // The label takes the smaller of its text width and the row less 26 for the glyph: 200 - 26 =
    // 174 above, and 50 here because the text is shorter.
    EXPECT_DOUBLE_EQ(sq::wallet_label_width(50, 200, true, 1), 50);
    // 10 - 26 is negative, so the width stops at 1.
    EXPECT_DOUBLE_EQ(sq::wallet_label_width(500, 10, true, 1), 1);
}

TEST_F(QuoteControls, EachQuoteMakesItsButton) {
    VBoxContainer &box = panel(500);
    std::vector<int> committed;
    sq::actions(
        run_->screen(), box, {quote(1), quote(10, "ember_key", false)},
        [&](const sq::Quote &q) { committed.push_back(q.count); }, sq::WEAPON_PREFIX);
    run_->frames(2);
    ASSERT_TRUE(run_->find("WeaponQuotedActions"));
    // A button's name ends in its quote's count, so the counts in one row must differ for each
    // button to be found.
    auto *one = run_->find<Button>("CollectionSummon_1");
    auto *ten = run_->find<Button>("CollectionSummon_10");
    ASSERT_TRUE(one && ten);
    EXPECT_FALSE(one->disabled());
    EXPECT_TRUE(ten->disabled());
    EXPECT_EQ(ten->tooltip, "1,500 Ember Keys\nNot enough Diamonds.");
    EXPECT_EQ(one->accessible_name, "SUMMON ×1 · 1,500 Diamonds");
    // Diamonds show the glyph and the bare cost; another currency writes its name out.
    EXPECT_TRUE(one->find("DiamondCurrencyGlyph"));
    EXPECT_EQ(dynamic_cast<Label *>(one->find("QuotedCost"))->text(), "1,500");
    EXPECT_FALSE(ten->find("DiamondCurrencyGlyph"));
    EXPECT_EQ(dynamic_cast<Label *>(ten->find("QuotedCost"))->text(), "1,500 Ember Keys");
    EXPECT_EQ(dynamic_cast<Label *>(one->find("QuotedCount"))->text(), "SUMMON ×1");
    // The signal is emitted directly, without a click. The callback receives the quote itself, so
    // the recorded count shows which one was committed.
    one->pressed.emit();
    EXPECT_EQ(committed, std::vector<int>{1});
    EXPECT_GE(one->custom_minimum_size().y, 56.0f);
    // The toolkit's compact plate goes only on buttons the skin did not dress.
    const bool skin = button_skin_v2::available(run_->screen().tree()->service<ResourceCache>());
    for (Button *b : {one, ten})
        EXPECT_EQ(b->find(growth_visual_layout::PLATE_NAME) != nullptr, !skin);
}

TEST_F(QuoteControls, TheGridTakesColumnsByWidth) {
    struct Case {
        const char *what;
        float width;
        std::vector<int> counts;
        int columns;
    };
    // The last two rows share the width of 620 and differ in one count, so the drop from three
    // columns to two comes from the long caption alone.
    for (const Case &c : {Case{"380 dp", 380, {1, 10}, 1}, Case{"400 dp", 400, {1, 10}, 2},
                          Case{"three short captions", 620, {1, 10, 30}, 3},
                          Case{"one caption too wide for a third", 620, {1, 10, 1000000000}, 2}}) {
        SCOPED_TRACE(c.what);
        VBoxContainer &box = panel(c.width);
        std::vector<sq::Quote> quotes;
        for (int n : c.counts)
            quotes.push_back(quote(n));
        sq::actions(run_->screen(), box, quotes, {}, "TalismanDraw");
        run_->frames(2);
        auto *grid = dynamic_cast<GridContainer *>(box.find("TalismanQuotedActions"));
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->columns(), c.columns);
        // remove_child hands back ownership and reset destroys the panel, so box dangles from here
        // on and this has to stay the last step of the loop.
        box.parent()->remove_child(&box).reset();
    }
}

TEST_F(QuoteControls, ALongWalletTextWrapsInsideItsRow) {
    VBoxContainer &box = panel(200);
    sq::Quote q = quote(1);
    // Just the label changes; the currency is still diamond, so the glyph and the diamond row
    // names stay.
    q.currency_label = "Diamonds of the far northern vaults";
    sq::wallet(run_->screen(), box, q);
    run_->frames(2);
    auto *row = dynamic_cast<Control *>(box.find("EconomyDiamondWalletRow"));
    auto *label = dynamic_cast<Label *>(box.find("EconomyDiamondWallet"));
    ASSERT_TRUE(row && label);
    EXPECT_TRUE(box.find("DiamondCurrencyGlyph"));
    // 123,456 is cut to 123.4K, not rounded to 123.5K, so the text does not promise more than the
    // wallet holds.
    EXPECT_EQ(label->text(), "Diamonds of the far northern vaults: 123.4K");
    // 26 is the glyph's share of the row, as in the width rule above, and 1 allows for rounding.
    EXPECT_LE(label->custom_minimum_size().x, row->size().x - 26 + 1);
    EXPECT_LE(row->size().x, 200.5f);
}
