// The stage map's and the stage efficiency sheet's own rules, without a screen: card states, the
// number texts, the guardian chosen for a stage, the region pager's neighbours on the shipped
// stages and on a far save, the cycle clock, the means over the saved cycles and the hour's yield.

#include "game/content_db.h"
#include "screens/trials/stage_efficiency_ui.h"
#include "screens/trials/stage_select_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

namespace ss = stage_select_ui;
namespace se = stage_efficiency_ui;

// The stage the hero stands on takes precedence over the rule for open stages. Otherwise a stage
// is open up to one past the best clear: with 12 cleared, 13 can be entered and 14 is the first
// locked one.
TEST(StageSelectTexts, CardStateFollowsTheFightStageAndTheBestClear) {
    // The best clear is 12 and the hero stands on stage 10.
    const struct {
        int64_t number;
        ss::CardState want;
    } cases[] = {{1, ss::CardState::Move},   {9, ss::CardState::Move},  {10, ss::CardState::Here},
                 {12, ss::CardState::Move},  {13, ss::CardState::Move}, {14, ss::CardState::Locked},
                 {40, ss::CardState::Locked}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ss::card_state(c.number, 10, 12), c.want);
    }
    // A new character has cleared nothing: stage 1 is where it stands, 2 is locked.
    EXPECT_EQ(ss::card_state(1, 1, 0), ss::CardState::Here);
    EXPECT_EQ(ss::card_state(2, 1, 0), ss::CardState::Locked);
}

TEST(StageSelectTexts, RatingsAndChancesAreWrittenAsTheMapShowsThem) {
    // Below 100 a rating keeps one decimal and loses a trailing .0. 99.96 has to come out as
    // "100", not "100.0", so rounding can carry a value across that border. 1234.5 goes up to
    // 1235, where plain printf rounding of halves to even would give 1234.
    const struct {
        double value;
        const char *rating;
    } ratings[] = {{420, "420"},   {3.6, "3.6"},     {12.0, "12"}, {99.96, "100"},
                   {100.4, "100"}, {1234.5, "1235"}, {0, "0"}};
    for (const auto &c : ratings) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ss::rating_text(c.value), c.rating);
    }
    // A chance is a fraction written as a percentage with at most two decimals and no trailing
    // zeros: 0.12345 is 12.345 percent and shows as 12.35%.
    const struct {
        double chance;
        const char *text;
    } chances[] = {{0.9875, "98.75%"}, {0.99, "99%"},       {0.5, "50%"},
                   {0.01, "1%"},       {0.12345, "12.35%"}, {0, "0%"}};
    for (const auto &c : chances) {
        SCOPED_TRACE(c.chance);
        EXPECT_EQ(ss::chance_text(c.chance), c.text);
    }
}

TEST(StageSelectTexts, DropRatesAmountsAndWhichDropsAreListed) {
    // An unknown rate must stay apart from a known rate of zero, so it travels as an empty
    // optional.
    EXPECT_EQ(ss::rate_text(std::nullopt), "?");
    EXPECT_EQ(ss::rate_text(0.25), "25%");
    EXPECT_EQ(ss::rate_text(0.005), "0.5%");
    EXPECT_EQ(ss::amount_text(2, 5), "2-5");
    EXPECT_EQ(ss::amount_text(3, 3), "3");

    // A drop is hidden when its rate is a number equal to zero. A missing rate, or one of the
    // wrong type, means unknown, so the drop stays listed with a question mark.
    const struct {
        const char *what;
        Dict drop;
        bool listed;
        const char *rate;
    } drops[] = {
        {"a chance", Dict{{"rate", 0.1}}, true, "10%"},
        {"no chance at all", Dict{{"rate", 0}}, false, "0"},
        {"no rate", Dict{{"item", "oath_sigil"}}, true, "?"},
        {"a rate that is no number", Dict{{"rate", "high"}}, true, "?"},
    };
    for (const auto &c : drops) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ss::listed(c.drop), c.listed);
        if (c.listed)
            EXPECT_EQ(ss::rate_text(ss::rate_of(c.drop)), c.rate);
    }
}

TEST(StageSelectTexts, GuardianIsTheLeaderActorThenTheLookThenTheStandIn) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ContentDB db(pack);
    // ASSERT ends the test here, since the lookups below mean nothing on content that failed to
    // load. The streamed front() is evaluated on failure alone, when the list has an element to
    // return.
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    // Stage 1's leader is drawn by "acolyte"; stage 4's terminal enemy is enemy_01.
    const Dict with_leaders{{"acolyte", Dict{}}, {"skeleton", Dict{}}};
    EXPECT_EQ(ss::guardian_actor(db, with_leaders, 1), "acolyte");
    // Without the leader's actor in the table the stand-in by the terminal's enemy is drawn.
    EXPECT_EQ(ss::guardian_actor(db, Dict{}, 1), "acolyte") << "enemy_04 stands in as the acolyte";
    EXPECT_EQ(ss::guardian_actor(db, Dict{}, 2), "guardian") << "enemy_03";
    EXPECT_EQ(ss::guardian_actor(db, Dict{}, 0), "skeleton") << "no stage";
    // The empty id and enemy_09 give the same actor as enemy_01, so the caller still gets a name
    // to draw.
    const struct {
        const char *enemy, *actor;
    } stand_ins[] = {{"enemy_01", "skeleton"}, {"enemy_02", "hound"},    {"enemy_03", "guardian"},
                     {"enemy_04", "acolyte"},  {"enemy_09", "skeleton"}, {"", "skeleton"}};
    for (const auto &c : stand_ins) {
        SCOPED_TRACE(c.enemy);
        EXPECT_EQ(ss::fallback_actor(c.enemy), c.actor);
    }
}

TEST(StageSelectRegions, PagerWalksTheRegionsInTheOrderTheyFirstOccur) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ContentDB db(pack);
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    // These asserts pin the border the pager expectations rest on: if the shipped stages move it,
    // the test stops here instead of failing further down.
    ASSERT_EQ(ss::region_of_stage(db, 1), "region_01");
    ASSERT_EQ(ss::region_of_stage(db, 21), "region_02");

    // An empty previous or next means there is no neighbour on that side; exists tells whether the
    // id itself was found.
    const ss::RegionPlace first = ss::region_place(db, "region_01");
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.previous, "");
    EXPECT_EQ(first.next, "region_02");
    const ss::RegionPlace second = ss::region_place(db, "region_02");
    EXPECT_EQ(second.previous, "region_01");
    // Past the authored stages the generated regions follow by index.
    const std::string third = ss::region_of_stage(db, 41);
    // An empty id would equal an empty next, which means no neighbour, and the comparison below
    // could then pass without a third region.
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(second.next, third);
    EXPECT_EQ(ss::region_place(db, third).previous, "region_02");

    // The last region is the horizon's: nothing after it.
    const std::string last = ss::region_of_stage(db, db.max_stage());
    const ss::RegionPlace end = ss::region_place(db, last);
    EXPECT_TRUE(end.exists);
    EXPECT_EQ(end.next, "");

    // A region no published stage carries opens nothing.
    for (const char *id : {"region_rime", "", "region_", "region_x1", "nowhere"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(ss::region_place(db, id).exists);
    }
}

TEST(StageSelectRegions, FarSaveFindsItsRegionAndNeighboursByArithmetic) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ContentDB db(pack);
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    // The horizon has to be extended first, because a far region counts as existing once its
    // stages are published.
    db.ensure_horizon(100'000);
    ASSERT_GE(db.max_stage(), 100'000);
    const std::string region = ss::region_of_stage(db, 100'000);
    // Regions hold 20 stages, so stage 100,000 is the last one of region 100,000 / 20 = 5000,
    // which spans 99,981 to 100,000.
    EXPECT_EQ(region, ContentDB::region_id(5000));
    const ss::RegionPlace place = ss::region_place(db, region);
    EXPECT_TRUE(place.exists);
    EXPECT_EQ(place.previous, ContentDB::region_id(4999));
    // The last published region has an empty next, so this also needs the horizon to reach past
    // stage 100,000.
    EXPECT_EQ(place.next, ContentDB::region_id(5001));
    EXPECT_EQ(db.available_stage_numbers(region).size(), 20u);
}

TEST(StageEfficiencyClock, RoundsToWholeSecondsAndRunsPastAnHour) {
    // Rounding comes before the split into minutes and seconds: 59.6 becomes 60 and then 1:00, not
    // 0:60. Minutes do not roll over into hours, so 4500 seconds is 75:00. Negative, NaN and
    // infinite input gives 0:00; the last two cannot be converted to an integer with a defined
    // result.
    const struct {
        double seconds;
        const char *text;
    } cases[] = {{0, "0:00"},
                 {-3, "0:00"},
                 {59.6, "1:00"},
                 {59.4, "0:59"},
                 {61.5, "1:02"},
                 {4500, "75:00"},
                 {3599.2, "59:59"},
                 {std::numeric_limits<double>::quiet_NaN(), "0:00"},
                 {std::numeric_limits<double>::infinity(), "0:00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(se::clock(c.seconds), c.text);
    }
}

// Builds one saved cycle. A negative xp, the default, leaves the key out altogether, which stands
// for a sample without experience; an xp of 0 is still written.
Dict sample(int64_t stage, double seconds, double gold, double xp = -1, double iron = 0) {
    Dict s{{"stage", stage}, {"seconds", seconds}, {"gold", gold}, {"ash_iron", iron}, {"build_hash", "b"}};
    if (xp >= 0)
        s["xp"] = xp;
    return s;
}

TEST(StageEfficiencyMeasure, AveragesOnlyTheCurrentStagesSoundSamples) {
    // Five samples of which two are of stage 7.
    const List five{sample(6, 50, 10, 5), sample(7, 80, 100, 40, 2), sample(6, 60, 12, 6),
                    sample(7, 100, 140), sample(8, 70, 11, 3)};
    // The two samples of stage 7 give (80 + 100) / 2 = 90 seconds, (100 + 140) / 2 = 120 gold and
    // (40 + 0) / 2 = 20 experience. The kills are handed in per cycle and passed through, not
    // averaged.
    const se::Measured m = se::measure(five, 7, 30);
    EXPECT_EQ(m.cycles, 2);
    EXPECT_DOUBLE_EQ(m.seconds, 90);
    EXPECT_DOUBLE_EQ(m.gold, 120);
    EXPECT_DOUBLE_EQ(m.xp, 20) << "a sample without experience counts 0";
    EXPECT_DOUBLE_EQ(m.ash_iron, 1);
    EXPECT_EQ(m.kills, 30);

    // A hand-edited save: broken durations are left out, not counted as cycles.
    const List edited{sample(7, -5, 999), sample(7, std::numeric_limits<double>::quiet_NaN(), 999),
                      sample(7, 0, 999), Value("not a sample"), sample(7, 120, 60, 30)};
    // One sample of five remains. A NaN let into the sum would turn the whole mean into NaN, and
    // an entry that is no Dict has to be passed over without ending the loop.
    const se::Measured one = se::measure(edited, 7, 10);
    EXPECT_EQ(one.cycles, 1);
    EXPECT_DOUBLE_EQ(one.seconds, 120);
    EXPECT_DOUBLE_EQ(one.gold, 60);

    EXPECT_TRUE(se::measure(five, 9, 30).empty()) << "no sample of this stage";
    EXPECT_TRUE(se::measure(List{}, 7, 30).empty());
}

TEST(StageEfficiencyPerHour, EachFactorMovesOnlyItsOwnYield) {
    // The hour's yield is 3600 / 90 = 40 cycles times each mean: 40 * 100 = 4000 gold and 40 * 30
    // = 1200 kills. The 3 saved cycles do not enter the rate.
    se::Measured m;
    m.cycles = 3;
    m.seconds = 90;
    m.gold = 100;
    m.xp = 50;
    m.ash_iron = 2;
    m.kills = 30;
    // Default factors must be neutral, with bonuses of 0 and multipliers of 1, or these plain
    // products would not hold.
    const se::PerHour plain = se::per_hour(m, {}, std::nullopt);
    ASSERT_FALSE(plain.empty);
    EXPECT_DOUBLE_EQ(plain.cycles, 40) << "40 stage chests";
    EXPECT_DOUBLE_EQ(plain.kills, 1200) << "1,200 foes defeated";
    EXPECT_DOUBLE_EQ(plain.gold, 4000);
    EXPECT_DOUBLE_EQ(plain.xp, 2000);
    EXPECT_DOUBLE_EQ(plain.ash_iron, 80);
    EXPECT_FALSE(plain.essence) << "below the unlock stage there is no essence";

    const struct {
        const char *what;
        // In order: the gold bonus, the experience bonus, the gold multiplier, the experience
        // multiplier. A bonus is a fraction added to 1, so the last row gives 4000 * 1.5 * 2 =
        // 12000 gold and 2000 * 1.25 * 2 = 5000 experience.
        se::Factors factors;
        double gold, xp;
    } cases[] = {
        {"the gold blessing doubles gold only", {0, 0, 2, 1}, 8000, 2000},
        {"the experience blessing", {0, 0, 1, 1.5}, 4000, 3000},
        {"gold inscriptions", {0.5, 0, 1, 1}, 6000, 2000},
        {"experience inscriptions", {0, 0.25, 1, 1}, 4000, 2500},
        {"all of them multiply", {0.5, 0.25, 2, 2}, 12000, 5000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const se::PerHour h = se::per_hour(m, c.factors, std::nullopt);
        EXPECT_DOUBLE_EQ(h.gold, c.gold);
        EXPECT_DOUBLE_EQ(h.xp, c.xp);
        EXPECT_DOUBLE_EQ(h.kills, 1200);
    }

    // Essence follows the kills: 1200 * 0.1 * 2 = 240. The assert guards the dereference, which is
    // undefined on an empty optional.
    const se::PerHour essence = se::per_hour(m, {}, se::EssenceRate{0.1, 2, "essence_ember"});
    ASSERT_TRUE(essence.essence);
    EXPECT_DOUBLE_EQ(*essence.essence, 240);
    EXPECT_EQ(essence.essence_id, "essence_ember");

    se::Measured fast = m;
    // Without the floor of one second this would be 3600 / 0.25 = 14,400 cycles.
    fast.seconds = 0.25;
    EXPECT_DOUBLE_EQ(se::per_hour(fast, {}, std::nullopt).cycles, 3600) << "a cycle counts at least a second";
    // A default Measured has no duration to divide by, so the result is marked empty instead of
    // holding numbers.
    EXPECT_TRUE(se::per_hour(se::Measured{}, {}, std::nullopt).empty);
}

} // namespace
