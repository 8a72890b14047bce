// The advert rewards: the blessings an advert grants, the day's milestone chests, the doubled result
// with its blessing lift and the defeat panel's advert gold, their refusals, and a failed save that
// keeps nothing and reports no success.

#include "game/content_db.h"
#include "shop/ad_bonus.h"
#include "shop/ad_gold.h"
#include "shop/ad_items.h"
#include "support/analytics_recorder.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Checks what a watched advert pays: timed blessings, the day's milestone chests, doubled results
// and gold after a defeat. The fixture starts a new game at stage 3 with no gold and with
// asynchronous transaction saves off. Blessings and chests keep separate records in the state, yet
// a watch counts in both, so a grant raises the day's advert count and a doubling raises the
// blessings' watch count. Tests set up a record, call a grant or claim, then read the state and
// the message; the failure tests first arrange for the save to fail.
struct Rewards : ::testing::Test {
    test_support::GameFixture f;
    std::unique_ptr<GameState> game;
    Rewards() {
        f.services.development = true;
        game = f.make(std::make_shared<ContentDB>(f.pack));
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        game->state()["highest_stage"] = 3;
        game->state()["gold"] = 0.0;
    }
    int64_t today() const { return f.server.today(); }
    // Rounded down because until reads the end times as whole numbers; a part second here would
    // break the exact comparisons.
    double now() const { return std::floor(f.server.unix()); }
    int64_t wallet(std::string_view key) const {
        return json::whole(json::rec(game->state(), "wallets"), key);
    }
    const Dict &items() const { return json::rec(game->state(), ad_items::KEY); }
    int64_t until(std::string_view id) const { return json::whole(json::rec(items(), "until"), id); }
    // Makes writing the save's temporary file fail. Call it after any step that has to be saved.
    void fail_saves() {
        f.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
};

TEST_F(Rewards, ABlessingRunsAnHourPerAdvertUpToTwoHoursAhead) {
    const Dict first = ad_items::grant(*game, "gold");
    ASSERT_TRUE(json::flag(first, "ok"));
    EXPECT_EQ(json::text(first, "message"), "Golden Blessing · Gold x3 for 1 hour");
    EXPECT_EQ(until("gold"), now() + 3600);
    // A second advert extends the running blessing: 3600 s left plus 3600 gives 7200. A third
    // would give 10800 but is held at 7200 from now.
    ad_items::grant(*game, "gold");
    EXPECT_EQ(until("gold"), now() + 7200);
    EXPECT_TRUE(json::flag(ad_items::grant(*game, "gold"), "ok"));
    EXPECT_EQ(until("gold"), now() + 7200) << "a third watch stays at two hours";
    // The third watch added no time, yet it still counts as a use and as an advert.
    EXPECT_EQ(json::whole(json::rec(items(), "used"), "gold"), 3);
    EXPECT_EQ(ad_items::watched(game->state()), 3);
    EXPECT_EQ(ad_bonus::ads_today(game->state(), today()), 3);
    EXPECT_DOUBLE_EQ(ad_items::multiplier(game->state(), "gold", now()), 3.0);

    // 90 minutes left reach exactly two hours; an ended blessing starts from now.
    json::rec_mut(json::rec_mut(game->state(), ad_items::KEY), "until")["xp"] = now() + 5400;
    // For xp, 5400 + 3600 = 9000 is cut to 7200. The cube blessing ended 50 s ago, and its hour
    // counts from now, giving 3600 and not 3550.
    json::rec_mut(json::rec_mut(game->state(), ad_items::KEY), "until")["cube"] = now() - 50;
    ad_items::grant(*game, "xp");
    ad_items::grant(*game, "cube");
    EXPECT_EQ(until("xp"), now() + 7200);
    EXPECT_EQ(until("cube"), now() + 3600);
    // The last end is the latest among the blessings, here the two hours of gold and xp and not
    // the one hour of cube.
    EXPECT_EQ(ad_items::last_end(game->state(), now()), now() + 7200);

    const Dict equip = ad_items::grant(*game, "equip");
    EXPECT_EQ(json::text(equip, "message"), "Battlefield Blessing · Equipment drop x2 for 1 hour");
    EXPECT_DOUBLE_EQ(ad_items::multiplier(game->state(), "equip", now()), 2.0);
    EXPECT_EQ(json::text(ad_items::grant(*game, "iron"), "message"), "Unknown blessing.");

    // The limit is written straight into today's record, so the next grant is the one refused.
    json::rec_mut(json::rec_mut(game->state(), ad_items::KEY), "used")["gold"] = ad_items::DAILY_LIMIT;
    EXPECT_EQ(json::text(ad_items::grant(*game, "gold"), "message"), "Daily limit reached.");
}

TEST_F(Rewards, ANewDayEmptiesTheGrantsButKeepsRunningBlessingsAndTheWatchCount) {
    // Yesterday's record has its gold grants used up, a blessing still running for 600 s and 7
    // adverts watched. Each part must cross the day change in its own way.
    game->state()[ad_items::KEY] = Dict{{"version", 1},
                                        {"day", today() - 1},
                                        {"used", Dict{{"gold", ad_items::DAILY_LIMIT}}},
                                        {"until", Dict{{"gold", now() + 600}}},
                                        {"watched", 7}};
    // Reading with today's date already gives 0, before any grant has rewritten the record.
    EXPECT_EQ(ad_items::used_today(game->state(), "gold", today()), 0);
    ASSERT_TRUE(json::flag(ad_items::grant(*game, "gold"), "ok"));
    EXPECT_EQ(json::whole(items(), "day"), today());
    EXPECT_EQ(json::whole(json::rec(items(), "used"), "gold"), 1);
    // The running blessing outlives the day change, so the new hour is added to it: 600 + 3600 =
    // 4200.
    EXPECT_EQ(until("gold"), now() + 4200);
    EXPECT_EQ(ad_items::watched(game->state()), 8);
    EXPECT_EQ(ad_items::last_end(Dict{}, now()), 0);
}

TEST_F(Rewards, TheMilestoneChestsOpenOnceADayAtTheirAdvertCounts) {
    test_support::AnalyticsRecorder analytics(*game);
    EXPECT_EQ(json::text(ad_bonus::claim(*game, 3), "message"), "Watch more ads first.");
    // 4 is no milestone, so the chest is unknown however many adverts were watched.
    EXPECT_EQ(json::text(ad_bonus::claim(*game, 4), "message"), "Unknown chest.");
    // Ten watches reach the highest milestone, which makes the chests at 3, 6 and 10 claimable
    // together.
    for (int i = 0; i < 10; ++i)
        ad_items::count_watch(*game);
    for (int64_t n : ad_bonus::MILESTONES)
        EXPECT_TRUE(ad_bonus::claimable(game->state(), n, today())) << n;
    // Diamonds are compared with this starting amount, so the checks hold whatever a new game
    // begins with.
    const int64_t diamonds = wallet("diamond");
    const Dict ten = ad_bonus::claim(*game, 10);
    ASSERT_TRUE(json::flag(ten, "ok"));
    EXPECT_EQ(json::text(ten, "message"), "Chest opened.");
    EXPECT_EQ(json::list(ten, "rewards"), ad_bonus::milestone_rows(10));
    EXPECT_EQ(wallet("diamond"), diamonds + 800);
    EXPECT_EQ(wallet("skill_ticket"), 1);
    ASSERT_EQ(analytics.events.size(), 1u) << "the earning is reported once the chest is saved";
    EXPECT_TRUE(analytics.events[0].starts_with("earn diamond 800 "));
    // Opening the chest at 10 must not use up the lower ones; chests may be opened in any order.
    EXPECT_TRUE(ad_bonus::claimable(game->state(), 3, today()));
    EXPECT_TRUE(ad_bonus::claimable(game->state(), 6, today()));
    EXPECT_EQ(json::text(ad_bonus::claim(*game, 10), "message"), "Already opened today.");
    EXPECT_TRUE(json::flag(ad_bonus::claim(*game, 3), "ok"));
    // The chest at 3 adds 200 to the 800 already paid.
    EXPECT_EQ(wallet("diamond"), diamonds + 1000);

    // A record of yesterday reads as a fresh one.
    Dict old = json::rec(game->state(), ad_bonus::KEY);
    // Moving the date back is enough: the adverts and opened chests still stand in the record but
    // no longer count.
    old["day"] = today() - 1;
    game->state()[ad_bonus::KEY] = old;
    EXPECT_EQ(ad_bonus::ads_today(game->state(), today()), 0);
    EXPECT_FALSE(ad_bonus::is_claimed(game->state(), 10, today()));
    // The view gives the record as it reads today, and this copy is stored back with the count at
    // its cap.
    Dict capped = ad_bonus::view(game->state(), today());
    capped["ads"] = ad_bonus::ADS_CAP;
    game->state()[ad_bonus::KEY] = capped;
    ad_items::count_watch(*game);
    // One more watch at the cap leaves the count where it is.
    EXPECT_EQ(ad_bonus::ads_today(game->state(), today()), ad_bonus::ADS_CAP);
}

TEST_F(Rewards, ARunningBlessingLiftsTheDoublingUnlessTheFirstPaymentWasLifted) {
    ad_items::grant(*game, "gold");
    struct Row {
        const char *what;
        const char *kind;
        Dict reward;
        const char *caption;
        double gold;
        int64_t xp;
    };
    // The caption gives the total as a multiple of the first payment, while the gold column is the
    // extra payment. With the threefold blessing, 100 gold earns 300 more, 400 in all, hence x4.
    // If the first payment was already lifted, the extra is just the same 100 again, hence x2.
    // Experience stays at 10, as the gold blessing does not touch it.
    const Row rows[] = {
        {"gold lifted three times", "boss", Dict{{"gold", 100.0}, {"xp", 10}}, "x4", 300.0, 10},
        {"already lifted", "boss", Dict{{"gold", 100.0}, {"xp", 10}, {"scroll_applied", true}}, "x2", 100.0,
         10},
        {"no lifted row", "boss", Dict{{"xp", 10}}, "x2", 0.0, 10},
        {"a dungeon's gold", "dungeon", Dict{{"gold", 40.0}, {"cubes", 5}}, "x4", 120.0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ad_bonus::x2_caption(*game, row.kind, row.reward), row.caption);
        const List rows_paid = ad_bonus::x2_rows(row.kind, row.reward, game->state(), now());
        // Both start at zero for each row, so a reward type with no paid row reads as 0, which two
        // of the rows expect.
        double gold = 0;
        int64_t xp = 0;
        for (const Value &v : rows_paid) {
            const Dict &r = v.get_object();
            if (json::text(r, "type") == "gold")
                gold = json::num(r, "amount");
            if (json::text(r, "type") == "xp")
                xp = json::whole(r, "amount");
        }
        EXPECT_DOUBLE_EQ(gold, row.gold);
        EXPECT_EQ(xp, row.xp);
    }
    // This overload takes a state. An empty one has no running blessing, so the caption falls back
    // to x2.
    EXPECT_EQ(ad_bonus::x2_caption(Dict{}, "boss", Dict{{"gold", 100.0}}, now()), "x2");

    const int64_t watched = ad_items::watched(game->state());
    // Read before the claim; the running gold blessing must not lift the cubes, so exactly 5 are
    // added.
    const int64_t splinters = json::whole(json::rec(game->state(), "equipment_collection"), "cubes");
    const Dict paid = ad_bonus::x2_claim(*game, "dungeon", Dict{{"gold", 40.0}, {"cubes", 5}});
    ASSERT_TRUE(json::flag(paid, "ok"));
    EXPECT_EQ(json::whole(json::rec(game->state(), "equipment_collection"), "cubes"), splinters + 5);
    EXPECT_EQ(ad_items::watched(game->state()), watched + 1) << "the doubling counts its advert";
}

TEST_F(Rewards, AFailedSaveLeavesEveryAdvertRewardAsItWas) {
    // Three saved watches make the first chest claimable, so its claim gets as far as the save.
    // They must come before fail_saves.
    for (int i = 0; i < 3; ++i)
        ad_items::count_watch(*game);
    test_support::AnalyticsRecorder analytics(*game);
    // A full copy of the state, so the comparison in the loop catches any field that a failed
    // claim leaves changed, not just the reward.
    const Dict before = game->state();
    const int changed = f.rec.changed;
    fail_saves();
    struct Row {
        const char *what;
        std::function<Dict()> act;
        const char *message;
    };
    const Row rows[] = {
        {"a blessing", [&] { return ad_items::grant(*game, "gold"); }, "The blessing could not be saved."},
        {"a chest", [&] { return ad_bonus::claim(*game, 3); }, "The reward could not be saved."},
        {"a doubling",
         [&] {
             return ad_bonus::x2_claim(*game, "boss", Dict{{"gold", 10.0}});
         },
         "The reward could not be saved."},
    };
    // The rows run one after another on the same state, so each also relies on the failure before
    // it having left no trace.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Dict r = row.act();
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), row.message);
        EXPECT_EQ(game->state(), before);
    }
    // A failed save must also stay silent: no change is announced and no earning is reported.
    EXPECT_EQ(f.rec.changed, changed);
    EXPECT_TRUE(analytics.events.empty());
}

TEST(AdRecords, TheValidatorsJudgeTheShapeOfBothRecords) {
    struct Row {
        const char *what;
        const char *key;
        Value record;
        bool ok;
    };
    // A null key stands for an empty state. The other rows hold one record each, and an absent
    // record is valid, so the outcome depends on the record in the row. Claimed milestones may be
    // whole numbers stored as doubles, as 6.0 shows, but 4 is rejected because it is no milestone.
    const Row rows[] = {
        {"blessings absent", nullptr, nullptr, true},
        {"blessings whole", "ad_items", Dict{{"version", 1}, {"used", Dict{}}, {"until", Dict{}}}, true},
        {"blessings of another version", "ad_items",
         Dict{{"version", 2}, {"used", Dict{}}, {"until", Dict{}}}, false},
        {"blessings without used", "ad_items", Dict{{"version", 1}, {"until", Dict{}}}, false},
        {"blessings whose until is a list", "ad_items",
         Dict{{"version", 1}, {"used", Dict{}}, {"until", List{}}}, false},
        {"blessings not a record", "ad_items", 3, false},
        {"bonus whole", "ad_bonus", Dict{{"day", 5}, {"ads", 3}, {"x2", 0}, {"claimed", List{3, 6.0}}}, true},
        {"bonus claiming no milestone", "ad_bonus",
         Dict{{"day", 5}, {"ads", 3}, {"x2", 0}, {"claimed", List{4}}}, false},
        {"bonus with a negative count", "ad_bonus",
         Dict{{"day", 5}, {"ads", -1}, {"x2", 0}, {"claimed", List{}}}, false},
        {"bonus without claimed", "ad_bonus", Dict{{"day", 5}, {"ads", 0}, {"x2", 0}}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Dict state;
        if (row.key)
            state[row.key] = row.record;
        SaveCheck check;
        // The bonus validator runs when the blessing validator has passed, so a rejected blessing
        // record ends the check there.
        EXPECT_EQ(ad_items::valid(state, check) && ad_bonus::valid(state, check), row.ok);
    }
}

TEST_F(Rewards, ADoubleIsPaidThreeTimesADay) {
    // No blessing is running, so each double pays the plain 120 gold again, and three of them make
    // 360.
    const Dict reward{{"gold", 120.0}, {"xp", 7}};
    EXPECT_TRUE(ad_bonus::x2_available(*game, "boss", reward));
    EXPECT_EQ(ad_bonus::x2_caption(*game, "boss", reward), "x2");
    for (int i = 0; i < 3; ++i) {
        const Dict paid = ad_bonus::x2_claim(*game, "boss", reward);
        ASSERT_TRUE(json::flag(paid, "ok")) << i;
        // One row for the gold and one for the experience.
        EXPECT_EQ(json::list(paid, "rows").size(), 2u);
    }
    EXPECT_DOUBLE_EQ(json::num(game->state(), "gold"), 360.0);
    EXPECT_FALSE(ad_bonus::x2_available(*game, "boss", reward));
    // The fourth claim is refused outright, and the gold stays at 360.
    const Dict refused = ad_bonus::x2_claim(*game, "boss", reward);
    EXPECT_EQ(json::text(refused, "message"), "No more doubles today.");
    EXPECT_DOUBLE_EQ(json::num(game->state(), "gold"), 360.0);
}

TEST_F(Rewards, NothingToDoubleAndAnUnknownKindAreRefused) {
    // The two rows fail for different reasons, a known kind with an amount of zero and an unknown
    // kind with real gold, but get the same message.
    for (const auto &[kind, reward] : {std::pair<const char *, Dict>{"boss", Dict{{"gold", 0.0}}},
                                       std::pair<const char *, Dict>{"arena", Dict{{"gold", 10.0}}}}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(ad_bonus::x2_available(*game, kind, reward));
        EXPECT_EQ(json::text(ad_bonus::x2_claim(*game, kind, reward), "message"), "Nothing to double.");
    }
}

TEST_F(Rewards, AFailedSaveKeepsNeitherTheDoubleNorTheAdvertGold) {
    game->set_debug_fail_next_commit(true);
    const Dict doubled = ad_bonus::x2_claim(*game, "boss", Dict{{"gold", 50.0}});
    EXPECT_FALSE(json::flag(doubled, "ok"));
    EXPECT_EQ(json::text(doubled, "message"), "The reward could not be saved.");
    EXPECT_DOUBLE_EQ(json::num(game->state(), "gold"), 0.0);
    // The failed double must not use up one of the day's three.
    EXPECT_EQ(ad_bonus::x2_left(game->state(), today()), 3);

    // The failure is set again so that this claim meets it as well.
    game->set_debug_fail_next_commit(true);
    // The state is at stage 3 and no offer record has been written by the test. The message about
    // saving shows that the claim passed its conditions first.
    const Dict gold = ad_gold::claim_defeat(*game);
    EXPECT_FALSE(json::flag(gold, "ok"));
    EXPECT_EQ(json::text(gold, "message"), "The gold could not be saved.");
    EXPECT_DOUBLE_EQ(json::num(game->state(), "gold"), 0.0);
}

TEST_F(Rewards, TheDefeatGoldFollowsTheStageAndThePill) {
    struct Row {
        const char *what;
        int64_t highest;
        double wait;
        double shown;
        int64_t claimed;
        bool ready;
        const char *message;
    };
    // After a defeat the gold is offered if the pill is up or due within half the 600 s interval:
    // a wait of 300 is ready and 301 is not. In the last row the pill's 12 s count, although the
    // wait stands at 600.
    const Row rows[] = {
        {"no stage cleared", 0, 100, 0, 0, false, "Clear a stage first."},
        {"the daily limit reached", 3, 100, 0, ad_gold::DAILY_LIMIT, false, "Daily limit reached."},
        {"the pill far off", 3, 301, 0, 0, false, "The offer has passed."},
        {"the pill due within half its interval", 3, 300, 0, 0, true, ""},
        {"the pill up", 3, 600, 12, 0, true, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Gold goes back to zero for each row, so after a claim the purse equals the amount paid.
        game->state()["gold"] = 0.0;
        game->state()["highest_stage"] = row.highest;
        // The whole record is replaced, so a claim made in one row does not count in the next.
        game->state()["ad_gold"] = Dict{{"version", 1},
                                        {"day", today()},
                                        {"claimed", row.claimed},
                                        {"wait", row.wait},
                                        {"shown", row.shown}};
        EXPECT_EQ(ad_gold::defeat_ready(game->state(), today()), row.ready);
        const double amount = ad_gold::amount(game->state(), *game);
        const Dict claim = ad_gold::claim_defeat(*game);
        // The readiness shown to the player and the claim's answer must agree in each row.
        EXPECT_EQ(json::flag(claim, "ok"), row.ready);
        if (!row.ready) {
            EXPECT_EQ(json::text(claim, "message"), row.message);
            continue;
        }
        EXPECT_DOUBLE_EQ(json::num(game->state(), "gold"), amount);
        const Dict after = json::rec(game->state(), "ad_gold");
        EXPECT_EQ(json::whole(after, "claimed"), 1);
        // The early claim uses up the coming offer: the wait goes back to the full interval even
        // if 300 s or a visible pill were left.
        EXPECT_DOUBLE_EQ(json::num(after, "wait"), ad_gold::INTERVAL);
        EXPECT_DOUBLE_EQ(json::num(after, "shown"), 0.0);
    }
}

} // namespace
