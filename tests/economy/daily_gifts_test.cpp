// The daily gifts over a new character of the shipped content and a hand-driven server clock: the
// 7-day path's days in order, one a UTC day; the playtime chests, their count of time played, their
// refusals and their loot; the offline shares; the one-time community rewards. Every claim whose save
// fails leaves the state as it was.

#include "rewards/discord_reward.h"
#include "rewards/new_path.h"
#include "rewards/offline_reward.h"
#include "rewards/playtime_gifts.h"
#include "rewards/share_reward.h"
#include "shop/offers.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <limits>

using test_support::GameFixture;

namespace {

// One UTC day in milliseconds, 24 * 60 * 60 * 1000. It is a double so that a fraction of a day can
// be used, as in the half day the fixture's clock starts with.
constexpr double DAY_MS = 86'400'000.0;
// The name the fault injection matches on: a write failing under this temporary name makes the
// whole save fail.
const std::string GIFTS_TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

// A game with a new character and a clock that moves only when a test moves it. Each test, and
// each case of the looped tests, builds its own, so that no claim or played second carries over.
struct Gifts {
    Gifts() {
        // Noon of UTC day 19700. Half a day lies on either side, so whole-day steps land at noon
        // again and no test sits near the change of day.
        f.clock.set_unix_ms(19'700.5 * DAY_MS);
        game = f.make();
        // With asynchronous saves off, a claim knows within its own call whether its save worked,
        // which the rollback test depends on.
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
    }
    int64_t wallet(std::string_view key) const {
        return json::whole(json::rec(game->state(), "wallets"), key);
    }
    // Moves the clock by whole days only, so the time of day stays at noon. No time played is
    // counted by this.
    void next_day(int days = 1) { f.clock.advance_ms(days * DAY_MS); }
    // The whole state as one text with sorted keys, so that two snapshots can be compared without
    // regard to the order in which keys were written.
    std::string state_text() const { return json::print_sorted(Value(game->state().view())).text; }
    // Hands the seconds straight to the playtime count and so goes around the quarter-second limit
    // of GameState::tick; a test can add ten minutes in one call. The server clock itself does not
    // move here.
    void play(double seconds) { playtime_gifts::tick(game->state(), seconds, f.server.unix()); }
    int64_t today() const { return playtime_gifts::today(*game); }

    // Declared before the game that is made from it: members are destroyed in reverse order, so
    // the fixture outlives the game.
    GameFixture f;
    std::unique_ptr<GameState> game;
};

} // namespace

// Claims once a day through the whole path. The clock starts on day 19700, so the claims fall on
// 19700, 19701 and 19702, then after the gap on 19706 to 19709, and the path still goes from its
// day 3 to its day 4.
TEST(NewPath, SevenDaysInOrderOneAUtcDay) {
    Gifts g;
    ASSERT_TRUE(new_path::active(g.game->state())) << "a new character walks the path";
    // Indexed by day - 1. A 0 stands for a day whose rows leave the diamond wallet as it was; what
    // such a day does pay is compared through the rows themselves.
    const int64_t expected_diamonds[] = {500, 0, 1000, 0, 0, 2000, 3000};
    for (int64_t day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        const int64_t diamonds = g.wallet("diamond");
        const Dict r = new_path::claim(*g.game);
        ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
        EXPECT_EQ(json::text(r, "message"), "Reward claimed.");
        EXPECT_EQ(json::whole(r, "day"), day);
        EXPECT_EQ(json::list(r, "rewards"), new_path::rows(day));
        EXPECT_EQ(g.wallet("diamond") - diamonds, expected_diamonds[day - 1]);
        // A second claim on the same UTC day. On day 7 the finished path is reported instead of
        // the wait, since no tomorrow is left to come back for.
        EXPECT_EQ(json::text(new_path::claim(*g.game), "message"),
                  day < 7 ? "Come back tomorrow." : "This path is complete.");
        // Read after the refused second claim, so this also shows that a refusal does not move the
        // count on.
        EXPECT_EQ(new_path::claimed(g.game->state()), day);
        SaveCheck check;
        EXPECT_TRUE(new_path::valid(g.game->state(), check)) << check.reason;
        // Missed days are neither lost nor made up.
        g.next_day(day == 3 ? 4 : 1);
    }
    // The loop stepped one more day after the last claim, so the refusal below comes from the
    // finished path and not from a claim made the same day.
    EXPECT_FALSE(new_path::active(g.game->state()));
    EXPECT_EQ(json::text(new_path::claim(*g.game), "message"), "This path is complete.");
    // The record has to stay, because a state without one is read as a character that has no path
    // at all, which the next test covers.
    EXPECT_TRUE(g.game->state().contains("new_path")) << "kept after the last day";
}

// Erasing the record gives the state of a character made before the path existed. Reading it must
// yield harmless answers: inactive, 0 days claimed, nothing to claim.
TEST(NewPath, ACharacterFromBeforeThePathNeverWalksIt) {
    Gifts g;
    g.game->state().erase("new_path");
    EXPECT_FALSE(new_path::active(g.game->state()));
    EXPECT_EQ(new_path::claimed(g.game->state()), 0);
    EXPECT_FALSE(new_path::can_claim(g.game->state(), g.today()));
    EXPECT_FALSE(json::flag(new_path::claim(*g.game), "ok"));
    // The refused claim must not create the record on its way out; a fresh one would set the
    // character walking the path.
    EXPECT_FALSE(g.game->state().contains("new_path"));
}

// The counts 8 and -1 lie one step outside the seven days on either side. The other refusals cover
// a day number below the allowed range, an absent field, a number stored as text and a value that
// is no record.
TEST(NewPath, TheSaveCheckBoundsDaysAndTheLastDay) {
    struct Case {
        const char *what;
        Value record;
        bool ok;
    } cases[] = {
        {"fresh", Value(new_path::fresh()), true},
        {"done", Value(Dict{{"claimed", 7}, {"last_day", 19000}}), true},
        {"claimed 8", Value(Dict{{"claimed", 8}, {"last_day", 1}}), false},
        {"claimed -1", Value(Dict{{"claimed", -1}, {"last_day", 1}}), false},
        {"last_day -2", Value(Dict{{"claimed", 1}, {"last_day", -2}}), false},
        {"no last_day", Value(Dict{{"claimed", 1}}), false},
        {"claimed as text", Value(Dict{{"claimed", "1"}, {"last_day", 1}}), false},
        {"not a record", Value(List{}), false},
    };
    // Each record is wrapped in a state that holds nothing else, so the answer can come only from
    // the path's own check.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SaveCheck check;
        EXPECT_EQ(new_path::valid(Dict{{"new_path", c.record}}, check), c.ok) << check.reason;
    }
    // A save without the record is valid, or characters from before the path could not be loaded.
    SaveCheck check;
    EXPECT_TRUE(new_path::valid(Dict{}, check));
}

// Runs the four claims through the same steps: take a snapshot, let the save fail, compare, then
// try again with the fault removed.
TEST(DailyGifts, AFailedSaveRollsEveryClaimBack) {
    struct Case {
        const char *what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        Dict (*claim)(GameState &);
        const char *message;
    } cases[] = {
        {"new path", [](GameState &g) { return new_path::claim(g); }, "The reward could not be saved."},
        {"playtime chest", [](GameState &g) { return playtime_gifts::claim(g, 10); },
         "The reward could not be saved."},
        {"share", [](GameState &g) { return share_reward::grant(g); }, "The reward could not be saved."},
        {"discord", [](GameState &g) { return discord_reward::grant(g); }, "The reward could not be saved."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Gifts g;
        // 600 seconds are exactly the 10 minutes the first chest asks for. Without them the chest
        // would be refused for its time and the failing save would not be reached.
        g.play(600);
        // Taken after the time was played, so that any difference later can come only from the
        // claim.
        const std::string before = g.state_text();
        g.f.faulty.fail_on(FaultyFileSystem::Op::Write, GIFTS_TMP);
        const Dict r = c.claim(*g.game);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.message);
        EXPECT_EQ(g.state_text(), before);
        // With the fault gone the same claim must succeed on the same state. Had the failed try
        // left its mark, this one would be refused as already claimed.
        g.f.faulty.clear();
        EXPECT_TRUE(json::flag(c.claim(*g.game), "ok")) << "the next try pays";
    }
}

TEST(DailyGifts, EveryBuiltInRowIsPayable) {
    // The claims do not examine what the applier answers, so a row it refused would vanish unpaid.
    Gifts g;
    // One character takes the rows of all days in turn, paid directly through the applier and
    // without the claim, so its answer for each row can be seen.
    for (int64_t day = 1; day <= new_path::LAST_DAY; ++day)
        for (const Value &row : new_path::rows(day))
            EXPECT_TRUE(offers::pay(*g.game, row.as_object())) << json::print_sorted(row).text;
    // The offline_minutes rows are left out because they are not paid as they stand:
    // playtime_gifts::rewards first turns them into gold and experience at the hero's own rates.
    for (const playtime_gifts::Milestone &m : playtime_gifts::MILESTONES)
        for (size_t i = 0; i < m.count; ++i)
            if (m.rows[i].type != "offline_minutes")
                EXPECT_TRUE(
                    offers::pay(*g.game, Dict{{"type", m.rows[i].type}, {"amount", m.rows[i].amount}}))
                    << m.minutes << " " << m.rows[i].type;
}

// Follows one day's record from its first second to its upper limit and then over the change of
// day.
TEST(PlaytimeGifts, TimePlayedTodayAddsUpAndANewDayStartsOver) {
    Gifts g;
    for (int i = 0; i < 90; ++i)
        g.play(1.0);
    EXPECT_DOUBLE_EQ(json::num(playtime_gifts::view(g.game->state(), g.today()), "seconds"), 90.0);
    // Minutes are whole and cut off: 90 seconds are 1 minute, not 2.
    EXPECT_EQ(playtime_gifts::minutes_today(g.game->state(), g.today()), 1);
    // The game state steps at most a quarter second.
    g.game->tick(5.0);
    // The tick of 5 seconds counted as 0.25, so the sum is 90 + 0.25.
    EXPECT_DOUBLE_EQ(json::num(playtime_gifts::view(g.game->state(), g.today()), "seconds"), 90.25);
    // A negative step must leave the count alone rather than take time away.
    g.play(-3.0);
    EXPECT_DOUBLE_EQ(json::num(playtime_gifts::view(g.game->state(), g.today()), "seconds"), 90.25);
    // However long the step, a day's count stops at the 86,400 seconds a day has.
    g.play(1e9);
    EXPECT_DOUBLE_EQ(json::num(playtime_gifts::view(g.game->state(), g.today()), "seconds"), 86'400.0);
    // Opened so that the record holds a claimed chest, which the new day then has to clear.
    ASSERT_TRUE(json::flag(playtime_gifts::claim(*g.game, 10), "ok"));

    // Nothing has ticked on the new day yet, so the stored record is still yesterday's. It is
    // judged by its day number: its 86,400 seconds and its opened chest count for nothing today.
    g.next_day();
    EXPECT_EQ(playtime_gifts::minutes_today(g.game->state(), g.today()), 0)
        << "another day's record reads empty";
    EXPECT_EQ(json::text(playtime_gifts::claim(*g.game, 10), "message"), "Play a little longer.");
    // The first tick of the new day replaces the record: the count is 0.5 and not 86,400.5, the
    // day is today's and no chest is marked as opened.
    g.play(0.5);
    const Dict today = json::rec(g.game->state(), "playtime_gifts");
    EXPECT_DOUBLE_EQ(json::num(today, "seconds"), 0.5);
    EXPECT_EQ(json::whole(today, "day"), g.today());
    EXPECT_TRUE(json::list(today, "claimed").empty());
}

// The wait is in whole seconds, with two special answers: 0 when a chest is ready and -1 when none
// is left today.
TEST(PlaytimeGifts, TheWaitForTheNextChest) {
    Gifts g;
    EXPECT_EQ(playtime_gifts::next_wait(g.game->state(), g.today()), 600);
    // Half a second is still missing and is rounded up to 1. Rounded down it would read 0, the
    // answer for a chest that is ready.
    g.play(599.5);
    EXPECT_EQ(playtime_gifts::next_wait(g.game->state(), g.today()), 1);
    EXPECT_FALSE(playtime_gifts::claimable(g.game->state(), 10, g.today()));
    g.play(0.5);
    EXPECT_EQ(playtime_gifts::next_wait(g.game->state(), g.today()), 0);
    EXPECT_TRUE(playtime_gifts::claimable(g.game->state(), 10, g.today()));
    EXPECT_TRUE(playtime_gifts::any_claimable(g.game->state(), g.today()));
    // Together with the 600 seconds above this makes 7,800, past the 7,200 of the 120-minute
    // chest, so every milestone can be claimed.
    g.play(120 * 60);
    for (int64_t n : playtime_gifts::milestones())
        ASSERT_TRUE(json::flag(playtime_gifts::claim(*g.game, n), "ok")) << n;
    EXPECT_EQ(playtime_gifts::next_wait(g.game->state(), g.today()), -1);
    EXPECT_FALSE(playtime_gifts::any_claimable(g.game->state(), g.today()));
}

// With exactly 30 minutes played, chests 10 and 30 are due and 60 and 120 are not; 15 is no chest
// at all. Chest 30 is opened before chest 10, so the order is free.
TEST(PlaytimeGifts, EachChestsRefusalsAndLoot) {
    Gifts g;
    g.play(30 * 60);
    struct Step {
        int64_t chest;
        const char *message;
    } steps[] = {
        {15, "Unknown chest."},        {60, "Play a little longer."}, {30, "Chest opened."},
        {30, "Already opened today."}, {10, "Chest opened."},         {120, "Play a little longer."},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.chest);
        const int64_t diamonds = g.wallet("diamond");
        // Asked for before the claim, so the expected loot comes from the same state the claim
        // will see.
        const List expected = playtime_gifts::rewards(*g.game, s.chest);
        const Dict r = playtime_gifts::claim(*g.game, s.chest);
        EXPECT_EQ(json::text(r, "message"), s.message);
        if (!json::flag(r, "ok")) {
            EXPECT_EQ(g.wallet("diamond"), diamonds);
            continue;
        }
        EXPECT_EQ(json::list(r, "rewards"), expected);
        // This relies on the diamonds being the first row of each chest opened here.
        EXPECT_EQ(g.wallet("diamond") - diamonds, json::whole(expected.at(0).as_object(), "amount"));
    }
    const Dict record = json::rec(g.game->state(), "playtime_gifts");
    // The list keeps the order in which the chests were opened, not the order of their minutes.
    EXPECT_EQ(json::list(record, "claimed"), (List{30, 10}));
    EXPECT_FALSE(record.contains("claimed_late"));
    // 30 + 90 minutes reach the last chest. Its claim is written to claimed_late, a list the
    // record did not have until now.
    g.play(90 * 60);
    ASSERT_TRUE(json::flag(playtime_gifts::claim(*g.game, 120), "ok"));
    EXPECT_EQ(json::list(json::rec(g.game->state(), "playtime_gifts"), "claimed_late"), (List{120}));
}

// A chest's offline row is worth whatever the hero would earn offline at the moment of the claim,
// so the same chest pays differently before and after progress.
TEST(PlaytimeGifts, OfflineRowsFollowTheHerosRatesAtTheClaim) {
    Gifts g;
    // Before a first clear the hero earns nothing offline: the chest pays only its diamonds.
    EXPECT_EQ(playtime_gifts::rewards(*g.game, 10), (List{Dict{{"type", "diamond"}, {"amount", 150}}}));
    g.game->state()["highest_stage"] = 12;
    // The 10-minute chest is worth 30 minutes of offline earnings, hence 30 here and 10 below.
    const Dict loot = g.game->offline_loot(30);
    List expected{Dict{{"type", "diamond"}, {"amount", 150}}};
    // A share of zero makes no row, so the expected list is built under the same condition.
    if (json::num(loot, "gold") > 0)
        expected.emplace_back(Dict{{"type", "gold"}, {"amount", json::num(loot, "gold")}});
    if (json::whole(loot, "xp") > 0)
        expected.emplace_back(Dict{{"type", "xp"}, {"amount", json::whole(loot, "xp")}});
    EXPECT_EQ(playtime_gifts::rewards(*g.game, 10), expected);
    // Makes sure that both conditions above held. Otherwise the comparison could pass with
    // diamonds alone and prove nothing about the offline rows.
    EXPECT_EQ(expected.size(), 3u) << "a hero past stage 12 earns gold and experience offline";
    EXPECT_EQ(playtime_gifts::rewards(*g.game, 120), (List{Dict{{"type", "diamond"}, {"amount", 600}},
                                                           Dict{{"type", "skill_ticket"}, {"amount", 1}}}));
    EXPECT_TRUE(playtime_gifts::rewards(*g.game, 11).empty());

    // Now the claim itself is made, to show that it pays the gold the preview promised and not
    // another amount.
    g.play(600);
    const double gold = json::num(g.game->state(), "gold");
    ASSERT_TRUE(json::flag(playtime_gifts::claim(*g.game, 10), "ok"));
    EXPECT_DOUBLE_EQ(json::num(g.game->state(), "gold") - gold, json::num(loot, "gold"));
}

// Covers the record's shape and its two lists. Of the four chests only 120 may stand in
// claimed_late, while claimed takes it as well.
TEST(PlaytimeGifts, TheSaveCheck) {
    const double inf = std::numeric_limits<double>::infinity();
    // Builds a state around one record. A null for the late list leaves the key out altogether,
    // which is the usual shape and not the same as an empty list.
    auto record = [](Value claimed, Value late = nullptr, Value seconds = 10.0) {
        Dict d{{"version", 1}, {"day", 19000}, {"seconds", seconds}, {"claimed", claimed}};
        if (!late.is_null())
            d["claimed_late"] = late;
        return Dict{{"playtime_gifts", d}};
    };
    struct Case {
        const char *what;
        Dict state;
        bool ok;
    } cases[] = {
        {"absent", Dict{}, true},
        {"120 in claimed", record(List{10, 120}), true},
        {"120 in claimed_late", record(List{10}, List{120}), true},
        {"10 in claimed_late", record(List{}, List{10}), false},
        {"30 in claimed_late", record(List{}, List{30}), false},
        {"60 in claimed_late", record(List{}, List{60}), false},
        {"no milestone in claimed", record(List{15}), false},
        {"no milestone in claimed_late", record(List{}, List{90}), false},
        {"claimed_late not a list", record(List{}, Value(120)), false},
        {"no claimed list", Dict{{"playtime_gifts", Dict{{"day", 1}, {"seconds", 1.0}}}}, false},
        {"negative seconds", record(List{}, nullptr, -1.0), false},
        {"infinite seconds", record(List{}, nullptr, inf), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SaveCheck check;
        EXPECT_EQ(playtime_gifts::valid(c.state, check), c.ok) << check.reason;
    }
}

// The expected values fit 65 percent of the amount, raised by the bonus and rounded down: 3 gives
// 1.95 and so 1, and with +100 it gives 3.9 and so 3. A negative bonus counts as none, since 7 at
// -20 still pays 4, and an amount below zero pays 0.
TEST(OfflineReward, BoostedRoundsDownAtBothShares) {
    struct Case {
        double value;
        int64_t bonus;
        double paid;
    } cases[] = {
        {1000, 0, 650}, {1000, 100, 1300}, {3, 0, 1},   {3, 100, 3},  {1, 0, 0},
        {1, 100, 1},    {7, -20, 4},       {0, 100, 0}, {-5, 100, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(offline_reward::boosted(c.value, c.bonus), c.paid) << c.value << " at +" << c.bonus;
    // The same rule goes over each entry of a loot record: at no bonus the 3 dice become 1, just
    // as the single value did.
    EXPECT_EQ(offline_reward::amounts(Dict{{"gold", 1000.0}, {"dice", 3}}, 0),
              (Dict{{"gold", 650.0}, {"dice", 1}}));
    EXPECT_EQ(offline_reward::amounts(Dict{{"gold", 1000.0}, {"dice", 3}}, 100),
              (Dict{{"gold", 1300.0}, {"dice", 3}}));
    // A bonus of 100 is written as x2 and a bonus of 50 as a percentage; the first word depends on
    // whether the player is ad free.
    const std::tuple<bool, int64_t, const char *> captions[] = {{false, 100, "Watch x2"},
                                                                {true, 100, "Claim x2"},
                                                                {false, 50, "Watch  +50%"},
                                                                {true, 50, "Claim +50%"}};
    for (const auto &[ad_free, bonus, text] : captions)
        EXPECT_EQ(offline_reward::bonus_caption(ad_free, bonus), text);
}

// Both rewards keep the same rules, so one table of their functions runs them through the same
// steps.
TEST(CommunityRewards, EachPaysOnceAndOnlyToACharacter) {
    struct Module {
        const char *key;
        Dict (*grant)(GameState &);
        bool (*claimed)(const Dict &);
    } modules[] = {{"share_reward", share_reward::grant, share_reward::claimed},
                   {"discord_reward", discord_reward::grant, discord_reward::claimed}};
    for (const Module &m : modules) {
        SCOPED_TRACE(m.key);
        Gifts g;
        const int64_t diamonds = g.wallet("diamond");
        EXPECT_FALSE(m.claimed(g.game->state()));
        const Dict first = m.grant(*g.game);
        EXPECT_TRUE(json::flag(first, "ok"));
        EXPECT_EQ(json::text(first, "message"), "+5000 Diamonds");
        EXPECT_TRUE(m.claimed(g.game->state()));
        const Dict second = m.grant(*g.game);
        EXPECT_FALSE(json::flag(second, "ok"));
        EXPECT_EQ(json::text(second, "message"), "Already claimed");
        // Measured after both attempts, so the refused second one is shown to have paid nothing.
        EXPECT_EQ(g.wallet("diamond") - diamonds, 5000);
        // Both checks see a state in which only one reward was claimed, so each must also accept a
        // state without its own record.
        SaveCheck check;
        EXPECT_TRUE(share_reward::valid(g.game->state(), check) &&
                    discord_reward::valid(g.game->state(), check))
            << check.reason;

        // An empty state stands for a game in which no character has been made; the grant must
        // refuse it with its own message.
        Gifts none;
        none.game->state() = Dict{};
        EXPECT_EQ(json::text(m.grant(*none.game), "message"), "Create a character first.");
    }
    // A record that says it is not claimed passes the check and leaves the reward open.
    const Dict open{{"share_reward", Dict{{"version", 1}, {"claimed", false}}}};
    SaveCheck check;
    EXPECT_TRUE(share_reward::valid(open, check));
    // What counts is the flag inside the record, not that a record is there.
    EXPECT_FALSE(share_reward::claimed(open));
}
