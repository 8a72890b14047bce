/*
 * Loads the real content pack into ContentDB and checks that enemy and boss references resolve,
 * that the numbers stay positive and finite, and that generated stages come out the same however
 * the ladder was grown. Each test builds its own ContentDB, so growing one ladder with
 * ensure_horizon does not disturb another test. The later tests compare ladders: one grown in
 * steps against one made in a single go, and stages made directly from their numbers against a
 * stage-by-stage walk and a fixed digest.
 */
#include "game/content_db.h"

#include "base/digest.h"
#include "game/catalogue_stage_curve.h"
#include "game/stage_cycles.h"
#include "support/stage_walk.h"
#include "trials/stage_milestones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

FileSystem &shipped() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every database made from it.
    static PackFileSystem pack(DRAVIK_PACK_DIR);
    return pack;
}

// The finiteness check is there for infinity, which would pass v > 0; a NaN fails the comparison
// anyway.
bool positive(double v) {
    return std::isfinite(v) && v > 0.0;
}

// The creation window offers a button per starting class.
TEST(ShippedContent, OffersThreeStartingClasses) {
    ContentDB db(shipped());
    int starting = 0;
    // A class without a tier reads as -1 and is not counted. The is_object test must come first,
    // as get_object needs a record.
    for (const auto &entry : db.classes)
        starting += entry.value().is_object() && json::whole(entry.value().get_object(), "tier", -1) == 0;
    EXPECT_EQ(starting, 3);
}

TEST(ShippedContent, LoadsCleanAndReachesTheHorizon) {
    ContentDB db(shipped());
    EXPECT_EQ(db.errors, std::vector<std::string>{});
    EXPECT_EQ(json::whole(db.cycle_state, "authored"), 40);
    // Only 40 stages are authored, so reaching 2000 straight after construction means the
    // constructor has already generated the others.
    EXPECT_GE(db.max_stage(), 2000);
    EXPECT_EQ(json::text(db.region("region_01"), "name_en"), "The Broken Belfry");
    // The fallback is true, so a missing flag fails here instead of passing for an unpublished
    // region.
    EXPECT_FALSE(json::flag(db.region("region_rime"), "published", true));
    EXPECT_EQ(db.skill_unlock_stage("skill_22"), 1);
    EXPECT_TRUE(db.items.contains("item_001") && db.items.contains("item_009") &&
                db.items.contains("item_002"));
    EXPECT_EQ(db.root_id("class_koz"), "class_koz");
    EXPECT_EQ(json::text(db.nodes.at("class_koz_node_7").as_object(), "name_en"), "Frost Bind");
    // The first region-1 clear that earns region 2 is its last stage.
    EXPECT_EQ(json::text(db.region("region_03"), "template_region_id"), "region_rime");
    // Twenty stages make a region, so the 40 authored ones fill two. Generated regions reuse those
    // as templates: region_03 starts at stage 41 from region_rime, and region_04 at stage 61 from
    // region_01.
    EXPECT_EQ(json::text(db.region("region_04"), "template_region_id"), "region_01");
}

TEST(ShippedContent, EveryStageKeepsCadenceLimitsAndPositiveNumbers) {
    ContentDB db(shipped());
    ASSERT_TRUE(db.errors.empty());
    for (int n : db.published_stage_numbers()) {
        const Dict row = *db.stage(n);
        SCOPED_TRACE(json::text(row, "id"));
        int64_t local = json::whole(row, "local_stage");
        const Dict &terminal = json::rec(row, "terminal");
        std::string kind = json::text(terminal, "kind");
        bool reskinned =
            json::text(db.region(json::text(row, "region_id")), "template_region_id") == "region_rime";
        // The order of the cases matters, because 20 is also a multiple of 5 and 10. Local stage
        // 20 ends in a region boss, 10 in a boss, 5 in a miniboss and 7 in a leader. A warden
        // stage has a boss wherever it falls, except at 20. In regions made from region_rime the
        // five-stage rhythm is off, so local stage 10 without a warden ends in a leader.
        if (local % 20 == 0)
            EXPECT_EQ(kind, "region_boss");
        else if (json::flag(row, "warden") || (!reskinned && local % 5 == 0))
            EXPECT_EQ(kind, local % 10 == 0 || json::flag(row, "warden") ? "boss" : "miniboss");
        else
            EXPECT_EQ(kind, "leader");
        // The kind decides which table the terminal points into: a leader is an ordinary enemy
        // under enemy_id, the other kinds are bosses under boss_id.
        if (kind == "leader")
            EXPECT_TRUE(db.enemies.contains(json::text(terminal, "enemy_id")));
        else
            EXPECT_TRUE(db.bosses.contains(json::text(terminal, "boss_id")));

        const List &waves = json::list(row, "waves");
        EXPECT_GE(waves.size(), 1u);
        EXPECT_LE(waves.size(), 10u);
        int64_t visible = json::whole(row, "max_simultaneous_enemies");
        EXPECT_GE(visible, 1);
        EXPECT_LE(visible, 18);
        for (const auto &w : waves) {
            // A wave may list several spawns, so the limit of 18 applies to the sum of their
            // counts, not to each one. A wave that sums to 0 would have nothing to fight.
            int64_t total = 0;
            for (const auto &s : json::list(w.as_object(), "spawns")) {
                EXPECT_TRUE(db.enemies.contains(json::text(s.as_object(), "enemy_id")));
                total += json::whole(s.as_object(), "count");
            }
            EXPECT_GE(total, 1);
            EXPECT_LE(total, 18);
        }
        const Dict &stats = json::rec(row, "base_enemy_stats");
        EXPECT_TRUE(positive(json::num(stats, "health")));
        EXPECT_TRUE(positive(json::num(stats, "attack")));
        EXPECT_TRUE(positive(json::num(terminal, "health_multiplier")));
        EXPECT_TRUE(positive(json::num(row, "wave_health_multiplier")));
        EXPECT_TRUE(positive(json::num(json::rec(row, "reward"), "gold")));
        EXPECT_TRUE(positive(json::num(json::rec(row, "reward"), "xp")));
        // Stops at the first bad stage; a rule broken throughout the ladder would otherwise report
        // thousands of stages.
        if (HasFailure())
            break;
    }
}

TEST(ShippedContent, BossesUseEveryEffectAndSummonRealEnemies) {
    ContentDB db(shipped());
    // A set, so the size check below counts different effect kinds, however many patterns share
    // one. It fails both when a kind falls out of use and when a new one appears.
    std::set<std::string> kinds;
    for (const auto &b : db.bosses)
        for (const auto &p : json::list(b.value().as_object(), "patterns")) {
            const Dict &effect = json::rec(p.as_object(), "effect");
            kinds.insert(json::text(effect, "kind"));
            if (json::text(effect, "kind") == "summon") {
                EXPECT_TRUE(db.enemies.contains(json::text(effect, "enemy_id"))) << b.key();
            }
        }
    EXPECT_EQ(kinds.size(), 10u);
    for (const char *id : {"boss_01", "boss_02", "boss_03", "boss_rime_stitchgut", "boss_rime_herald"})
        EXPECT_TRUE(db.bosses.contains(id)) << id;
    // Items the save starts with are made at level 1.
    for (const char *id : {"item_001", "item_002", "item_009"})
        EXPECT_EQ(json::whole(db.items.at(id).as_object(), "level_min"), 1) << id;
}

TEST(ShippedContent, CurveStaysFiniteDeepIntoTheLadder) {
    const ContentDB db(shipped());
    const catalogue_stage_curve::Curve &curve = catalogue_stage_curve::curve(db);
    for (std::string_view column : catalogue_stage_curve::STAGE_COLUMNS) {
        // The bound of 1e300 is stricter than being finite: a double ends near 1.8e308, so about
        // eight powers of ten remain for multiplying the value further.
        double v = catalogue_stage_curve::value(curve, column, 100'200);
        EXPECT_TRUE(positive(v)) << column;
        EXPECT_LT(v, 1e300) << column;
    }
    EXPECT_TRUE(positive(catalogue_stage_curve::level_prefix(curve, 100'000)));
    EXPECT_TRUE(std::isfinite(catalogue_stage_curve::level_prefix(curve, 1'000'000)));
    EXPECT_FALSE(stage_milestones::rewards(db, 60).empty());
    EXPECT_FALSE(stage_milestones::rewards(db, 150).empty());
}

TEST(ShippedContent, GenerationResumesExactly) {
    // The shipped data with a first horizon of 2700, in a folder of its own.
    fs::path dir = fs::temp_directory_path() / ("dravik_shipped_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The whole data folder is copied because the second file system reads from this root alone;
    // only the horizon in one file is then changed.
    fs::copy(fs::path(DRAVIK_PACK_DIR) / "data", dir / "data", fs::copy_options::recursive);
    Dict cfg = json::parse_object(*shipped().read_text(stage_cycles::PATH)).value.as_object();
    cfg["initial_horizon"] = 2700;
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before the new pack reads it.
    std::ofstream(dir / "data" / "progression" / "stage_cycles_v1.json") << json::print(cfg).text;
    PackFileSystem wide(dir.string());

    ContentDB stepped(shipped());
    // Asking for 2500 grows the ladder to 2700, which is why the copied configuration starts at
    // exactly 2700. This database gets there in two steps, the next one in a single step.
    stepped.ensure_horizon(2500);
    ContentDB whole(wide);
    EXPECT_EQ(stepped.max_stage(), 2700);
    EXPECT_EQ(whole.max_stage(), 2700);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole ladders.
    EXPECT_TRUE(test_support::printed_ladder(stepped) == test_support::printed_ladder(whole));

    ContentDB again(shipped());
    again.ensure_horizon(2500);
    EXPECT_TRUE(test_support::printed_ladder(again) == test_support::printed_ladder(stepped));
    fs::remove_all(dir);
}

// Far stages of the shipped ladder: first generated, inside the reskinned region, region and biome
// turn edges, a warden, a checkpoint edge, the first horizon and the far end. Made from their numbers
// they are the records the stage-by-stage walk makes, and the digest pins them to the records this
// ladder has always had: a change to any value of the generator or its tables shows here.
TEST(ShippedContent, FarStagesAreTheRecordsTheLadderAlwaysHad) {
    // The set is walked in ascending order, which fixes the order of the text that is hashed.
    // Adding or removing a number therefore changes the digest.
    const std::set<int64_t> numbers{41,   50,   54,     59,      60,      61,      80,     81,
                                    120,  121,  150,    720,     721,     1040,    1041,   1999,
                                    2000, 2001, 99'999, 100'000, 100'001, 199'999, 200'000};
    ContentDB db(shipped());
    ASSERT_TRUE(db.errors.empty());
    // Growth goes past the stage asked for, here to 200,000, so the last number in the set exists.
    db.ensure_horizon(199'999);
    EXPECT_EQ(db.max_stage(), 200'000);
    const test_support::WalkedLadder walked = test_support::walk_ladder(db, 199'999, numbers);
    EXPECT_EQ(walked.max_stage, 200'000);
    std::string all;
    for (int64_t n : numbers) {
        SCOPED_TRACE(n);
        const std::string made =
            json::print(*db.stage(int(n))).text + "\n" + json::print(db.region_for_stage(int(n))).text + "\n";
        // Integer division puts stage 60 in region 1 + 59 / 20 = 3 and stage 61 in region 1 + 60 /
        // 20 = 4.
        const std::string region_id = ContentDB::region_id(1 + (n - 1) / 20);
        const std::string walk = json::print(walked.stages.at(n)).text + "\n" +
                                 json::print(json::rec(walked.regions, region_id)).text + "\n";
        EXPECT_EQ(made, walk);
        all += made;
    }
    // The hash is taken over printed JSON, so a change in how json::print writes numbers or orders
    // fields moves it too. It cannot tell which stage differs; the comparison inside the loop
    // names the stage when the two ways of making it disagree.
    EXPECT_EQ(digest::sha256_hex(all), "7b369bc2218269bf4538d523d18efc29a210bee1ec0321f8495575d3b6fa4a1c");
}

} // namespace
