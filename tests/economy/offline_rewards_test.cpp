// Offline earnings: what time away adds to the pending record, what a claim pays, the presence file,
// and the guarantee of every failed save: the state as before the call, no temporary file left and no
// analytics sent.

#include "game/content_db.h"
#include "rewards/offline_reward.h"
#include "save/game_saver.h"
#include "shop/ad_items.h"
#include "support/analytics_recorder.h"
#include "support/economy_probe.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <cmath>

using test_support::GameFixture;
using Op = FaultyFileSystem::Op;

namespace {

// Ten hours in seconds, 10 × 3,600. The fixture writes this value into the balance document and
// the tests use it in their expected bounds, so content and expectations change together. The row
// that starts from 30,000 pending seconds relies on it being less than 40,800.
constexpr int64_t CAP = 36'000;

// A character on the test catalogue with the shipped automatic income and an offline cap of ten
// hours, saves on and synchronous.
struct OfflineGame {
    // The order matters. Both documents must be in root before write() and pack(), because the
    // content and the fixture are built from that pack. The base copy is taken once the stage is
    // set, and the recorder is attached last, so the exact event lists hold none of the setup's
    // own events.
    OfflineGame() {
        test_support::game_content(root);
        root.doc("data/balance.json")["offline"] = Dict{{"cap_seconds", CAP}};
        root.files["data/progression/catalogue_stage_drops_v1.json"] =
            test_support::shipped_document("data/progression/catalogue_stage_drops_v1.json");
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        f = std::make_unique<GameFixture>(nullptr, &root.pack());
        game = f->make(data);
        // With synchronous saves the result of a write is known when the call returns, so a test
        // can check the answer, the state and the disk straight after it.
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        // Some stage must be cleared for time away to earn anything; the tests that set this back
        // to 0 show the other case.
        game->state()["highest_stage"] = 5;
        // The zero point of the tests: times are given as offsets from the last_seen that new_game
        // left, not from the real clock.
        start = json::whole(game->state(), "last_seen");
        base = game->state();
        f->rec = {};
        analytics.attach(*game);
    }
    // Puts back the state and also deletes the presence file, since a stamp left by one row would
    // shorten the time away of the next. Injected faults, f->rec and the analytics list are not
    // touched; a test that needs them fresh clears them itself.
    void reset() {
        game->state() = base;
        f->disk.remove(EconomyProbe(*game).presence_path());
    }
    // The offset counts from the fixed start, not from the previous call, and may be negative.
    // Calling prepare(1300) and then prepare(1900) therefore means two moments 600 s apart.
    Dict prepare(int64_t away) { return game->prepare_offline(start + away); }
    const Dict &pending() const { return json::rec(game->state(), "offline_pending"); }
    // The save is written under this name and then renamed. Failing the rename stops a save at its
    // last step, when a temporary file may already exist and has to be removed.
    std::string tmp() const { return game->save_path() + ".tmp"; }

    // Members are destroyed in reverse order, so root, declared first, outlives the fixture that
    // was given a pointer to its pack, and the game goes before the fixture that made it.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameFixture> f;
    std::unique_ptr<GameState> game;
    int64_t start = 0;
    Dict base;
    test_support::AnalyticsRecorder analytics;
};

} // namespace

// The share is 65 % times (100 + bonus) / 100, rounded down. For 7 cubes that is 4.55, paid as 4,
// and with a bonus of 100 it is 9.1, paid as 9. The upper limits apply after the bonus: 1e15 xp
// would give 1.3e15 and is held at 1e15.
TEST(OfflineReward, ClaimSharesAreExactAndBounded) {
    struct Row {
        const char *name;
        Dict pending;
        int64_t bonus;
        Dict paid;
    };
    const Row rows[] = {
        {"65 % without a bonus", Dict{{"gold", 1000.0}, {"cubes", 7}}, 0,
         Dict{{"gold", 650.0}, {"cubes", 4}}},
        {"130 % with the advert", Dict{{"gold", 1000.0}, {"cubes", 7}}, 100,
         Dict{{"gold", 1300.0}, {"cubes", 9}}},
        {"a negative bonus is none", Dict{{"diamonds", 100}}, -50, Dict{{"diamonds", 65}}},
        {"xp near its bound stays exact", Dict{{"xp", 999'999'999'999'999}}, 0,
         Dict{{"xp", 649'999'999'999'999}}},
        {"xp of 1e15 with the advert stops at 1e15", Dict{{"xp", 1'000'000'000'000'000}}, 100,
         Dict{{"xp", 1'000'000'000'000'000}}},
        {"a currency at the cap stops at the cap", Dict{{"essence_pale", 1'000'000'000'000}}, 100,
         Dict{{"essence_pale", 1'000'000'000'000}}},
        {"absent keys stay absent", Dict{{"seconds", 600}}, 0, Dict{}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Whole records are compared, so a key added with a value of zero fails as well; this is
        // how the last row shows that seconds are not paid out.
        EXPECT_EQ(offline_reward::amounts(row.pending, row.bonus), row.paid);
    }
}

// The factor is 1 plus the part of the time away during which the blessing still runs. The third
// argument is the moment the time away begins, here 1000, so gold has 500 s left and xp, which
// ended at 900, has none.
TEST(OfflineReward, BlessingShareOfTheTimeAway) {
    Dict s{
        {"ad_items", Dict{{"version", 1}, {"used", Dict{}}, {"until", Dict{{"gold", 1500}, {"xp", 900}}}}}};
    struct Row {
        const char *id;
        double seconds;
        double factor;
    };
    // Gold over 1000 s is covered for 500 s, giving 1.5; over 400 s it is covered throughout,
    // giving 2.0. No time away must give the neutral 1.0 instead of dividing zero by zero, and ids
    // without an end time also give 1.0.
    for (const Row &row : {Row{"gold", 1000, 1.5}, Row{"gold", 400, 2.0}, Row{"xp", 1000, 1.0},
                           Row{"gold", 0, 1.0}, Row{"cube", 1000, 1.0}, Row{"iron", 1000, 1.0}}) {
        SCOPED_TRACE(std::string(row.id) + " over " + std::to_string(row.seconds));
        const double got = ad_items::offline_factor(s, row.id, 1000.0, row.seconds);
        EXPECT_DOUBLE_EQ(got, row.factor);
        EXPECT_FALSE(std::isnan(got));
    }
}

TEST(OfflinePrepare, OnlyWholeMinutesFromSixMinutesCount) {
    OfflineGame g;
    const Dict rates = g.game->offline_rates();
    // Guards the comparisons below: with another source or a rate of zero, the gold checks could
    // hold while proving nothing.
    ASSERT_EQ(json::text(rates, "source"), "catalogue_stage_auto");
    ASSERT_GT(json::num(rates, "gold_per_minute"), 0.0);
    const double gold_per_minute = json::num(rates, "gold_per_minute");
    struct Row {
        const char *name;
        int64_t away;
        int64_t seconds;
    };
    // The three rows sit on the edges: 359 s is below the minimum, 360 s is the first time that
    // pays, and 419 s is 6 whole minutes with 59 s left over that do not count.
    for (const Row &row : {Row{"5:59", 359, 0}, Row{"6:00", 360, 360}, Row{"6:59", 419, 360}}) {
        SCOPED_TRACE(row.name);
        g.reset();
        const Dict r = g.prepare(row.away);
        ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
        EXPECT_FALSE(json::flag(r, "clock_rollback"));
        EXPECT_EQ(json::whole(g.pending(), "seconds"), row.seconds);
        // Minutes are made whole first and the gold is rounded down once at the end, on the total.
        // Rounding the rate for each minute would lose up to one gold per minute.
        EXPECT_EQ(json::num(g.pending(), "gold"), std::floor(gold_per_minute * double(row.seconds / 60)));
        EXPECT_EQ(json::rec(r, "pending"), g.pending());
        // The save clock moves by the full time even when nothing was paid. The 59 s left over at
        // 6:59 are therefore not carried into the next absence.
        EXPECT_EQ(json::whole(g.game->state(), "last_seen"), g.start + row.away);
    }
    // These checks read what the last row left behind, 419 s away, which is why the cubes are 6
    // minutes' worth.
    EXPECT_EQ(json::text(g.pending(), "formula_revision"), "catalogue_offline_v3");
    EXPECT_EQ(json::whole(g.pending(), "stage"), 5);
    EXPECT_EQ(json::whole(g.pending(), "cubes"), 6 * json::whole(rates, "cubes_per_minute"));
}

TEST(OfflinePrepare, CapAndWhatIsAlreadyPending) {
    OfflineGame g;
    g.game->state()["offline_pending"] = Dict{{"gold", 0.0}, {"seconds", 30'000}};
    // The cap bounds the total, not each absence: 30,000 + 10,800 would be 40,800 and is cut to
    // 36,000.
    g.prepare(3 * 3600);
    EXPECT_EQ(json::whole(g.pending(), "seconds"), CAP) << "three hours add only 6,000 s";

    g.reset();
    g.game->state()["highest_stage"] = 0;
    g.prepare(3600);
    EXPECT_TRUE(g.pending().empty()) << "nothing cleared and nothing pending: nothing";
    g.reset();
    g.game->state()["highest_stage"] = 0;
    // With no stage cleared an earlier pending amount must survive unchanged. The record is still
    // rewritten, with the source no_clear, but without a formula revision because no income was
    // worked out.
    g.game->state()["offline_pending"] = Dict{{"gold", 5.0}, {"seconds", 60}};
    g.prepare(3600);
    EXPECT_EQ(json::num(g.pending(), "gold"), 5.0) << "only what was already pending";
    EXPECT_EQ(json::whole(g.pending(), "xp"), 0);
    EXPECT_EQ(json::text(g.pending(), "source"), "no_clear");
    EXPECT_FALSE(g.pending().contains("formula_revision"));
}

TEST(OfflinePrepare, RunningBlessingsPayTheirShare) {
    OfflineGame g;
    // Read before the blessing is set, so the 1.5 below is the only place where the blessing
    // enters the expected gold.
    const double per_minute = json::num(g.game->offline_rates(), "gold_per_minute");
    g.game->state()["ad_items"] =
        Dict{{"version", 1}, {"used", Dict{}}, {"until", Dict{{"gold", g.start + 300}}}};
    // The blessing ends 300 s into an absence of 600 s, so the factor is 1 + 300 / 600 = 1.5 on
    // ten minutes of income.
    g.prepare(600);
    EXPECT_EQ(json::num(g.pending(), "gold"), std::floor(per_minute * 10.0 * 1.5));
}

// A clock set back is answered with ok and a flag, not an error. If last_seen followed it down,
// the hour already paid would count a second time once the clock was right again.
TEST(OfflinePrepare, ClockSetBackPaysNothingAndKeepsTheSaveClock) {
    OfflineGame g;
    g.prepare(3600);
    const Dict paid = g.pending();
    const Dict r = g.prepare(-7200);
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_TRUE(json::flag(r, "clock_rollback"));
    EXPECT_EQ(g.pending(), paid);
    EXPECT_EQ(json::whole(g.game->state(), "last_seen"), g.start + 3600);
}

TEST(OfflinePrepare, FailedSaveRestoresTheState) {
    OfflineGame g;
    const Dict before = g.game->state();
    g.f->faulty.fail_on(Op::Rename, g.tmp());
    const Dict r = g.prepare(3600);
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Offline earnings could not be saved. Please try again.");
    // The whole state is compared, last_seen included. Had the save clock stayed moved on after
    // the failure, the retry below would find no time left to pay.
    EXPECT_EQ(g.game->state(), before);
    EXPECT_FALSE(g.f->disk.exists(g.tmp()));
    g.f->faulty.clear();
    EXPECT_TRUE(json::flag(g.prepare(3600), "ok"));
    EXPECT_EQ(json::whole(g.pending(), "seconds"), 3600) << "the retry pays the same time";
}

TEST(OfflinePresence, StampNeverMovesBackAndTheAnchorStopsPlayTime) {
    OfflineGame g;
    ASSERT_FALSE(json::text(json::rec(g.game->state(), "player_profile"), "local_profile_id").empty());
    const int64_t noon = g.start + 1000;
    EXPECT_TRUE(g.game->record_foreground_presence(noon));
    EXPECT_EQ(EconomyProbe(*g.game).foreground_presence_anchor(), noon);
    // An earlier time is accepted with true but leaves the stored stamp alone, so callers need not
    // treat it as a failure.
    EXPECT_TRUE(g.game->record_foreground_presence(noon - 500));
    EXPECT_EQ(EconomyProbe(*g.game).foreground_presence_anchor(), noon)
        << "a later call with an earlier time";
    EXPECT_FALSE(g.f->disk.exists(EconomyProbe(*g.game).presence_path() + ".tmp"));

    // Time away starts at the later of last_seen and the presence stamp. From the stamp at start +
    // 1000 only 300 s have passed, below the six-minute minimum; from last_seen it would have been
    // 1,300 s.
    g.prepare(1000 + 300);
    EXPECT_TRUE(g.pending().empty()) << "five minutes after the last foreground moment";
    // The call above moved last_seen to start + 1300 although it paid nothing, so start + 1900
    // leaves 600 s.
    g.prepare(1000 + 300 + 600);
    EXPECT_EQ(json::whole(g.pending(), "seconds"), 600) << "counted from the presence, not the save";
}

TEST(OfflinePresence, ForeignOrDamagedFilesAreIgnored) {
    OfflineGame g;
    const std::string id = json::text(json::rec(g.game->state(), "player_profile"), "local_profile_id");
    // Chosen later than the start + 3600 used below. If a damaged file were believed, the time
    // away would begin after it ended, and the 3,600 s expected in the loop would not appear.
    const std::string stamp = std::to_string(g.start + 5000);
    // In order: another profile's id, a fraction, a number held as text, no stamp, a number too
    // large for int64_t, an array in place of an object, and JSON cut off in the middle.
    const std::string rows[] = {
        R"({"profile_id": "00000000000000000000000000000000", "last_foreground": )" + stamp + "}",
        "{\"profile_id\": \"" + id + "\", \"last_foreground\": " + stamp + ".5}",
        "{\"profile_id\": \"" + id + "\", \"last_foreground\": \"" + stamp + "\"}",
        "{\"profile_id\": \"" + id + "\"}",
        "{\"profile_id\": \"" + id + "\", \"last_foreground\": 1e300}",
        "[\"" + id + "\", " + stamp + "]",
        "{\"profile_id\": \"" + id + "\", \"last_fore",
    };
    for (const std::string &text : rows) {
        SCOPED_TRACE(text);
        g.reset();
        ASSERT_TRUE(g.f->disk.write_text(EconomyProbe(*g.game).presence_path(), text).ok);
        EXPECT_EQ(EconomyProbe(*g.game).foreground_presence_anchor(), 0);
        g.prepare(3600);
        EXPECT_EQ(json::whole(g.pending(), "seconds"), 3600);
    }
    g.reset();
    ASSERT_TRUE(g.f->disk
                    .write_text(EconomyProbe(*g.game).presence_path(),
                                "{\"profile_id\": \"" + id + "\", \"last_foreground\": -5}")
                    .ok);
    EXPECT_EQ(EconomyProbe(*g.game).foreground_presence_anchor(), 0) << "a negative stamp reads as 0";
}

TEST(OfflinePresence, RefusalsAndFailedWrites) {
    OfflineGame g;
    const std::string tmp = EconomyProbe(*g.game).presence_path() + ".tmp";
    // The failure must leave neither the temporary file nor a presence file, so the next read
    // finds no stamp instead of half a one.
    g.f->faulty.fail_on(Op::Rename, tmp);
    EXPECT_FALSE(g.game->record_foreground_presence(g.start));
    EXPECT_FALSE(g.f->disk.exists(tmp));
    EXPECT_FALSE(g.f->disk.exists(EconomyProbe(*g.game).presence_path()));
    g.f->faulty.clear();

    g.game->set_auto_save_enabled(false);
    EXPECT_FALSE(g.game->record_foreground_presence(g.start)) << "a sandbox writes no presence";
    // Saving is switched on again so that the next refusal can come only from the empty profile
    // id, and the one after it from the empty state.
    g.game->set_auto_save_enabled(true);
    json::rec_mut(g.game->state(), "player_profile")["local_profile_id"] = "";
    EXPECT_FALSE(g.game->record_foreground_presence(g.start));
    g.game->state() = Dict{};
    EXPECT_FALSE(g.game->record_foreground_presence(g.start));
    EXPECT_EQ(EconomyProbe(*g.game).foreground_presence_anchor(), 0);
}

// Granted hours are held between 1 and 24: 0 becomes one hour and 48 becomes 86,400 s. The second
// already exceeds the ten-hour cap, which does not limit mailed time.
TEST(OfflineMail, HoursClampAndFillPending) {
    OfflineGame g;
    const Dict rates = g.game->offline_rates();
    struct Row {
        int64_t hours;
        int64_t seconds;
    };
    for (const Row &row : {Row{0, 3600}, Row{48, 86'400}, Row{3, 10'800}}) {
        SCOPED_TRACE(row.hours);
        g.reset();
        // Cleared for each row, because the check at the end expects exactly one change notice for
        // one grant.
        g.f->rec = {};
        const Dict r = g.game->grant_offline_hours(row.hours);
        EXPECT_TRUE(json::flag(r, "ok"));
        EXPECT_EQ(json::whole(r, "seconds"), row.seconds);
        EXPECT_EQ(json::whole(g.pending(), "seconds"), row.seconds);
        // offline_loot takes minutes while the record holds seconds. Comparing with it ties a
        // mailed hour to the same income as an hour away.
        const Dict loot = g.game->offline_loot(row.seconds / 60);
        EXPECT_EQ(json::num(g.pending(), "gold"), json::num(loot, "gold"));
        EXPECT_EQ(json::whole(g.pending(), "xp"), json::whole(loot, "xp"));
        EXPECT_EQ(json::whole(g.pending(), "diamonds"),
                  json::whole(rates, "diamonds_per_minute") * row.seconds / 60);
        EXPECT_EQ(g.f->rec.changed, 1);
    }
    // Twelve days come to 1,036,800 s on top of the 10,800 s left by the last row, well past the
    // bound of 36,000 + 604,800 = 640,800 s.
    for (int i = 0; i < 12; ++i)
        g.game->grant_offline_hours(24);
    EXPECT_EQ(json::whole(g.pending(), "seconds"), CAP + 7 * 86'400) << "mailed hours have their own room";
    g.game->state() = Dict{};
    EXPECT_EQ(g.game->grant_offline_hours(1), (Dict{{"ok", false}}));
}

TEST(OfflineClaim, SharesAndTheMessage) {
    OfflineGame g;
    struct Row {
        int64_t bonus;
        double gold;
        const char *message;
    };
    // A bonus of 150 must give the same payment and message as 100, since the bonus is limited to
    // 100: 1000 × 0.65 × 2 = 1300.
    const Row rows[] = {
        {0, 650.0, "Offline earnings claimed · +650 Gold · +0 Soul Splinters · +0 EXP"},
        {100, 1300.0, "Offline earnings claimed (+100%) · +1.3K Gold · +0 Soul Splinters · +0 EXP"},
        {150, 1300.0, "Offline earnings claimed (+100%) · +1.3K Gold · +0 Soul Splinters · +0 EXP"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bonus);
        g.reset();
        // Starting from an empty purse makes the gold in the state equal to the payment, so one
        // expected number serves both checks.
        g.game->state()["gold"] = 0.0;
        g.game->state()["offline_pending"] = Dict{{"gold", 1000.0}, {"seconds", 600}};
        const Dict r = g.game->claim_offline(row.bonus);
        ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
        EXPECT_EQ(json::text(r, "message"), row.message);
        EXPECT_EQ(json::num(g.game->state(), "gold"), row.gold);
        EXPECT_EQ(json::num(json::rec(r, "reward"), "gold"), row.gold);
        EXPECT_EQ(json::whole(json::rec(r, "reward"), "bonus_percent"), std::min<int64_t>(row.bonus, 100));
        EXPECT_TRUE(g.pending().empty());
    }
    // The last claim emptied the pending record, so claiming again is refused with its own message
    // and cannot pay twice.
    EXPECT_EQ(json::text(g.game->claim_offline(), "message"), "No offline earnings to claim.");
}

TEST(OfflineClaim, CreditsEveryWalletAndReportsAfterTheSave) {
    OfflineGame g;
    // At 130 % the amounts become 130 gold, 26 cubes, 52 diamonds and 39 essence, while xp is held
    // at 1e15. The checks on cubes, diamonds and essence expect totals, so they rely on a new
    // character owning none of them.
    g.game->state()["offline_pending"] =
        Dict{{"gold", 100.0}, {"ash_iron", 0},  {"xp", 1'000'000'000'000'000}, {"cubes", 20},
             {"dice", 10},    {"diamonds", 40}, {"essence_pale", 30},          {"seconds", 7200}};
    // Read before the claim, because a payment of essence must raise the revision by exactly one.
    const int64_t rev = json::whole(json::rec(g.game->state(), "regional_essence"), "revision");
    const Dict r = g.game->claim_offline(100);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    const Dict &reward = json::rec(r, "reward");
    EXPECT_EQ(json::num(g.game->state(), "xp"), 1e15) << "1e15 with the advert stays at its bound";
    EXPECT_EQ(json::whole(json::rec(g.game->state(), "equipment_collection"), "cubes"), 26);
    EXPECT_EQ(json::whole(json::rec(g.game->state(), "wallets"), "diamond"), 52);
    const Dict &essence = json::rec(g.game->state(), "regional_essence");
    EXPECT_EQ(json::whole(json::rec(essence, "wallet"), "essence_pale"), 39);
    EXPECT_EQ(json::whole(essence, "revision"), rev + 1);
    EXPECT_EQ(json::whole(reward, "dice"), 0)
        << "the Oath Sigils credited: none before the inscriptions open";
    EXPECT_EQ(json::whole(reward, "diamonds"), 52);
    // The list must match in full and in order: the diamond credit first, then the claim with its
    // 7,200 s and its bonus of 100.
    EXPECT_EQ(g.analytics.events,
              (std::vector<std::string>{"earn diamond 52 offline", "offline_claimed 7200 100"}));
    EXPECT_EQ(json::text(r, "message"),
              "Offline earnings claimed (+100%) · +130 Gold · +26 Soul Splinters · +1aa EXP");
}

TEST(OfflineClaim, CubesWithoutACollectionRecordStillSave) {
    OfflineGame g;
    g.game->state().erase("equipment_collection");
    // 65 % of 5 cubes is 3.25, so 3 are credited to the newly made record.
    g.game->state()["offline_pending"] = Dict{{"cubes", 5}, {"seconds", 600}};
    const Dict r = g.game->claim_offline(0);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    const Dict &collection = json::rec(g.game->state(), "equipment_collection");
    EXPECT_EQ(json::whole(collection, "version"), 1) << "a whole record, not a bare one the check refuses";
    EXPECT_EQ(json::whole(collection, "cubes"), 3);
}

TEST(OfflineClaim, FailedSaveKeepsThePendingEarnings) {
    OfflineGame g;
    // The diamonds matter here: a successful claim reports them as an event, so the empty event
    // list at the end shows that reporting waits for the save.
    g.game->state()["offline_pending"] = Dict{{"gold", 1000.0}, {"diamonds", 10}, {"seconds", 600}};
    const Dict before = g.game->state();
    g.f->faulty.fail_on(Op::Rename, g.tmp());
    const Dict r = g.game->claim_offline(100);
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Your earnings could not be saved. Please try again.");
    EXPECT_EQ(g.game->state(), before);
    EXPECT_FALSE(g.f->disk.exists(g.tmp()));
    EXPECT_TRUE(g.analytics.events.empty());
}

TEST(OfflineLoad, TimeAwayIsPendingWithoutMovingTheSaveClock) {
    OfflineGame g;
    ASSERT_TRUE(json::flag(g.game->save_game(), "ok"));
    // Read after the save instead of using g.start, so the offsets below fit whatever last_seen
    // the file really holds.
    const int64_t saved = json::whole(g.game->state(), "last_seen");
    // The device clock has moved on two hours; the load is told an hour went by.
    g.f->clock.advance_seconds(7200);
    auto fresh = g.f->make(g.data);
    Dict r = fresh->load_game(true, saved + 3600);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::whole(json::rec(r, "offline"), "seconds"), 3600);
    EXPECT_EQ(json::whole(fresh->state(), "last_seen"), saved + 3600) << "not the clock's time";

    // A second game loads from the same disk at the same moment. An hour counted twice would show
    // as 7,200 s.
    auto again = g.f->make(g.data);
    r = again->load_game(true, saved + 3600);
    ASSERT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::whole(json::rec(r, "offline"), "seconds"), 3600)
        << "an immediate reload pays nothing more";
    EXPECT_EQ(json::whole(again->state(), "last_seen"), saved + 3600);
}

TEST(OfflineLoad, SecondsAboveTheBoundAreLoweredToIt) {
    OfflineGame g;
    g.game->state()["offline_pending"] = Dict{{"gold", 1.0}, {"ash_iron", 0}, {"seconds", 9'000'000}};
    // Written straight to the disk, since preparing and granting both limit the seconds and could
    // not produce this value. The load must lower 9,000,000 to 640,800, the ten-hour cap plus
    // seven days of mail, and must not reject the save.
    ASSERT_TRUE(g.f->disk.write_text(g.game->save_path(), test_support::envelope(g.game->state(), 3)).ok);
    auto fresh = g.f->make(g.data);
    const Dict r = fresh->load_game(false);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message") << " "
                                     << fresh->saver().last_reject_reason();
    EXPECT_EQ(json::whole(json::rec(fresh->state(), "offline_pending"), "seconds"), CAP + 604'800);
}

namespace {

// A server clock whose sign-in has set the earliest time away that counts.
class FlooredClock : public ServerClock {
public:
    using ServerClock::ServerClock;
    // Sets the inherited value directly, so the test needs no sign-in.
    void set_floor(int64_t floor) { offline_floor_ = floor; }
};

} // namespace

TEST(OfflinePrepare, TheServersFloorLimitsTimeAway) {
    OfflineGame g;
    // Declared before the game that receives its address, so it is destroyed after it.
    FlooredClock server(g.f->clock);
    GameServices services = g.f->services;
    services.server_clock = &server;
    GameState game(services, g.data);
    game.state() = g.base;
    // The uid is held outside the state record, so copying the state does not bring it along and
    // it is taken over separately.
    GameProbe(game).uid() = GameProbe(*g.game).uid();
    server.set_floor(g.start + 3000);
    // By last_seen alone an hour has passed, but the floor at start + 3000 is later, so only the
    // final 600 s count.
    ASSERT_TRUE(json::flag(game.prepare_offline(g.start + 3600), "ok")) << game.saver().last_error();
    EXPECT_EQ(json::whole(json::rec(game.state(), "offline_pending"), "seconds"), 600);
}
