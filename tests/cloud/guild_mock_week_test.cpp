// The guild function's daily gains, shop, boss and week close on every store engine, and the
// device's guild client against it.

#include "base/files.h"
#include "cloud/guild_client.h"
#include "cloud/guild_rules.h"
#include "guild_server_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>
#include <unistd.h>

using test_support::EmulatedDevice;

namespace {

// The week that holds GS_NOW, in the form used in document paths and mail ids. Some paths below
// spell it out, so a change of GS_NOW has to be followed there too.
constexpr const char *WEEK = "2026-W10";
// An attempt id is "gb" and 20 more characters, 22 in all. The boss test shows that a shorter one
// is refused.
const std::string ATTEMPT_A = "gb" + std::string(20, 'a');
const std::string ATTEMPT_B = "gb" + std::string(20, 'b');
const std::string ATTEMPT_C = "gb" + std::string(20, 'c');

// The EXP at which a guild reaches `level`.
double exp_for(int level) {
    // NEXT_EXP[l - 1] is the step from level l to the next, so level 1 gives 0 and level 4 gives
    // the sum of the first three entries. The level must not go beyond the table's length plus
    // one.
    double sum = 0;
    for (int l = 1; l < level; ++l)
        sum += double(guild_rules::NEXT_EXP[size_t(l - 1)]);
    return sum;
}

} // namespace

// An empty class that gives these tests a suite name of their own, with the shared fixture
// unchanged. A typed suite has to be registered with its engine list before its first TYPED_TEST,
// which the next line does.
template <typename Engine> class GuildWeek : public GuildServer<Engine> {};
TYPED_TEST_SUITE(GuildWeek, test_support::StoreEngines, test_support::StoreEngineNames);

TYPED_TEST(GuildWeek, CheckInCountsFromTheLevelBeforeTheGain) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    const std::string gid = this->found(lead, "Ravens");
    // Fifty EXP short of level 4, so the check-in itself lifts the guild over the line. Just exp
    // is edited; the level is worked out from it.
    this->edit("guilds/" + gid, "exp", exp_for(4) - 50);
    const Dict done = this->ok(lead, "checkin");
    // 50 coins is the gain at level 3. Had the new level been used it would be 55, which is what
    // the next day's check-in pays.
    EXPECT_EQ(json::whole(json::rec(done, "gain"), "coins"), 50);
    EXPECT_EQ(json::whole(json::rec(done, "gain"), "exp"), guild_rules::CHECKIN_EXP);
    EXPECT_EQ(json::whole(done, "coins"), guild_rules::FIRST_JOIN_COINS + 50);
    const Dict g = this->guild(gid);
    // The gain is 100 EXP: from 50 below the line to 50 above it. The stored level follows in the
    // same write.
    EXPECT_EQ(json::num(g, "exp"), exp_for(4) + 50);
    EXPECT_EQ(json::whole(g, "level"), 4);
    EXPECT_EQ(json::num(g, "beast_exp"), 50.0);
    const Dict entry = json::rec(json::rec(g, "members"), "p1");
    EXPECT_EQ(json::whole(entry, "contrib"), guild_rules::CHECKIN_CONTRIB);
    // The contribution is kept as a running total and also by date, so that a single day can be
    // told apart.
    EXPECT_EQ(json::whole(json::rec(entry, "contrib_days"), "2026-03-04"), guild_rules::CHECKIN_CONTRIB);
    EXPECT_TRUE(json::flag(json::rec(this->ok(lead, "get"), "me"), "checked_in"));

    EXPECT_EQ(this->why(lead, "checkin"), "done_today");
    // The day is a calendar day of the server and not 24 hours from the check-in: the last second
    // before GS_NEXT_DAY is still refused.
    this->set_now(GS_NEXT_DAY - 1);
    EXPECT_EQ(this->why(lead, "checkin"), "done_today");
    this->set_now(GS_NEXT_DAY);
    EXPECT_EQ(json::whole(json::rec(this->ok(lead, "checkin"), "gain"), "coins"), 55);
}

TYPED_TEST(GuildWeek, DonationsAreTwoADayAndCostDiamonds) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    // Bea's 499 diamonds are one short of the 500 a donation costs. Joining is free, so they are
    // untouched when she tries.
    EmulatedDevice &poor = this->player("p2", "Bea", 3, 499);
    const std::string gid = this->found(lead, "Ravens");
    this->join(lead, poor, gid);
    EXPECT_EQ(this->why(poor, "donate"), "diamonds");

    const Dict first = this->ok(lead, "donate");
    EXPECT_EQ(json::whole(first, "cost"), guild_rules::DONATE_COST);
    EXPECT_EQ(json::whole(first, "donations_left"), 1);
    EXPECT_EQ(json::whole(json::rec(first, "gain"), "beast"), 100);
    EXPECT_EQ(json::whole(first, "coins"), guild_rules::FIRST_JOIN_COINS + guild_rules::DONATE_COINS);
    EXPECT_EQ(json::whole(this->ok(lead, "donate"), "donations_left"), 0);
    EXPECT_EQ(this->why(lead, "donate"), "done_today");
    const List spent = json::list(this->member("p1"), "spent");
    // The founding and two donations. The refused third attempt added no spend.
    ASSERT_EQ(spent.size(), 3u);
    EXPECT_EQ(json::text(spent.back().get_object(), "what"), "guild_donate");
    // The save is older than the three spends, so they are all deducted from its 50000: 10000 for
    // the guild and twice 500.
    EXPECT_EQ(guild_mock::available(this->doc("users/p1/server/state"), this->member("p1")),
              50000 - 10000 - 1000);
    EXPECT_EQ(json::num(this->guild(gid), "exp"), 2.0 * guild_rules::DONATE_EXP);
    this->set_now(GS_NEXT_DAY);
    // The count goes back to 2 by the date alone; no call between the days had to reset it.
    EXPECT_EQ(json::whole(json::rec(this->ok(lead, "get"), "me"), "donations_left"), 2);
}

TYPED_TEST(GuildWeek, TheShopSellsWithinLevelLimitsAndCoinsByMail) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    const std::string gid = this->found(lead, "Ravens");
    EXPECT_EQ(this->why(lead, "buy", Dict{{"item", "sword_1"}}), "unknown");
    // The guild is at level 1 here. An item that does not exist is unknown, one that exists but
    // needs a higher level is locked.
    EXPECT_EQ(this->why(lead, "buy", Dict{{"item", "ember_1"}}), "locked");

    const Dict free_jade = this->ok(lead, "buy", Dict{{"item", "jade_free"}});
    EXPECT_EQ(json::whole(free_jade, "bought"), 1);
    EXPECT_EQ(json::whole(free_jade, "coins"), guild_rules::FIRST_JOIN_COINS);
    // The goods arrive as mail whose id is made of the period, the item and the purchase's number
    // in that period. The d stands before a date for a daily item. The number keeps two purchases
    // of one item from landing on the same document.
    const Dict mail = this->doc("users/p1/mail/gshop_d2026-03-04_jade_free_1");
    EXPECT_EQ(json::text(mail, "title"), "Guild shop");
    EXPECT_EQ(json::text(mail, "wallet"), "hollow_jade");
    EXPECT_EQ(json::whole(mail, "amount"), 30);
    EXPECT_EQ(json::text(mail, "kind"), "guild_shop");
    EXPECT_EQ(json::text(mail, "week"), WEEK);
    // 604800 seconds are seven days from the purchase.
    EXPECT_EQ(json::num(mail, "expire_at"), this->now() + 604800);
    EXPECT_EQ(this->why(lead, "buy", Dict{{"item", "jade_free"}}), "limit");

    this->edit("guilds/" + gid, "exp", exp_for(17));
    // Level 17 opens ember_1 but is still too low for this item.
    EXPECT_EQ(this->why(lead, "buy", Dict{{"item", "diamond_2000"}}), "locked");
    this->ok(lead, "buy", Dict{{"item", "ember_1"}});
    EXPECT_EQ(json::whole(this->ok(lead, "buy", Dict{{"item", "ember_1"}}), "bought"), 2);
    // The weekly item uses the w period, and its second purchase ends in _2.
    EXPECT_TRUE(this->has("users/p1/mail/gshop_w2026-W10_ember_1_2"));
    // Two purchases took 800 coins, 400 each; the jade before them was free.
    EXPECT_EQ(json::whole(this->member("p1"), "coins"), guild_rules::FIRST_JOIN_COINS - 800);
    // The coins are set below the price so that coins is the reason given, and not limit or
    // locked.
    this->edit("users/p1/server/guild", "coins", 99);
    EXPECT_EQ(this->why(lead, "buy", Dict{{"item", "grove_1"}}), "coins");

    // A new day: counts of the turned period read 0, and the next purchase drops them.
    this->set_now(GS_NEXT_DAY);
    // get shows counts for the current period without cleaning up: the daily jade reads 0, while
    // the weekly ember still reads 2 because the week has not turned.
    const Dict shown = json::rec(json::rec(this->ok(lead, "get"), "me"), "shop");
    EXPECT_EQ(json::whole(shown, "jade_free"), 0);
    EXPECT_EQ(json::whole(shown, "ember_1"), 2);
    this->ok(lead, "buy", Dict{{"item", "jade_free"}});
    const Dict shop = json::rec(this->member("p1"), "shop");
    // The purchase removed yesterday's entry and left the running week's alone. Dropping that one
    // as well would let a player buy weekly items again every day.
    EXPECT_FALSE(shop.contains("d2026-03-04"));
    EXPECT_TRUE(shop.contains("d2026-03-05"));
    EXPECT_TRUE(shop.contains("w2026-W10"));
}

TYPED_TEST(GuildWeek, BossAttemptsStartAndFinishOnce) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    EmulatedDevice &unsaved = this->player("p2", "Bea", -1);
    const std::string gid = this->found(lead, "Ravens");
    // Bea has no save, so she is put into the guild directly to let boss_start reach the check for
    // one.
    this->seat(gid, "p2");
    // The prefix is right but the id has seven characters. The next one has the same start
    // followed by path characters, and is refused as well.
    EXPECT_EQ(this->why(lead, "boss_start", Dict{{"attempt", "gb12345"}}), "invalid");
    EXPECT_EQ(this->why(lead, "boss_start", Dict{{"attempt", "gb12345/../x"}}), "invalid");
    EXPECT_EQ(this->why(unsaved, "boss_start", Dict{{"attempt", ATTEMPT_A}}), "no_save");

    const Dict started = this->ok(lead, "boss_start", Dict{{"attempt", ATTEMPT_A}});
    EXPECT_EQ(json::text(started, "week"), WEEK);
    EXPECT_EQ(json::whole(started, "attempts_left"), 1);
    // The week has no figure of its own for the boss, so the default hit points are used.
    EXPECT_EQ(json::num(started, "hp"), guild_mock::DEFAULT_BOSS_HP);
    EXPECT_EQ(json::whole(started, "seconds"), guild_rules::BOSS_SECONDS);
    EXPECT_FALSE(json::flag(started, "duplicate"));
    {
        const Dict before = this->picture();
        // Starting the same attempt again is a success marked duplicate. It uses up no second
        // attack, so a device that lost the first answer can just ask again.
        const Dict again = this->ok(lead, "boss_start", Dict{{"attempt", ATTEMPT_A}});
        EXPECT_TRUE(json::flag(again, "duplicate"));
        EXPECT_EQ(json::whole(again, "attempts_left"), 1);
        EXPECT_EQ(this->picture(), before);
    }
    this->ok(lead, "boss_start", Dict{{"attempt", ATTEMPT_B}});
    EXPECT_EQ(this->why(lead, "boss_start", Dict{{"attempt", ATTEMPT_C}}), "no_attempts");

    // The start of this attempt was refused, so there is nothing open to finish.
    EXPECT_EQ(this->why(lead, "boss_finish", Dict{{"attempt", ATTEMPT_C}, {"week", WEEK}, {"damage", 5}}),
              "not_open");
    struct Bad {
        const char *what;
        Value damage;
    };
    // None of these values closes the attempt: ATTEMPT_A is finished properly right after them. A
    // number sent as text is refused and not converted.
    for (const Bad &b : {Bad{"not a number", Value(std::numeric_limits<double>::quiet_NaN())},
                         Bad{"beyond any hero", Value(1e300)}, Bad{"a text", Value("9")}}) {
        EXPECT_EQ(this->why(lead, "boss_finish",
                            Dict{{"attempt", ATTEMPT_A}, {"week", WEEK}, {"damage", b.damage}}),
                  "invalid")
            << b.what;
    }
    const Dict finished =
        this->ok(lead, "boss_finish", Dict{{"attempt", ATTEMPT_A}, {"week", WEEK}, {"damage", 12.9}});
    // The fraction is dropped, so 12.9 counts as 12.
    EXPECT_EQ(json::num(finished, "damage"), 12.0);
    // The fallback is true, so an answer without the clamped field fails here too; the field has
    // to be present and false.
    EXPECT_FALSE(json::flag(finished, "clamped", true));
    EXPECT_EQ(json::num(finished, "total"), 12.0);
    EXPECT_EQ(json::num(finished, "boss_damage"), 12.0);
    {
        const Dict before = this->picture();
        const Dict again =
            this->ok(lead, "boss_finish", Dict{{"attempt", ATTEMPT_A}, {"week", WEEK}, {"damage", 1000}});
        EXPECT_TRUE(json::flag(again, "duplicate"));
        EXPECT_EQ(this->picture(), before);
    }
    EXPECT_EQ(
        json::num(this->ok(lead, "boss_finish", Dict{{"attempt", ATTEMPT_B}, {"week", WEEK}, {"damage", -5}}),
                  "damage"),
        0.0);
    const Dict boss = json::rec(this->ok(lead, "get"), "boss");
    EXPECT_EQ(json::num(boss, "damage"), 12.0);
    ASSERT_EQ(json::list(boss, "fighters").size(), 1u);
    // The attack without damage counts as an attack too. The week's close pays by the number of
    // attacks, so it must not be lost.
    EXPECT_EQ(json::whole(json::list(boss, "fighters")[0].get_object(), "attacks"), 2);

    // The next day two attacks again.
    this->set_now(GS_NEXT_DAY);
    EXPECT_EQ(json::whole(this->ok(lead, "boss_start", Dict{{"attempt", ATTEMPT_C}}), "attempts_left"), 1);
    // A finish without damage counts 0.
    EXPECT_EQ(json::num(this->ok(lead, "boss_finish", Dict{{"attempt", ATTEMPT_C}}), "damage"), 0.0);
}

TYPED_TEST(GuildWeek, AFinishWithinTheGraceCountsForTheWeekItBegan) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    this->found(lead, "Ravens");
    // Both attacks begin in the last minute of the old week. One is finished within the grace and
    // one after it.
    this->set_now(GS_WEEK_TURN - 60);
    this->ok(lead, "boss_start", Dict{{"attempt", ATTEMPT_A}});
    this->ok(lead, "boss_start", Dict{{"attempt", ATTEMPT_B}});
    this->set_now(GS_WEEK_TURN + 600);
    const Dict late =
        this->ok(lead, "boss_finish", Dict{{"attempt", ATTEMPT_A}, {"week", WEEK}, {"damage", 70}});
    EXPECT_EQ(json::text(late, "week"), WEEK);
    // The damage goes to the old week's document although the clock is already in the new week.
    EXPECT_EQ(json::num(this->doc("guild_boss/2026-W10/guilds/G0001"), "damage"), 70.0);
    // The first call after the grace closes the week; the finish after it is refused.
    this->set_now(GS_WEEK_TURN + 1200);
    // A mere list is enough to trigger the close; no timer is involved. After it the open attempt
    // is gone and the finish gets not_open.
    this->ok(lead, "list");
    EXPECT_EQ(this->why(lead, "boss_finish", Dict{{"attempt", ATTEMPT_B}, {"week", WEEK}, {"damage", 70}}),
              "not_open");
}

TYPED_TEST(GuildWeek, AClosedWeekTakesNoMoreFinishes) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    this->found(lead, "Ravens");
    this->set_now(GS_WEEK_TURN - 60);
    this->ok(lead, "boss_start", Dict{{"attempt", ATTEMPT_A}});
    this->set_now(GS_WEEK_TURN + 300);
    // The week is closed by hand while the grace still runs, 300 seconds after the turn. A finish
    // that would otherwise count now gets week_closed, so a settled result cannot change after the
    // payment.
    EXPECT_FALSE(guild_mock::close_week(this->store(), WEEK, this->now()).skipped);
    EXPECT_EQ(this->why(lead, "boss_finish", Dict{{"attempt", ATTEMPT_A}, {"week", WEEK}, {"damage", 70}}),
              "week_closed");
}

TYPED_TEST(GuildWeek, OnePlayerFightsForOneGuildAWeek) {
    EmulatedDevice &a = this->player("p1", "Ann");
    EmulatedDevice &b = this->player("p2", "Bea");
    EmulatedDevice &c = this->player("p3", "Cal");
    const std::string first = this->found(a, "Ravens");
    const std::string second = this->found(b, "Owls");
    this->join(a, c, first);
    // Starting is what ties Cal to Ravens for this week; the attack need not be finished.
    this->ok(c, "boss_start", Dict{{"attempt", ATTEMPT_A}});
    this->ok(c, "leave");
    this->advance(guild_rules::LEAVE_WAIT_S);
    this->join(b, c, second);
    // Refused after the new guild's boss document would have been made: nothing is kept.
    EXPECT_FALSE(this->has("guild_boss/2026-W10/guilds/" + second));
    EXPECT_EQ(this->why(c, "boss_start", Dict{{"attempt", ATTEMPT_B}}), "other_guild");
    // Even the attack begun for the first guild cannot be finished from the second, so its damage
    // goes to neither.
    EXPECT_EQ(this->why(c, "boss_finish", Dict{{"attempt", ATTEMPT_A}, {"week", WEEK}, {"damage", 3}}),
              "other_guild");
    // The tie ends with the week, so Cal may attack for Owls from the first second of the new one.
    this->set_now(GS_WEEK_TURN);
    this->ok(c, "boss_start", Dict{{"attempt", ATTEMPT_B}});

    // A player who joined a second guild without attacking for the first may attack.
    EmulatedDevice &d = this->player("p4", "Dag");
    this->join(a, d, first);
    this->ok(d, "leave");
    this->advance(guild_rules::LEAVE_WAIT_S);
    this->join(b, d, second);
    this->ok(d, "boss_start", Dict{{"attempt", ATTEMPT_C}});
}

namespace {

// Three guilds' week: Ravens deal 760,000 (3 marks, place 1) with two full fighters and one who
// attacked once; Owls deal 100 (place 2, no mark); Moths attack but deal nothing.
template <typename F> void play_week(F &f) {
    EmulatedDevice &a = f.player("p1", "Ann");
    EmulatedDevice &b = f.player("p2", "Bea");
    EmulatedDevice &c = f.player("p3", "Cal");
    EmulatedDevice &d = f.player("p4", "Dag");
    EmulatedDevice &e = f.player("p5", "Eve");
    const std::string ravens = f.found(a, "Ravens");
    f.join(a, b, ravens);
    f.join(a, c, ravens);
    f.found(d, "Owls");
    f.found(e, "Moths");
    // One whole attack, started and finished at once. Different players use the same attempt ids,
    // which works because an attempt is looked up for its own player.
    const auto attack = [&](EmulatedDevice &who, const std::string &attempt, double damage) {
        f.ok(who, "boss_start", Dict{{"attempt", attempt}});
        f.ok(who, "boss_finish", Dict{{"attempt", attempt}, {"week", WEEK}, {"damage", damage}});
    };
    attack(a, ATTEMPT_A, 500000);
    attack(a, ATTEMPT_B, 200000);
    // Bea's 60000 counts for her guild, making 500000 + 200000 + 60000 = 760000, although she
    // herself will earn nothing with one attack.
    attack(b, ATTEMPT_A, 60000);
    // Cal attacks twice for no damage. Cal is still a full fighter and gets the same reward as
    // Ann.
    attack(c, ATTEMPT_A, 0);
    attack(c, ATTEMPT_B, 0);
    attack(d, ATTEMPT_A, 60);
    attack(d, ATTEMPT_B, 40);
    attack(e, ATTEMPT_A, 0);
    attack(e, ATTEMPT_B, 0);
}

// What a close paid: every account's mail and guild coins, and each guild's EXP.
template <typename F> Dict paid(F &f) {
    Dict out;
    for (std::string_view uid : {"p1", "p2", "p3", "p4", "p5"}) {
        for (Dict row : f.store().rows("users/" + std::string(uid) + "/mail")) {
            // Mail from other sources, such as the shop, is left out so that two runs differ only
            // if the close paid differently.
            if (!json::text(row, "_id").starts_with("gboss_"))
                continue;
            out[std::string(uid) + "/" + json::text(row, "_id")] = std::move(row);
        }
        out[std::string(uid) + "/coins"] = json::whole(f.member(uid), "coins", 0);
    }
    // These are Ravens, Owls and Moths. Their EXP belongs in the comparison because the close adds
    // to it as well.
    for (std::string_view gid : {"G0001", "G0002", "G0003"})
        out[gid] = json::num(f.guild(gid), "exp", 0);
    return out;
}

} // namespace

TYPED_TEST(GuildWeek, TheWeekClosePaysMarksAndPlacesOnce) {
    play_week(*this);
    this->set_now(GS_WEEK_TURN + 900);
    const guild_mock::WeekClose closed = guild_mock::close_week(this->store(), WEEK, this->now());
    // stored says that this call wrote the result, skipped that the week was already settled. The
    // rest of the test reads what was written, so it stops here if nothing was.
    ASSERT_TRUE(closed.stored);
    EXPECT_FALSE(closed.skipped);
    EXPECT_EQ(closed.guilds, 3);
    // Ann, Cal, Dag and Eve each attacked twice. Eve is counted although her guild dealt nothing
    // and she gets no mail; Bea, with one attack, is not.
    EXPECT_EQ(closed.rewarded, 4) << "everyone with two attacks, paid or not";

    const Dict mail = this->doc("users/p1/mail/gboss_2026-W10");
    EXPECT_EQ(json::text(mail, "title"), "Guild boss #1");
    EXPECT_EQ(json::text(mail, "wallet"), "diamond");
    EXPECT_EQ(json::whole(mail, "amount"), 2700);
    EXPECT_EQ(json::text(mail, "kind"), "guild_boss");
    // A second currency needs a mail of its own, with the wallet added to the id. The ids hold the
    // week and no running number, so a week has just one mail of each kind per player.
    EXPECT_EQ(json::whole(this->doc("users/p1/mail/gboss_2026-W10_skill_ticket"), "amount"), 2);
    // Cal dealt no damage but gets what Ann gets: the reward depends on the guild's result and on
    // having made both attacks.
    EXPECT_EQ(json::whole(this->doc("users/p3/mail/gboss_2026-W10"), "amount"), 2700);
    const int64_t joined = guild_rules::FIRST_JOIN_COINS;
    EXPECT_EQ(json::whole(this->member("p1"), "coins"), joined + 300);
    EXPECT_EQ(json::whole(this->member("p3"), "coins"), joined + 300);
    EXPECT_FALSE(this->has("users/p2/mail/gboss_2026-W10")) << "one attack earns nothing";
    EXPECT_EQ(json::whole(this->member("p2"), "coins"), joined);
    EXPECT_EQ(json::num(this->guild("G0001"), "exp"), 1500.0);
    EXPECT_EQ(json::whole(this->guild("G0001"), "level"), 1) << "the stored level waits for the next gain";

    EXPECT_EQ(json::text(this->doc("users/p4/mail/gboss_2026-W10"), "title"), "Guild boss #2");
    EXPECT_EQ(json::whole(this->doc("users/p4/mail/gboss_2026-W10"), "amount"), 1000);
    EXPECT_EQ(json::whole(this->doc("users/p4/mail/gboss_2026-W10_skill_ticket"), "amount"), 1);
    // Second place brings diamonds and a ticket but no coins, as Owls reached no mark.
    EXPECT_EQ(json::whole(this->member("p4"), "coins"), joined);
    EXPECT_FALSE(this->has("users/p5/mail/gboss_2026-W10")) << "no damage, no place";
    EXPECT_FALSE(this->has("users/p5/mail/gboss_2026-W10_skill_ticket"));
    EXPECT_EQ(json::whole(this->member("p5"), "coins"), joined);
    EXPECT_EQ(json::text(this->doc("guild_runs/2026-W10"), "status"), "done");

    const Dict before = this->picture();
    // A second close finds the run marked done and changes nothing, even at a later time. This is
    // what keeps a repeated call from paying twice.
    EXPECT_TRUE(guild_mock::close_week(this->store(), WEEK, this->now() + 60).skipped);
    EXPECT_EQ(this->picture(), before);
}

TYPED_TEST(GuildWeek, TheLazyCloseRunsAfterTheGraceAndPaysWhatAnExplicitClosePays) {
    play_week(*this);
    // Both closes run at this same moment, so that times written into the mail can agree when the
    // two results are compared.
    this->set_now(GS_WEEK_TURN + 900);
    ASSERT_TRUE(guild_mock::close_week(this->store(), WEEK, this->now()).stored);
    // A copy of the values, taken before the server and its store are replaced.
    const Dict explicit_close = paid(*this);

    // The same week on a store of its own, settled by the first call after the grace.
    TypeParam other;
    std::unique_ptr<ServerStore> store = other.open();
    ASSERT_TRUE(store);
    // The devices belong to the old server, so they go before a new one takes its place. play_week
    // then makes new ones.
    this->devices.clear();
    this->server = std::make_shared<EmulatedServer>(std::move(store));
    // The clock has to go back into the week, or the attacks would be made in the next one. The
    // new store is empty as well, so the switch for guilds has to be set again.
    this->set_now(GS_NOW);
    this->put("config/app", Dict{{"guild", true}});
    play_week(*this);
    // The first device made is Ann's, and any player's call will do to trigger the close.
    EmulatedDevice &a = *this->devices.front();
    // The grace lasts 900 seconds: at 899 the call leaves the week open, at 900 it settles it.
    this->set_now(GS_WEEK_TURN + 899);
    this->ok(a, "list");
    EXPECT_FALSE(this->has("guild_runs/2026-W10")) << "inside the grace";
    this->set_now(GS_WEEK_TURN + 900);
    this->ok(a, "list");
    EXPECT_EQ(json::text(this->doc("guild_runs/2026-W10"), "status"), "done");
    EXPECT_EQ(paid(*this), explicit_close);
    const std::optional<Value> open = this->store().key(guild_mock::GUILD_OPEN_WEEKS);
    // The list of open weeks may be gone or empty; either means there is nothing left to settle.
    // The value is wrapped in a Dict because json::list reads a list by its key.
    EXPECT_TRUE(!open || json::list(Dict{{"w", *open}}, "w").empty());
    this->advance(60);
    this->ok(a, "list");
    // Another call a minute later pays nothing more, so the automatic close happens once as well.
    EXPECT_EQ(paid(*this), explicit_close);
}

TYPED_TEST(GuildWeek, TwoOfficersAcceptingTheLastSeatAtOnceFillItOnce) {
    EmulatedDevice &lead = this->player("p1", "Ann");
    EmulatedDevice &b = this->player("p2", "Bea");
    EmulatedDevice &c = this->player("p3", "Cal");
    const std::string gid = this->found(lead, "Ravens");
    this->seat(gid, "v1", "vice");
    // The leader and the vice hold two seats, so cap_of(1) - 3 members leave exactly one free for
    // two applicants.
    for (int i = 0; i < guild_rules::cap_of(1) - 3; ++i)
        this->seat(gid, "m" + std::to_string(i));
    this->ok(b, "apply", Dict{{"gid", gid}});
    this->ok(c, "apply", Dict{{"gid", gid}});

    // The vice plays on another server process over its own connection.
    std::unique_ptr<ServerStore> second = this->engine.open();
    ASSERT_TRUE(second);
    auto other = std::make_shared<EmulatedServer>(std::move(second));
    // The device shares the fixture's clock, so both servers see the same time.
    EmulatedDevice vice(other, this->clock);
    vice.sign_in_as("v1");
    Dict by_lead, by_vice;
    // call() is used because it returns the raw answer and one of the two is expected to be
    // refused. Each thread writes to a Dict of its own, and both are joined before either is read.
    std::thread t1([&] { by_lead = this->call(lead, "accept", Dict{{"uid", "p2"}}); });
    std::thread t2([&] { by_vice = this->call(vice, "accept", Dict{{"uid", "p3"}}); });
    t1.join();
    t2.join();
    const Dict &x = json::rec(by_lead, "data"), &y = json::rec(by_vice, "data");
    // The outer ok says that the call was answered at all, the inner one in data whether the seat
    // was given. A conflict between the two must end in a proper refusal and not in a failed call.
    ASSERT_TRUE(json::flag(by_lead, "ok") && json::flag(by_vice, "ok"))
        << json::print(Value(by_lead)).text << " / " << json::print(Value(by_vice)).text;
    // Exactly one succeeds, whichever comes first, and the loser is told full.
    EXPECT_NE(json::flag(x, "ok"), json::flag(y, "ok"));
    EXPECT_EQ(json::flag(x, "ok") ? json::text(y, "reason") : json::text(x, "reason"), "full");
    EXPECT_EQ(json::whole(this->guild(gid), "count"), guild_rules::cap_of(1));
    // The count and the list are stored separately, so both are checked: a lost update could leave
    // one right and the other wrong.
    EXPECT_EQ(json::rec(this->guild(gid), "members").size(), size_t(guild_rules::cap_of(1)));
}

namespace {

// A scratch directory for one test, removed when it goes out of scope. The process id keeps test
// programs running side by side apart. It can be made only while a test is running, because
// outside one current_test_info() is null.
struct GuildFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("dravik_guild_server_" + std::to_string(::getpid()) + "_" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    GuildFolder() {
        // A run that was cut short may have left files behind, and old pending finishes would
        // spoil the counts.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~GuildFolder() { std::filesystem::remove_all(path); }
};

Dict client_call(const guild_client::GuildLink &link, std::string_view op, const Dict &data = {}) {
    Dict got;
    int answers = 0;
    // The callback writes to local variables by reference, so it has to run before call_op
    // returns. The check for exactly one answer catches a missing, late or repeated callback.
    guild_client::call_op(link, op, data, [&](const Dict &r) {
        got = r;
        ++answers;
    });
    EXPECT_EQ(answers, 1) << op;
    return got;
}

} // namespace

TYPED_TEST(GuildWeek, TheGuildClientPlaysAWeekOnTwoDevices) {
    EmulatedDevice &ann = this->player("p1", "Ann");
    EmulatedDevice &bea = this->player("p2", "Bea");
    // A link holds a pointer to the device's mock and the player's id, so the devices have to live
    // longer than the links.
    const guild_client::GuildLink a{&ann.mock, "p1"}, b{&bea.mock, "p2"};

    const Dict made = client_call(a, "create", Dict{{"name", "Ravens"}});
    ASSERT_TRUE(json::flag(made, "ok")) << json::print(Value(made)).text;
    EXPECT_EQ(guild_client::accepted_cost(made, 0), guild_rules::CREATE_COST);
    const std::string gid = json::text(made, "gid");
    EXPECT_FALSE(json::flag(client_call(b, "apply", Dict{{"gid", gid}}), "duplicate"));
    EXPECT_TRUE(json::flag(client_call(a, "accept", Dict{{"uid", "p2"}}), "ok"));
    // Bea has just been accepted, so the refusal comes through the client with its reason intact.
    EXPECT_EQ(json::text(client_call(b, "apply", Dict{{"gid", gid}}), "reason"), "in_guild");
    const Dict donated = client_call(b, "donate");
    EXPECT_EQ(guild_client::accepted_cost(donated, 0), guild_rules::DONATE_COST);
    const Dict view = client_call(a, "get");
    EXPECT_EQ(json::whole(json::rec(view, "guild"), "count"), 2);
    EXPECT_EQ(guild_client::beast_atk_pct(view, true), 0.0) << "no beast below level 5";

    // A finish made while the server cannot be reached waits in the file and goes out on the retry.
    const std::string attempt = "gb0123456789abcdefghij";
    // The start has to reach the server while it is online, or there would be no open attempt for
    // the delayed finish.
    ASSERT_TRUE(json::flag(client_call(b, "boss_start", Dict{{"attempt", attempt}}), "ok"));
    // Declared before the file system and the pending list, so it is destroyed after them and the
    // directory is still there as long as they are.
    GuildFolder folder;
    RealFileSystem files(folder.path.string());
    guild_client::PendingFinishes pending(files);
    bea.mock.set_online(false);
    Dict offline;
    guild_client::boss_finish(b, pending, {"p2", attempt, WEEK, 4321.7}, GS_NOW,
                              [&](const Dict &r) { offline = r; });
    // The caller hears at once that the call failed, and the finish is kept for later as well. The
    // two are separate: call_failed does not mean the damage is lost.
    EXPECT_EQ(json::text(offline, "reason"), "call_failed");
    EXPECT_EQ(pending.pending_for("p2").size(), 1u);
    bea.mock.set_online(true);
    // Another account on the device cannot send it.
    guild_client::retry_pending(a, pending, GS_NOW);
    EXPECT_EQ(pending.pending_for("p2").size(), 1u);
    guild_client::retry_pending(b, pending, GS_NOW);
    // A finish leaves the list once the server has taken it, so a further retry would have nothing
    // to send.
    EXPECT_TRUE(pending.pending().empty());
    // The server drops the fraction of 4321.7 here just as it does for a finish sent at once.
    EXPECT_EQ(json::num(this->doc("guild_boss/2026-W10/guilds/" + gid), "damage"), 4321.0);
    // Sent once more, it is a duplicate and counts nothing.
    Dict again;
    guild_client::boss_finish(b, pending, {"p2", attempt, WEEK, 4321.7}, GS_NOW,
                              [&](const Dict &r) { again = r; });
    EXPECT_TRUE(json::flag(again, "duplicate"));
    EXPECT_EQ(json::num(this->doc("guild_boss/2026-W10/guilds/" + gid), "damage"), 4321.0);
    const Dict boss = json::rec(client_call(a, "get"), "boss");
    // Ann has not attacked, so Bea is the first fighter in the list.
    EXPECT_EQ(json::text(json::list(boss, "fighters")[0].get_object(), "name"), "Bea");
}
