// The cinder mine's tables and its saved runs: the floors open as bosses fall, every box unit comes back
// from its roll under the ruleset that made it, and a saved run is accepted only when its reward is
// exactly what its kills and boxes add up to.

#include "adventure/cinder_mine_schema.h"

#include "adventure/adventure_schema.h"
#include "game/content_db.h"
#include "support/content_fixture.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace cm = cinder_mine_schema;

// Twelve areas as the test content writes them: area n pays n-fold, areas 5 and 10 are boss areas.
const ContentDB &mine_db() {
    // The root and the ContentDB are function statics, built on the first call and shared by every
    // test that asks for them. Tests must therefore treat this content as read-only; one that
    // needs altered content builds its own Root, as the areas-file error test does.
    static fixture::Root &root = fixture::kept_root([](fixture::Root &r) {
        fixture::minimal_content(r);
        r.write();
    });
    static ContentDB db(root.pack());
    return db;
}

const cm::AreaTable &mine_areas() {
    return cm::areas(&mine_db());
}

// A table of hand-made rows, for the readers of short rows.
cm::AreaTable mine_table(std::vector<std::vector<double>> rows) {
    // The rows skip the file loader, so they may have any length. Areas count from 1, so the first
    // row given here is area 1.
    cm::AreaTable t;
    t.areas = std::move(rows);
    return t;
}

// The cases sit on both sides of each boss. A highest clear of 4 still leaves floor 1 open up to
// area 5, while 5 opens floor 2 up to area 10. After 10 the third floor would run to 15, but the
// table ends at 12, so 12 is the limit.
TEST(CinderMineTables, FloorsOpenWhenTheirBossAreaFallsAndTheTopFloorIsNeverPassed) {
    const cm::AreaTable &t = mine_areas();
    ASSERT_EQ(cm::area_count(t), 12);
    ASSERT_EQ(cm::floor_count(t), 3);
    struct Case {
        int64_t highest_clear, floor, area;
    };
    for (const Case &c :
         {Case{0, 1, 5}, {3, 1, 5}, {4, 1, 5}, {5, 2, 10}, {7, 2, 10}, {10, 3, 12}, {12, 3, 12}}) {
        SCOPED_TRACE(c.highest_clear);
        EXPECT_EQ(cm::open_floor(t, c.highest_clear), c.floor);
        EXPECT_EQ(cm::max_open_area(t, c.highest_clear), c.area);
    }
    // A floor holds five areas and the position within it runs from 1 to 5. Area 6 is therefore
    // floor 2, position 1, and area 10 is position 5 rather than position 0 of the next floor.
    EXPECT_EQ(cm::floor_of(5), 1);
    EXPECT_EQ(cm::floor_of(6), 2);
    EXPECT_EQ(cm::sub_of(6), 1);
    EXPECT_EQ(cm::sub_of(10), 5);
    // Area numbers start at 1, so 0 and 13 are the nearest numbers outside a table of twelve. Both
    // must give an empty row and not a neighbour's figures.
    EXPECT_TRUE(cm::area_row(t, 0).empty());
    EXPECT_TRUE(cm::area_row(t, 13).empty());
}

TEST(CinderMineTables, WavesAndSeenDeathsFollowTheirColumnsAroundTheirThresholds) {
    // Full rows of 17 zeros let each case set just the columns it is about. The row {1, 2, 3}
    // added below is short on purpose, to reach the readers' answers for missing columns.
    std::vector<double> boss(17, 0.0), plain(17, 0.0), bare(17, 0.0), crowded(17, 0.0);
    boss[cm::C_BOSS] = 1;
    boss[cm::C_REPEAT] = 3;
    plain[cm::C_REPEAT] = 3;
    crowded[cm::C_REPEAT] = 3;
    crowded[cm::C_MONSTERS] = 20;
    const cm::AreaTable t = mine_table({boss, plain, bare, {1, 2, 3}, crowded});
    // With a repeat of 3, a boss area has 3 waves and a plain one 3 + 1 = 4. A repeat of 0 still
    // gives one wave.
    EXPECT_EQ(cm::waves_of(t, 1), 3) << "the boss follows the last wave";
    EXPECT_EQ(cm::waves_of(t, 2), 4);
    EXPECT_EQ(cm::waves_of(t, 3), 1);
    EXPECT_EQ(cm::waves_of(t, 4), 0) << "a row without the column";
    EXPECT_EQ(cm::max_seen(t, 4), 256);
    EXPECT_EQ(cm::max_seen(t, 2), 256);
    // The bound on seen deaths grows with the area but does not drop under 256. Here 4 waves of 20
    // monsters, times 4, plus 2 is 322. The plain row has no monsters, so the same sum gives 2 and
    // the minimum of 256 applies.
    EXPECT_EQ(cm::max_seen(t, 5), 4 * 20 * 4 + 2);
    EXPECT_EQ(cm::kill_reward(t, 4).gold, 0.0) << "fewer than six columns pay nothing";
    EXPECT_EQ(cm::stone_percent(t, 4), 0.0);
    EXPECT_EQ(cm::repeat_limit(49), 10);
    EXPECT_EQ(cm::repeat_limit(50), 30);
    // Seed 5 is also the seed in mine_case, which is why its catalogue run must carry tidestone as
    // its element.
    EXPECT_EQ(cm::element_stone(5), "tidestone");
    EXPECT_EQ(cm::element_stone(8), "cinderstone");
}

// The kinds in these cases fit (roll + area) mod 6, counted through gold, xp, cubes, stone, jade
// and diamond: roll 94 in area 1 gives 95 mod 6 = 5, a diamond, and roll 69 in area 3 gives 0,
// gold. The tier depends on the roll, with edges at 15/16 and 93/94. It does not fix the
// multiplier alone: roll 16 pays 1.5-fold and 17 pays 2-fold, both "great".
TEST(CinderMineTables, CatalogueUnitsTakeTierAndKindFromOneRoll) {
    const cm::AreaTable &t = mine_areas();
    struct Case {
        int64_t roll, area, count;
        const char *tier, *kind;
        double amount;
    };
    // Area n's boxes: gold 100n, xp 20n, cubes 5n, stones 2n, jade n, diamonds n.
    const Case cases[] = {
        {94, 1, 2, "legendary", "diamond", std::round(1 * 7.5) * 2},
        {1, 2, 1, "common", "tidestone", 4},
        {15, 1, 1, "common", "hollow_jade", 1},
        {16, 1, 1, "great", "diamond", std::round(1 * 1.5)},
        {17, 1, 1, "great", "gold", 200},
        {69, 3, 3, "rare", "gold", 300 * 2.5 * 3},
        {93, 2, 1, "epic", "diamond", 2 * 5.0},
        {95, 4, 1, "legendary", "tidestone", 8 * 10.0},
        // A negative roll counts from the top: -6 reads as 94 for the tier and shifts the kind.
        {-6, 1, 1, "legendary", "xp", 20 * 7.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.roll);
        // The count multiplies the amount after rounding. For roll 94 in area 1 with two candles,
        // one diamond times 7.5 rounds to 8 and then doubles to 16; rounding last would give 15.
        // The stone name passed in is used when the roll lands on the stone kind.
        const cm::BoxUnit u = cm::unit_v3(t, c.roll, c.area, c.count, "tidestone");
        EXPECT_EQ(u.roll, c.roll);
        EXPECT_EQ(u.tier, c.tier);
        EXPECT_EQ(u.kind, c.kind);
        EXPECT_EQ(u.amount, c.amount);
    }
    EXPECT_EQ(cm::unit_v3(t, 3, 99, 1, "galestone").amount, 0.0) << "an area past the table pays nothing";
}

TEST(CinderMineTables, OlderUnitsPayByTheirOwnRuleset) {
    const cm::AreaTable &t = mine_areas();
    struct Case {
        const char *rule;
        int64_t roll, floor, area;
        const char *kind;
        double amount;
    };
    // The extracted rulesets split the rolls into bands, and they split them differently: roll 64
    // is xp under v2, while under v1 gold still holds at 59 and xp at 89. The draft figures grow
    // by a tenth per floor and drop the fraction: 8 xp on floor 3 is 8 * 1.2 = 9.6, paid as 9.
    const Case cases[] = {
        {"mine_extracted_v2", 39, 1, 2, "gold", 200},      {"mine_extracted_v2", 64, 1, 2, "xp", 40},
        {"mine_extracted_v2", 79, 1, 2, "cubes", 10},      {"mine_extracted_v2", 85, 1, 2, "tidestone", 4},
        {"mine_extracted_v2", 95, 1, 2, "hollow_jade", 2}, {"mine_extracted_v2", 96, 1, 2, "diamond", 2},
        {"mine_extracted_v1", 59, 1, 3, "gold", 300},      {"mine_extracted_v1", 89, 1, 3, "xp", 60},
        {"mine_extracted_v1", 90, 1, 3, "cubes", 15},      {"full_map_draft2", 10, 1, 1, "gold", 40},
        {"full_map_draft2", 10, 2, 1, "gold", 44},         {"full_map_draft2", 70, 3, 1, "xp", 9},
        {"full_map_draft2", 95, 2, 1, "cubes", 11},        {"full_map_draft2", 95, 3, 1, "cubes", 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " " + std::to_string(c.roll));
        // No candle count is passed, because an older box stores one unit per candle instead of
        // one multiplied unit. The floor is taken as given, so the draft cases can pair floor 3
        // with area 1.
        const cm::BoxUnit u = cm::unit(t, c.roll, c.floor, c.area, c.rule);
        EXPECT_EQ(u.kind, c.kind);
        EXPECT_EQ(u.amount, c.amount);
        // Tiers belong to the catalogue ruleset, so an older unit must leave the field empty.
        EXPECT_TRUE(u.tier.empty());
    }
}

TEST(CinderMineTables, ShippedAreasLoadAndNeverShrink) {
    static PackFileSystem shipped(DRAVIK_PACK_DIR);
    static ContentDB db(shipped);
    // This stops the test before it reads a table that failed to load. The message is built only
    // on failure, so front() is not called on an empty list.
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    const cm::AreaTable &t = cm::areas(&db);
    // Saved clears and last areas are bounded by the table: a release with fewer rows would make
    // the saves of players who went further fail their check.
    EXPECT_GE(cm::area_count(t), 75) << "the areas table may only grow between releases";
    // The count must match before the next line indexes by C_BOX_CUBE. That name check then ties
    // the column constant to the position in the shipped file, which a matching count alone would
    // not show.
    ASSERT_EQ(t.columns.size(), cm::COLUMNS.size());
    EXPECT_EQ(t.columns[cm::C_BOX_CUBE], "box_cube");
    for (int64_t n = 1; n <= cm::area_count(t); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(cm::area_row(t, n).size(), cm::COLUMNS.size());
        // Floors are five areas long and open when their boss falls, so a boss anywhere but on
        // each fifth area would break the link between clears and open floors.
        EXPECT_EQ(cm::is_boss_area(t, n), n % 5 == 0);
    }
}

TEST(CinderMineTables, AreasFileErrorsNameTheirRowAndColumn) {
    fixture::Root root;
    fixture::minimal_content(root);
    Dict &doc = root.doc("data/adventure/cinder_mine_areas_v1.json");
    // Both indices in the messages count from 0, so areas[2] is the third area. The two faults are
    // planted together to show that the first one does not stop the second from being reported.
    doc["columns"].as_array()[8] = "cube_box";
    doc["areas"].as_array()[2].as_array()[4] = "many";
    root.write();
    // The ContentDB is a temporary that ends with this statement, so its errors go into a vector
    // that outlives it.
    const std::vector<std::string> errors = ContentDB(root.pack()).errors;
    const std::string path(cm::AREAS_PATH);
    // Just the start of each message is compared, up to the colon after the position, so the
    // wording behind it can change freely.
    for (const std::string want : {path + ": columns[8]: ", path + ": areas[2][4]: "})
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string &e) {
            return e.starts_with(want);
        })) << want;
}

// The adventure record around one mine run of area 2 (gold 20, xp 6, cubes 2 a kill; boxes of 200
// gold, 40 xp, 10 cubes, 4 stones, 2 jade, 2 diamonds).
struct MineCase {
    Dict adventure;
    // Returns the run inside the record, not a copy, so an edit made through it is what valid()
    // sees next. reward() builds on it in the same way.
    Dict &run() { return adventure["mine"].as_object()["active"].as_object(); }
    Dict &reward() { return run()["reward"].as_object(); }
    // Each call starts with a fresh SaveCheck, so a reason left by an earlier refusal cannot carry
    // over when a test edits the record and asks again.
    bool valid() const {
        SaveCheck check;
        check.data = &mine_db();
        return cm::valid(adventure, mine_areas(), check);
    }
    std::string reason() const {
        SaveCheck check;
        check.data = &mine_db();
        cm::valid(adventure, mine_areas(), check);
        return check.reason;
    }
};

MineCase mine_case(std::string_view rule) {
    Dict adventure = adventure_schema::empty();
    // These three values have to agree with the run below: its day may not be later than the
    // record's, its id must equal seq, and for an older run of the same day the spend must cover
    // its candles, here 2.
    adventure["day"] = 20000;
    adventure["seq"] = 4;
    adventure["glow_spent"] = 2;
    Dict run{
        {"id", 4},        {"mode", "cinder_mine"}, {"rule", rule}, {"area", 2}, {"floor", 1}, {"count", 2},
        {"day", 20000},   {"fingerprint", "f"},    {"seed", 5},    {"rng", 5},  {"rolls", 2}, {"pity", 0},
        {"elapsed", 12.5}};
    // Box uids are taken from these tokens, and their number caps the kills: with four of them,
    // five kills are refused.
    run["seen"] = List{"normal:e1", "normal:e2", "normal:e3", "terminal:b1"};
    if (rule == cm::RULE_V3) {
        // Three kills at two candles, one tidestone a kill; a common stone box and a legendary gold box.
        run["kills"] = 3;
        run["kill_stones"] = Dict{{"tidestone", 1}};
        run["element"] = "tidestone";
        run["scroll"] = Dict{{"gold", 1.0}, {"xp", 1.0}, {"cube", 3.0}};
        run["boxes"] =
            List{Dict{{"uid", "normal:e1"},
                      {"units",
                       List{Dict{{"roll", 1}, {"tier", "common"}, {"kind", "tidestone"}, {"amount", 8}}}}},
                 Dict{{"uid", "normal:e2"},
                      {"units",
                       List{Dict{{"roll", 94}, {"tier", "legendary"}, {"kind", "gold"}, {"amount", 3000}}}}}};
        // Gold is 3 kills * 20 * 2 candles = 120, plus 200 * 7.5 * 2 = 3000 from the box. Xp is 3
        // * 6 * 2 = 36 and cubes 3 * 2 * 2 = 12, which the scroll's cube figure of 3 does not
        // raise. Tidestone is the box's 8 plus the recorded kill stone times two candles, 10. All
        // nine keys are present, even at zero.
        run["reward"] = Dict{{"gold", 3120},     {"xp", 36},         {"cubes", 12},
                             {"cinderstone", 0}, {"tidestone", 10},  {"galestone", 0},
                             {"barrowstone", 0}, {"hollow_jade", 0}, {"diamond", 0}};
    } else if (rule == cm::RULE_V2) {
        // Two kills pay unmultiplied, with a stone each; two candles make two units a box.
        run["elapsed"] = 60.0;
        run["kills"] = 2;
        run["kill_stones"] = Dict{{"galestone", 1}, {"cinderstone", 1}};
        run["boxes"] = List{Dict{{"uid", "normal:e1"},
                                 {"units", List{Dict{{"roll", 85}, {"kind", "tidestone"}, {"amount", 4}},
                                                Dict{{"roll", 97}, {"kind", "diamond"}, {"amount", 2}}}}}};
        // Two kills give 40 gold, 12 xp and 4 cubes with no candle factor. The stones add the kill
        // tally to the box: one cinderstone and one galestone from kills, four tidestones from
        // roll 85.
        run["reward"] = Dict{{"gold", 40},       {"xp", 12},         {"cubes", 4},
                             {"cinderstone", 1}, {"tidestone", 4},   {"galestone", 1},
                             {"barrowstone", 0}, {"hollow_jade", 0}, {"diamond", 2}};
    } else if (rule == cm::RULE_EXTRACTED) {
        run["boxes"] = List{Dict{{"uid", "normal:e2"},
                                 {"units", List{Dict{{"roll", 10}, {"kind", "gold"}, {"amount", 200}},
                                                Dict{{"roll", 95}, {"kind", "cubes"}, {"amount", 10}}}}}};
        // This ruleset's run records no kills, so the reward is the sum of the box units alone,
        // under three keys instead of nine.
        run["reward"] = Dict{{"gold", 200}, {"xp", 0}, {"cubes", 10}};
    } else {
        // A draft run must be in area 1, so the shared defaults are replaced. With one candle the
        // box holds one unit, and its 8 xp is the whole reward.
        run["area"] = 1;
        run["count"] = 1;
        run["boxes"] = List{
            Dict{{"uid", "normal:e3"}, {"units", List{Dict{{"roll", 70}, {"kind", "xp"}, {"amount", 8}}}}}};
        run["reward"] = Dict{{"gold", 0}, {"xp", 8}, {"cubes", 0}};
    }
    Dict mine = cm::empty();
    mine["active"] = std::move(run);
    // The claimed run must stay behind the active run's id of 4; setting it to 4 marks this run as
    // already paid out and gets it refused.
    mine["claimed_run"] = 2;
    mine["highest_clear"] = 4;
    adventure["mine"] = std::move(mine);
    return MineCase{std::move(adventure)};
}

TEST(CinderMineRecord, EveryRulesetsRunIsAcceptedAsSaved) {
    for (std::string_view rule : cm::RULES) {
        SCOPED_TRACE(std::string(rule));
        MineCase c = mine_case(rule);
        EXPECT_TRUE(c.valid()) << c.reason();
        // The same run, finished and waiting.
        Dict &mine = c.adventure["mine"].as_object();
        // This is a copy, taken before the active slot is cleared two lines below. A reference
        // would be left pointing at the emptied slot.
        Dict run = mine["active"].as_object();
        run["outcome"] = "timeout";
        mine["active"] = Dict{};
        mine["pending"] = std::move(run);
        EXPECT_TRUE(c.valid()) << c.reason();
    }
    Dict no_mine = adventure_schema::empty();
    SaveCheck check;
    EXPECT_TRUE(cm::valid(no_mine, cm::AreaTable{}, check)) << "a record without a mine needs no table";
}

TEST(CinderMineRecord, ARunWhoseRewardCannotBeReDerivedIsRefused) {
    struct Case {
        const char *name;
        std::string_view rule;
        std::function<void(MineCase &)> edit;
        bool valid;
    };
    // The written return type matters: without the reference the lambda would return a copy, and
    // the edits to amount and tier would never reach the record.
    auto box_unit = [](MineCase &c, size_t box) -> Dict & {
        return c.run()["boxes"].as_array()[box].as_object()["units"].as_array()[0].as_object();
    };
    // Reward figures match as whole numbers with room for float error: 3120.7 passes for 3120 and
    // 35.9999999999999 for 36, but 3121 and 9 in place of 10 do not. Where an edit would upset a
    // second rule, the case adjusts that too, so the refusal comes from the rule it names.
    const Case cases[] = {
        {"a box amount its roll does not give", cm::RULE_V3,
         [&](MineCase &c) { box_unit(c, 1)["amount"] = 2999; }, false},
        {"a box tier its roll does not give", cm::RULE_V3,
         [&](MineCase &c) { box_unit(c, 0)["tier"] = "great"; }, false},
        {"a repeated death token", cm::RULE_V3,
         [](MineCase &c) { c.run()["seen"].as_array()[3] = "normal:e1"; }, false},
        {"an empty death token", cm::RULE_V3, [](MineCase &c) { c.run()["seen"].as_array()[3] = ""; }, false},
        {"a total one too high", cm::RULE_V3, [](MineCase &c) { c.reward()["gold"] = 3121; }, false},
        {"a total one too low", cm::RULE_V3, [](MineCase &c) { c.reward()["tidestone"] = 9; }, false},
        {"a fraction above the total", cm::RULE_V3, [](MineCase &c) { c.reward()["gold"] = 3120.7; }, true},
        {"a total a float error below", cm::RULE_V3, [](MineCase &c) { c.reward()["xp"] = 35.9999999999999; },
         true},
        {"a reward key too many", cm::RULE_V3, [](MineCase &c) { c.reward()["lantern_oil"] = 0; }, false},
        {"a reward key missing", cm::RULE_V3, [](MineCase &c) { c.reward().erase("diamond"); }, false},
        {"a box uid used twice", cm::RULE_V3,
         [](MineCase &c) { c.run()["boxes"].as_array()[1].as_object()["uid"] = "normal:e1"; }, false},
        {"more kills than deaths", cm::RULE_V3, [](MineCase &c) { c.run()["kills"] = 5; }, false},
        {"a kill stone of another element", cm::RULE_V3,
         [](MineCase &c) {
             c.run()["kill_stones"] = Dict{{"galestone", 1}};
         },
         false},
        {"an element the seed does not give", cm::RULE_V3,
         [](MineCase &c) { c.run()["element"] = "galestone"; }, false},
        {"a blessing above ten", cm::RULE_V3, [](MineCase &c) { c.run()["scroll"].as_object()["xp"] = 10.5; },
         false},
        {"four candles", cm::RULE_V3, [](MineCase &c) { c.run()["count"] = 4; }, false},
        {"a floor not the area's", cm::RULE_V3, [](MineCase &c) { c.run()["floor"] = 2; }, false},
        {"an area past the table", cm::RULE_V3,
         [](MineCase &c) {
             // The floor moves to 3 along with the area, because area 13 would lie on floor 3.
             // That leaves the table's end as the reason for refusal.
             c.run()["area"] = 13;
             c.run()["floor"] = 3;
         },
         false},
        {"a run that is not the latest", cm::RULE_V3, [](MineCase &c) { c.run()["id"] = 3; }, false},
        {"a run already claimed", cm::RULE_V3,
         [](MineCase &c) { c.adventure["mine"].as_object()["claimed_run"] = 4; }, false},
        {"a day after the record's", cm::RULE_V3, [](MineCase &c) { c.run()["day"] = 20001; }, false},
        {"a real seed", cm::RULE_V3, [](MineCase &c) { c.run()["seed"] = 5.5; }, false},
        {"a seed written as a whole real", cm::RULE_V3, [](MineCase &c) { c.run()["seed"] = 5.0; }, true},
        {"a highest clear past the table", cm::RULE_V3,
         [](MineCase &c) { c.adventure["mine"].as_object()["highest_clear"] = 13; }, false},
        {"a last area of 0", cm::RULE_V3,
         [](MineCase &c) { c.adventure["mine"].as_object()["last_area"] = 0; }, false},
        {"an older run over a minute", cm::RULE_V2, [](MineCase &c) { c.run()["elapsed"] = 61.0; }, false},
        {"kill stones above the kills", cm::RULE_V2,
         [](MineCase &c) {
             // The reward rises with the tally so the totals still add up. What remains wrong is
             // three kill stones, one cinderstone and two galestones, from two kills.
             c.run()["kill_stones"].as_object()["galestone"] = 2;
             c.reward()["galestone"] = 2;
         },
         false},
        {"an older box with one unit for two candles", cm::RULE_V2,
         [](MineCase &c) { c.run()["boxes"].as_array()[0].as_object()["units"].as_array().pop_back(); },
         false},
        {"an older run not counted in today's spend", cm::RULE_EXTRACTED,
         [](MineCase &c) { c.adventure["glow_spent"] = 1; }, false},
        {"the same run from an earlier day", cm::RULE_EXTRACTED,
         [](MineCase &c) {
             // The spend is compared only with runs of the record's own day. A run from the day
             // before passes even with nothing spent today.
             c.adventure["glow_spent"] = 0;
             c.run()["day"] = 19999;
         },
         true},
        {"a draft run outside area 1", cm::RULE_DRAFT,
         [](MineCase &c) {
             c.run()["area"] = 2;
             c.run()["floor"] = 1;
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MineCase m = mine_case(c.rule);
        // The unedited run must pass first. Otherwise a mistake in mine_case would make each
        // refusal below look right for the wrong reason.
        ASSERT_TRUE(m.valid()) << m.reason();
        c.edit(m);
        EXPECT_EQ(m.valid(), c.valid) << m.reason();
    }
}

TEST(CinderMineRecord, APendingRunNeedsAKnownOutcome) {
    MineCase c = mine_case(cm::RULE_V3);
    Dict &mine = c.adventure["mine"].as_object();
    // The copy is needed because the next line empties the active slot, and the same run then goes
    // into pending without an outcome.
    Dict run = mine["active"].as_object();
    mine["active"] = Dict{};
    mine["pending"] = run;
    EXPECT_FALSE(c.valid()) << "no outcome";
    mine["pending"].as_object()["outcome"] = "lost";
    EXPECT_FALSE(c.valid());
    // The change is made inside the record itself, so the run differs from the refused one only in
    // its outcome word.
    mine["pending"].as_object()["outcome"] = "interrupted";
    EXPECT_TRUE(c.valid()) << c.reason();
}

} // namespace
