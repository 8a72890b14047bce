/*
 * Exercises the content database from loading to lookup. A test typically fills a fixture root
 * with a minimal catalogue, changes its documents in memory, writes them out and builds a database
 * over the root's pack, then compares error lines, tables and queries. Edits count only once
 * root.write() has run and a load follows it. Error lines are compared as exact text, in places
 * with their order and number, so a reworded message or a reordered check fails here. The later
 * tests cover reloads, documents shared between two databases, and input of the wrong types.
 */
#include "game/content_db.h"

#include "base/digest.h"
#include "game/content_documents.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using fixture::Root;

// The row is found by position, not by its id: number 1 is index 0, so the number must lie within
// the list as it stands. Zero would wrap to a huge index. The reference points into the list, so
// take it afresh after adding stages.
Dict &stage_in(Root &root, int number) {
    return json::list_mut(root.doc("data/stages.json"), "stages")[size_t(number - 1)].as_object();
}

// The file is the bare table name and the list is the key inside it, so "items" and "items" reach
// the items list of data/items.json. The two need not match: the talent node table keeps its rows
// under "nodes".
List &rows_of(Root &root, const std::string &file, const std::string &list) {
    return json::list_mut(root.doc("data/" + file + ".json"), list);
}

// Matches the whole line, so a message with other words or another row name counts as absent.
bool has(const std::vector<std::string> &errors, const std::string &line) {
    return std::find(errors.begin(), errors.end(), line) != errors.end();
}

// Stages come in regions of twenty: 21 gives region (21 - 1) / 20 + 1 = 2 and local number (21 -
// 1) % 20 + 1 = 1. Both parts are padded to two digits, and 2000 shows that a region may take
// three. Numbers below 1 have no id.
TEST(StageNumbering, IdsAndNumbersRoundTripOnlyInTheExactForm) {
    EXPECT_EQ(ContentDB::stage_id(1), "stage_01_01");
    EXPECT_EQ(ContentDB::stage_id(20), "stage_01_20");
    EXPECT_EQ(ContentDB::stage_id(21), "stage_02_01");
    EXPECT_EQ(ContentDB::stage_id(2000), "stage_100_20");
    EXPECT_EQ(ContentDB::stage_id(0), "");
    EXPECT_EQ(ContentDB::stage_id(-4), "");

    // Zero means the text is no stage id. An id must be just what stage_id would write, so that
    // one stage never has two names: stage_02_21 would otherwise come to 20 + 21 = 41, which is
    // stage_03_01, and stage_002_01 would be a second name for 21. The region of eleven nines is
    // there because it does not fit an int.
    struct Case {
        const char *id;
        int number;
    } cases[] = {
        {"stage_02_01", 21},
        {"stage_01_20", 20},
        {"stage_100_20", 2000},
        {"stage_02_21", 0},
        {"stage_00_05", 0},
        {"stage_2_1", 0},
        {"stage_02_01_x", 0},
        {"stage_02_00", 0},
        {"level_02_01", 0},
        {"stage_02_", 0},
        {"stage__01", 0},
        {"stage_+2_01", 0},
        {"stage_002_01", 0},
        {"stage_02_1a", 0},
        {"", 0},
        {"stage_99999999999_01", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContentDB::stage_number(c.id), c.number) << c.id;
}

TEST(ContentLoad, MinimalCatalogueLoadsCleanAndIndexes) {
    Root root;
    fixture::minimal_content(root);
    // The row has no prototype mark, so it must stay out of the index and raise no error either.
    rows_of(root, "items", "items").emplace_back(Dict{{"id", "item_draft"}, {"rarity", "rare"}});
    root.write();
    ContentDB db(root.pack());
    // The streamed text is evaluated only when the expectation fails, so front() is not reached on
    // an empty error list. The same form is used further down.
    EXPECT_TRUE(db.errors.empty()) << db.errors.front();
    EXPECT_EQ(db.max_stage(), 20);
    EXPECT_EQ(db.content_cap(), 20);
    EXPECT_EQ(db.published_stage_numbers().size(), 20u);
    EXPECT_EQ(json::whole(*db.stage(7), "global_stage"), 7);
    EXPECT_TRUE(db.stage(21).empty());
    EXPECT_TRUE(db.stage(0).empty());
    // Only prototype rows are indexed; names are filled for every row.
    EXPECT_FALSE(db.items.contains("item_draft"));
    const Dict &item = db.items.at("item_r").as_object();
    EXPECT_EQ(json::text(item, "name_en"), "item_r");
    EXPECT_EQ(json::text(item, "name_tr"), "item_r");
    const Dict &boss = db.bosses.at("boss_a").as_object();
    EXPECT_EQ(json::text(boss, "name_tr"), "Bell Warden");
    const Dict &pattern = json::list(boss, "patterns")[0].as_object();
    EXPECT_EQ(json::text(pattern, "name_en"), "Bell pattern");
    EXPECT_EQ(json::text(pattern, "name_tr"), "Bell pattern");
    EXPECT_EQ(db.region_name(3), "Region 1");
    EXPECT_EQ(db.region_name(40), "Unknown region");
    // Stage 20 is the last of the first block of twenty, so an off-by-one in the division would
    // put it in region 2.
    EXPECT_EQ(json::text(db.region_for_stage(20), "id"), "region_01");
}

// A starting class hands a new hero its signature skill and keeps its characters under its own root.
TEST(ContentLoad, StartingClassesNeedTheirSkillAndTheirOwnRoot) {
    Root root;
    fixture::minimal_content(root);
    List &classes = rows_of(root, "classes", "classes");
    // Breaks both rules for a class of tier 0: its skill is not in the catalogue and its root is
    // another class. Each gives a line of its own.
    classes.emplace_back(Dict{{"id", "class_stray"},
                              {"prototype", true},
                              {"tier", 0},
                              {"signature_skill_id", "skill_zz"},
                              {"root_class_id", "class_muhurcu"}});
    // Has no tier, yet is checked as a starting class, so its absent signature skill is reported.
    // Its root is its own id, so that rule stays quiet.
    classes.emplace_back(Dict{{"id", "class_bare"}, {"prototype", true}, {"root_class_id", "class_bare"}});
    // A class of tier 1 may sit under another root and needs no signature skill, so it adds no
    // line.
    classes.emplace_back(
        Dict{{"id", "class_heir"}, {"prototype", true}, {"tier", 1}, {"root_class_id", "class_muhurcu"}});
    classes.emplace_back(Dict{{"id", "class_own"},
                              {"prototype", true},
                              {"tier", 0},
                              {"signature_skill_id", "skill_a"},
                              {"root_class_id", "class_own"}});
    root.write();
    ContentDB db(root.pack());
    // The whole list is compared, which also proves that class_heir and class_own report nothing.
    EXPECT_EQ(db.errors,
              (std::vector<std::string>{
                  "data/classes.json: class_stray.signature_skill_id: not a catalogue skill",
                  "data/classes.json: class_stray.root_class_id: a starting class must name itself",
                  "data/classes.json: class_bare.signature_skill_id: not a catalogue skill"}));
}

// A new game needs a starting class; a table document that has lost its list is a fault of the file,
// never an empty table that later looks like a bad save.
TEST(ContentLoad, ATableWithoutItsListOrNoStartingClassIsAContentError) {
    // A sound row, but of tier 1, so a list holding only this class still has no starting class.
    const Dict later = Dict{{"id", "class_heir"}, {"prototype", true}, {"tier", 1}, {"root_class_id", "x"}};
    struct Case {
        const char *what;
        const char *file;
        Value doc;
        const char *error; // null: the catalogue loads clean
    };
    // An absent list and a value of another type give the same "not a list" line. An empty list is
    // judged by the table: no talent nodes is allowed, while no classes leaves nothing to start a
    // game with.
    const Case cases[] = {
        {"classes without their list", "data/classes.json", Dict{}, "data/classes.json: classes: not a list"},
        {"classes as a record", "data/classes.json", Dict{{"classes", Dict{}}},
         "data/classes.json: classes: not a list"},
        {"no class at all", "data/classes.json", Dict{{"classes", List{}}},
         "data/classes.json: classes: no starting class (a class of tier 0)"},
        {"only a later tier", "data/classes.json", Dict{{"classes", List{later}}},
         "data/classes.json: classes: no starting class (a class of tier 0)"},
        {"items as a word", "data/items.json", Dict{{"items", "many"}}, "data/items.json: items: not a list"},
        {"stages without their list", "data/stages.json", Dict{{"stage", List{}}},
         "data/stages.json: stages: not a list"},
        {"talent nodes without their list", "data/skill_tree_nodes.json", Dict{},
         "data/skill_tree_nodes.json: nodes: not a list"},
        {"an empty list of talent nodes", "data/skill_tree_nodes.json", Dict{{"nodes", List{}}}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Root root;
        fixture::minimal_content(root);
        // Replaces the whole document, so nothing of the minimal catalogue's version of this file
        // remains.
        root.files[c.file] = c.doc;
        root.write();
        ContentDB db(root.pack());
        if (!c.error) {
            EXPECT_TRUE(db.errors.empty()) << db.errors.front();
            continue;
        }
        EXPECT_TRUE(has(db.errors, c.error)) << (db.errors.empty() ? "no error" : db.errors.front());
        // Said once, by the file: a missing list is not also a missing starting class.
        EXPECT_EQ(std::count_if(db.errors.begin(), db.errors.end(),
                                [&](const std::string &e) { return e.rfind(c.file, 0) == 0; }),
                  1);
    }
    // A missing file keeps its own word and nothing more about its list or its classes.
    Root root;
    fixture::minimal_content(root);
    // A null entry stands for a file that is not there, unlike the empty record above, which is a
    // file without its list.
    root.files["data/classes.json"] = nullptr;
    root.write();
    ContentDB db(root.pack());
    EXPECT_TRUE(has(db.errors, "data/classes.json: file: missing"));
    // This count looks for the path anywhere in a line, so a complaint from another table that
    // mentions the class file would count too.
    EXPECT_EQ(
        std::count_if(db.errors.begin(), db.errors.end(),
                      [](const std::string &e) { return e.find("data/classes.json") != std::string::npos; }),
        1);
}

// The three faults differ in kind: an absent file, text cut off in the middle, and valid JSON that
// is a list instead of a record. The last two share one message.
TEST(ContentLoad, MissingAndBrokenFilesAreReportedAndTheRestStillLoads) {
    Root root;
    fixture::minimal_content(root);
    root.files["data/items.json"] = nullptr;
    root.files["data/loot.json"] = "{\"boss_tables\": ";
    root.files["data/balance.json"] = "[1, 2]";
    root.write();
    ContentDB db(root.pack());
    // The constructor has already loaded once, so this is a second load of the same files, and its
    // result must agree with the error list.
    EXPECT_FALSE(db.load_all());
    // An ASSERT, because it leaves the test before the fixed indexes below could read past a
    // shorter list.
    ASSERT_GE(db.errors.size(), 3u);
    // File faults come first and in the loader's own order: balance is reported before loot,
    // though the test broke loot first.
    EXPECT_EQ(db.errors[0], "data/items.json: file: missing");
    EXPECT_EQ(db.errors[1], "data/balance.json: file: not a JSON record");
    EXPECT_EQ(db.errors[2], "data/loot.json: file: not a JSON record");
    // A table that cannot be read counts as empty in the later checks, so boss_a is also reported
    // as having no loot table.
    EXPECT_TRUE(has(db.errors, "data/loot.json: boss_tables.boss_a: missing"));
    EXPECT_EQ(db.max_stage(), 20);
}

TEST(ContentLoad, UnpublishedStagesVanishAndGapsBreakTheRun) {
    Root root;
    fixture::minimal_content(root);
    stage_in(root, 4)["published"] = false;
    root.write();
    ContentDB db(root.pack());
    EXPECT_FALSE(db.stages.contains("stage_01_04"));
    EXPECT_TRUE(db.stage(4).empty());
    // The highest stage is the end of the unbroken run from stage 1: with 4 gone the run is 1, 2,
    // 3. The published list still holds the other 19, so its size and max_stage() must not be used
    // for one another.
    EXPECT_EQ(db.max_stage(), 3);
    EXPECT_EQ(db.published_stage_numbers().size(), 19u);
    EXPECT_TRUE(
        has(db.errors, "data/stages.json: stages: Published stage catalog must be contiguous from Stage 1"));
    // One gap gives one line, not one for every stage after it.
    EXPECT_EQ(std::count(db.errors.begin(), db.errors.end(),
                         "data/stages.json: stages: Published stage catalog must be contiguous from Stage 1"),
              1);
}

TEST(ContentLoad, MappingAndRegionFaultsNameTheStage) {
    Root root;
    // Forty stages fill two regions, so the faults can be placed on both sides of the boundary
    // between 20 and 21.
    fixture::minimal_content(root, 40);
    stage_in(root, 3)["local_stage"] = 4;
    // Stage 25 is stage_02_05, so its id says region 2 while the field now says region 1.
    stage_in(root, 25)["region_id"] = "region_01";
    // Index 1 is the second region. Its stages stay published, and that disagreement is what gets
    // reported.
    json::list_mut(root.doc("data/regions.json"), "regions")[1].as_object()["published"] = false;
    root.write();
    ContentDB db(root.pack());
    EXPECT_TRUE(has(db.errors, "data/stages.json: stage_01_03: invalid global/region/local stage mapping"));
    EXPECT_TRUE(has(db.errors, "data/stages.json: stage_02_05: invalid global/region/local stage mapping"));
    EXPECT_TRUE(has(db.errors, "data/stages.json: stage_02_01: published stage requires a published region"));
    // A record with a broken mapping stays in the table without a number.
    EXPECT_TRUE(db.stages.contains("stage_01_03"));
    EXPECT_TRUE(db.stage(3).empty());
    // An unpublished region is an error but does not take the number from its stages. Only a
    // broken mapping does that.
    EXPECT_FALSE(db.stage(21).empty());
    // Stage 3 has lost its number, so the run from stage 1 ends at 2 although later stages are
    // still present.
    EXPECT_EQ(db.max_stage(), 2);
}

// The faults are spread over separate stages and rows, so a line in the result can be traced to
// the edit behind it. The load must carry on past each fault, and the order of the lines is part
// of what is tested.
TEST(ContentLoad, EveryCatalogueCheckReportsInOneLoadInOrder) {
    Root root;
    fixture::minimal_content(root);
    json::erase_stable(stage_in(root, 1), "terminal");
    // This one edit gives two lines: local stage 2 may not end in a boss, and the changed terminal
    // names no boss of the table.
    json::rec_mut(stage_in(root, 2), "terminal")["kind"] = "boss";
    json::rec_mut(stage_in(root, 3), "terminal")["health_multiplier"] = 0;
    json::rec_mut(stage_in(root, 4), "terminal")["enemy_id"] = "nobody";
    json::rec_mut(stage_in(root, 5), "terminal")["boss_id"] = "nobody";
    stage_in(root, 6)["first_clear_extra"] = Dict{{"item_id", "item_x"}};
    stage_in(root, 7)["region_rules"] = Dict{{"burn_duration_multiplier", 1.5}};
    // Only skill_x is unknown. The known skill_a beside it shows that the entries are looked up
    // one by one.
    stage_in(root, 8)["early_skill_unlocks"] = List{"skill_a", "skill_x"};
    stage_in(root, 9)["waves"] = List{};
    // Hand-built reference stages keep their waves, so each spawn fault shows once.
    for (int n : {11, 12, 13, 14})
        stage_in(root, n)["reference_farm"] = true;
    // Two faults in one wave, an unknown enemy and a count of zero, so the same line must appear
    // twice for stage 11.
    stage_in(root, 11)["waves"] = List{Dict{{"spawns", List{Dict{{"enemy_id", "enemy_x"}, {"count", 2}},
                                                            Dict{{"enemy_id", "enemy_a"}, {"count", 0}}}}}};
    // Nineteen is one above the limit of eighteen. The enemy is known, so the spawn itself passes
    // and only the size of the wave is reported.
    stage_in(root, 12)["waves"] = List{Dict{{"spawns", List{Dict{{"enemy_id", "enemy_a"}, {"count", 19}}}}}};
    stage_in(root, 13)["max_simultaneous_enemies"] = 19;
    // A reference stage without a limit on visible enemies is refused just like the limit of 19 on
    // stage 13. No default is filled in for it.
    json::erase_stable(stage_in(root, 14), "max_simultaneous_enemies");
    json::rec_mut(stage_in(root, 16), "terminal")["reward_share"] = 1.5;

    List &enemies = rows_of(root, "enemies", "enemies");
    // The hit interval of 0 is the fault here. enemy_d below has an interval of 3 and is still
    // refused, so the interval is not the only thing checked.
    enemies.emplace_back(
        Dict{{"id", "enemy_b"},
             {"prototype", true},
             {"basic_hit_debuff",
              Dict{{"every_hits", 0}, {"kind", "poison"}, {"duration", 2}, {"dot_coefficient", 0.1}}}});
    // A windup of 0.5 is refused and the 0.7 of enemy_ok passes, so the minimum lies above 0.5 and
    // no higher than 0.7.
    enemies.emplace_back(Dict{{"id", "enemy_c"}, {"prototype", true}, {"channel_seconds", 0.5}});
    // Gives two lines far apart: the debuff is reported with the enemies, while "Fire" with its
    // capital is reported by the element check, which runs after the loot and item checks.
    enemies.emplace_back(
        Dict{{"id", "enemy_d"},
             {"prototype", true},
             {"affinity_element", "Fire"},
             {"basic_hit_debuff",
              Dict{{"every_hits", 3}, {"kind", "burn"}, {"duration", 2}, {"dot_coefficient", 0.1}}}});
    // A null element and an empty debuff record both mean there is none, so this row must add no
    // line.
    enemies.emplace_back(Dict{{"id", "enemy_ok"},
                              {"prototype", true},
                              {"affinity_element", nullptr},
                              {"channel_seconds", 0.7},
                              {"basic_hit_debuff", Dict{}}});

    auto pattern = [](const char *id, double telegraph, const char *kind) {
        return Dict{{"id", id}, {"telegraph_seconds", telegraph}, {"effect", Dict{{"kind", kind}}}};
    };
    List &bosses = rows_of(root, "bosses", "bosses");
    // Gives three lines: a single pattern is too few, its telegraph of 0.5 is too short where 1.0
    // passes for boss_c, and the boss has no loot table.
    bosses.emplace_back(
        Dict{{"id", "boss_b"}, {"prototype", true}, {"patterns", List{pattern("p1", 0.5, "strike")}}});
    // The first pattern is sound, the second repeats the id p1 and the third has an unknown
    // effect. The ids p1 and p3 still make two distinct patterns, so the line about their number
    // does not appear for this boss.
    bosses.emplace_back(Dict{{"id", "boss_c"},
                             {"prototype", true},
                             {"affinity_element", "ice"},
                             {"patterns", List{pattern("p1", 1.0, "strike"), pattern("p1", 1.0, "summon"),
                                               pattern("p3", 1.0, "dance")}}});
    // The weights add up to -0.5 + 1.5 = 1, so a check of the sum alone would miss the negative
    // one. The rare pool holds one good item and one unknown, reported by its index 1. The epic
    // pool has a weight but no items to draw.
    json::rec_mut(root.doc("data/loot.json"), "boss_tables")["boss_c"] =
        Dict{{"weights", Dict{{"rare", -0.5}, {"epic", 1.5}}},
             {"item_ids_by_rarity", Dict{{"rare", List{"item_r", "item_x"}}, {"epic", List{}}}}};

    rows_of(root, "items", "items")
        .emplace_back(Dict{{"id", "item_bad"},
                           {"prototype", true},
                           {"rarity", "epic"},
                           {"level_min", 5},
                           {"level_max", 2},
                           {"affix_count", 4}});
    // Both ends of the range are allowed: pool_b runs from 0 to 1000 and adds no line, while
    // pool_c goes one past the end. pool_a stays inside the range but has its ends swapped.
    root.doc("data/loot.json")["affix_pools"] =
        Dict{{"pool_a", List{Dict{{"id", "crit_chance"}, {"min", 5}, {"max", 1}}}},
             {"pool_b", List{Dict{{"id", "flat_attack"}, {"min", 0}, {"max", 1000}}}},
             {"pool_c", List{Dict{{"id", "flat_health"}, {"min", 0}, {"max", 1001}}}}};
    // skill_b has no element at all and skill_c below has an unknown one. Both get the same line,
    // so leaving the field out is no way around the check.
    rows_of(root, "skills", "skills").emplace_back(Dict{{"id", "skill_b"}, {"prototype", true}});
    rows_of(root, "skills", "skills")
        .emplace_back(Dict{{"id", "skill_c"}, {"prototype", true}, {"catalogue_element", "ice"}});
    root.write();

    ContentDB db(root.pack());
    // Stages come first, by number, then enemies, then bosses with each one's loot directly after
    // its patterns. Items, affix pools, defender elements and skill elements follow. A new check
    // belongs at the place where the load runs it, or the comparison fails.
    std::vector<std::string> expected = {
        "data/stages.json: stage_01_01: exactly one valid terminal is required",
        "data/stages.json: stage_01_02: terminal tier violates 5/10/20 cadence",
        "data/stages.json: stage_01_02: missing terminal boss",
        "data/stages.json: stage_01_03: invalid terminal health or reward share",
        "data/stages.json: stage_01_04: missing leader enemy",
        "data/stages.json: stage_01_05: missing terminal boss",
        "data/stages.json: stage_01_06: first-clear item is not enabled",
        "data/stages.json: stage_01_07: invalid burn-duration region rule",
        "data/stages.json: stage_01_08: unknown early skill unlock",
        "data/stages.json: stage_01_09: invalid regular wave count or visible enemy limit",
        "data/stages.json: stage_01_11: invalid regular spawn",
        "data/stages.json: stage_01_11: invalid regular spawn",
        "data/stages.json: stage_01_12: wave must contain one to eighteen normal enemies",
        "data/stages.json: stage_01_13: invalid regular wave count or visible enemy limit",
        "data/stages.json: stage_01_14: invalid regular wave count or visible enemy limit",
        "data/stages.json: stage_01_16: invalid terminal health or reward share",
        "data/enemies.json: enemy_b.basic_hit_debuff: invalid basic-hit debuff",
        "data/enemies.json: enemy_c.channel_seconds: ranged windup is below readable minimum",
        "data/enemies.json: enemy_d.basic_hit_debuff: invalid basic-hit debuff",
        "data/bosses.json: boss_b.patterns: two distinct patterns are required",
        "data/bosses.json: boss_b.patterns: invalid pattern or effect",
        "data/loot.json: boss_tables.boss_b: missing",
        "data/bosses.json: boss_c.patterns: invalid pattern or effect",
        // Its summon names the default enemy_01, which this catalogue lacks.
        "data/bosses.json: boss_c.patterns: summon names no enemy",
        "data/bosses.json: boss_c.patterns: invalid pattern or effect",
        "data/loot.json: boss_tables.boss_c.weights.rare: invalid loot weight or empty pool",
        "data/loot.json: boss_tables.boss_c.item_ids_by_rarity.rare[1]: unknown item or rarity mismatch",
        "data/loot.json: boss_tables.boss_c.item_ids_by_rarity.epic: invalid loot weight or empty pool",
        "data/items.json: item_bad.level_max: below level_min",
        "data/items.json: item_bad.affix_count: more than three affixes",
        "data/loot.json: affix_pools.pool_a[0]: min and max must lie in 0..1000, min first",
        "data/loot.json: affix_pools.pool_c[0]: min and max must lie in 0..1000, min first",
        "data/enemies.json: enemy_d.affinity_element: invalid defender affinity_element",
        "data/bosses.json: boss_c.affinity_element: invalid defender affinity_element",
        "data/skills.json: skill_b.catalogue_element: catalogue_element must be one of the four reference "
        "elements",
        "data/skills.json: skill_c.catalogue_element: catalogue_element must be one of the four reference "
        "elements",
    };
    EXPECT_EQ(db.errors, expected);
    // A catalogue with problems is not extended.
    EXPECT_TRUE(db.cycle_state.empty());
}

// The largest of 20, 10 and 5 that divides the local number decides the tier. Stage 20 divides by
// all three and must be a region boss, 10 must be a boss, and 15 divides only by 5 and must be a
// miniboss. Stage 7 divides by none of them, so a miniboss is a fault there.
TEST(ContentLoad, CadenceFollowsTheLocalNumber) {
    struct Case {
        int number;
        const char *kind;
        bool fault;
    } cases[] = {{10, "miniboss", true}, {15, "boss", true},         {15, "miniboss", false},
                 {20, "boss", true},     {20, "region_boss", false}, {7, "miniboss", true},
                 {5, "miniboss", false}};
    for (const auto &c : cases) {
        Root root;
        fixture::minimal_content(root);
        json::rec_mut(stage_in(root, c.number), "terminal")["kind"] = c.kind;
        root.write();
        ContentDB db(root.pack());
        // Only the cadence line is looked for, in both directions, so other lines that a changed
        // terminal may cause do not affect the result.
        EXPECT_EQ(has(db.errors, "data/stages.json: " + ContentDB::stage_id(c.number) +
                                     ": terminal tier violates 5/10/20 cadence"),
                  c.fault)
            << c.number << " " << c.kind;
    }
}

TEST(ContentLoad, DuplicateRowsReportAndTheLaterOneWins) {
    Root root;
    fixture::minimal_content(root);
    rows_of(root, "items", "items")
        .emplace_back(Dict{{"id", "item_r"}, {"prototype", true}, {"rarity", "rare"}, {"name_en", "Later"}});
    root.write();
    ContentDB db(root.pack());
    // The index counts from zero, so items[1] is the second row, the repeat, and not the one it
    // clashes with.
    EXPECT_EQ(db.errors, std::vector<std::string>{"data/items.json: items[1].id: item_r is listed twice"});
    EXPECT_EQ(json::text(db.items.at("item_r").as_object(), "name_en"), "Later");
}

// Taking the mark from the catalogue's only enemy empties the enemy table. The stages still name
// it by id, so both the waves and the leader of stage 1 now point at nothing.
TEST(ContentLoad, AnEnemyThatIsNotAPrototypeCannotBeSpawned) {
    Root root;
    fixture::minimal_content(root);
    rows_of(root, "enemies", "enemies")[0].as_object()["prototype"] = false;
    root.write();
    ContentDB db(root.pack());
    EXPECT_TRUE(db.enemies.empty());
    EXPECT_TRUE(has(db.errors, "data/stages.json: stage_01_01: invalid regular spawn"));
    EXPECT_TRUE(has(db.errors, "data/stages.json: stage_01_01: missing leader enemy"));
}

TEST(ContentQueries, LineageStopsAtLoopsAndUnknownClasses) {
    Root root;
    fixture::minimal_content(root);
    List &classes = rows_of(root, "classes", "classes");
    classes.emplace_back(Dict{{"id", "class_koz"}, {"prototype", true}, {"root_class_id", "class_koz"}});
    classes.emplace_back(Dict{{"id", "class_koz_2"},
                              {"prototype", true},
                              {"parent_class_id", "class_koz"},
                              {"root_class_id", "class_koz"}});
    // This row gives a parent but no root of its own, which is what sets lineage() and root_id()
    // apart below.
    classes.emplace_back(
        Dict{{"id", "class_koz_3"}, {"prototype", true}, {"parent_class_id", "class_koz_2"}});
    classes.emplace_back(Dict{{"id", "loop_a"}, {"prototype", true}, {"parent_class_id", "loop_b"}});
    classes.emplace_back(Dict{{"id", "loop_b"}, {"prototype", true}, {"parent_class_id", "loop_a"}});
    classes.emplace_back(Dict{{"id", "orphan"}, {"prototype", true}, {"parent_class_id", "gone"}});
    root.write();
    ContentDB db(root.pack());
    using V = std::vector<std::string>;
    // The chain is followed through the parents but returned with the oldest ancestor first and
    // the class itself last.
    EXPECT_EQ(db.lineage("class_koz_3"), (V{"class_koz", "class_koz_2", "class_koz_3"}));
    // From loop_a the walk goes to loop_b, whose parent is loop_a again. It stops at the class it
    // has already seen, so each appears once and the call ends.
    EXPECT_EQ(db.lineage("loop_a"), (V{"loop_b", "loop_a"}));
    EXPECT_EQ(db.lineage("orphan"), (V{"orphan"}));
    EXPECT_TRUE(db.lineage("class_none").empty());
    EXPECT_EQ(db.root_id("class_koz_2"), "class_koz");
    // The root comes from the class's own field and is not worked out from its parents:
    // class_koz_3 descends from class_koz, yet without the field it gets the fallback
    // class_muhurcu. An unknown class gets the same.
    EXPECT_EQ(db.root_id("class_koz_3"), "class_muhurcu");
    EXPECT_EQ(db.root_id("class_none"), "class_muhurcu");
}

TEST(ContentQueries, ItemPoolsKeepTableOrderAndFilter) {
    Root root;
    fixture::minimal_content(root);
    List &items = rows_of(root, "items", "items");
    items.emplace_back(Dict{{"id", "item_c"},
                            {"prototype", true},
                            {"rarity", "common"},
                            {"slot", "talisman"},
                            {"sources", List{"forge"}}});
    items.emplace_back(Dict{{"id", "item_d"},
                            {"prototype", true},
                            {"rarity", "rare"},
                            {"slot", "talisman"},
                            {"sources", List{"normal", "forge"}}});
    root.write();
    ContentDB db(root.pack());
    using V = std::vector<std::string>;
    // Filters left out let everything through. item_r comes before item_c because the order is
    // that of the table rows, not of the ids. Code that picks from the pool by index depends on
    // this order.
    EXPECT_EQ(db.item_pool("forge"), (V{"item_r", "item_c", "item_d"}));
    EXPECT_EQ(db.item_pool("forge", "rare"), (V{"item_r", "item_d"}));
    // The filters add up: item_c fails on rarity and item_r on slot, which leaves item_d.
    EXPECT_EQ(db.item_pool("forge", "rare", "talisman"), (V{"item_d"}));
    EXPECT_EQ(db.item_pool("normal"), (V{"item_d"}));
    EXPECT_TRUE(db.item_pool("shop").empty());
}

TEST(ContentQueries, RarityNames) {
    EXPECT_EQ(ContentDB::rarity_name("common"), "Common");
    EXPECT_EQ(ContentDB::rarity_name("magic"), "Magic");
    EXPECT_EQ(ContentDB::rarity_name("rare"), "Rare");
    EXPECT_EQ(ContentDB::rarity_name("epic"), "Epic");
    EXPECT_EQ(ContentDB::rarity_name("legendary"), "Legendary");
    // An unknown rarity comes back unchanged. "Rare" below passes for that reason too, since the
    // keys are in lower case.
    EXPECT_EQ(ContentDB::rarity_name("mythic"), "mythic");
    EXPECT_EQ(ContentDB::rarity_name("Rare"), "Rare");
}

TEST(ContentQueries, LastFarmStageSkipsRegionBosses) {
    Root root;
    fixture::minimal_content(root, 40);
    root.write();
    ContentDB db(root.pack());
    EXPECT_EQ(db.last_farm_stage(20), 19);
    EXPECT_EQ(db.last_farm_stage(21), 21);
    EXPECT_EQ(db.last_farm_stage(0), 0);
    EXPECT_EQ(db.last_farm_stage(-3), 0);
    // The number is first cut to the highest stage and then moved back by one if that is a region
    // boss: with 40 stages, a million becomes 40 and then 39. The expectation is worked out from
    // max_stage(), so it holds for a longer ladder as well.
    EXPECT_EQ(db.last_farm_stage(1'000'000), db.max_stage() % 20 == 0 ? db.max_stage() - 1 : db.max_stage());
    EXPECT_EQ(db.available_stage_numbers("region_02").size(), db.max_stage() >= 40 ? 20u : 0u);
    // Stage numbers are global, so region 2 starts at 21 and not at 1.
    EXPECT_EQ(db.available_stage_numbers("region_02").front(), 21);
}

TEST(ContentQueries, SkillUnlockStages) {
    Root root;
    fixture::minimal_content(root, 40);
    List &skills = rows_of(root, "skills", "skills");
    skills.emplace_back(Dict{
        {"id", "skill_ice"}, {"prototype", true}, {"catalogue_element", "water"}, {"unlock", "region_02"}});
    skills.emplace_back(Dict{
        {"id", "skill_late"}, {"prototype", true}, {"catalogue_element", "fire"}, {"unlock", "stage_01_12"}});
    skills.emplace_back(Dict{{"id", "skill_open"}, {"prototype", true}, {"catalogue_element", "fire"}});
    // skill_late is due at stage 12 but is handed out early at 7 and again at 15, and the earliest
    // must win. skill_open has no condition, so being listed here must not move it from 0 up to 7.
    stage_in(root, 7)["early_skill_unlocks"] = List{"skill_late", "skill_open"};
    stage_in(root, 15)["early_skill_unlocks"] = List{"skill_late"};
    root.write();
    ContentDB db(root.pack());
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    // A skill tied to region 2 opens with the boss stage that closes region 1, so the answer is 20
    // and not 21.
    EXPECT_EQ(db.skill_unlock_stage("skill_ice"), 20);
    EXPECT_EQ(db.skill_unlock_stage("skill_late"), 7);
    EXPECT_EQ(db.skill_unlock_stage("skill_open"), 0);
    // An unknown skill also gives 0, so this result alone cannot tell a skill that is open from
    // the start from one that does not exist.
    EXPECT_EQ(db.skill_unlock_stage("skill_unknown"), 0);

    // Without a region-boss stage before region 2 there is no boundary: one past the last stage.
    Root plain;
    fixture::minimal_content(plain, 20);
    rows_of(plain, "skills", "skills")
        .emplace_back(Dict{{"id", "skill_ice"},
                           {"prototype", true},
                           {"catalogue_element", "water"},
                           {"unlock", "region_02"}});
    plain.write();
    ContentDB small(plain.pack());
    EXPECT_EQ(small.skill_unlock_stage("skill_ice"), small.max_stage() + 1);

    // One authored region and generated ones after it: region 2 opens with the first generated stage,
    // so the boss stage closing region 1 is the boundary.
    Root grown;
    fixture::minimal_content(grown, 20);
    rows_of(grown, "skills", "skills")
        .emplace_back(Dict{{"id", "skill_ice"},
                           {"prototype", true},
                           {"catalogue_element", "water"},
                           {"unlock", "region_02"}});
    grown.doc("data/progression/stage_cycles_v1.json") = Dict{{"enabled", true}};
    grown.write();
    ContentDB ladder(grown.pack());
    // Proves that stages were generated beyond the authored twenty. Without them the next line
    // would be testing the previous case again.
    ASSERT_GT(ladder.max_stage(), 20);
    EXPECT_EQ(ladder.skill_unlock_stage("skill_ice"), 20);
}

TEST(ContentQueries, AffinityFingerprintFollowsTheDefendersAcrossLoads) {
    Root root;
    fixture::minimal_content(root);
    rows_of(root, "enemies", "enemies")[0].as_object()["affinity_element"] = "fire";
    root.write();
    ContentDB db(root.pack());
    std::string first = db.affinity_fingerprint();
    // A SHA-256 digest written in hex has 64 characters.
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(db.affinity_fingerprint(), first);

    // Same counts, another element: a reload must not hand out the old digest.
    rows_of(root, "enemies", "enemies")[0].as_object()["affinity_element"] = "earth";
    root.write();
    // load_all() takes no argument and reads again through the pack given at construction, so the
    // root must still exist when a database is reloaded.
    db.load_all();
    std::string second = db.affinity_fingerprint();
    EXPECT_NE(second, first);

    // The digest covers one record of defender ids and their elements, bosses included, with an
    // empty text for those that have none. The keys are sorted when printed, so the order in which
    // they are written here does not matter.
    Dict expected{{"enemy_a", "earth"}, {"boss_a", ""}};
    EXPECT_EQ(second, digest::sha256_hex(json::print_sorted(expected).text));
}

// A packaged root that counts what is read through it.
class CountingRoot : public FileSystem {
public:
    // Only a reference is kept, so the wrapped root must outlive this object.
    explicit CountingRoot(FileSystem &base) : base_(base) {}
    std::optional<std::string> read_text(std::string_view path) override {
        // Counted before the base is asked, so an attempt to read a missing file shows up as well.
        // Calls to exists(), size(), list() and mtime() are not counted.
        ++reads[std::string(path)];
        return base_.read_text(path);
    }
    FileResult write_text(std::string_view, std::string_view) override {
        return FileResult::fail("read-only");
    }
    bool exists(std::string_view path) override { return base_.exists(path); }
    FileResult copy(std::string_view, std::string_view) override { return FileResult::fail("read-only"); }
    FileResult remove(std::string_view) override { return FileResult::fail("read-only"); }
    FileResult rename(std::string_view, std::string_view) override { return FileResult::fail("read-only"); }
    FileResult sync_dir(std::string_view) override { return FileResult::fail("read-only"); }
    std::optional<std::vector<std::string>> list(std::string_view dir) override { return base_.list(dir); }
    std::optional<int64_t> size(std::string_view path) override { return base_.size(path); }
    std::optional<int64_t> mtime(std::string_view path) override { return base_.mtime(path); }
    std::string absolute(std::string_view path) override { return base_.absolute(path); }
    bool read_only() const override { return true; }

    std::map<std::string, int> reads;

private:
    FileSystem &base_;
};

// A database on another's documents reads only its own tables and takes the documents as they are,
// but for one whose loader looked at a table (the hunts take their enemies' names from the tables),
// which it reads again. The references out of the documents are judged against its own tables: the
// lore naming a boss that only the first root has is an error of the second.
TEST(ContentLoad, ADatabaseOnAnotherDatabasesDocumentsReadsOnlyWhatMayDiffer) {
    Root first;
    fixture::minimal_content(first);
    // A copy, not a reference: the new id must not change the original row, and adding to the list
    // may move its elements.
    Dict boss = rows_of(first, "bosses", "bosses")[0].as_object();
    boss["id"] = "boss_only_first";
    rows_of(first, "bosses", "bosses").emplace_back(boss);
    // The added boss needs a loot table of its own, or the first database would report it missing
    // and fail the check that it loads clean.
    Dict &loot_tables = json::rec_mut(first.doc("data/loot.json"), "boss_tables");
    loot_tables["boss_only_first"] = loot_tables.at("boss_a");
    json::rec_mut(first.doc("data/progression/morvane_lore_v1.json"), "bosses")["might"] = "boss_only_first";
    first.doc("data/adventure/wanted_v1.json") = fixture::wanted_rules();
    first.write();
    ContentDB base(first.pack());
    ASSERT_EQ(base.errors, std::vector<std::string>{});

    Root second;
    fixture::minimal_content(second);
    second.doc("data/adventure/wanted_v1.json") = fixture::wanted_rules();
    // An item only the second root has, to show later that the item tables of the two databases
    // are separate.
    rows_of(second, "items", "items")
        .emplace_back(Dict{{"id", "item_second"}, {"prototype", true}, {"rarity", "rare"}});
    second.write();
    CountingRoot counted(second.pack());
    ContentDB db(counted, base);

    constexpr std::string_view HUNTS = "data/adventure/wanted_v1.json";
    // The hunts document has the same content in both roots, yet it must not be shared, because
    // its loaded form depends on the tables of the database that loads it.
    for (const ContentDocument &record : shipped_content_documents().documents)
        EXPECT_EQ(db.document(record) == base.document(record), record.path != HUNTS) << record.path;
    std::map<std::string, int> reads;
    for (const char *table : {"items", "skills", "classes", "skill_tree_nodes", "enemies", "stages", "bosses",
                              "regions", "balance", "loot", "combat/catalogue_skills_v1"})
        reads[std::string("data/") + table + ".json"] = 1;
    reads[std::string(HUNTS)] = 1;
    // The enemy and boss files are read once for the tables and once more when the hunts are
    // loaded again.
    reads["data/enemies.json"] = reads["data/bosses.json"] = 2;
    // Comparing the whole map also catches a read of any path that is not expected, such as a
    // document that should have been taken from the first database.
    EXPECT_EQ(counted.reads, reads);

    EXPECT_TRUE(db.items.contains("item_second"));
    EXPECT_FALSE(base.items.contains("item_second"));
    // The lore is the shared document, but the names in it are checked against the second root's
    // bosses, where boss_only_first does not exist.
    EXPECT_EQ(db.errors,
              std::vector<std::string>{"data/progression/morvane_lore_v1.json: bosses.might: names no "
                                       "boss of the boss table: boss_only_first"});
}

} // namespace

namespace {

// Content from a careless editor: wrong types and absurd numbers everywhere. The load reports and
// keeps going; nothing reads past a table or overflows.
TEST(ContentLoad, HostileContentIsReportedWithoutHarm) {
    Root root;
    fixture::minimal_content(root);
    List &stages = rows_of(root, "stages", "stages");
    // Worked out before the rows are added, while the size is still the index that the first bad
    // row will get.
    const std::string no_id = "data/stages.json: stages[" + std::to_string(stages.size()) + "].id: missing";
    stages.emplace_back(7);
    stages.emplace_back(Dict{{"id", 12}});
    // Thirty is outside the local numbers 1 to 20, and 1e300 fits no integer type. In C++
    // converting such a double to an integer is undefined, so the loader has to check the range
    // before it converts.
    stages.emplace_back(Dict{{"id", "stage_01_30"}, {"local_stage", 1e300}, {"region_id", List{}}});
    stage_in(root, 3)["terminal"] = "leader";
    stage_in(root, 4)["waves"] = Dict{{"spawns", 3}};
    stage_in(root, 6)["waves"] = List{7, Dict{{"spawns", List{Dict{{"enemy_id", 5}, {"count", "3"}}, 4}}}};
    // This is the lowest 32-bit integer, where even subtracting one to get an index would
    // overflow.
    stage_in(root, 7)["local_stage"] = -2147483648.0;
    stage_in(root, 8)["max_simultaneous_enemies"] = 1e300;
    stage_in(root, 9)["early_skill_unlocks"] = "skill_a";
    stage_in(root, 11)["first_clear_extra"] = List{1};
    json::rec_mut(stage_in(root, 12), "terminal")["health_multiplier"] = "2";
    List &enemies = rows_of(root, "enemies", "enemies");
    enemies.emplace_back(Dict{{"id", "enemy_h"},
                              {"prototype", true},
                              {"basic_hit_debuff", "poison"},
                              {"channel_seconds", "slow"},
                              {"affinity_element", 3}});
    List &bosses = rows_of(root, "bosses", "bosses");
    bosses.emplace_back(Dict{{"id", "boss_h"}, {"prototype", true}, {"patterns", Dict{}}});
    root.doc("data/loot.json")["boss_tables"] = List{};
    root.doc("data/loot.json")["affix_pools"] = Dict{{"pool_h", 3}};
    root.doc("data/classes.json")["classes"] = "many";
    // Given as text, so it is valid JSON whose "elements" is a word where a list belongs.
    root.files["data/combat/element_affinity.json"] = "{\"elements\": \"fire\"}";
    root.doc("data/progression/catalogue_stage_curve_v1.json") =
        Dict{{"hp", List{"a", nullptr, 1e300, -5}}, {"level_xp", Dict{}}};
    root.doc("data/progression/catalogue_stage_drops_v1.json") = Dict{
        {"stages", -1e300}, {"monster_count", List{1e300, -1, "x"}}, {"gold_factor", List{7, List{"a"}}}};
    // The ladder is switched on with an enormous horizon and a negative interval. As the catalogue
    // has errors, cycle_state must stay empty further down.
    root.doc("data/progression/stage_cycles_v1.json") =
        Dict{{"enabled", true}, {"initial_horizon", 1e300}, {"tiers", 4}, {"warden", Dict{{"every", -5}}}};
    root.write();

    ContentDB db(root.pack());
    EXPECT_FALSE(db.errors.empty());
    EXPECT_TRUE(has(db.errors, no_id));
    EXPECT_TRUE(has(db.errors, "data/stages.json: stage_01_03: exactly one valid terminal is required"));
    EXPECT_TRUE(has(db.errors, "data/combat/element_affinity.json: elements: not a list"));
    // The first entry, 1e300, is reported with its index and the allowed range, which shows that
    // list entries are checked one at a time.
    EXPECT_TRUE(has(db.errors,
                    "data/progression/catalogue_stage_drops_v1.json: monster_count[0]: must be a whole "
                    "number from 1 to 18"));
    EXPECT_TRUE(has(db.errors, "data/bosses.json: boss_h.patterns: two distinct patterns are required"));
    EXPECT_TRUE(has(db.errors, "data/enemies.json: enemy_h.basic_hit_debuff: invalid basic-hit debuff"));
    EXPECT_TRUE(has(db.errors,
                    "data/enemies.json: enemy_h.channel_seconds: ranged windup is below readable minimum"));
    EXPECT_TRUE(
        has(db.errors, "data/enemies.json: enemy_h.affinity_element: invalid defender affinity_element"));
    EXPECT_TRUE(db.cycle_state.empty());
    EXPECT_TRUE(db.classes.empty());
    // The class table is empty here, so the answer is the fallback and not a row that was found.
    EXPECT_EQ(db.root_id("class_muhurcu"), "class_muhurcu");
    EXPECT_EQ(db.last_farm_stage(INT32_MAX), db.max_stage() % 20 == 0 ? db.max_stage() - 1 : db.max_stage());
    // No expectation is tied to this call. It passes by returning, without overflow or endless
    // growth at the largest int.
    db.ensure_horizon(INT32_MAX);
    // The digest can still be made from the defenders that did load, even with a catalogue full of
    // errors.
    EXPECT_EQ(db.affinity_fingerprint().size(), 64u);
}

} // namespace
