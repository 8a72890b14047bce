// The emulated server's weekly arena and world boss on every store engine: what each function
// answers, what it stores, and that every refusal leaves the whole store as it was.

#include "cloud/server_competitive.h"

#include "cloud/arena_client.h"
#include "cloud/server_emulation.h"
#include "cloud/social_rules.h"
#include "support/emulated_device.h"
#include "support/store_engines.h"
#include "support/store_picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace test_support;

namespace {

// Tuesday 14 November 2023, 22:13:20 UTC: 01:13 of Wednesday in UTC+3.
constexpr int64_t COMP_NOW = 1'700'000'000;
// Sunday 19 November 2023, 21:00 UTC: the UTC+3 week turns.
constexpr int64_t COMP_WEEK_CLOSE = 1'700'427'600;
// 21:00 UTC of the 15th: the next UTC+3 day.
constexpr int64_t COMP_NEXT_DAY = 1'700'082'000;

// Only attack and health vary between the cases. Speed, crit chance and crit multiplier stay
// fixed, so the two arguments alone decide how strong a fighter is.
Dict comp_snap(double attack, double hp) {
    return Dict{{"attack", attack}, {"hp", hp}, {"attack_speed", 1.0}, {"crit", 0.1}, {"crit_mult", 1.5}};
}

} // namespace

// Each case starts from a fresh fixture: one server over one store, with both features switched on
// and the time held at COMP_NOW. Devices made by player() share that server, so what one account
// does is visible to the others. Server time is the store's "clock" key, while the ManualClock is
// only handed to the devices, so a case moves server time with set_now().
template <typename Engine> class ServerCompetitive : public ::testing::Test {
protected:
    // The order matters. The store must be checked before it is moved into the server, and the
    // server must exist before set_now() and put(), because both reach the store through it.
    void SetUp() override {
        DRAVIK_SKIP_UNAVAILABLE_ENGINE(engine);
        std::unique_ptr<ServerStore> store = engine.open();
        ASSERT_TRUE(store);
        server = std::make_shared<EmulatedServer>(std::move(store));
        set_now(COMP_NOW);
        put("config/app", Dict{{"arena", true}, {"world_boss", true}});
    }
    // A signed-in player with an online name.
    std::unique_ptr<EmulatedDevice> player(std::string_view uid) {
        // Every device gets the same server and the same clock, so two players in one case meet in
        // one arena pool and at one world boss.
        auto d = std::make_unique<EmulatedDevice>(server, clock);
        d->sign_in_as(uid);
        // The arena and world boss functions refuse a player without this name. Cases that test
        // that refusal overwrite the document with an empty one.
        put("users/" + std::string(uid), Dict{{"profile", Dict{{"name", "Name_" + std::string(uid)}}}});
        return d;
    }
    Dict call(EmulatedDevice &d, std::string_view name, const Dict &data = {}) {
        return d.op("call", Dict{{"name", name}, {"data", data}});
    }
    // The answer's data, failing the case when it was refused.
    Dict ok(EmulatedDevice &d, std::string_view name, const Dict &data = {}) {
        // The check does not end the case, so a refused call prints its whole answer and the lines
        // after it still run on whatever data the answer holds.
        const Dict answer = call(d, name, data);
        EXPECT_TRUE(json::flag(answer, "ok")) << name << ": " << json::print(Value(answer)).text;
        return json::rec(answer, "data");
    }
    // Refused with `status`, and nothing in the store changed.
    void refused(EmulatedDevice &d, std::string_view name, const Dict &data, std::string_view status) {
        // The picture is taken right before the call and compared right after it, so a function
        // that writes something first and refuses afterwards fails here even when its status is
        // right.
        const Dict before = picture();
        const Dict answer = call(d, name, data);
        // The fallback is true so that an answer lacking the "ok" field fails too, instead of
        // passing for a refusal.
        EXPECT_FALSE(json::flag(answer, "ok", true)) << name;
        EXPECT_EQ(json::text(answer, "error_code"), "call_failed");
        EXPECT_EQ(json::text(answer, "functions_code"), status) << name;
        EXPECT_EQ(picture(), before) << name << " refused but changed the store";
    }
    // The look defaults to an empty record, so cases that don't care about appearance leave the
    // server to fill it in.
    Dict publish(EmulatedDevice &d, const Dict &atk, const Dict &def, const Dict &look = {}) {
        return ok(d, "arenaPublish", Dict{{"atk", atk}, {"def", def}, {"look", look}});
    }
    // A missing document reads as an empty record, so a case that expects a value fails on the
    // comparison and not on an empty optional.
    Dict arena_state(std::string_view uid) {
        return store().get("users/" + std::string(uid) + "/server/arena").value_or(Dict{});
    }
    // Follows the time last given to set_now(). A case that crosses the weekly close gets a
    // different answer afterwards, so it should keep the old week in a variable.
    std::string week() { return social_rules::istanbul_week(now_); }
    ServerStore &store() { return server->store(); }
    // A failed write ends this helper but not the case that called it, so the path is printed to
    // tell which write the later failures come from.
    void put(const std::string &path, const Dict &doc) { ASSERT_TRUE(store().put(path, doc)) << path; }
    // The two copies of the time must move together: the server reads the "clock" key, while
    // week() computes from now_. If only one moved, the cases would look under another week's path
    // than the one the server writes to.
    void set_now(int64_t t) {
        now_ = t;
        ASSERT_TRUE(store().set_key("clock", Value(double(t))));
    }
    // The weeks are fixed instead of taken from now_, so pictures taken at different times cover
    // the same documents. They are the week of COMP_NOW and the one that begins at
    // COMP_WEEK_CLOSE. A refusal check with another account or week needs it added to this scope.
    Dict picture() {
        return store_picture(store(), StoreScope{{"p1", "p2", "p3", "p4"},
                                                 {social_rules::istanbul_week(COMP_NOW),
                                                  social_rules::istanbul_week(COMP_WEEK_CLOSE)},
                                                 {"world"}});
    }

    // Declared before the server on purpose: members are destroyed in reverse order, so the
    // fixture lets go of the server and its store before the engine that opened the store goes
    // away.
    Engine engine;
    ManualClock clock;
    std::shared_ptr<EmulatedServer> server;
    // The fixture's copy of the store's "clock" key. Change it through set_now(), not directly.
    int64_t now_ = COMP_NOW;
};

// Every TYPED_TEST below runs once for each engine in StoreEngines. The fixture is a template base
// there, which is why the cases must write this-> to reach its members.
TYPED_TEST_SUITE(ServerCompetitive, StoreEngines, StoreEngineNames);

// Each round sets up three faults at once and lifts them one by one. The status that comes back at
// each step shows which check runs first: the feature switch, then the strikes, then the online
// name.
TYPED_TEST(ServerCompetitive, ArenaRefusalsComeInTheirOrder) {
    auto me = this->player("p1");
    // No offer was made, so this target can't be fought. It does not matter in the loop, where
    // each refusal comes from an earlier check.
    const Dict fight{{"target", "bot_1_0"}};
    const Dict publish{{"atk", comp_snap(10, 100)}, {"def", comp_snap(10, 100)}};
    for (const char *function : {"arenaPublish", "arenaOpponents", "arenaFight", "arenaShopBuy"}) {
        SCOPED_TRACE(function);
        // The publish data is valid, so a refusal of arenaPublish can't be blamed on its
        // snapshots.
        const Dict data = std::string_view(function) == "arenaPublish" ? publish
                          : std::string_view(function) == "arenaFight" ? fight
                                                                       : Dict{{"item", "frame"}};
        // Three strikes shut the player out, while the two set further down let the same call go
        // on to the next check.
        this->put("users/p1/server/state", Dict{{"strikes", 3}});
        // An empty document takes away the name given by player(). It has to be repeated in each
        // round, because the round before ended by restoring a name.
        this->put("users/p1", Dict{});
        // The switch holds the number 1, not true, and the feature still counts as off.
        this->put("config/app", Dict{{"arena", 1}, {"world_boss", true}});
        this->refused(*me, function, data, "UNIMPLEMENTED");
        this->put("config/app", Dict{{"arena", true}});
        this->refused(*me, function, data, "PERMISSION_DENIED");
        this->put("users/p1/server/state", Dict{{"strikes", 2}});
        this->refused(*me, function, data, "FAILED_PRECONDITION");
        // Clears the last fault. After the final round the player passes all three checks, which
        // the refusals below the loop depend on.
        this->put("users/p1", Dict{{"profile", Dict{{"name", "Hero"}}}});
    }
    // Without a published fighter there is nobody to offer or to fight with.
    this->put("users/p1/server/arena", Dict{{"week", "2023-W01"}, {"points", 45}});
    // The player has an arena record with points but no fighter. The record alone is not enough
    // for either function.
    this->refused(*me, "arenaOpponents", {}, "FAILED_PRECONDITION");
    this->refused(*me, "arenaFight", fight, "FAILED_PRECONDITION");
    // An item the shop does not know is answered with FAILED_PRECONDITION, not with
    // INVALID_ARGUMENT as a bad snapshot is.
    this->refused(*me, "arenaShopBuy", Dict{{"item", "no_such_item"}}, "FAILED_PRECONDITION");
}

TYPED_TEST(ServerCompetitive, PublishedSnapshotsMustBeRecordsWithinTheFighterBounds) {
    auto me = this->player("p1");
    // NaN compares false with everything, so a check written as "below the minimum or above the
    // maximum" would let it through. The case keeps such a check from slipping in.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A null attack means the key is left out of the request altogether. The defence is sent in
    // every case.
    struct Case {
        const char *what;
        Value atk, def;
    } cases[] = {
        {"no attack snapshot", Value(), Value(comp_snap(1, 1))},
        {"a snapshot that is text", Value("strong"), Value(comp_snap(1, 1))},
        {"a defence of NaN health", Value(comp_snap(1, 1)), Value(comp_snap(1, nan))},
        {"an infinite attack", Value(comp_snap(inf, 1)), Value(comp_snap(1, 1))},
        {"an attack above its bound", Value(comp_snap(1e301, 1)), Value(comp_snap(1, 1))},
        {"a negative health", Value(comp_snap(1, -5)), Value(comp_snap(1, 1))},
        {"a crit chance above 1", Value(Dict{{"attack", 1}, {"hp", 1}, {"crit", 1.5}}),
         Value(comp_snap(1, 1))},
        {"health as text", Value(Dict{{"attack", 1}, {"hp", "100"}}), Value(comp_snap(1, 1))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dict data{{"def", c.def}};
        if (!c.atk.is_null())
            data["atk"] = c.atk;
        // The first publish of this player is refused each time, so the comparison also shows that
        // no half-made arena record or pool entry is left behind.
        this->refused(*me, "arenaPublish", data, "INVALID_ARGUMENT");
    }
}

// The stored record is from week 45 and the clock stands in week 46. Publishing carries 45 points
// over as 22, half rounded down, keeps the 7 coins and clears the old offer.
TYPED_TEST(ServerCompetitive, ANewWeekHalvesThePointsAndDropsTheOffer) {
    auto me = this->player("p1");
    this->put(
        "users/p1/server/arena",
        Dict{{"week", "2023-W45"}, {"points", 45}, {"coins", 7}, {"offer", Dict{{"week", "2023-W45"}}}});
    const Dict atk = comp_snap(120, 900);
    const Dict def = comp_snap(80, 1500);
    // The pool entry disagrees with the player's own record on purpose. Its 999 points must give
    // way to the 22 worked out from the record, while "fought", which publishing does not send,
    // has to survive.
    this->put("arena/" + this->week() + "/players/p1", Dict{{"fought", true}, {"points", 999}});
    const Dict data =
        this->publish(*me, atk, def, Dict{{"gender", "MALE"}, {"garb", 205.7}, {"weapon", "sword_3"}});
    // The whole answer is compared, so an added or missing field fails as well as a wrong value.
    // Both ratings come from the client's own formula, which keeps client and server in agreement.
    EXPECT_EQ(data, (Dict{{"rating_atk", arena_client::rating(atk)},
                          {"rating_def", arena_client::rating(def)},
                          {"clamped", false},
                          {"points", 22}}));
    const Dict state = this->arena_state("p1");
    EXPECT_EQ(json::text(state, "week"), this->week());
    EXPECT_EQ(json::whole(state, "points"), 22);
    EXPECT_EQ(json::whole(state, "coins"), 7);
    EXPECT_TRUE(state.at("offer").is_null());
    const Dict fighter = this->store().get("arena/" + this->week() + "/players/p1").value_or(Dict{});
    EXPECT_EQ(json::text(fighter, "name"), "Name_p1");
    EXPECT_EQ(json::whole(fighter, "points"), 22);
    EXPECT_TRUE(json::flag(fighter, "fought")) << "fields not given are kept";
    // The look is cleaned before it is stored. "MALE" in capitals is not accepted and becomes
    // "female", the garb 205.7 becomes 5, and the weapon passes unchanged.
    EXPECT_EQ(json::rec(fighter, "look"), (Dict{{"gender", "female"}, {"garb", 5}, {"weapon", "sword_3"}}));
    EXPECT_EQ(json::rec(fighter, "atk"), atk);
    EXPECT_EQ(json::num(fighter, "updated_at"), double(COMP_NOW));

    // The same week keeps the points.
    EXPECT_EQ(json::whole(this->publish(*me, atk, def, Dict{{"gender", "male"}}), "points"), 22);
    // In lower case the same word is accepted, and the second publish has replaced the stored
    // look. Its points stayed at 22; halving on each publish would have made them 11.
    EXPECT_EQ(
        json::text(
            json::rec(this->store().get("arena/" + this->week() + "/players/p1").value_or(Dict{}), "look"),
            "gender"),
        "male");
}

// The caller is the only one in the pool and is not offered to itself, so each of the three places
// has to be filled by a bot. Bots follow from a seed, which lets the case compute the same three
// and compare them field by field.
TYPED_TEST(ServerCompetitive, AnEmptyPoolOffersThreeBots) {
    auto me = this->player("p1");
    const Dict atk = comp_snap(100, 1000);
    // An offer needs a published fighter. The attack and defence differ so that a bot built from
    // the wrong one would not match.
    this->publish(*me, atk, comp_snap(50, 500));
    const Dict data = this->ok(*me, "arenaOpponents");
    const List &offer = json::list(data, "offer");
    ASSERT_EQ(offer.size(), 3u);
    // The gender follows the bot's place in the offer, not its seed.
    const char *genders[] = {"female", "male", "female"};
    const Dict state = this->arena_state("p1");
    // The stored list is the server's copy of the offer. It carries the bots' fighters, which the
    // answer leaves out.
    const List &kept = json::list(json::rec(state, "offer"), "list");
    ASSERT_EQ(kept.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Dict &o = offer[i].get_object();
        const std::string_view band = arena_client::BANDS[i];
        // Each place has its own seed, 7919 apart: the third bot is made from 1,700,000,000 +
        // 15,838 = 1,700,015,838. The bot is scaled to the caller's attack snapshot and to the
        // band of its place.
        const arena_client::Bot bot =
            arena_client::bot_for(COMP_NOW + int64_t(i) * 7919, arena_client::read_snapshot(atk), band);
        EXPECT_EQ(json::text(o, "id"), "bot_" + std::to_string(COMP_NOW) + "_" + std::to_string(i));
        EXPECT_EQ(json::text(o, "name"), bot.name);
        EXPECT_EQ(json::rec(o, "look"), (Dict{{"gender", genders[i]}, {"garb", 0}, {"weapon", ""}}));
        // The caller has 0 points, so a bot's points are just its offset, raised to 0 when the
        // offset is negative. The fallback of -1 keeps a missing field from passing as 0.
        EXPECT_EQ(json::whole(o, "points", -1), std::max<int64_t>(0, bot.points_offset));
        EXPECT_EQ(json::text(o, "band"), band);
        EXPECT_EQ(json::num(o, "rating"), arena_client::rating(bot.snap));
        EXPECT_TRUE(json::flag(o, "bot"));
        EXPECT_FALSE(o.contains("snap")) << "a bot's fighter stays on the server";
        EXPECT_EQ(json::rec(kept[i].get_object(), "snap"), arena_client::to_json(bot.snap));
    }
    // Asking for opponents costs no fight, so the five of the day are still there. While free
    // fights remain, no advert fight is offered.
    EXPECT_EQ(json::whole(data, "left"), 5);
    EXPECT_FALSE(json::flag(data, "ad_ready", true));
    EXPECT_EQ(json::text(data, "week"), this->week());
    // The lifetime of the offer is counted from this moment.
    EXPECT_EQ(json::whole(json::rec(this->arena_state("p1"), "offer"), "at"), COMP_NOW);
}

// The caller has 500 points. In the weaker band both p2 with 300 and p3 with 310 fit, and p2 is
// taken because it comes first in the store, although p3 is closer. The equal place goes to p4
// with 520. Nobody fits the stronger band, so a bot fills it.
TYPED_TEST(ServerCompetitive, PlayersAreOfferedByBandInTheStoresOrder) {
    auto me = this->player("p1");
    const std::string pool = "arena/" + this->week() + "/players/";
    this->put(pool + "p2",
              Dict{{"name", "Two"}, {"points", 300}, {"rating_def", 12.5}, {"def", comp_snap(1, 1)}});
    this->put(pool + "p3", Dict{{"name", "Three"}, {"points", 310}, {"def", comp_snap(1, 1)}});
    this->put(pool + "p4", Dict{{"name", "Four"},
                                {"points", 520},
                                {"rating_def", 40},
                                {"def", comp_snap(1, 1)},
                                {"look", Dict{{"gender", "male"}, {"garb", 3}, {"weapon", "axe"}}}});
    // Written before publishing, so that the publish copies these 500 points into the caller's
    // pool entry. That makes the caller itself a candidate for the equal band.
    this->put("users/p1/server/arena", Dict{{"week", this->week()}, {"points", 500}});
    this->publish(*me, comp_snap(100, 1000), comp_snap(50, 500));
    const List offer = json::list(this->ok(*me, "arenaOpponents"), "offer");
    ASSERT_EQ(offer.size(), 3u);
    // The rating is the stored rating_def, 12.5, not one recomputed from the snapshot. The entry
    // has no look and gets the default one, and the defence snapshot does not appear in the
    // answer.
    EXPECT_EQ(offer[0].get_object(), (Dict{{"id", "p2"},
                                           {"name", "Two"},
                                           {"look", Dict{{"gender", "female"}, {"garb", 0}, {"weapon", ""}}},
                                           {"points", 300},
                                           {"band", "weaker"},
                                           {"rating", 12.5},
                                           {"bot", false}}));
    EXPECT_EQ(json::text(offer[1].get_object(), "id"), "p4") << "the caller is never its own rival";
    EXPECT_EQ(json::rec(offer[1].get_object(), "look"),
              (Dict{{"gender", "male"}, {"garb", 3}, {"weapon", "axe"}}));
    EXPECT_TRUE(json::flag(offer[2].get_object(), "bot"));
    // The number at the end is the place in the offer. This is the first bot here, yet it ends in
    // 2 because it stands in the third place.
    EXPECT_EQ(json::text(offer[2].get_object(), "id"), "bot_" + std::to_string(COMP_NOW) + "_2");
    // The caller's 500 points plus the bot's offset of 80.
    EXPECT_EQ(json::whole(offer[2].get_object(), "points"), 580);
}

TYPED_TEST(ServerCompetitive, AnOfferServesOneFightWithinItsTime) {
    auto me = this->player("p1");
    this->publish(*me, comp_snap(100, 1000), comp_snap(50, 500));
    const std::string target = "bot_" + std::to_string(COMP_NOW) + "_0";
    this->ok(*me, "arenaOpponents");
    // One second short of the 1800 an offer lives, so the fight is still allowed.
    this->set_now(COMP_NOW + 1799);
    const Dict fought = this->ok(*me, "arenaFight", Dict{{"target", target}});
    EXPECT_EQ(json::whole(fought, "left"), 4);
    // The fight used up the offer, so the same target is refused although its time has not run
    // out.
    this->refused(*me, "arenaFight", Dict{{"target", target}}, "ABORTED");

    // Made at COMP_NOW + 1799, so the ids of its bots carry that time and the ones from the first
    // offer no longer match.
    this->ok(*me, "arenaOpponents");
    const std::string next = "bot_" + std::to_string(COMP_NOW + 1799) + "_1";
    // The offer is valid but has places 0 to 2 only, so a made-up place 7 is refused.
    this->refused(*me, "arenaFight", Dict{{"target", "bot_" + std::to_string(COMP_NOW + 1799) + "_7"}},
                  "ABORTED");
    // Exactly 1800 seconds after the offer, which is already too late: the limit itself is
    // excluded.
    this->set_now(COMP_NOW + 1799 + 1800);
    this->refused(*me, "arenaFight", Dict{{"target", next}}, "ABORTED");
    // The store's own offer time rules.
    ASSERT_TRUE(this->store().set_key("arena_offer_s", Value(4000)));
    // With the limit raised to 4000 the same offer, now 1800 seconds old, works again. This also
    // shows that the two refusals before it did not use the offer up.
    EXPECT_TRUE(json::flag(this->call(*me, "arenaFight", Dict{{"target", next}}), "ok"));
}

// Each fight needs a new offer, since a fight consumes the one it came from. The time advances by
// one second per offer, twelve in all before the jump to the next day, so the case stays within
// one UTC+3 day until then.
TYPED_TEST(ServerCompetitive, FiveFightsADayThenFiveAdvertFights) {
    auto me = this->player("p1");
    this->publish(*me, comp_snap(100, 1000), comp_snap(50, 500));
    int64_t t = COMP_NOW;
    // Returns the raw answer so that the caller can judge it. Place 1 is certain to be a bot,
    // because the caller is the only player in the pool.
    auto offer_and_fight = [&](bool ad) {
        this->set_now(++t);
        this->ok(*me, "arenaOpponents");
        return this->call(*me, "arenaFight", Dict{{"target", "bot_" + std::to_string(t) + "_1"}, {"ad", ad}});
    };
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(json::flag(offer_and_fight(false), "ok")) << i;
    this->set_now(++t);
    const Dict offer = this->ok(*me, "arenaOpponents");
    // Offers are still given with no free fights left. The answer says instead that an advert
    // fight is possible.
    EXPECT_EQ(json::whole(offer, "left"), 0);
    EXPECT_TRUE(json::flag(offer, "ad_ready"));
    // Without the "ad" flag the sixth fight is refused, even though an advert fight is open to the
    // player.
    this->refused(*me, "arenaFight", Dict{{"target", "bot_" + std::to_string(t) + "_1"}},
                  "RESOURCE_EXHAUSTED");
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Dict answer = offer_and_fight(true);
        ASSERT_TRUE(json::flag(answer, "ok"));
        // Advert fights have a counter of their own, running from 1 to 5 here, while the free
        // fights stay at 0.
        EXPECT_EQ(json::whole(this->arena_state("p1"), "ad"), i + 1);
        EXPECT_EQ(json::whole(json::rec(answer, "data"), "left"), 0);
    }
    this->set_now(++t);
    // Five advert fights are the limit for a day, so the offer stops announcing them, and the
    // fight below is refused even with the flag.
    EXPECT_FALSE(json::flag(this->ok(*me, "arenaOpponents"), "ad_ready", true));
    this->refused(*me, "arenaFight", Dict{{"target", "bot_" + std::to_string(t) + "_1"}, {"ad", true}},
                  "RESOURCE_EXHAUSTED");
    // The next UTC+3 day starts again.
    this->set_now(COMP_NEXT_DAY);
    // The helper adds one second before it acts, so starting one below makes the fight fall on the
    // very first second of the new day.
    t = COMP_NEXT_DAY - 1;
    const Dict next = offer_and_fight(false);
    ASSERT_TRUE(json::flag(next, "ok"));
    EXPECT_EQ(json::whole(json::rec(next, "data"), "left"), 4);
    EXPECT_EQ(json::whole(this->arena_state("p1"), "ad"), 0);
}

// One fight is won and one is lost by a huge margin, so the result does not hang on the seed. The
// log is replayed with the client's simulation and must match the server's in full.
TYPED_TEST(ServerCompetitive, AFightAgainstAPlayerUsesTheirDefenceAndMovesOnlyTheCallersPoints) {
    struct Case {
        const char *what;
        Dict atk, their_def;
        bool won;
        int64_t coins;
    } cases[] = {
        {"a win", comp_snap(1e4, 1e6), comp_snap(1, 10), true, 10},
        {"a loss", comp_snap(1, 10), comp_snap(1e4, 1e6), false, 3},
    };
    // Both rounds share one store. The arena records are written anew each time, which resets
    // points, coins and used fights, so the second round does not depend on the first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto me = this->player("p1");
        auto them = this->player("p2");
        // Fixes the seed of the fight. Without it the case could not replay the same log.
        ASSERT_TRUE(this->store().set_key("arena_seed", Value(77)));
        this->put("users/p1/server/arena", Dict{{"week", this->week()}, {"points", 5}, {"coins", 1}});
        this->put("users/p2/server/arena", Dict{{"week", this->week()}, {"points", 5}});
        // The caller's defence and, below, the rival's attack are both set to 1 and 1. Neither
        // belongs in this fight, and a server that picked the wrong snapshot would produce a
        // different log.
        this->publish(*me, c.atk, comp_snap(1, 1), Dict{{"gender", "male"}, {"garb", 4}});
        this->publish(*them, comp_snap(1, 1), c.their_def);
        const List offer = json::list(this->ok(*me, "arenaOpponents"), "offer");
        // Both players have 5 points, so the rival lands in the equal band, which is the second
        // place.
        ASSERT_EQ(json::text(offer[1].get_object(), "id"), "p2");
        const Dict data = this->ok(*me, "arenaFight", Dict{{"target", "p2"}});
        const arena_client::FightLog log = arena_client::simulate(
            arena_client::read_snapshot(c.atk), arena_client::read_snapshot(c.their_def), 77);
        const int64_t points = arena_client::points_after(5, c.won, "equal");
        // The fallback is the opposite of the expected result, so a missing field fails in both
        // rounds.
        EXPECT_EQ(json::flag(data, "won", !c.won), c.won);
        EXPECT_EQ(json::text(data, "band"), "equal");
        EXPECT_EQ(json::whole(data, "points"), points);
        EXPECT_EQ(json::whole(data, "delta"), points - 5);
        EXPECT_EQ(json::whole(data, "coins_gained"), c.coins);
        // The player began with 1 coin: a win brings it to 11 and a loss to 4.
        EXPECT_EQ(json::whole(data, "coins"), 1 + c.coins);
        EXPECT_EQ(json::rec(data, "log"), arena_client::to_json(log));
        // The health shown for the caller is the attack snapshot's, since that is the fighter that
        // fought. For the rival it is the defence's.
        EXPECT_EQ(json::rec(data, "me"),
                  (Dict{{"name", "Name_p1"},
                        {"look", Dict{{"gender", "male"}, {"garb", 4}, {"weapon", ""}}},
                        {"hp", json::num(c.atk, "hp")}}));
        EXPECT_EQ(json::num(json::rec(data, "them"), "hp"), json::num(c.their_def, "hp"));
        const Dict state = this->arena_state("p1");
        EXPECT_EQ(json::whole(state, "used"), 1);
        EXPECT_TRUE(json::flag(state, "fought"));
        EXPECT_TRUE(state.at("offer").is_null());
        // The points are kept twice, in the player's own record and in the public pool entry, and
        // a fight has to update both.
        const Dict mine = this->store().get("arena/" + this->week() + "/players/p1").value_or(Dict{});
        EXPECT_EQ(json::whole(mine, "points"), points);
        EXPECT_TRUE(json::flag(mine, "fought"));
        // The rival's two copies must both stay at 5: being attacked costs and earns nothing.
        EXPECT_EQ(json::whole(this->store().get("arena/" + this->week() + "/players/p2").value_or(Dict{}),
                              "points"),
                  5);
        EXPECT_EQ(json::whole(this->arena_state("p2"), "points"), 5);
    }
}

// The coins can be followed from start to end: 3500 - 2500 for the frame = 1000, then three
// diamond purchases at 200 each leave 400. The three diamonds recorded for an old week must not
// count against this week's limit.
TYPED_TEST(ServerCompetitive, TheShopSellsWithinCoinsLimitsAndOwnership) {
    auto me = this->player("p1");
    this->put(
        "users/p1/server/arena",
        Dict{{"week", this->week()}, {"coins", 3500}, {"bought", Dict{{"2023-W01", Dict{{"diamond", 3}}}}}});
    const Dict frame = this->ok(*me, "arenaShopBuy", Dict{{"item", "frame"}});
    EXPECT_EQ(frame, (Dict{{"coins", 1000}, {"bought", 1}, {"owned", List{"arena_frame"}}}));
    // A cosmetic can be bought once. This refusal and the next one leave the 1000 coins untouched
    // for the purchases below.
    this->refused(*me, "arenaShopBuy", Dict{{"item", "frame"}}, "FAILED_PRECONDITION");
    this->refused(*me, "arenaShopBuy", Dict{{"item", "garb"}}, "FAILED_PRECONDITION");
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // The count starts at 1 despite the 3 stored for week 2023-W01, so limits are counted per
        // week.
        EXPECT_EQ(json::whole(this->ok(*me, "arenaShopBuy", Dict{{"item", "diamond"}}), "bought"), n);
        // The id holds the week, the item and the running count, so each purchase gets a letter of
        // its own and a later one does not overwrite an earlier one.
        const std::optional<Dict> mail =
            this->store().get("users/p1/mail/arena_shop_" + this->week() + "_diamond_" + std::to_string(n));
        ASSERT_TRUE(mail);
        EXPECT_EQ(*mail, (Dict{{"title", "Arena shop"},
                               {"wallet", "diamond"},
                               {"amount", 500},
                               {"kind", "arena_shop"},
                               {"week", this->week()},
                               {"created_at", double(COMP_NOW)}}));
    }
    // The 400 coins left would pay for a fourth, so it is the weekly limit of three that refuses
    // it.
    this->refused(*me, "arenaShopBuy", Dict{{"item", "diamond"}}, "FAILED_PRECONDITION");
    const Dict state = this->arena_state("p1");
    EXPECT_EQ(json::whole(state, "coins"), 400);
    EXPECT_EQ(json::rec(state, "bought"), (Dict{{this->week(), Dict{{"frame", 1}, {"diamond", 3}}}}))
        << "only this week's counts are kept";
    EXPECT_FALSE(this->store().get("users/p1/mail/arena_shop_" + this->week() + "_frame_1"))
        << "a cosmetic is owned, not mailed";
}

// An attempt id has 8 to 64 characters and may hold letters, digits, "-" and "_". The second half
// then finds the order of the checks: the feature switch, the id, the strikes, the name.
TYPED_TEST(ServerCompetitive, WorldBossAttemptIdsAndRefusalsComeInTheirOrder) {
    auto me = this->player("p1");
    struct Case {
        const char *what;
        Value attempt;
        bool ok;
    } cases[] = {
        {"8 characters", Value("abcd-_12"), true}, {"64 characters", Value(std::string(64, 'x')), true},
        {"7 characters", Value("abcd-_1"), false}, {"65 characters", Value(std::string(65, 'y')), false},
        {"a slash", Value("abcd/efgh"), false},    {"a dot", Value("abcd.efgh"), false},
        {"a number", Value(12345678), false},      {"none", Value(), false},
    };
    // Each accepted id uses one of the three attempts of the day. A third accepted case would
    // still fit, but a fourth would be refused for running out of attempts.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dict data{{"phase", "start"}};
        if (!c.attempt.is_null())
            data["attempt"] = c.attempt;
        if (c.ok)
            EXPECT_TRUE(json::flag(this->call(*me, "worldBossHit", data), "ok"));
        else
            this->refused(*me, "worldBossHit", data, "INVALID_ARGUMENT");
    }
    // Five characters, so the id is too short. It stays wrong on purpose, to show that the switch
    // is checked before it and the strikes after it.
    const Dict start{{"phase", "start"}, {"attempt", "short"}};
    this->put("users/p1/server/state", Dict{{"strikes", 3}});
    this->put("users/p1", Dict{});
    // The key is missing here, not false, and the boss still counts as off.
    this->put("config/app", Dict{{"arena", true}});
    this->refused(*me, "worldBossHit", start, "UNIMPLEMENTED");
    this->put("config/app", Dict{{"world_boss", true}});
    this->refused(*me, "worldBossHit", start, "INVALID_ARGUMENT");
    this->refused(*me, "worldBossHit", Dict{{"phase", "start"}, {"attempt", "attempt-9"}},
                  "PERMISSION_DENIED");
    this->put("users/p1/server/state", Dict{});
    this->refused(*me, "worldBossHit", Dict{{"phase", "start"}, {"attempt", "attempt-9"}},
                  "FAILED_PRECONDITION");
}

TYPED_TEST(ServerCompetitive, WorldBossDamageIsCountedOnceAndOnlyWhenItIsANumberInRange) {
    auto me = this->player("p1");
    auto other = this->player("p2");
    const std::string week = this->week();
    // A finish is tied to a start with the same id, so damage can't be reported for an attempt
    // that was not opened.
    this->refused(*me, "worldBossHit", Dict{{"phase", "finish"}, {"attempt", "never-started"}, {"damage", 5}},
                  "ABORTED");
    const Dict started = this->ok(*me, "worldBossHit", Dict{{"phase", "start"}, {"attempt", "attempt-1"}});
    EXPECT_EQ(started, (Dict{{"week", week},
                             {"damage", 0.0},
                             {"total", 0.0},
                             {"best", 0.0},
                             {"attempts_left", 2},
                             {"hp", 1000000.0},
                             {"boss_damage", 0.0}}));
    // Repeating a start, as a client does after a lost answer, is accepted but not charged: two
    // attempts remain, as before.
    const Dict again = this->ok(*me, "worldBossHit", Dict{{"phase", "start"}, {"attempt", "attempt-1"}});
    EXPECT_TRUE(json::flag(again, "duplicate"));
    EXPECT_EQ(json::whole(again, "attempts_left"), 2);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinity below zero is refused although a finite negative number is accepted further down.
    // The last value lies just over the limit of 1e15, still small enough for a double to tell the
    // two apart.
    for (const Value &bad : {Value(nan), Value(1e300), Value("12"), Value(),
                             Value(-std::numeric_limits<double>::infinity()), Value(1e15 + 1e3)}) {
        SCOPED_TRACE(json::print(bad).text);
        Dict data{{"phase", "finish"}, {"attempt", "attempt-1"}, {"week", week}};
        if (!bad.is_null())
            data["damage"] = bad;
        this->refused(*me, "worldBossHit", data, "INVALID_ARGUMENT");
    }
    // The same attempt is still open after six refused reports, so a bad number does not cost the
    // player the attempt. The fraction is dropped: 1234.9 counts as 1234.
    const Dict done =
        this->ok(*me, "worldBossHit",
                 Dict{{"phase", "finish"}, {"attempt", "attempt-1"}, {"week", week}, {"damage", 1234.9}});
    EXPECT_EQ(json::num(done, "damage"), 1234.0);
    EXPECT_EQ(json::num(done, "total"), 1234.0);
    EXPECT_EQ(json::num(done, "best"), 1234.0);
    EXPECT_EQ(json::num(done, "boss_damage"), 1234.0);
    const Dict twice =
        this->ok(*me, "worldBossHit",
                 Dict{{"phase", "finish"}, {"attempt", "attempt-1"}, {"week", week}, {"damage", 99}});
    EXPECT_TRUE(json::flag(twice, "duplicate"));
    // The second report adds 0 and not 99, and the boss's damage stays where it was. The fallback
    // of -1 tells a real 0 from a missing field.
    EXPECT_EQ(json::num(twice, "damage", -1), 0.0);
    EXPECT_EQ(json::num(twice, "boss_damage"), 1234.0);

    // A negative damage adds nothing and makes nobody a participant; the largest report is counted.
    this->ok(*other, "worldBossHit", Dict{{"phase", "start"}, {"attempt", "other-01"}});
    EXPECT_EQ(json::num(this->ok(*other, "worldBossHit",
                                 Dict{{"phase", "finish"}, {"attempt", "other-01"}, {"damage", -50}}),
                        "damage", -1),
              0.0);
    Dict boss = this->store().get("worldboss/" + week).value_or(Dict{});
    // Both players have finished an attempt by now, but only the one whose damage was above 0 is
    // counted.
    EXPECT_EQ(json::whole(boss, "participants"), 1);
    this->ok(*other, "worldBossHit", Dict{{"phase", "start"}, {"attempt", "other-02"}});
    this->ok(*other, "worldBossHit", Dict{{"phase", "finish"}, {"attempt", "other-02"}, {"damage", 1e15}});
    boss = this->store().get("worldboss/" + week).value_or(Dict{});
    EXPECT_EQ(json::whole(boss, "participants"), 2);
    // The sum is far below 2^53, so a double holds it exactly and a plain comparison is enough.
    EXPECT_EQ(json::num(boss, "damage"), 1e15 + 1234.0);
    EXPECT_EQ(json::num(boss, "hp"), 1000000.0) << "the boss's health never drops";
    const Dict entry = this->store().get("worldboss/" + week + "/entries/p2").value_or(Dict{});
    // Finishing takes an id out of "open" but leaves it in "attempt_ids", in the order of the
    // starts. The attempt with negative damage was closed as well.
    EXPECT_EQ(json::list(entry, "attempt_ids"), (List{"other-01", "other-02"}));
    EXPECT_TRUE(json::list(entry, "open").empty());
    EXPECT_EQ(json::text(entry, "name"), "Name_p2");
}

TYPED_TEST(ServerCompetitive, ThreeWorldBossAttemptsADayAndOneAdvert) {
    auto me = this->player("p1");
    // The store's key replaces the default of 1,000,000 health, and the advert attempt below
    // reports it.
    ASSERT_TRUE(this->store().set_key("world_boss_hp", Value(5e6)));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(json::whole(this->ok(*me, "worldBossHit",
                                       Dict{{"phase", "start"}, {"attempt", "attempt-" + std::to_string(i)}}),
                              "attempts_left"),
                  2 - i);
    // The refusal does not use the id up: the same one is accepted right after as an advert
    // attempt.
    this->refused(*me, "worldBossHit", Dict{{"phase", "start"}, {"attempt", "attempt-3"}},
                  "RESOURCE_EXHAUSTED");
    const Dict advert =
        this->ok(*me, "worldBossHit", Dict{{"phase", "start"}, {"attempt", "attempt-3"}, {"ad", true}});
    EXPECT_EQ(json::num(advert, "hp"), 5e6);
    const Dict entry = this->store().get("worldboss/" + this->week() + "/entries/p1").value_or(Dict{});
    EXPECT_EQ(json::text(entry, "ad_day"), social_rules::istanbul_day(COMP_NOW));
    // The advert attempt is left out of the day's count but included in the overall one: 3 and 4.
    // The day it was used is kept in ad_day.
    EXPECT_EQ(json::whole(entry, "day_attempts"), 3);
    EXPECT_EQ(json::whole(entry, "attempts"), 4);
    this->refused(*me, "worldBossHit", Dict{{"phase", "start"}, {"attempt", "attempt-4"}, {"ad", true}},
                  "RESOURCE_EXHAUSTED");
    // A new UTC+3 day restores the three attempts, and the id refused a moment ago can be used.
    this->set_now(COMP_NEXT_DAY);
    EXPECT_EQ(json::whole(this->ok(*me, "worldBossHit", Dict{{"phase", "start"}, {"attempt", "attempt-4"}}),
                          "attempts_left"),
              2);
}

TYPED_TEST(ServerCompetitive, AFinishWithinAQuarterHourOfTheWeeklyCloseCountsForTheClosedWeek) {
    // One second before the close is still the old week, and the close itself already belongs to
    // the new one.
    const std::string old_week = social_rules::istanbul_week(COMP_WEEK_CLOSE - 1);
    const std::string new_week = social_rules::istanbul_week(COMP_WEEK_CLOSE);
    ASSERT_NE(old_week, new_week);
    auto me = this->player("p1");
    // Both attempts start a minute before the close, so one can finish inside the quarter hour and
    // the other outside it.
    this->set_now(COMP_WEEK_CLOSE - 60);
    this->ok(*me, "worldBossHit", Dict{{"phase", "start"}, {"attempt", "late-one"}});
    this->ok(*me, "worldBossHit", Dict{{"phase", "start"}, {"attempt", "late-two"}});
    // Ten minutes after the close, within the 900 seconds allowed. The report names the old week,
    // and the damage must go to that week's boss.
    this->set_now(COMP_WEEK_CLOSE + 600);
    const Dict counted =
        this->ok(*me, "worldBossHit",
                 Dict{{"phase", "finish"}, {"attempt", "late-one"}, {"week", old_week}, {"damage", 70}});
    EXPECT_EQ(json::text(counted, "week"), old_week);
    EXPECT_EQ(json::num(this->store().get("worldboss/" + old_week).value_or(Dict{}), "damage"), 70.0);
    // Twenty minutes after the close is too late. The attempt was properly opened, so the delay
    // alone is what refuses it.
    this->set_now(COMP_WEEK_CLOSE + 1200);
    this->refused(*me, "worldBossHit",
                  Dict{{"phase", "finish"}, {"attempt", "late-two"}, {"week", old_week}, {"damage", 70}},
                  "ABORTED");
}
