// Advert gold: the offer's clock over driven live-battle seconds, the amount from the shipped table,
// the stage's automatic gold past it and the farming income, the claim's refusals and a save failure
// that pays nothing.

#include "base/big_number.h"
#include "game/catalogue_stage_curve.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_db.h"
#include "shop/ad_gold.h"
#include "shop/ad_items.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives the advert-gold offer through a GameState built on a test fixture with its own server
// clock and a file system that can be told to fail. Each test starts with a new character at stage
// 3 and no gold. Asynchronous transaction saves are off, so a failed save shows in the answer of
// the claim that caused it. Tests write the offer's record with set_record or let tick create it,
// then compare the record, the gold and the count of watched adverts after a tick or a claim.
struct AdGold : ::testing::Test {
    test_support::GameFixture f;
    std::unique_ptr<GameState> game;
    AdGold() {
        f.services.development = true;
        game = f.make(std::make_shared<ContentDB>(f.pack));
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        game->state()["highest_stage"] = 3;
        game->state()["gold"] = 0.0;
    }
    int64_t today() const { return f.server.today(); }
    // Looks the record up in the state on each call, so it still reads the current one after
    // set_record has replaced it.
    const Dict &record() const { return json::rec(game->state(), ad_gold::KEY); }
    // Replaces the whole record and dates it today, so no claims or times from an earlier step
    // remain.
    void set_record(double wait, double shown, int64_t claimed = 0) {
        game->state()[ad_gold::KEY] =
            Dict{{"version", 1}, {"day", today()}, {"claimed", claimed}, {"wait", wait}, {"shown", shown}};
    }
    double gold() const { return json::num(game->state(), "gold"); }
};

TEST_F(AdGold, TheOfferComesAfterLiveBattleTimeAndStaysThirtySeconds) {
    struct Step {
        double delta;
        const char *answer;
        double wait;
        double shown;
    };
    // A fresh record waits 180 s; a long frame brings the pill up with its full 30 s; the next one comes
    // 600 s after it ends.
    const Step steps[] = {
        {179.0, "", 1.0, 0.0},       {0.0, "", 1.0, 0.0},        {-5.0, "", 1.0, 0.0},
        {50.0, "appear", 0.0, 30.0}, {29.5, "", 0.0, 0.5},       {1.0, "expire", 600.0, 0.0},
        {599.0, "", 1.0, 0.0},       {1.0, "appear", 0.0, 30.0},
    };
    // The steps share this state, so each row starts where the one before ended. 179 s off the
    // first 180 leaves 1, and zero or negative time changes nothing. Time beyond a change of phase
    // is dropped: 1.0 s against the last 0.5 s of the pill still starts a full 600 s wait.
    Dict &state = game->state().edit();
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ad_gold::tick(state, today(), steps[i].delta), steps[i].answer);
        EXPECT_DOUBLE_EQ(json::num(record(), "wait"), steps[i].wait);
        EXPECT_DOUBLE_EQ(json::num(record(), "shown"), steps[i].shown);
        // Whether the pill shows must follow from the seconds it has left, with no state of its
        // own.
        EXPECT_EQ(ad_gold::showing(state), steps[i].shown > 0);
        EXPECT_DOUBLE_EQ(ad_gold::shown_left(state), steps[i].shown);
    }
}

TEST_F(AdGold, NoClockRunsBeforeAStageIsClearedOrOnceTheDayIsSpent) {
    game->state()["highest_stage"] = 0;
    EXPECT_FALSE(ad_gold::unlocked(game->state()));
    EXPECT_EQ(ad_gold::tick(game->state().edit(), today(), 500.0), "");
    // A tick before the first cleared stage must not even create the record.
    EXPECT_FALSE(game->state().contains(ad_gold::KEY));

    game->state()["highest_stage"] = 1;
    set_record(10.0, 0.0, ad_gold::DAILY_LIMIT);
    EXPECT_EQ(ad_gold::left_today(game->state(), today()), 0);
    EXPECT_EQ(ad_gold::tick(game->state().edit(), today(), 500.0), "");
    // With the day's claims spent the countdown stands still: 500 s pass and the wait is still 10.
    EXPECT_DOUBLE_EQ(json::num(record(), "wait"), 10.0);

    // A new server day gives the claims back and keeps the countdown.
    EXPECT_EQ(ad_gold::left_today(game->state(), today() + 1), ad_gold::DAILY_LIMIT);
    // The day is an argument, so the next day is tried without moving the server clock. The 4 s
    // now count, taking the wait from 10 to 6.
    EXPECT_EQ(ad_gold::tick(game->state().edit(), today() + 1, 4.0), "");
    EXPECT_DOUBLE_EQ(json::num(record(), "wait"), 6.0);
    // The tick writes the reset count into the record, whereas left_today above reads the new day
    // without any tick.
    EXPECT_EQ(json::whole(record(), "claimed"), 0);
}

TEST_F(AdGold, TheAmountIsTheTableOrTheAutomaticGoldUnlessSixFarmCyclesPayMore) {
    const ad_gold::Table &table = ad_gold::table(*game);
    ASSERT_FALSE(table.ads_gold.empty());
    // Stages count from 1, so a table of N amounts ends at stage N, and N + 1 is the first stage
    // paid from the automatic gold.
    const int64_t last = int64_t(table.ads_gold.size());
    EXPECT_DOUBLE_EQ(ad_gold::amount_for_stage(*game, 0), table.ads_gold.front()) << "stage 0 counts as 1";
    EXPECT_DOUBLE_EQ(ad_gold::amount_for_stage(*game, last), table.ads_gold.back());
    const double gold_auto = catalogue_stage_drops::auto_income(catalogue_stage_drops::table(*game->data()),
                                                                catalogue_stage_curve::curve(*game->data()),
                                                                "gold_auto", int(last + 1));
    // Past the table the amount is twenty times the stage's automatic gold, rounded down.
    EXPECT_DOUBLE_EQ(ad_gold::amount_for_stage(*game, last + 1), std::floor(20.0 * gold_auto));
    EXPECT_GT(ad_gold::amount_for_stage(*game, 1'000'000'000), 0.0) << "far past the table, no table grows";

    // These stages are the first, the two on either side of the table's end and one given by
    // number.
    for (int64_t stage : {int64_t(1), last, last + 1, int64_t(5000)}) {
        SCOPED_TRACE(stage);
        game->state()["highest_stage"] = stage;
        // The farming income is read from the game, so highest_stage must be set before this line.
        const double cycles = ad_gold::FARM_CYCLES * ad_gold::farm_cycle_gold(*game);
        // The larger amount is chosen first and rounded down after. If the stage paid 100 and six
        // farm cycles came to 130.7, the result would be 130.
        EXPECT_DOUBLE_EQ(ad_gold::amount(game->state(), *game),
                         std::floor(std::max(ad_gold::amount_for_stage(*game, stage), cycles)));
    }
}

TEST_F(AdGold, AClaimPaysThePillThatIsUpAndCountsTheWatch) {
    const struct {
        const char *what;
        int64_t highest;
        double shown;
        int64_t claimed;
        const char *message;
    } refusals[] = {
        {"no stage cleared", 0, 20, 0, "Clear a stage first."},
        {"no claims left", 3, 20, ad_gold::DAILY_LIMIT, "Daily limit reached."},
        {"no pill up", 3, 0, 0, "The offer has passed."},
    };
    // Each row breaks one condition and meets the other two, so its message can come from that
    // condition alone. A refusal must pay nothing and count no advert.
    for (const auto &row : refusals) {
        SCOPED_TRACE(row.what);
        game->state()["highest_stage"] = row.highest;
        set_record(100, row.shown, row.claimed);
        const Dict refused = ad_gold::claim(*game);
        EXPECT_FALSE(json::flag(refused, "ok"));
        EXPECT_EQ(json::text(refused, "message"), row.message);
        EXPECT_DOUBLE_EQ(gold(), 0.0);
        EXPECT_EQ(ad_items::watched(game->state()), 0);
    }

    game->state()["highest_stage"] = 3;
    set_record(0, 12);
    // Read before the claim, so the expected sum comes from the state the claim starts with.
    const double amount = ad_gold::amount(game->state(), *game);
    ASSERT_GT(amount, 0.0);
    const Dict paid = ad_gold::claim(*game);
    ASSERT_TRUE(json::flag(paid, "ok")) << json::text(paid, "message");
    EXPECT_EQ(json::text(paid, "message"), "+" + BigNumber::short_text(amount) + " Gold");
    EXPECT_DOUBLE_EQ(json::num(paid, "gold"), amount);
    EXPECT_DOUBLE_EQ(gold(), amount);
    EXPECT_EQ(json::whole(record(), "claimed"), 1);
    // Claiming ends the pill at once, though 12 s were left, and starts the full wait for the next
    // one.
    EXPECT_DOUBLE_EQ(json::num(record(), "wait"), ad_gold::INTERVAL);
    EXPECT_FALSE(ad_gold::showing(game->state()));
    EXPECT_EQ(ad_items::watched(game->state()), 1);

    // Credits stop at the gold cap.
    game->state()["gold"] = GameState::GOLD_CAP;
    set_record(0, 12);
    // At the cap the claim still succeeds, although the gold cannot rise.
    ASSERT_TRUE(json::flag(ad_gold::claim(*game), "ok"));
    EXPECT_DOUBLE_EQ(gold(), GameState::GOLD_CAP);
}

TEST_F(AdGold, AnUnsavedClaimKeepsNeitherTheGoldNorThePillsUse) {
    set_record(0, 12);
    // The fault is set on writing the save's temporary file, so the claim meets its conditions and
    // fails at the save. Gold, claim count, pill and watch count must then all read as before.
    f.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    const Dict claim = ad_gold::claim(*game);
    EXPECT_FALSE(json::flag(claim, "ok"));
    EXPECT_EQ(json::text(claim, "message"), "The gold could not be saved.");
    EXPECT_DOUBLE_EQ(gold(), 0.0);
    EXPECT_EQ(json::whole(record(), "claimed"), 0);
    EXPECT_TRUE(ad_gold::showing(game->state()));
    EXPECT_EQ(ad_items::watched(game->state()), 0);
}

TEST_F(AdGold, TheRecordCheckBoundsEveryField) {
    // Each row changes one field of this valid record, so a rejection can be put down to that
    // field. The pill's upper bound is inclusive: 30.0 passes and 30.5 does not.
    const Dict good{{"version", 1}, {"day", 20000}, {"claimed", 0}, {"wait", 180.0}, {"shown", 0.0}};
    const struct {
        const char *what;
        const char *key;
        Value value;
        bool valid;
    } rows[] = {
        {"the defaults", "wait", 180.0, true},         {"a pill up", "shown", 30.0, true},
        {"a version 2", "version", 2, false},          {"a negative wait", "wait", -1.0, false},
        {"a pill too long", "shown", 30.5, false},     {"a text day", "day", "monday", false},
        {"a text claim count", "claimed", "1", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Dict record = good;
        record[row.key] = row.value;
        // A new check for each row keeps one row's reason out of the next row's failure text.
        SaveCheck check;
        EXPECT_EQ(ad_gold::valid(Dict{{"ad_gold", record}}, check), row.valid) << check.reason;
    }
    SaveCheck check;
    // A state without the record is valid, but a record of the wrong type is not.
    EXPECT_TRUE(ad_gold::valid(Dict{}, check));
    EXPECT_FALSE(ad_gold::valid(Dict{{"ad_gold", List{}}}, check));
}

} // namespace
