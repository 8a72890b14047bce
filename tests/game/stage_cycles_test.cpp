/*
 * Checks how a catalogue is continued past its authored stages, and what milestones, mail and
 * previews make of the result. Most cases fill a fixture root, add a cycle document, write the
 * root and build a ContentDB, which generates stages up to the initial horizon while loading;
 * ensure_horizon raises it later. A generated region borrows its stages from a template region,
 * and its tier counts the turns through the list of biomes. A group of cases compares records made
 * directly from their number with those of a stage-by-stage walk, so both ways have to stay in
 * step. Milestone rewards depend on the stage number, the cycle document and the boss curve, and
 * are paid into the mailbox inside the save state.
 */
#include "game/stage_cycles.h"
#include "trials/stage_milestones.h"
#include "trials/stage_preview.h"

#include "game/catalogue_stage_curve.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_db.h"
#include "shop/mailbox.h"
#include "support/content_fixture.h"
#include "support/stage_walk.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <set>

#include <cmath>

namespace {

using fixture::column;
using fixture::Root;

// The arguments run start, floor, decay, while the struct stage_cycles::Ratio is filled in the
// order floor, start, decay. Swapping the first two would turn a falling growth rate into a rising
// one.
Dict ratio(double start, double floor, double decay) {
    return Dict{{"start", start}, {"floor", floor}, {"decay_stages", decay}};
}

// initial is the last stage generated at load. Raising the horizon for a stage aims 200 stages
// beyond it, as horizon_ahead says. The tiers and the torment tints differ in number, three and
// two, so a mix-up of their indexes shows in the names and colours.
Dict cycle_doc(int initial = 200) {
    return Dict{
        {"enabled", true},
        {"initial_horizon", initial},
        {"horizon_ahead", 200},
        {"curve", Dict{{"health", ratio(1.05, 1.01, 100)},
                       {"attack", ratio(1.04, 1.01, 100)},
                       {"gold", ratio(1.03, 1.005, 200)},
                       {"xp", ratio(1.03, 1.005, 200)},
                       {"defense_add", 0.5},
                       {"ash_iron_add", 0.25}}},
        {"tiers", List{Dict{{"name", "A"}, {"tint", "#aaaaaa"}}, Dict{{"name", "B"}, {"tint", "#bbbbbb"}},
                       Dict{{"name", "C"}, {"tint", "#cccccc"}}}},
        {"torment_tints", List{"#ff0000", "#00ff00"}}};
}

// A catalogue of `stages` authored stages with two art-ready extra regions and one without art.
void extra_regions(Root &root) {
    // The regions, enemies, bosses and loot tables edited here must already exist, so
    // minimal_content has to run on the root first.
    List &regions = json::list_mut(root.doc("data/regions.json"), "regions");
    regions.emplace_back(Dict{{"id", "region_rime"},
                              {"name_en", "The Rime Vale"},
                              {"art_ready", true},
                              {"enemy_ids", List{"enemy_r1", "enemy_r2"}},
                              {"boss_id", "boss_r"}});
    // Its one enemy is ranged, which tests what happens when a region has no normal enemy to
    // offer.
    regions.emplace_back(Dict{{"id", "region_ash"},
                              {"name_en", "Ashfall"},
                              {"art_ready", true},
                              {"enemy_ids", List{"enemy_r2"}},
                              {"boss_id", "boss_r"}});
    // Without art_ready this region must be passed over even when the cycle document lists it.
    regions.emplace_back(Dict{
        {"id", "region_dark"}, {"name_en", "Dark"}, {"enemy_ids", List{"enemy_r1"}}, {"boss_id", "boss_r"}});
    List &enemies = json::list_mut(root.doc("data/enemies.json"), "enemies");
    enemies.emplace_back(Dict{{"id", "enemy_r1"},
                              {"prototype", true},
                              {"name_en", "Frost Ghoul"},
                              {"role", "normal"},
                              {"visual_id", "ghoul_frost"}});
    enemies.emplace_back(
        Dict{{"id", "enemy_r2"}, {"prototype", true}, {"name_en", "Rime Archer"}, {"role", "ranged"}});
    List &bosses = json::list_mut(root.doc("data/bosses.json"), "bosses");
    // Both new bosses start as a copy of the first authored one. The list stores its own copy each
    // time, so changing the id and name afterwards does not touch the boss already added.
    Dict boss = bosses[0].as_object();
    boss["id"] = "boss_r";
    boss["name_en"] = "Stitchgut";
    bosses.emplace_back(boss);
    boss["id"] = "boss_w";
    boss["name_en"] = "Herald";
    bosses.emplace_back(boss);
    Dict &tables = json::rec_mut(root.doc("data/loot.json"), "boss_tables");
    // The new bosses share the loot table of boss_a, so each of their ids has one.
    tables["boss_r"] = tables["boss_a"];
    tables["boss_w"] = tables["boss_a"];
}

TEST(StageCycles, RomanNumeralsAndRatios) {
    EXPECT_EQ(stage_cycles::_roman(1), "I");
    EXPECT_EQ(stage_cycles::_roman(4), "IV");
    EXPECT_EQ(stage_cycles::_roman(10), "X");
    EXPECT_EQ(stage_cycles::_roman(14), "XIV");
    EXPECT_EQ(stage_cycles::_roman(20), "XX");
    EXPECT_EQ(stage_cycles::_roman(0), "");
    // {floor, start, decay}; a decay below 1 counts as 1.
    EXPECT_DOUBLE_EQ((stage_cycles::Ratio{1.01, 1.05, 100}.at(0)), 1.05);
    // The rate falls from start towards floor by exp(-n / decay). After 100 stages of a decay of
    // 100, the gap of 0.04 has shrunk to 0.04 / e, giving about 1.0247.
    EXPECT_DOUBLE_EQ((stage_cycles::Ratio{1.01, 1.05, 100}.at(100)), 1.01 + 0.04 * std::exp(-1.0));
    EXPECT_DOUBLE_EQ((stage_cycles::Ratio{1.01, 1.05, 0}.at(2)), 1.01 + 0.04 * std::exp(-2.0));
}

TEST(StageCycles, TiersRepeatTheLastWithNumeralsAndTormentTints) {
    // The settings of a switched-on document that reads without a problem.
    auto settings = [](Dict doc) {
        // The switch is turned on here, so a case can pass even an empty document and still get
        // the settings of an enabled one. The message with errors.front() is evaluated only when
        // the check fails, so an empty list does no harm.
        doc["enabled"] = true;
        std::vector<std::string> errors;
        const stage_cycles::Config c = stage_cycles::parse(doc, errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        return c;
    };
    const Dict cfg_doc = cycle_doc();
    const stage_cycles::Config cfg = settings(cfg_doc);
    struct Case {
        int tier;
        const char *name;
        const char *tint;
    } cases[] = {{0, "A", "#aaaaaa"},    {1, "B", "#bbbbbb"},     {2, "C I", "#ff0000"},
                 {3, "C II", "#00ff00"}, {4, "C III", "#ff0000"}, {11, "C X", "#00ff00"},
                 {12, "C 11", "#ff0000"}};
    for (const auto &c : cases) {
        Dict info = stage_cycles::tier_info(cfg, c.tier);
        EXPECT_EQ(json::text(info, "name"), c.name) << c.tier;
        EXPECT_EQ(json::text(info, "tint"), c.tint) << c.tier;
    }
    // Without torment tints, later tiers keep the tint of the last named tier, which is otherwise
    // never shown.
    Dict no_torment = cfg_doc;
    json::erase_stable(no_torment, "torment_tints");
    EXPECT_EQ(json::text(stage_cycles::tier_info(settings(no_torment), 5), "tint"), "#cccccc");
    // With no tiers there is neither a name nor a numeral, and the tint falls back to white.
    Dict empty = stage_cycles::tier_info(settings(Dict{}), 3);
    EXPECT_EQ(json::text(empty, "name"), "");
    EXPECT_EQ(json::text(empty, "tint"), "#ffffff");
    // The second tier is an empty record and also the last, so it takes the numeral after an empty
    // name, which leaves the leading space.
    Dict untinted{{"tiers", List{Dict{{"name", "A"}}, Dict{}}}};
    EXPECT_EQ(json::text(stage_cycles::tier_info(settings(untinted), 0), "tint"), "#ffffff");
    EXPECT_EQ(json::text(stage_cycles::tier_info(settings(untinted), 1), "name"), " I");
}

TEST(StageCycles, AWrongValueIsAnErrorNamingItsField) {
    const std::string file(stage_cycles::PATH);
    const std::string count = ": must be a whole number of at least 0";
    // Each case spoils one field of a good document and expects one message with the full path of
    // that field, list indexes included.
    struct Case {
        const char *what;
        std::function<void(Dict &)> spoil;
        std::string error;
    } cases[] = {
        {"a fractional horizon", [](Dict &d) { d["initial_horizon"] = 1.5; },
         file + ": initial_horizon" + count},
        {"a text ratio start",
         [](Dict &d) { d["curve"].as_object()["health"].as_object()["start"] = "fast"; },
         file + ": curve.health.start: not a finite number"},
        {"a curve that is no record", [](Dict &d) { d["curve"] = List{}; }, file + ": curve: not a record"},
        {"a numbered tint", [](Dict &d) { d["tiers"].as_array()[1].as_object()["tint"] = 5; },
         file + ": tiers[1].tint: not a text"},
        {"a numbered torment tint", [](Dict &d) { d["torment_tints"].as_array()[0] = 3; },
         file + ": torment_tints[0]: not a text"},
        {"an extra biome that is no record", [](Dict &d) { d["extra_biomes"] = List{3}; },
         file + ": extra_biomes[0]: not a record"},
        {"a warden every -1 stages",
         [](Dict &d) {
             d["warden"] = Dict{{"every", -1}};
         },
         file + ": warden.every" + count},
        {"a switch that is a text", [](Dict &d) { d["enabled"] = "yes"; },
         file + ": enabled: not true or false"},
        // Switched off, the document still has to read right.
        {"a broken value of a switched-off document",
         [](Dict &d) {
             d["enabled"] = false;
             d["horizon_ahead"] = "far";
         },
         file + ": horizon_ahead" + count},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dict doc = cycle_doc();
        c.spoil(doc);
        std::vector<std::string> errors;
        stage_cycles::parse(doc, errors);
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
    // A horizon past any save's best stage is held at the limit, not refused.
    Dict far = cycle_doc(1'000'000);
    std::vector<std::string> errors;
    EXPECT_EQ(stage_cycles::parse(far, errors).initial_horizon, stage_cycles::HORIZON_LIMIT);
    EXPECT_TRUE(errors.empty());
    // An empty document is accepted and simply leaves generation off.
    EXPECT_FALSE(stage_cycles::parse(Dict{}, errors).enabled);
    EXPECT_TRUE(errors.empty());
}

TEST(StageCycles, ExtraBiomesFollowTheAuthoredRegionsEachTurn) {
    Root root;
    // 600 authored stages make 30 regions of 20, so generated stages start at 601 with region 31.
    fixture::minimal_content(root, 600);
    extra_regions(root);
    Dict cfg = cycle_doc(700);
    // region_dark stands between the two usable biomes. Being skipped, it must not leave a gap:
    // region_ash has to follow region_rime directly.
    cfg["extra_biomes"] = List{Dict{{"region_id", "region_rime"}, {"layout_from", "region_01"}},
                               Dict{{"region_id", "region_dark"}, {"layout_from", "region_01"}},
                               Dict{{"region_id", "region_ash"}, {"layout_from", "region_02"}}};
    root.doc(std::string(stage_cycles::PATH)) = cfg;
    root.write();
    ContentDB db(root.pack());
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    EXPECT_EQ(db.max_stage(), 700);
    EXPECT_EQ(json::whole(db.cycle_state, "authored"), 600);
    EXPECT_EQ(json::whole(db.cycle_state, "biomes"), 30);

    // Thirty authored regions and two usable extra ones give 32 biomes. The layout is the number
    // of the region whose stages are copied, 1 for region_01.
    List biomes = stage_cycles::biome_list(db, stage_cycles::config(db), 30);
    ASSERT_EQ(biomes.size(), 32u);
    EXPECT_EQ(biomes[30], (Dict{{"region_id", "region_rime"}, {"layout", 1}, {"extra", true}}));
    EXPECT_EQ(biomes[31], (Dict{{"region_id", "region_ash"}, {"layout", 2}, {"extra", true}}));

    // Region 31 is still in the first turn through the biomes and so has tier 0. Region 33 starts
    // the second turn with region_01 again and has tier 1.
    const Dict &r31 = db.region("region_31");
    EXPECT_EQ(json::text(r31, "template_region_id"), "region_rime");
    EXPECT_EQ(json::whole(r31, "tier"), 0);
    // The tier name is added to the English name only; name_tr takes the plain name.
    EXPECT_EQ(json::text(r31, "name_en"), "The Rime Vale · A");
    EXPECT_EQ(json::text(r31, "name_tr"), "The Rime Vale");
    EXPECT_EQ(json::text(r31, "tint"), "#aaaaaa");
    EXPECT_TRUE(json::flag(r31, "published"));
    EXPECT_TRUE(json::flag(r31, "generated"));
    EXPECT_TRUE(json::flag(r31, "art_ready"));
    EXPECT_EQ(json::list(r31, "enemy_ids"), (List{"enemy_r1", "enemy_r2"}));
    EXPECT_EQ(json::whole(r31, "stage_count"), 20);
    EXPECT_EQ(json::text(db.region("region_32"), "template_region_id"), "region_ash");
    const Dict &r33 = db.region("region_33");
    EXPECT_EQ(json::text(r33, "template_region_id"), "region_01");
    EXPECT_EQ(json::whole(r33, "tier"), 1);
    EXPECT_EQ(json::text(r33, "name_en"), "Region 1 · B");
    // The fallback is true, so the generated region has to store false itself when its template
    // has no finished art.
    EXPECT_FALSE(json::flag(r33, "art_ready", true));
    // The extra biome's own record is never replaced.
    EXPECT_FALSE(json::flag(db.region("region_rime"), "generated"));

    // A reskinned stage takes the region's enemies and name.
    const Dict s614 = *db.stage(614);
    EXPECT_EQ(json::text(s614, "name_en"), "Rime Vale XIV");
    EXPECT_EQ(json::text(s614, "region_id"), "region_31");
    EXPECT_EQ(json::text(s614, "template_stage"), "stage_01_14");
    EXPECT_TRUE(json::flag(s614, "generated"));
    // Every spawn of the copied waves is replaced by enemy_r1, the region's enemy with the normal
    // role.
    for (const auto &w : json::list(s614, "waves"))
        for (const auto &s : json::list(w.as_object(), "spawns"))
            EXPECT_EQ(json::text(s.as_object(), "enemy_id"), "enemy_r1");
    // A boss stage of the layout becomes a leader under an Overseer.
    const Dict t610 = json::rec(*db.stage(610), "terminal");
    EXPECT_EQ(json::text(t610, "kind"), "leader");
    EXPECT_EQ(json::text(t610, "enemy_id"), "enemy_r1");
    EXPECT_EQ(json::text(t610, "id"), "leader_rime_10");
    EXPECT_EQ(json::text(t610, "visual_id"), "ghoul_frost");
    EXPECT_EQ(json::text(t610, "name_en"), "Frost Ghoul Overseer");
    EXPECT_FALSE(t610.contains("boss_id"));
    // The region boss becomes the region's own boss.
    const Dict t620 = json::rec(*db.stage(620), "terminal");
    EXPECT_EQ(json::text(t620, "kind"), "region_boss");
    EXPECT_EQ(json::text(t620, "boss_id"), "boss_r");
    EXPECT_EQ(json::text(t620, "name_en"), "Stitchgut");
    // A region with only a ranged enemy gives it to every role.
    const Dict t632 = json::rec(*db.stage(632), "terminal");
    EXPECT_EQ(json::text(t632, "enemy_id"), "enemy_r2");
    EXPECT_EQ(json::text(t632, "name_en"), "Rime Archer Overseer");
    EXPECT_EQ(json::text(t632, "visual_id"), "enemy_r2");
    // Layout stages of region 1 keep region 1's terminals.
    EXPECT_EQ(json::text(json::rec(*db.stage(650), "terminal"), "kind"), "boss");
}

TEST(StageCycles, GeneratedStagesCarryTheRunningValues) {
    Root root;
    fixture::minimal_content(root, 40);
    Dict cfg = cycle_doc(100);
    // A margin of 50 instead of 200 makes the later horizon step easy to follow: asking for 150
    // gives 200.
    cfg["horizon_ahead"] = 50;
    root.doc(std::string(stage_cycles::PATH)) = cfg;
    root.write();
    ContentDB db(root.pack());
    ASSERT_TRUE(db.errors.empty());
    EXPECT_EQ(db.max_stage(), 100);
    // Without a curve document the running values stand: seeded from stage 40 (gold 10, xp 5).
    double gold = 10;
    // The ratio is taken at the distance from the last authored stage, 1 to 5 here. The running
    // value is about 11.57 at stage 45 and is rounded to 12 only in the record. Rounding at each
    // stage would hold it at 10 for good, since 10 x 1.03 rounds back to 10.
    for (int n = 41; n <= 45; ++n)
        gold *= stage_cycles::Ratio{1.005, 1.03, 200}.at(n - 40);
    const Dict s45 = *db.stage(45);
    EXPECT_EQ(json::whole(json::rec(s45, "reward"), "gold"), std::llround(gold));
    EXPECT_EQ(json::whole(json::rec(s45, "reward"), "ash_iron"), 1);          // 5 x 0.25, rounded
    EXPECT_EQ(json::whole(json::rec(s45, "base_enemy_stats"), "defense"), 3); // 2.5 rounds away from zero
    EXPECT_EQ(json::text(s45, "id"), "stage_03_05");
    EXPECT_EQ(json::whole(s45, "global_stage"), 45);
    // The template's skill unlocks and first-clear gifts must not be handed out again by its
    // copies. At stage 60, the last stage of its region, a first-clear gold entry does appear.
    EXPECT_TRUE(json::list(s45, "early_skill_unlocks").empty());
    EXPECT_TRUE(json::rec(s45, "first_clear_extra").empty());
    EXPECT_TRUE(json::flag(s45, "density_applied"));
    const Dict s60 = *db.stage(60);
    EXPECT_TRUE(json::rec(s60, "first_clear_extra").contains("gold"));
    // Two authored regions and no extra ones make a turn of two, so region 3 copies region 1 in
    // tier 1, and region 5 copies it again in tier 2.
    EXPECT_EQ(json::text(db.region("region_03"), "template_region_id"), "region_01");
    EXPECT_EQ(json::text(db.region("region_04"), "template_region_id"), "region_02");
    EXPECT_EQ(json::whole(db.region("region_03"), "tier"), 1);
    EXPECT_EQ(json::whole(db.region("region_05"), "tier"), 2);
    // region_name takes a stage number: stage 81 is the first of region 5.
    EXPECT_EQ(db.region_name(81), "Region 1 · C I");

    // A request below the present horizon changes nothing, so the ladder does not shrink.
    db.ensure_horizon(0);
    EXPECT_EQ(db.max_stage(), 100);
    db.ensure_horizon(150);
    EXPECT_EQ(db.max_stage(), 200);
}

TEST(StageCycles, GenerationResumesExactlyAndReloadsAlike) {
    // The curve grows gold and exp by 1.003, so a resumed run that started from the wrong stage
    // would show in the rewards. Only the initial horizon differs between the two roots.
    auto build = [](int initial, Root &root) {
        fixture::minimal_content(root, 40);
        root.doc(std::string(stage_cycles::PATH)) = cycle_doc(initial);
        root.doc(std::string(catalogue_stage_curve::PATH)) =
            Dict{{"hp", column(1000, 100, 1.01)},      {"boss_hp", column(1000, 500, 1.01)},
                 {"boss_atk", column(1000, 10, 1.01)}, {"gold", column(1000, 2, 1.003)},
                 {"exp", column(1000, 1, 1.003)},      {"level_xp", column(1000, 10, 1.02)}};
        root.write();
    };
    Root stepped_root, whole_root;
    build(2000, stepped_root);
    build(2700, whole_root);
    ContentDB stepped(stepped_root.pack());
    ASSERT_TRUE(stepped.errors.empty()) << stepped.errors.front();
    EXPECT_EQ(stepped.max_stage(), 2000);
    // 2500 plus the margin of 200 is 2700, the horizon the other database reaches in one go.
    // Stages 2001 to 2700 have to come out as if generation had never paused.
    stepped.ensure_horizon(2500);
    ContentDB whole(whole_root.pack());
    EXPECT_EQ(stepped.max_stage(), 2700);
    EXPECT_EQ(whole.max_stage(), 2700);
    EXPECT_EQ(test_support::printed_ladder(stepped), test_support::printed_ladder(whole));
    // The saved state must match as well as the records, because the next rise of the horizon
    // continues from it.
    EXPECT_EQ(json::print_sorted(stepped.cycle_state).text, json::print_sorted(whole.cycle_state).text);

    std::string before = test_support::printed_ladder(whole);
    // A reload generates again from the authored stages, so anything left over from the first load
    // would change the printed ladder.
    whole.load_all();
    EXPECT_EQ(test_support::printed_ladder(whole), before);
}

// A generated record made from its number is the record the stage-by-stage walk makes, whatever
// the content: without the stage curve every running value stands (and far stages start from a
// checkpoint), with it only Ash Iron does; an extra biome may copy a generated region's stages; a
// template that never comes up ends the ladder at the same stage.
TEST(StageCycles, RecordsFromTheNumberMatchTheWalk) {
    // With 40 authored stages, the first extra biome is region 3 and the second is region 4. The
    // second therefore copies region 3, itself generated, or waits for region 9, which could only
    // be made after region 4.
    const Dict rime{{"region_id", "region_rime"}, {"layout_from", "region_01"}};
    const Dict ash_on_generated{{"region_id", "region_ash"}, {"layout_from", "region_03"}};
    const Dict ash_on_missing{{"region_id", "region_ash"}, {"layout_from", "region_09"}};
    struct Case {
        const char *why;
        bool curve;
        List extra_biomes;
        // reach is the stage at which the ladder must end. A missing layout for region 4 stops it
        // at 60, the end of region 3. In the other cases 199,999 plus the margin is held at
        // 200,000.
        int64_t reach;
    } cases[] = {
        {"running values", false, List{rime}, 200'000},
        {"stage curve", true, List{rime}, 200'000},
        {"template from a generated region", false, List{rime, ash_on_generated}, 200'000},
        {"template that never comes up", true, List{rime, ash_on_missing}, 60},
    };
    // The numbers lie on both sides of region borders, at a warden stage (47 is 7 + 2 x 20), at
    // exactly 1,000 and 2,000 stages past the last authored one, and at the far end.
    const std::set<int64_t> numbers{41,   47,   60,   61,    80,     81,      100,     101,    1040,
                                    1041, 2040, 2041, 5'047, 99'999, 100'000, 199'999, 200'000};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Root root;
        fixture::minimal_content(root, 40);
        extra_regions(root);
        Dict cfg = cycle_doc(2000);
        cfg["extra_biomes"] = c.extra_biomes;
        cfg["warden"] = Dict{{"every", 20}, {"offset", 7}, {"boss_id", "boss_w"}};
        root.doc(std::string(stage_cycles::PATH)) = cfg;
        if (c.curve)
            root.doc(std::string(catalogue_stage_curve::PATH)) =
                Dict{{"hp", column(1000, 100, 1.01)},      {"boss_hp", column(1000, 500, 1.01)},
                     {"boss_atk", column(1000, 10, 1.01)}, {"gold", column(1000, 2, 1.003)},
                     {"exp", column(1000, 1, 1.003)},      {"level_xp", column(1000, 10, 1.02)}};
        root.write();
        ContentDB db(root.pack());
        ASSERT_TRUE(db.errors.empty()) << db.errors.front();
        db.ensure_horizon(199'999);
        // The walk runs on the same database after the horizon has been raised, and keeps only the
        // stages asked for, so 200,000 records need not be held for the comparison.
        const test_support::WalkedLadder walked = test_support::walk_ladder(db, 199'999, numbers);
        EXPECT_EQ(db.max_stage(), c.reach);
        EXPECT_EQ(walked.max_stage, c.reach);
        for (int64_t n : numbers) {
            SCOPED_TRACE(n);
            if (n > c.reach) {
                // Past the end, stage() hands back an empty handle. It has to be tested before it
                // is dereferenced.
                EXPECT_TRUE(db.stage(int(n)).empty());
                EXPECT_FALSE(db.has_stage(int(n)));
                continue;
            }
            ASSERT_TRUE(walked.stages.count(n));
            EXPECT_EQ(json::print(*db.stage(int(n))).text, json::print(walked.stages.at(n)).text);
            // Subtracting one first keeps the last stage of a region in it: stage 60 gives 1 + 59
            // / 20 = 3, while 61 gives 4.
            EXPECT_EQ(json::print(db.region_for_stage(int(n))).text,
                      json::print(json::rec(walked.regions, ContentDB::region_id(1 + (n - 1) / 20))).text);
        }
    }
}

// A stage handle keeps its record whatever the database does next: the record cache moving on to
// other stages of the same slot, the horizon rising, a reload of the whole catalogue.
TEST(StageCycles, AStageHandleOutlivesTheCacheTheHorizonAndAReload) {
    Root root;
    fixture::minimal_content(root, 40);
    root.doc(std::string(stage_cycles::PATH)) = cycle_doc(200);
    root.write();
    ContentDB db(root.pack());
    // One generated and one authored stage are held, since the two may be stored in different
    // ways. Their text is taken now, because comparing the handles later with fresh records alone
    // would miss a change to both.
    const StageRecord generated = db.stage(41);
    const StageRecord authored = db.stage(7);
    const std::string generated_text = json::print(*generated).text;
    const std::string authored_text = json::print(*authored).text;
    db.ensure_horizon(5000);
    // A step of 256 lands on the cache slot of stage 41 each time, so its entry is replaced again
    // and again while the handle is still held. The horizon is 5200 by then.
    for (int n = 41 + 256; n <= db.max_stage(); n += 256)
        EXPECT_EQ(json::whole(*db.stage(n), "global_stage"), n);
    db.load_all();
    EXPECT_EQ(json::print(*generated).text, generated_text);
    EXPECT_EQ(json::print(*authored).text, authored_text);
    EXPECT_EQ(json::print(*db.stage(41)).text, generated_text);
    // The reload goes back to the initial horizon, so the stages added by ensure_horizon are gone
    // while the handles still hold their records.
    EXPECT_EQ(db.max_stage(), 200);
}

TEST(StageCycles, WardensTakeOverBossAndLeaderStagesButNotRegionBosses) {
    Root root;
    fixture::minimal_content(root, 40);
    extra_regions(root);
    Dict cfg = cycle_doc(200);
    // A warden is due when the stage minus the offset is a multiple of 20: 47 is, 48 is not.
    cfg["warden"] = Dict{{"every", 20}, {"offset", 7}, {"boss_id", "boss_w"}};
    root.doc(std::string(stage_cycles::PATH)) = cfg;
    root.write();
    ContentDB db(root.pack());
    const Dict s47 = *db.stage(47);
    EXPECT_TRUE(json::flag(s47, "warden"));
    const Dict &t = json::rec(s47, "terminal");
    // The warden takes over the entire terminal. A leftover enemy_id from the template would leave
    // the stage with two opponents.
    EXPECT_EQ(json::text(t, "kind"), "boss");
    EXPECT_EQ(json::text(t, "boss_id"), "boss_w");
    EXPECT_EQ(json::text(t, "id"), "boss_w");
    EXPECT_EQ(json::text(t, "name_en"), "Herald");
    EXPECT_FALSE(t.contains("enemy_id"));
    EXPECT_FALSE(json::flag(*db.stage(48), "warden"));
    // Authored stages are never wardens.
    EXPECT_FALSE(json::flag(*db.stage(27), "warden"));

    Root on_boss;
    fixture::minimal_content(on_boss, 40);
    extra_regions(on_boss);
    Dict boss_cfg = cycle_doc(200);
    // An offset of 0 places wardens on 60, 80 and so on, the last stages of regions, where the
    // region boss must win.
    boss_cfg["warden"] = Dict{{"every", 20}, {"offset", 0}, {"boss_id", "boss_w"}};
    boss_cfg["milestones"] =
        Dict{{"warden", Dict{{"title", "Warden felled"},
                             {"rewards", List{Dict{{"type", "diamond"}, {"amount", 10}}}}}}};
    on_boss.doc(std::string(stage_cycles::PATH)) = boss_cfg;
    // The warden reward grows with boss_hp, so the milestone check at the end of this case needs a
    // curve document.
    on_boss.doc(std::string(catalogue_stage_curve::PATH)) =
        Dict{{"hp", column(300, 100, 1.01)},      {"boss_hp", column(300, 500, 1.01)},
             {"boss_atk", column(300, 10, 1.01)}, {"gold", column(300, 2, 1.0)},
             {"exp", column(300, 1, 1.0)},        {"level_xp", column(300, 1, 1.0)}};
    on_boss.write();
    ContentDB kept(on_boss.pack());
    ASSERT_TRUE(kept.errors.empty()) << kept.errors.front();
    const Dict s60 = *kept.stage(60);
    EXPECT_EQ(json::text(json::rec(s60, "terminal"), "kind"), "region_boss");
    EXPECT_EQ(json::text(json::rec(s60, "terminal"), "boss_id"), "boss_a");
    EXPECT_FALSE(json::flag(s60, "warden"));
    // Milestones judge by the stage number alone. Stage 60 pays the warden reward although its
    // record has no warden flag and its terminal is the region boss.
    EXPECT_TRUE(stage_milestones::is_warden(kept, 60));
    EXPECT_EQ(stage_milestones::rewards(kept, 60).size(), 1u);
}

TEST(StageCycles, NothingIsGeneratedWithoutAUsableDocumentOrCatalogue) {
    // Four different reasons must lead to the same outcome: the authored stages alone, no cycle
    // state, and no effect when a higher horizon is requested.
    struct Case {
        const char *why;
        int stages;
        Value doc;
    } cases[] = {
        {"no document", 40, nullptr},
        {"disabled", 40,
         [] {
             Dict d = cycle_doc();
             d["enabled"] = false;
             return Value(d);
         }()},
        {"not an object", 40, "[1]"},
        {"fewer than 20 authored", 19, cycle_doc()},
    };
    for (const auto &c : cases) {
        Root root;
        fixture::minimal_content(root, c.stages);
        // The value is put into files directly because doc() gives a record to edit, and two of
        // the cases need something that is not a record.
        root.files[std::string(stage_cycles::PATH)] = c.doc;
        root.write();
        ContentDB db(root.pack());
        EXPECT_EQ(db.max_stage(), c.stages) << c.why;
        EXPECT_TRUE(db.cycle_state.empty()) << c.why;
        db.ensure_horizon(500);
        EXPECT_EQ(db.max_stage(), c.stages) << c.why;
    }
}

TEST(StageCycles, AMissingTemplateEndsGeneration) {
    Root root;
    fixture::minimal_content(root, 40);
    extra_regions(root);
    Dict cfg = cycle_doc(200);
    // Region 3 is the extra biome, laid out on a region that was never authored.
    cfg["extra_biomes"] = List{Dict{{"region_id", "region_rime"}, {"layout_from", "region_09"}}};
    root.doc(std::string(stage_cycles::PATH)) = cfg;
    root.write();
    ContentDB db(root.pack());
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    EXPECT_EQ(db.max_stage(), 40);
    // The cycle state is kept, unlike for a disabled document: generation did start and merely
    // found nothing it could build. An unknown region comes back as an empty record.
    EXPECT_FALSE(db.cycle_state.empty());
    EXPECT_TRUE(db.region("region_03").empty());

    // A part-authored last region: generation picks up after its last stage.
    Root part;
    // 45 stages are two full regions and a quarter of a third. Only full regions serve as
    // templates, so region 3 continues with the layout of region 1.
    fixture::minimal_content(part, 45);
    part.doc(std::string(stage_cycles::PATH)) = cycle_doc(200);
    part.write();
    ContentDB partial(part.pack());
    ASSERT_TRUE(partial.errors.empty()) << partial.errors.front();
    EXPECT_EQ(partial.max_stage(), 200);
    // Stage 46 is local stage 6, so it copies stage 6 of region 1 and does not start over at stage
    // 1.
    EXPECT_EQ(json::text(*partial.stage(46), "template_stage"), "stage_01_06");
    // The authored region keeps its own record.
    EXPECT_FALSE(json::flag(partial.region("region_03"), "generated"));
}

TEST(StageMilestones, NiceNumbers) {
    // Numbers up to nine, zero and negative ones stay as they are. 11 lies halfway between 10 and
    // 12 and goes up, while 13 is nearer to 12 than to 15. The largest int64 goes down to 9 x
    // 10^18, since the next round number, 10^19, would not fit.
    struct Case {
        int64_t in, out;
    } cases[] = {{0, 0},       {7, 7},   {9, 9},    {10, 10},   {11, 12},
                 {13, 12},     {14, 15}, {99, 100}, {137, 150}, {2750, 3000},
                 {1000, 1000}, {72, 70}, {73, 75},  {-5, -5},   {INT64_MAX, 9'000'000'000'000'000'000}};
    for (const auto &c : cases)
        EXPECT_EQ(stage_milestones::nice(c.in), c.out) << c.in;
}

// Builds a database from the cycle document and a curve that has only boss_hp. The load errors are
// not looked at, because a root this bare is not a complete catalogue.
struct MilestoneRoot {
    Root root;
    MilestoneRoot(Dict milestones,
                  Dict warden = Dict{{"every", 100}, {"offset", 50}, {"boss_id", "boss_w"}}) {
        Dict cfg = cycle_doc();
        cfg["warden"] = warden;
        cfg["milestones"] = milestones;
        root.doc(std::string(stage_cycles::PATH)) = cfg;
        root.doc(std::string(catalogue_stage_curve::PATH)) = Dict{{"boss_hp", column(1000, 500, 1.01)}};
        root.write();
        // The database reads its pack when it is constructed, so it can only be made once the
        // documents are written. The pointer allows that to wait until the end of the constructor.
        db = std::make_unique<ContentDB>(root.pack());
    }
    // Only the documents matter here: the tables are not there.
    std::unique_ptr<ContentDB> db;
    const ContentDB &content() const { return *db; }
};

// The amounts test the conversions: 7.9 is cut to 7, and round makes a scaled amount a multiple of
// 5 before it is turned into a nice number.
Dict tier_and_warden() {
    return Dict{
        {"tier_end", Dict{{"every", 50},
                          {"title", "Tier cleared"},
                          {"rewards", List{Dict{{"type", "diamond"}, {"amount", 50}},
                                           Dict{{"type", "ash_iron"}, {"amount", 7.9}}}}}},
        {"warden", Dict{{"title", "Warden felled"},
                        {"rewards", List{Dict{{"type", "diamond"}, {"amount", 100}, {"round", 5}}}}}}};
}

TEST(StageMilestones, TierEndLinesComeBeforeWardenLines) {
    MilestoneRoot m(tier_and_warden());
    const ContentDB &f = m.content();
    // 150 meets both rules, as 3 x 50 and as 50 + 100. 100 ends a tier but is no warden stage, and
    // stage 0 is excluded although it divides by 50.
    EXPECT_TRUE(stage_milestones::is_tier_end(f, 150));
    EXPECT_TRUE(stage_milestones::is_warden(f, 150));
    EXPECT_FALSE(stage_milestones::is_warden(f, 100));
    EXPECT_FALSE(stage_milestones::is_tier_end(f, 0));
    List lines = stage_milestones::rewards(f, 150);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (Dict{{"title", "Tier cleared"}, {"type", "diamond"}, {"amount", 50}}));
    EXPECT_EQ(lines[1], (Dict{{"title", "Tier cleared"}, {"type", "ash_iron"}, {"amount", 7}}));
    // Exponent 149 is the row of stage 150, and 49 that of the first warden stage, 50. The factor
    // is the ratio of the logarithms of boss health, about 1.148, so rewards rise far more slowly
    // than health. 100 x 1.148 becomes 115 in steps of 5, and nice() then rounds it.
    double factor = std::log(500 * std::pow(1.01, 149)) / std::log(500 * std::pow(1.01, 49));
    int64_t amount = stage_milestones::nice(std::llround(100 * factor / 5) * 5);
    EXPECT_EQ(lines[2], (Dict{{"title", "Warden felled"}, {"type", "diamond"}, {"amount", amount}}));
    // At the offset itself the factor is one.
    EXPECT_EQ(json::whole(stage_milestones::rewards(f, 50)[2].as_object(), "amount"), 100);
    EXPECT_TRUE(stage_milestones::rewards(f, 7).empty());

    Dict state;
    // pay() returns the lines it paid and creates the mailbox in an empty state. Each line becomes
    // a mail of its own, in the same order, so the warden's is number 3.
    List paid = stage_milestones::pay(state, f, 150);
    EXPECT_EQ(paid, lines);
    const List &mails = json::list(json::rec(state, "mailbox"), "mails");
    ASSERT_EQ(mails.size(), 3u);
    EXPECT_EQ(json::text(mails[0].as_object(), "title"), "Tier cleared");
    EXPECT_EQ(json::text(mails[2].as_object(), "title"), "Warden felled");
    EXPECT_EQ(json::whole(mails[2].as_object(), "amount"), amount);
    // No expiry is stored as 0 together with keep, so a milestone mail does not run out.
    EXPECT_EQ(json::whole(mails[2].as_object(), "expires"), 0);
    EXPECT_TRUE(json::flag(mails[2].as_object(), "keep"));
    EXPECT_EQ(json::whole(mails[2].as_object(), "id"), 3);
}

TEST(StageMilestones, WardenLinesNeedABossCurveAboveOne) {
    MilestoneRoot m(tier_and_warden());
    Root flat;
    Dict cfg = cycle_doc();
    cfg["warden"] = Dict{{"every", 100}, {"offset", 50}, {"boss_id", "boss_w"}};
    cfg["milestones"] = tier_and_warden();
    flat.doc(std::string(stage_cycles::PATH)) = cfg;
    // The logarithm of 1 is 0, so with a flat boss health of 1 the growth factor would be 0 / 0.
    // The warden line is dropped instead.
    flat.doc(std::string(catalogue_stage_curve::PATH)) = Dict{{"boss_hp", List(300, Value(1.0))}};
    flat.write();
    const ContentDB flat_db(flat.pack());
    // The stage still counts as a warden stage. Only its reward is withheld, so the two tier lines
    // must remain.
    EXPECT_TRUE(stage_milestones::is_warden(flat_db, 250));
    auto no_warden = [](const List &lines) {
        for (const auto &l : lines)
            if (json::text(l.as_object(), "title") == "Warden felled")
                return false;
        return true;
    };
    EXPECT_EQ(stage_milestones::rewards(flat_db, 250).size(), 2u);
    EXPECT_TRUE(no_warden(stage_milestones::rewards(flat_db, 250)));
    // No curve at all: no warden lines either.
    Root none;
    // The same cycle document is used without a curve, so boss health has no value to take a
    // logarithm of.
    none.doc(std::string(stage_cycles::PATH)) = cfg;
    none.write();
    EXPECT_TRUE(no_warden(stage_milestones::rewards(ContentDB(none.pack()), 250)));
}

TEST(StageMilestones, BackfillPaysEachRewardedStageOnce) {
    // Only every 40th stage pays, and the empty warden record switches warden rewards off, so each
    // mail can be traced to a tier end.
    MilestoneRoot m(Dict{{"tier_end", Dict{{"every", 40},
                                           {"title", "Tier"},
                                           {"rewards", List{Dict{{"type", "diamond"}, {"amount", 5}}}}}}},
                    Dict{});
    // The clears are unsorted and hold duplicates, some of them as doubles. 40 and 40.0 are the
    // same stage and must be paid once, while 3 and 5 have no reward.
    Dict state{{"first_clears", List{5, 3, 5.0, 40, 40.0}}};
    EXPECT_EQ(stage_milestones::backfill(state, m.content()), 1);
    const List &mails = json::list(json::rec(state, "mailbox"), "mails");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(json::text(mails[0].as_object(), "wallet"), "diamond");
    // With nothing to pay, the state gets no mailbox either.
    Dict none{{"first_clears", List{1, 2}}};
    EXPECT_EQ(stage_milestones::backfill(none, m.content()), 0);
    EXPECT_FALSE(none.contains("mailbox"));
}

TEST(StageMilestones, DisabledDocumentPaysNothing) {
    Root root;
    Dict cfg = cycle_doc();
    cfg["enabled"] = false;
    // Stage 50 would end a tier under these milestones, so the empty result can only come from the
    // switch.
    cfg["milestones"] = tier_and_warden();
    root.doc(std::string(stage_cycles::PATH)) = cfg;
    root.write();
    const ContentDB db(root.pack());
    EXPECT_TRUE(stage_milestones::config(db).empty());
    EXPECT_TRUE(stage_milestones::rewards(db, 50).empty());
}

TEST(Mailbox, SendRewardAppendsOneMail) {
    Dict state;
    mailbox::send_reward(state, "First", Dict{{"type", "gold"}, {"amount", 12.7}});
    // The arguments after the reward are a lifetime of 2 hours, the titles by language, and the
    // present time, so the mail expires at 1000 + 2 x 3600 = 8200.
    mailbox::send_reward(state, "Second",
                         Dict{{"type", "item"}, {"amount", -3}, {"item", "item_001"}, {"grade", 9}}, 2.0,
                         Dict{{"en", "Second"}}, 1000.0);
    const Dict &box = json::rec(state, "mailbox");
    EXPECT_EQ(json::whole(box, "version"), 1);
    EXPECT_EQ(json::whole(box, "seq"), 2);
    EXPECT_TRUE(json::list(box, "growth").empty());
    const List &mails = json::list(box, "mails");
    ASSERT_EQ(mails.size(), 2u);
    // Without a lifetime the mail is kept: expires is 0 and keep is set. The reward type is stored
    // under wallet, and 12.7 loses its fraction.
    EXPECT_EQ(mails[0], (Dict{{"id", 1},
                              {"title", "First"},
                              {"wallet", "gold"},
                              {"amount", 12},
                              {"expires", 0},
                              {"keep", true}}));
    const Dict &second = mails[1].as_object();
    // A negative amount becomes 0 and so cannot take anything away, and a grade of 9 is held at 5.
    // With an expiry set, keep is left out altogether.
    EXPECT_EQ(json::whole(second, "amount"), 0);
    EXPECT_EQ(json::whole(second, "expires"), 1000 + 7200);
    EXPECT_FALSE(second.contains("keep"));
    EXPECT_EQ(json::text(second, "item"), "item_001");
    EXPECT_EQ(json::whole(second, "grade"), 5);
    EXPECT_EQ(json::text(json::rec(second, "titles"), "en"), "Second");
}

TEST(StagePreview, ShowsWavesPerKillAndDrops) {
    Root root;
    fixture::minimal_content(root);
    // The flat gold of 3 and exp of 6 keep the per-kill figures simple. There is no level_xp, and
    // the load still has to report no error.
    root.doc(std::string(catalogue_stage_curve::PATH)) = Dict{{"hp", column(300, 100, 1.01)},
                                                              {"boss_hp", column(300, 500, 1.01)},
                                                              {"boss_atk", column(300, 10, 1.01)},
                                                              {"gold", column(300, 3, 1.0)},
                                                              {"exp", column(300, 6, 1.0)}};
    List counts(200, Value(2));
    List stones(200, Value(4.0));
    // Index 13 is stage 14, which tests whether a drop with no chance is left out.
    stones[13] = 0.0;
    root.doc(std::string(catalogue_stage_drops::PATH)) = Dict{{"stages", 200},
                                                              {"monster_count", counts},
                                                              {"cube", List(200, Value(3))},
                                                              {"dice", List(200, Value(2))},
                                                              {"stone_prob", stones}};
    root.write();
    ContentDB db(root.pack());
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();

    // The fixture has 20 stages here, so 21 is just past the end and 0 just before the start. Both
    // give an empty preview.
    EXPECT_TRUE(stage_preview::for_stage(db, 21).empty());
    EXPECT_TRUE(stage_preview::for_stage(db, 0).empty());

    Dict p = stage_preview::for_stage(db, 12);
    EXPECT_EQ(json::whole(p, "stage"), 12);
    EXPECT_EQ(json::text(p, "name"), "Stage 12");
    EXPECT_EQ(json::whole(p, "waves"), 10);
    // The pack fought is 3, while the table counts 2 kills for each wave, so the preview gives
    // both numbers.
    EXPECT_EQ(json::whole(p, "enemies_per_wave"), 3);
    EXPECT_EQ(json::list(p, "wave_counts"), List(10, Value(3)));
    EXPECT_EQ(json::whole(p, "reference_per_wave"), 2);
    EXPECT_EQ(json::rec(p, "boss"), (Dict{{"id", "enemy_a"}, {"name", "Terminal"}, {"kind", "leader"}}));
    // The gold of 2 reference kills is spread over the 3 monsters fought: 3 x 2 / 3 = 2 a kill,
    // and likewise 4 experience. Showing the curve value of 3 would promise more than a wave pays.
    EXPECT_DOUBLE_EQ(json::num(json::rec(p, "per_kill"), "gold"), 3.0 * 2 / 3);
    EXPECT_DOUBLE_EQ(json::num(json::rec(p, "per_kill"), "xp"), 6.0 * 2 / 3);
    // A leader shows its enemy id, but stage 10 ends with a boss and shows the boss id.
    EXPECT_EQ(json::text(json::rec(stage_preview::for_stage(db, 10), "boss"), "id"), "boss_a");

    const List &d = json::list(p, "drops");
    // The amounts 3 and 2 come from the cube and dice columns. stone_prob is in percent, so 4.0
    // becomes a rate of 0.04.
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0], (Dict{{"item", "soul_splinter"},
                          {"icon", "assets/presentation/icons/soul_splinter_v2.png"},
                          {"rate", 0.1},
                          {"amount_min", 3},
                          {"amount_max", 3}}));
    EXPECT_EQ(d[1], (Dict{{"item", "element_stones"},
                          {"icon", "assets/presentation/icons/offers/element_stones.png"},
                          {"rate", 0.04},
                          {"amount_min", 1},
                          {"amount_max", 10}}));
    EXPECT_EQ(d[2], (Dict{{"item", "oath_sigil"},
                          {"icon", "assets/presentation/icons/oath_sigil.png"},
                          {"rate", 0.005},
                          {"amount_min", 2},
                          {"amount_max", 2}}));
    // The stones have a chance of 0 at stage 14, so their line is dropped instead of being shown
    // with a rate of 0.
    EXPECT_EQ(stage_preview::drops(db, 14).size(), 2u);

    Dict verified{{"source_status", "verified"},
                  {"eligible", true},
                  {"effective_probability", 0.015},
                  {"category", "weapon"},
                  {"type_id", "weapon_rare_g2"},
                  {"rarity", "rare"},
                  {"grade", 2}};
    // The equipment line goes in front of the three others. Its probability is already a fraction
    // and is used as it is, and the icon comes from the texture given.
    List with = stage_preview::drops(db, 12, verified, Dict{{"texture", "assets/gear/weapon_rare_g2.png"}});
    ASSERT_EQ(with.size(), 4u);
    EXPECT_EQ(with[0], (Dict{{"item", "weapon"},
                             {"type_id", "weapon_rare_g2"},
                             {"icon", "assets/gear/weapon_rare_g2.png"},
                             {"rate", 0.015},
                             {"amount_min", 1},
                             {"amount_max", 1},
                             {"rarity", "rare"},
                             {"grade", 2}}));
    // Each copy changes one field of the good record, an unverified source or a null probability,
    // and either is enough to leave the equipment out.
    Dict unverified = verified;
    unverified["source_status"] = "unknown";
    EXPECT_EQ(stage_preview::drops(db, 12, unverified).size(), 3u);
    Dict no_chance = verified;
    no_chance["effective_probability"] = nullptr;
    EXPECT_EQ(stage_preview::drops(db, 12, no_chance).size(), 3u);
}

} // namespace

namespace {

// Wrong values stop the load naming each field; values that read right but lead nowhere generate
// safely.
TEST(StageCycles, ACarelessCycleDocumentStopsTheLoadAndAnOddOneGeneratesSafely) {
    Root root;
    fixture::minimal_content(root, 40);
    extra_regions(root);
    // Region 1 gets finished art, an enemy and a boss, so its record offers all that the extra
    // regions offer.
    Dict &r1 = json::list_mut(root.doc("data/regions.json"), "regions")[0].as_object();
    r1["art_ready"] = true;
    r1["enemy_ids"] = List{"enemy_a"};
    r1["boss_id"] = "boss_a";
    // Not every odd value here is an error. A warden every 0 stages, a decay of -4 and a gold
    // ratio of 1e300 are accepted, while 1e300 for a horizon is refused although it is finite.
    root.doc(std::string(stage_cycles::PATH)) =
        Dict{{"enabled", true},
             {"initial_horizon", "lots"},
             {"horizon_ahead", 1e300},
             {"curve", Dict{{"health", Dict{{"start", "x"}, {"decay_stages", -4}}},
                            {"defense_add", "a"},
                            {"gold", Dict{{"start", 1e300}, {"floor", 1e300}}}}},
             {"tiers", 4},
             {"torment_tints", List{1, 2}},
             {"extra_biomes", List{3, Dict{{"region_id", 7}}}},
             {"warden", Dict{{"every", 0}, {"boss_id", 5}}},
             {"milestones", Dict{{"tier_end", Dict{{"every", -3}}}, {"warden", List{}}}}};
    root.write();
    const std::string file(stage_cycles::PATH);
    const std::string count = ": must be a whole number of at least 0";
    // Reading goes on after a wrong value, so one load lists them all. The order follows the
    // fields as they are read and is part of the comparison.
    const std::vector<std::string> expected = {
        file + ": initial_horizon" + count,
        file + ": horizon_ahead" + count,
        file + ": curve.health.start: not a finite number",
        file + ": curve.defense_add: not a finite number",
        file + ": tiers: not a list",
        file + ": torment_tints[0]: not a text",
        file + ": torment_tints[1]: not a text",
        file + ": extra_biomes[0]: not a record",
        file + ": extra_biomes[1].region_id: not a text",
        file + ": warden.boss_id: not a text",
        file + ": milestones.tier_end.every" + count,
        file + ": milestones.warden: not a record",
    };
    ContentDB db(root.pack());
    EXPECT_EQ(db.errors, expected);
    EXPECT_EQ(db.max_stage(), 40) << "nothing is generated over broken content";

    // The layout of the extra biome (region 3) names no authored region: generation ends there.
    root.doc(std::string(stage_cycles::PATH)) = Dict{
        {"enabled", true},
        {"extra_biomes", List{Dict{{"region_id", "region_rime"}, {"layout_from", "region_99999999999"}}}}};
    root.write();
    ContentDB ended(root.pack());
    ASSERT_TRUE(ended.errors.empty()) << ended.errors.front();
    EXPECT_EQ(ended.max_stage(), 40);
    // Adding a margin to the largest int would overflow, so this checks that the sum is limited as
    // well as that the ladder stays ended.
    ended.ensure_horizon(std::numeric_limits<int>::max());
    EXPECT_EQ(ended.max_stage(), 40);
    EXPECT_TRUE(stage_milestones::rewards(ended, 60).empty());

    Root plain;
    fixture::minimal_content(plain, 40);
    // Two stages at a ratio of 1e300 would already take gold past the largest double, and the
    // negative xp start could push the experience below zero. Twenty generated stages give both
    // enough room to go wrong.
    plain.doc(std::string(stage_cycles::PATH)) = Dict{
        {"enabled", true},
        {"initial_horizon", 60},
        {"horizon_ahead", 0},
        {"curve", Dict{{"gold", Dict{{"start", 1e300}, {"floor", 1e300}}}, {"xp", Dict{{"start", -1}}}}}};
    plain.write();
    ContentDB grown(plain.pack());
    ASSERT_TRUE(grown.errors.empty()) << grown.errors.front();
    EXPECT_EQ(grown.max_stage(), 60);
    // Running values stay within the wallet bound and never go negative.
    const Dict reward = json::rec(*grown.stage(60), "reward");
    EXPECT_LE(json::num(reward, "gold"), 1e300);
    EXPECT_GE(json::num(reward, "xp"), 0.0);
    // A negative stage is treated like any request below the present horizon.
    grown.ensure_horizon(-5);
    EXPECT_EQ(grown.max_stage(), 60);
}

} // namespace
