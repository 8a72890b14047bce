// The arena rules both sides share: bands, points, fights left, tiers, shop rows and texts, the power
// rating, the fighter bounds (each breach named, and a fight over a breaching snapshot still bounded
// and finite), the owned cosmetics and the stored preset pair.

#include "cloud/arena_client.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace ac = arena_client;

namespace {

// Checks the arena rules on plain values, with no server or clock, mostly from tables of cases
// that do not depend on each other. The fighter tests start from one valid record, which helpers
// copy and change in a single field, so a breach can come only from that field. Such a record
// takes three paths: fighter_error names what is wrong, read_snapshot clamps it into the bounds,
// and rating and simulate must stay finite on the result.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// A fighter within all bounds, with one skill timed by its cooldown and one by a count of strikes,
// the unused timing being 0 in each. It has to hold exactly the fields that to_json writes,
// because the clamping test compares the round trip with it whole.
Dict realistic() {
    return Dict{
        {"attack", 5200.0},
        {"hp", 88000.0},
        {"attack_speed", 1.4},
        {"crit", 0.3},
        {"crit_mult", 2.1},
        {"dmg_mult", 1.0},
        {"heal_per_s", 120.0},
        {"skills",
         List{Dict{{"id", "skill_bolt"}, {"coef", 1.5}, {"hits", 3}, {"cooldown", 6.0}, {"every", 0}},
              Dict{{"id", "skill_count"}, {"coef", 2.0}, {"hits", 1}, {"cooldown", 0.0}, {"every", 5}}}},
        {"familiar", Dict{{"coef", 2.5}, {"every_s", 10.0}}}};
}

// Sets one field on a fresh copy, so no case sees the change of another. It can add or replace a
// key but not remove one.
Dict with(std::string_view key, Value v) {
    Dict d = realistic();
    d[key] = std::move(v);
    return d;
}

// Changes only the first skill, which is why the errors expected from it begin with skills[0].
Dict with_skill(std::string_view key, Value v) {
    Dict d = realistic();
    json::list_mut(d, "skills")[0].as_object()[key] = std::move(v);
    return d;
}

} // namespace

TEST(ArenaRules, BandsSpanFiftyPointsOrATenthOfMine) {
    // The equal band reaches as far as the larger of 50 points and a tenth of mine, ends included.
    // At 1000 that is 100, so 900 and 1100 are equal while 899.9 and 1100.1 are not. At 200 a
    // tenth is only 20, so the 50 holds: 150 is equal and 149 is weaker.
    struct Case {
        double mine, theirs;
        const char *band;
    } cases[] = {
        {1000, 899.9, "weaker"}, {1000, 900, "equal"}, {1000, 1100, "equal"}, {1000, 1100.1, "stronger"},
        {0, 50, "equal"},        {0, 51, "stronger"},  {200, 149, "weaker"},  {200, 150, "equal"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mine << " vs " << c.theirs);
        EXPECT_EQ(ac::band_of(c.mine, c.theirs), c.band);
    }
}

TEST(ArenaRules, PointsAfterAFightNeverFallBelowZero) {
    // A win pays 20 against a weaker rival, 30 against an equal one and 40 against a stronger one,
    // and the loss to a stronger one costs 10. A band that is not known moves nothing, even on a
    // win. At the largest int64 the sum stays where it is instead of overflowing.
    struct Case {
        int64_t points;
        bool won;
        const char *band;
        int64_t after;
    } cases[] = {
        {5, false, "equal", 0},
        {0, true, "stronger", 40},
        {100, true, "weaker", 120},
        {100, true, "equal", 130},
        {100, false, "stronger", 90},
        {100, true, "mythic", 100},
        {std::numeric_limits<int64_t>::max(), true, "stronger", std::numeric_limits<int64_t>::max()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << (c.won ? " won " : " lost ") << c.band);
        EXPECT_EQ(ac::points_after(c.points, c.won, c.band), c.after);
    }
}

TEST(ArenaRules, FightsLeftCountOnlyTodaysRecord) {
    // What is left is 5 plus the advert fights less those used: 5 + 1 - 5 = 1 and 5 + 5 - 10 = 0.
    // An advert is ready only when nothing is left, and no longer once ad has reached 5. Two
    // counts of 1e300 cancel out and leave 5, while a huge use alone stops at 0 instead of going
    // negative.
    struct Case {
        const char *what;
        Dict record;
        int64_t left;
        bool ad_ready;
    } cases[] = {
        {"another day", Dict{{"day", "2027-01-01"}, {"used", 5}, {"ad", 0}}, 5, false},
        {"no record", Dict{}, 5, false},
        {"all used", Dict{{"day", "2027-01-02"}, {"used", 5}, {"ad", 0}}, 0, true},
        {"adverts spent too", Dict{{"day", "2027-01-02"}, {"used", 10}, {"ad", 5}}, 0, false},
        {"one advert fight left", Dict{{"day", "2027-01-02"}, {"used", 5}, {"ad", 1}}, 1, false},
        {"counts as reals", Dict{{"day", "2027-01-02"}, {"used", 2.0}, {"ad", 0.0}}, 3, false},
        {"negative counts read as 0", Dict{{"day", "2027-01-02"}, {"used", -4}, {"ad", -9}}, 5, false},
        {"huge counts", Dict{{"day", "2027-01-02"}, {"used", 1e300}, {"ad", 1e300}}, 5, false},
        {"a huge use", Dict{{"day", "2027-01-02"}, {"used", 1e300}}, 0, true},
        {"counts of the wrong type", Dict{{"day", "2027-01-02"}, {"used", "5"}}, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Today is handed in as text, so the table is tied to no clock, and a record of a
        // different day counts as unused.
        const ac::FightsLeft f = ac::fights_left(c.record, "2027-01-02");
        EXPECT_EQ(f.left, c.left);
        EXPECT_EQ(f.ad_ready, c.ad_ready);
    }
}

TEST(ArenaRules, TiersShopRowsAndTexts) {
    // The places stand at the edges of the tiers: 1, then 2 to 3, 4 to 10 and 11 to 50. Place 51,
    // place 0 for being unranked and a negative place have no tier, which comes back as a null
    // pointer.
    struct Case {
        int64_t place;
        int64_t diamond; // 0: no tier
    } places[] = {{0, 0},     {1, 8000},  {2, 6000},  {3, 6000}, {4, 4000},
                  {10, 4000}, {11, 2500}, {50, 2500}, {51, 0},   {-3, 0}};
    for (const Case &c : places) {
        SCOPED_TRACE(c.place);
        const ac::Tier *tier = ac::tier_for(c.place);
        EXPECT_EQ(tier ? tier->diamond : 0, c.diamond);
    }
    ASSERT_NE(ac::shop_item("garb"), nullptr);
    EXPECT_EQ(ac::shop_item("garb")->cosmetic, "arena_garb");
    EXPECT_EQ(ac::shop_item("diamond")->amount, 500);
    EXPECT_EQ(ac::shop_item("crown"), nullptr);
    EXPECT_EQ(ac::shop_item(""), nullptr);
    // Every shown row is a shop row.
    for (std::string_view id : ac::SHOWN_SHOP)
        EXPECT_NE(ac::shop_item(id), nullptr) << id;

    EXPECT_EQ(ac::message("no_fights"), "No fights left today.");
    EXPECT_EQ(ac::message("signed_out"), "Sign in to join the ranking.");
    // Codes without a text of their own get the shared fallback, so a screen has words to show for
    // them too.
    EXPECT_EQ(ac::message("invalid"), ac::FALLBACK_TEXT);
    EXPECT_EQ(ac::message("call_failed"), ac::FALLBACK_TEXT);
    EXPECT_EQ(ac::message(""), ac::FALLBACK_TEXT);
}

TEST(ArenaRules, RatingReadsMissingFieldsByTheirDefaults) {
    // The rating is the root of damage per second times health. An empty record gives 1.0 because
    // attack, speed and health default to 1 and crit to 0. In the cooldown row the absent crit
    // factor reads as 1.5, which adds the half in 1 + 0.5 × 0.5; the skill's own 5 is not raised
    // by crit. In the last row 4 × 2 × 8 = 64, whose root is 8.
    struct Case {
        const char *what;
        Dict snap;
        double rating;
    } cases[] = {
        {"nothing at all", Dict{}, 1.0},
        // basic 10 × 2 × (1 + 0.5 × 0.5) = 25, a skill of 4 s: 10 × 1 × 2 ÷ 4 = 5; √(30 × 120).
        {"a cooldown skill",
         Dict{{"attack", 10},
              {"attack_speed", 2},
              {"crit", 0.5},
              {"hp", 120},
              {"skills", List{Dict{{"coef", 1}, {"hits", 2}, {"cooldown", 4}}}}},
         std::sqrt(30.0 * 120.0)},
        // every 3 at speed 2: a period of 1.5 s; 10 × 2 ÷ 1.5 added to 20.
        {"a counted skill",
         Dict{{"attack", 10},
              {"attack_speed", 2},
              {"crit_mult", 1},
              {"hp", 3},
              {"skills", List{Dict{{"coef", 2}, {"every", 3}}}}},
         std::sqrt((20.0 + 20.0 / 1.5) * 3.0)},
        // A period under half a second counts as half a second; a counter on a slow fighter waits as
        // at 0.2 a second.
        {"a quick skill",
         Dict{{"attack", 1}, {"attack_speed", 0.1}, {"skills", List{Dict{{"coef", 1}, {"every", 0}}}}},
         std::sqrt(0.1 + 2.0)},
        {"a slow counter",
         Dict{{"attack", 1}, {"attack_speed", 0.1}, {"skills", List{Dict{{"coef", 1}, {"every", 1}}}}},
         std::sqrt(0.1 + 0.2)},
        {"a damage factor", Dict{{"attack", 4}, {"dmg_mult", 2}, {"hp", 8}}, 8.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Compared to within a few units in the last place, because terms such as 20 ÷ 1.5 have no
        // exact binary form and the order of the sums may differ.
        EXPECT_DOUBLE_EQ(ac::rating(c.snap), c.rating);
    }
}

TEST(ArenaRules, FighterBreachesAreNamedAndTheirFightsStayBoundedAndFinite) {
    // Each entry is valid by itself, so the breach in the row of eleven is their number alone. The
    // first ten serve again in the row with every number at its bound, which must name no error.
    List eleven;
    for (int i = 0; i < 11; ++i)
        eleven.emplace_back(Dict{{"id", "s"}, {"coef", 1e6}, {"hits", 50}, {"cooldown", 0.1}, {"every", 1}});
    // An error is the path of the field, a colon and the reason, and an entry of a list carries
    // its index. Minus infinity reads as not finite and not as out of range, so that test comes
    // before the range. A cooldown of 0.05 is refused although 0 is accepted, as the second skill
    // of the realistic fighter shows: 0 means no cooldown, and anything above it has a minimum.
    struct Case {
        const char *what;
        Dict snap;
        const char *error; // "" for none
    } cases[] = {
        {"a realistic fighter", realistic(), ""},
        {"a NaN attack", with("attack", NaN), "attack: not finite"},
        {"an infinite health", with("hp", INF), "hp: not finite"},
        {"a negative health", with("hp", -1.0), "hp: out of range"},
        {"no attack",
         [] {
             // The helper can only set a key, so a missing one needs a copy of its own.
             Dict d = realistic();
             d.erase("attack");
             return d;
         }(),
         "attack: missing"},
        {"an attack of text", with("attack", "9000"), "attack: not a number"},
        {"a speed of 1e9", with("attack_speed", 1e9), "attack_speed: out of range"},
        {"a crit chance above 1", with("crit", 1.5), "crit: out of range"},
        {"a crit factor below 1", with("crit_mult", 0.5), "crit_mult: out of range"},
        {"a damage factor of 1e7", with("dmg_mult", 1e7), "dmg_mult: out of range"},
        {"an infinite healing", with("heal_per_s", -INF), "heal_per_s: not finite"},
        {"skills not a list", with("skills", "all"), "skills: not a list"},
        {"eleven skills", with("skills", eleven), "skills: too many"},
        {"a skill of text", with("skills", List{"skill_bolt"}), "skills[0]: not a record"},
        {"1e12 hits", with_skill("hits", 1e12), "skills[0].hits: out of range"},
        {"no hits", with_skill("hits", 0), "skills[0].hits: out of range"},
        {"a coefficient of NaN", with_skill("coef", NaN), "skills[0].coef: not finite"},
        {"a healing coefficient", with_skill("coef", -3.0), "skills[0].coef: out of range"},
        {"a cooldown of 0.05", with_skill("cooldown", 0.05), "skills[0].cooldown: out of range"},
        {"a negative cooldown", with_skill("cooldown", -1.0), "skills[0].cooldown: out of range"},
        {"every 5000", with_skill("every", 5000), "skills[0].every: out of range"},
        {"a familiar every 0 s", with("familiar", Dict{{"coef", 1.0}, {"every_s", 0.0}}),
         "familiar.every_s: out of range"},
        {"a familiar of infinite strength", with("familiar", Dict{{"coef", INF}}),
         "familiar.coef: not finite"},
        {"every number at its bound",
         Dict{{"attack", ac::MAX_ATTACK},
              {"hp", ac::MAX_HP},
              {"attack_speed", ac::MAX_ATTACK_SPEED},
              {"crit", 1.0},
              {"crit_mult", ac::MAX_CRIT_MULT},
              {"dmg_mult", ac::MAX_DMG_MULT},
              {"heal_per_s", ac::MAX_HEAL_PER_S},
              {"skills", List(eleven.begin(), eleven.begin() + 10)},
              {"familiar", Dict{{"coef", ac::MAX_COEF}, {"every_s", ac::MIN_EVERY_S}}}},
         ""},
    };
    // A fighter within the bounds, so a bad number in the fights below can come only from the
    // case.
    const ac::Snapshot rival = ac::read_snapshot(realistic());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ac::fighter_error(c.snap), c.error);
        const ac::Snapshot read = ac::read_snapshot(c.snap);
        // Reading cuts a list that is too long, so the row of eleven skills passes here as well.
        EXPECT_LE(read.skills.size(), ac::MAX_SKILLS);
        EXPECT_TRUE(std::isfinite(ac::rating(read)));
        // The rating also takes the raw record, and there too it must cope with NaN, infinities
        // and fields of the wrong type.
        EXPECT_TRUE(std::isfinite(ac::rating(c.snap)));
        // The odd fighter attacks, defends and meets itself, since a bad number could enter
        // through either side. The last pairing also sets the largest attack and healing against
        // the largest health.
        for (const ac::FightLog &log :
             {ac::simulate(read, rival, 11), ac::simulate(rival, read, 11), ac::simulate(read, read, 11)}) {
            EXPECT_LE(log.seconds, ac::SIM_SECONDS);
            EXPECT_LE(log.events.size(), ac::MAX_EVENTS);
            // There is a winner in every fight, also in one that ends because the time is up.
            EXPECT_TRUE(log.winner == 'a' || log.winner == 'd');
            // The first bad event ends the test, since a NaN spreads into every sum it enters and
            // would repeat in the events after it.
            for (const ac::FightEvent &e : log.events)
                ASSERT_TRUE(std::isfinite(e.dmg) && std::isfinite(e.hp_a) && std::isfinite(e.hp_d) &&
                            e.dmg >= 0.0);
        }
    }
}

TEST(ArenaRules, ReadingASnapshotClampsIntoTheBounds) {
    // Each number here lies outside its bounds and is moved to the nearer one: a crit of 2 becomes
    // 1, a health of -5 becomes 0. The last entry of the skills is a bare number, to show what
    // becomes of something that is no record.
    const ac::Snapshot huge = ac::read_snapshot(
        Dict{{"attack", 1e308},
             {"hp", -5},
             {"attack_speed", 1e9},
             {"crit", 2},
             {"crit_mult", 0},
             {"dmg_mult", 1e9},
             {"skills", List{Dict{{"hits", 1e12}, {"cooldown", 0.01}, {"every", 1e9}, {"coef", -2}}, 7}},
             {"familiar", Dict{{"every_s", 0}, {"coef", 1e9}}}});
    EXPECT_EQ(huge.attack, ac::MAX_ATTACK);
    EXPECT_EQ(huge.hp, 0.0);
    EXPECT_EQ(huge.attack_speed, ac::MAX_ATTACK_SPEED);
    EXPECT_EQ(huge.crit, 1.0);
    EXPECT_EQ(huge.crit_mult, ac::MIN_CRIT_MULT);
    EXPECT_EQ(huge.dmg_mult, ac::MAX_DMG_MULT);
    // Nothing may be indexed below unless both entries are there, so a wrong size ends the test.
    ASSERT_EQ(huge.skills.size(), 2u);
    EXPECT_EQ(huge.skills[0].hits, ac::MAX_HITS);
    // A cooldown of 0.01 is raised to the minimum and not rounded down to 0, which would turn it
    // into a skill without a cooldown.
    EXPECT_EQ(huge.skills[0].cooldown, ac::MIN_COOLDOWN);
    EXPECT_EQ(huge.skills[0].every, ac::MAX_EVERY);
    EXPECT_EQ(huge.skills[0].coef, 0.0);
    // An entry that is no record keeps its place and never strikes.
    EXPECT_EQ(huge.skills[1].cooldown, 0.0);
    EXPECT_EQ(huge.skills[1].every, 0);
    ASSERT_TRUE(huge.familiar.has_value());
    EXPECT_EQ(huge.familiar->every_s, ac::MIN_EVERY_S);
    EXPECT_EQ(huge.familiar->coef, ac::MAX_COEF);
    // A familiar that is no record is no familiar; unreadable numbers take their defaults.
    const ac::Snapshot odd = ac::read_snapshot(Dict{{"familiar", 3}, {"attack", NaN}, {"crit_mult", "x"}});
    EXPECT_FALSE(odd.familiar.has_value());
    // NaN has no nearer bound, as every comparison with it is false, so it takes the default of 1
    // where 1e308 was held to the maximum.
    EXPECT_EQ(odd.attack, 1.0);
    EXPECT_EQ(odd.crit_mult, 1.5);
    // What a snapshot reads back from its wire form is itself.
    const ac::Snapshot fine = ac::read_snapshot(realistic());
    // Compared whole: values within the bounds pass through reading and writing unchanged, and no
    // field is lost or added.
    EXPECT_EQ(ac::to_json(fine), realistic());
}

TEST(ArenaRules, OwnedCosmeticsKeepOnlyArenaIdsOnceAndOnlyForTheirAccount) {
    EXPECT_EQ(ac::clean_owned(List{"arena_garb", "arena_garb", "crown", 7}),
              (std::vector<std::string>{"arena_garb"}));
    // An entry that is no text is skipped without ending the list, and the order of the rest is
    // kept.
    EXPECT_EQ(ac::clean_owned(List{"arena_garb", Dict{}, "arena_frame"}),
              (std::vector<std::string>{"arena_garb", "arena_frame"}));
    EXPECT_TRUE(ac::clean_owned(Value("arena_garb")).empty());

    // Items count only when the copy was made for the account in the meta. The first row also
    // drops an unknown id from a copy that is otherwise good, and with nobody signed in the listed
    // item does not count.
    struct Case {
        const char *what;
        std::string uid;
        Dict copy;
        std::vector<std::string> items;
    } cases[] = {
        {"its own account", "u1", Dict{{"uid", "u1"}, {"items", List{"arena_frame", "x"}}}, {"arena_frame"}},
        {"another account", "u2", Dict{{"uid", "u1"}, {"items", List{"arena_frame"}}}, {}},
        {"nobody signed in", "", Dict{{"uid", ""}, {"items", List{"arena_frame"}}}, {}},
        {"items not a list", "u1", Dict{{"uid", "u1"}, {"items", "arena_frame"}}, {}},
        {"no copy", "u1", Dict{}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cloud_meta::Meta meta;
        meta.uid = c.uid;
        meta.arena_owned = c.copy;
        const ac::Owned owned = ac::load_owned(meta);
        // The result carries the uid of the account even when the items are refused, so it never
        // passes for the list of the account in the copy.
        EXPECT_EQ(owned.uid, c.uid);
        EXPECT_EQ(owned.items, c.items);
        EXPECT_EQ(ac::owns_cosmetic(owned, "arena_frame"), !c.items.empty());
        EXPECT_FALSE(ac::owns_cosmetic(owned, "arena_garb"));
    }
}

TEST(ArenaRules, TheStoredPresetPairIsRepaired) {
    // A list that is not exactly two long is dropped whole, and both places take the active
    // preset: a lone 2 with preset 1 active gives 1 and 1, although preset 2 is filled. The same
    // happens when nothing is stored.
    struct Case {
        const char *what;
        Value stored;
        int64_t active;
        std::set<int64_t> filled;
        // In a list of two, an entry whose preset is filled stays, -1 stays as none, and others
        // fall back to the active preset, or to -1 if that is empty too. So 3 and -1 with preset 0
        // active and filled give 0 and -1, while 3 and 1 with nothing filled give -1 twice. The
        // real 2.0 reads as 2, but the text does not.
        std::array<int64_t, 2> pair;
    } cases[] = {
        {"preset 3 emptied since", List{3, -1}, 0, {0}, {0, -1}},
        {"both still filled", List{2, 4}, 0, {2, 4}, {2, 4}},
        {"one entry", List{2}, 1, {1, 2}, {1, 1}},
        {"three entries", List{2, 2, 2}, 1, {1, 2}, {1, 1}},
        {"nothing filled", List{3, 1}, 0, {}, {-1, -1}},
        {"nothing stored", Value(), 2, {2}, {2, 2}},
        {"entries of text", List{"2", 2.0}, 0, {2}, {-1, 2}},
        {"out of range", List{9, -7}, 4, {4}, {4, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The rule asks about presets through this callback, so it can be checked without any
        // stored presets. It is called for a number and must answer false for one that does not
        // exist, as the set does.
        const auto filled = [&c](int64_t i) { return c.filled.contains(i); };
        EXPECT_EQ(ac::presets_pair(c.stored, c.active, filled), c.pair);
    }
}
