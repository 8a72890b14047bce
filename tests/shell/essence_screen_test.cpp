// The regional essence screen and its exchange window in the running game, headless: the rows below
// the cost, the shares and the slider's range, a locked exchange, a successful one and a failed save.

#include "base/files.h"
#include "engine/widgets.h"
#include "equipment/regional_essence.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/equipment/essence_ui.h"
#include "screens/equipment/soul_forge_ui.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace game_run;

// Seeds a wallet in a headless game, opens the essence screen and its exchange window by tapping
// named nodes, and compares labels, button states and the stored wallet. The constructor prepares
// the essence record before the wallet is written and then reads the unit cost from the game, so
// expected amounts follow the game's data. The pure unit helpers are tested first, and the later
// screen tests rely on the same rounding and limits.
struct EssenceRun {
    Scratch data;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    GameRun run{data.str(), DRAVIK_PACK_DIR, &faulty};
    int64_t cost = 0;
    // Pass false for open_exchange to leave the highest stage untouched, which keeps the exchange
    // locked for a new character.
    explicit EssenceRun(int64_t pale, bool open_exchange = true) {
        create(run);
        GameState &game = run.game();
        game.part<RegionalEssence>().ensure(game.state());
        if (open_exchange)
            game.state()["highest_stage"] = 25;
        // Sets the exact balance, replacing whatever the new character had.
        wallet()["essence_pale"] = pale;
        cost = json::whole(game.essence_snapshot(), "pale_cost");
    }
    // A reference into the live game state, so a write takes effect without a save. Tests that
    // write through it do so before opening the screen.
    Dict &wallet() { return json::rec_mut(json::rec_mut(run.game().state(), "regional_essence"), "wallet"); }
    void open() {
        essence_ui::show(run.screen());
        run.frames(2);
        ASSERT_TRUE(run.find(essence_ui::NAME));
    }
    // Opens the essence screen itself, so it can be called from anywhere, also after open(). It
    // does not check that the exchange window appeared, since that is for the test to decide.
    void exchange(const char *target = "essence_grave") {
        open();
        run.tap(std::string("EssenceExchange_") + target);
        run.frames(1);
    }
    std::string toast() {
        auto *row = run.find<Label>("NotificationRow");
        return row ? row->text() : "";
    }
    std::string units() { return run.find<Label>("ExchangeUnits")->text(); }
    Button *button(std::string_view name) { return run.find<Button>(name); }
};

TEST(EssenceUnits, SharesAndClampsStayWithinWhatThePaleEssencePays) {
    // Whole units are counted, so 75 at a cost of 10 pays for 7. The result is held at 1 or more,
    // and a cost of 0 gives 1 instead of a division by zero.
    EXPECT_EQ(essence_ui::most_units(75, 10), 7);
    EXPECT_EQ(essence_ui::most_units(5, 10), 1) << "never below one unit";
    EXPECT_EQ(essence_ui::most_units(5, 0), 1);
    struct Case {
        int64_t most;
        double share;
        int64_t n;
    };
    // The share is rounded down and then raised to at least 1: half of 7 is 3.5 and gives 3, while
    // a quarter of 2 is 0.5 and gives 1.
    for (const Case &c : {Case{7, 0.25, 1}, Case{7, 0.5, 3}, Case{7, 0.75, 5}, Case{7, 1.0, 7},
                          Case{1, 0.25, 1}, Case{1, 1.0, 1}, Case{2, 0.25, 1}}) {
        SCOPED_TRACE(std::to_string(c.most) + " × " + std::to_string(c.share));
        EXPECT_EQ(essence_ui::share_units(c.most, c.share), c.n);
    }
    EXPECT_EQ(essence_ui::clamp_units(0, 7), 1);
    EXPECT_EQ(essence_ui::clamp_units(9, 7), 7);
    EXPECT_EQ(essence_ui::clamp_units(4, 7), 4);
}

TEST(EssenceScreen, BelowTheCostEveryRowIsDimAndTellsTheCost) {
    EssenceRun e(5);
    e.open();
    for (const char *id : {"essence_ember", "essence_grave", "essence_shadow"}) {
        SCOPED_TRACE(id);
        Button *b = e.button(std::string("EssenceExchange_") + id);
        ASSERT_TRUE(b);
        // The row is dimmed through its metadata but not disabled, so a tap still arrives and can
        // tell the player the cost.
        EXPECT_EQ(b->get_meta("action_state").as_string(), "pending") << "dim";
        EXPECT_FALSE(b->disabled());
    }
    e.run.tap("EssenceExchange_essence_ember");
    e.run.frames(1);
    EXPECT_EQ(e.toast(), "Requires " + std::to_string(e.cost) + " Pale Essence.");
    // The refusal comes before the exchange window is opened, unlike the locked case, where the
    // window opens and confirming is refused.
    EXPECT_FALSE(e.run.find(essence_ui::EXCHANGE_NAME));
    EXPECT_TRUE(e.run.find(essence_ui::NAME));
}

TEST(EssenceScreen, TheSharesOfSevenUnitsGiveOneThreeFiveAndSeven) {
    EssenceRun e(0);
    // The cost is known only once the run exists, so the wallet is filled afterwards. The extra
    // half unit must be rounded away: at a cost of 10 the balance is 75, which still pays for 7.
    e.wallet()["essence_pale"] = 7 * e.cost + e.cost / 2;
    e.exchange();
    ASSERT_TRUE(e.run.find(essence_ui::EXCHANGE_NAME));
    // The window starts at one unit, the bottom of the range, so the arrow down has nowhere to go.
    EXPECT_EQ(e.units(), "×1");
    EXPECT_TRUE(e.button("ExchangeLess")->disabled());
    struct Case {
        const char *share, *units;
    };
    for (const Case &c : {Case{"ExchangeShare25", "×1"}, Case{"ExchangeShare50", "×3"},
                          Case{"ExchangeShare75", "×5"}, Case{"ExchangeShareMax", "×7"}}) {
        SCOPED_TRACE(c.share);
        e.run.tap(c.share);
        EXPECT_EQ(e.units(), c.units);
    }
    EXPECT_TRUE(e.button("ExchangeMore")->disabled());
    EXPECT_EQ(e.run.find<HSlider>("ExchangeSlider")->value(), 7);
    // One step down from the maximum frees the arrow up again, and both figures must follow the
    // new count of 6.
    e.run.tap("ExchangeLess");
    EXPECT_EQ(e.units(), "×6");
    EXPECT_FALSE(e.button("ExchangeMore")->disabled());
    auto *pale = dynamic_cast<Label *>(e.run.find("ExchangePale")->find("ExchangeFigure"));
    auto *gain = dynamic_cast<Label *>(e.run.find("ExchangeTarget")->find("ExchangeFigure"));
    const int64_t credit = json::whole(e.run.game().essence_snapshot(), "regional_credit");
    EXPECT_EQ(pale->text(), "-" + std::to_string(6 * e.cost));
    EXPECT_EQ(gain->text(), "+" + std::to_string(6 * credit));
}

TEST(EssenceScreen, OneAffordableUnitLocksTheSliderAndArrows) {
    EssenceRun e(0);
    // Exactly one unit is affordable, so the range runs from 1 to 1. The slider is locked by
    // ignoring the pointer, the arrows by being disabled, and the shares still work but all give
    // 1.
    e.wallet()["essence_pale"] = e.cost;
    e.exchange();
    ASSERT_TRUE(e.run.find(essence_ui::EXCHANGE_NAME));
    EXPECT_EQ(e.run.find("ExchangeSlider")->mouse_filter(), MouseFilter::Ignore);
    EXPECT_TRUE(e.button("ExchangeLess")->disabled());
    EXPECT_TRUE(e.button("ExchangeMore")->disabled());
    for (const char *share : {"ExchangeShare25", "ExchangeShare50", "ExchangeShare75", "ExchangeShareMax"}) {
        e.run.tap(share);
        EXPECT_EQ(e.units(), "×1") << share;
    }
}

TEST(EssenceScreen, ALockedExchangeStillOpensAndConfirmShowsTheRefusal) {
    EssenceRun e(1000, false);
    e.open();
    // Dim despite the large balance, because the row also reflects the lock.
    EXPECT_EQ(e.button("EssenceExchange_essence_grave")->get_meta("action_state").as_string(), "pending");
    e.exchange();
    ASSERT_TRUE(e.run.find(essence_ui::EXCHANGE_NAME));
    e.run.tap("ExchangeConfirm");
    e.run.frames(1);
    EXPECT_EQ(e.toast(), "Essence exchange is locked.");
    EXPECT_TRUE(e.run.find(essence_ui::EXCHANGE_NAME)) << "the window stays";
    // A refused confirm must leave the wallet untouched.
    EXPECT_EQ(json::whole(e.wallet(), "essence_pale"), 1000);
}

TEST(EssenceScreen, ASuccessfulExchangeReturnsWithTheNewBalances) {
    EssenceRun e(1000);
    // Starting from 4 rather than 0 shows that the gain is added to the balance instead of
    // replacing it.
    e.wallet()["essence_grave"] = 4;
    e.open();
    EXPECT_EQ(e.button("EssenceExchange_essence_grave")->get_meta("action_state").as_string(), "claim");
    e.exchange();
    e.run.tap("ExchangeShare50");
    // The expected count comes from the helpers tested above. At a cost of 10, for example, 1000
    // pays for 100 units, half is 50, and 500 pale essence would remain.
    const int64_t n = essence_ui::share_units(essence_ui::most_units(1000, e.cost), 0.5);
    const int64_t credit = json::whole(e.run.game().essence_snapshot(), "regional_credit");
    e.run.tap("ExchangeConfirm");
    e.run.frames(1);
    EXPECT_EQ(e.toast(), "Essence exchanged.");
    // Success closes the exchange and returns to the essence screen, whose labels must already
    // show the new amounts.
    ASSERT_TRUE(e.run.find(essence_ui::NAME));
    EXPECT_EQ(e.run.find<Label>("EssencePaleAmount")->text(), window_kit::fmt_num(double(1000 - n * e.cost)));
    auto *chip = dynamic_cast<Label *>(e.run.find("EssenceRow_essence_grave")->find("RewardAmount"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), std::to_string(4 + n * credit));
}

TEST(EssenceScreen, AFailedSaveKeepsTheWindowAndTheBalances) {
    EssenceRun e(100);
    e.exchange();
    e.run.tap("ExchangeShareMax");
    // Set after the share is chosen, so the fault meets the save made by confirming. It is cleared
    // before the checks, so no later write fails.
    e.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    e.run.tap("ExchangeConfirm");
    e.run.frames(1);
    e.faulty.clear();
    EXPECT_EQ(e.toast(), "Exchange could not be saved. Your essence was kept.");
    EXPECT_TRUE(e.run.find(essence_ui::EXCHANGE_NAME));
    // The wallet and the held amount on the open window are both checked, since either could keep
    // a spent balance after a failed save.
    EXPECT_EQ(json::whole(e.wallet(), "essence_pale"), 100);
    auto *held = dynamic_cast<Label *>(e.run.find("ExchangePale")->find("ExchangeHeld"));
    EXPECT_EQ(held->text(), "100");
}

TEST(EssenceScreen, SoulWeaponsLeadsToTheForge) {
    // An empty wallet must not stand in the way of the link to the forge.
    EssenceRun e(0);
    e.open();
    e.run.tap("EssenceToForge");
    e.run.frames(1);
    EXPECT_TRUE(e.run.find(soul_forge_ui::NAME));
}

} // namespace
