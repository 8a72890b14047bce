/*
 * Tests how a stage record marked as a reference farm is recognised, validated and turned into the
 * spawn list of one pass. The farm table and a valid record come from fixture files; a test takes
 * a copy of the record, spoils it through wave() and spawns(), and compares the complete list of
 * error texts, order included. is_field() and pass_plan() are held to the same verdict: a faulty
 * record is no field stage and gives an empty plan. The last test loads tables written on the spot
 * to see which rows survive and how a bad value is named.
 */
#include "equipment/stage_reference_farm.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace srf = stage_reference_farm;

namespace {

using Texts = std::vector<std::string>;

// The validator's texts are compared whole, so a change of wording there must be made here too.
const std::string MARKER = "invalid or unsupported reference_farm marker/stage";
const std::string NAMED = "reference_farm requires exact named source stage";
const std::string NINE_ACTIVE = "reference_farm requires exactly nine active regular enemies";
const std::string TEN_PASSES = "reference_farm requires exactly ten normal passes";
const std::string ORDINARY = "reference_farm requires numbered ordinary passes without elite substitution";
const std::string ROSTER = "reference_farm pass requires Root-admitted regular roster";
const std::string ENTRY = "reference_farm invalid spawn entry";
const std::string COUNT = "reference_farm invalid positive integer spawn count or identity";
const std::string NINE_SPAWNS = "reference_farm requires exactly nine ordinary spawn attempts per pass";

// Loads the table and hands out a reference that stays good for the rest of the run, because the
// owning pointer is kept in a static list. With `errors` given the caller judges the load errors;
// without it the load must have none.
const srf::Table &loaded(FileSystem &files, std::vector<std::string> *errors = nullptr) {
    static std::vector<std::shared_ptr<const void>> kept;
    std::vector<std::string> found;
    kept.push_back(srf::load(files, found));
    if (errors)
        *errors = found;
    else
        EXPECT_EQ(found, Texts{});
    // The loader returns an untyped pointer, so the cast relies on it pointing at an srf::Table.
    // Later growth of `kept` moves the pointers in it but not the tables they own, so references
    // handed out earlier still hold.
    return *static_cast<const srf::Table *>(kept.back().get());
}

// The farm table has one row: stage 700, "stage_700", nine enemies, ten passes.
const srf::Table &farm_fixture() {
    // Both are static, so the table is read once and shared by the tests; it is const and cannot
    // be spoiled by one of them.
    static PackFileSystem files(std::string(DRAVIK_FIXTURES) + "/stage_drop_references");
    static const srf::Table &table = loaded(files);
    return table;
}

// A table from a root that does not exist. loaded() expects no errors here, so a missing file
// counts as an empty farm table and not as a fault.
const srf::Table &farm_nothing() {
    static PackFileSystem files(std::string(DRAVIK_FIXTURES) + "/no_such_root");
    static const srf::Table &table = loaded(files);
    return table;
}

// Ten passes of five goblins and four wolves.
Dict valid_record() {
    // The file is parsed once, and callers get a copy by value that they can spoil without
    // touching the next case.
    static const Dict record = [] {
        PackFileSystem root(std::string(DRAVIK_FIXTURES) + "/stage_drop_references");
        return json::parse_object(*root.read_text("farm_stage_700.json")).value.as_object();
    }();
    return record;
}

// Returns a reference into `record`, so writing through it edits that record. `i` counts from 0
// and must be within the waves list.
Dict &wave(Dict &record, size_t i) {
    return record["waves"].as_array()[i].as_object();
}
List &spawns(Dict &record, size_t i) {
    return wave(record, i)["spawns"].as_array();
}

} // namespace

TEST(StageReferenceFarm, TableRowsAndMarker) {
    const srf::Row *row = srf::profile(farm_fixture(), 700);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->stage_id, "stage_700");
    EXPECT_EQ(row->monster_count, 9);
    EXPECT_EQ(row->normal_passes, 10);
    EXPECT_FALSE(srf::profile(farm_fixture(), 699));
    EXPECT_FALSE(srf::profile(farm_nothing(), 700));
    EXPECT_EQ(srf::ID, "rea700_normal_stage_farm_v1");

    EXPECT_TRUE(srf::has_marker(valid_record()));
    // The marker test asks whether the key is there, not whether its value makes sense: the number
    // 3 counts as marked, and it is left to validation_errors() to refuse it.
    EXPECT_TRUE(srf::has_marker(Dict{{"reference_farm", 3}}));
    EXPECT_FALSE(srf::has_marker(Dict{{"id", "stage_700"}}));
}

TEST(StageReferenceFarm, ValidRecordIsAFieldStage) {
    EXPECT_EQ(srf::validation_errors(farm_fixture(), valid_record(), 700), Texts{});
    EXPECT_TRUE(srf::is_field(farm_fixture(), valid_record(), 700, "field"));
    // The record is valid in both of the next two checks; first the stage type is wrong, then the
    // stage number has no row in the table.
    EXPECT_FALSE(srf::is_field(farm_fixture(), valid_record(), 700, "boss"));
    EXPECT_FALSE(srf::is_field(farm_fixture(), valid_record(), 699, "field"));
    EXPECT_FALSE(srf::is_field(farm_nothing(), valid_record(), 700, "field"));
    Dict unmarked = valid_record();
    unmarked.erase("reference_farm");
    EXPECT_FALSE(srf::is_field(farm_fixture(), unmarked, 700, "field"));
}

TEST(StageReferenceFarm, FaultsComeInOrderWithTheirTexts) {
    // `spoil` edits a fresh valid record and `errors` is the full list expected from it, in order.
    // An empty list means the edit is still allowed.
    struct Case {
        const char *what;
        std::function<void(Dict &)> spoil;
        Texts errors;
    };
    const Case cases[] = {
        {"marker not an object",
         [](Dict &r) { r["reference_farm"] = "rea700_normal_stage_farm_v1"; },
         {MARKER}},
        {"marker of another farm",
         [](Dict &r) {
             // An object is not enough; its id must match as well, and a wrong id gives the same
             // text as a wrong type.
             r["reference_farm"] = Dict{{"id", "other"}};
         },
         {MARKER}},
        {"no marker", [](Dict &r) { r.erase("reference_farm"); }, {MARKER}},
        // The first fault stops the check even when everything else is wrong too.
        {"marker stops the check",
         [](Dict &r) {
             r["reference_farm"] = Dict{};
             r["id"] = "elsewhere";
             r["waves"] = 3;
         },
         {MARKER}},
        {"another stage id", [](Dict &r) { r["id"] = "stage_701"; }, {NAMED}},
        {"no stage id", [](Dict &r) { r.erase("id"); }, {NAMED}},
        {"twelve on screen", [](Dict &r) { r["max_simultaneous_enemies"] = 12; }, {NINE_ACTIVE}},
        {"nine as a real", [](Dict &r) { r["max_simultaneous_enemies"] = 9.0; }, {}},
        {"no screen cap", [](Dict &r) { r.erase("max_simultaneous_enemies"); }, {NINE_ACTIVE}},
        // Too few passes stops the check before the waves are read.
        {"nine passes",
         [](Dict &r) {
             // Nine waves are left and the first of them is emptied. The empty roster would add
             // ROSTER if the waves were read, so its absence shows that the check stopped.
             r["waves"].as_array().pop_back();
             spawns(r, 0).clear();
         },
         {TEN_PASSES}},
        {"waves not a list", [](Dict &r) { r["waves"] = Dict{}; }, {TEN_PASSES}},
        {"all three record faults",
         [](Dict &r) {
             // Faults of the record itself are gathered rather than stopping at the first: the
             // wrong id and the wrong cap are both reported before the missing waves.
             r["id"] = "x";
             r["max_simultaneous_enemies"] = 8;
             r.erase("waves");
         },
         {NAMED, NINE_ACTIVE, TEN_PASSES}},
        // An elite wave gives its text once and the rest of that wave goes unchecked.
        {"elite ninth wave",
         [](Dict &r) {
             // Index 8 is the ninth wave. Its spawns are emptied too, yet ROSTER does not follow,
             // because an elite wave is not looked into further.
             wave(r, 8)["elite_last_enemy"] = true;
             spawns(r, 8).clear();
         },
         {ORDINARY}},
        {"elite flag of another type", [](Dict &r) { wave(r, 2)["elite_last_enemy"] = 0; }, {ORDINARY}},
        {"elite flag absent", [](Dict &r) { wave(r, 2).erase("elite_last_enemy"); }, {}},
        {"misnumbered wave", [](Dict &r) { wave(r, 4)["wave"] = 4; }, {ORDINARY}},
        {"wave not an object", [](Dict &r) { r["waves"].as_array()[6] = List{}; }, {ORDINARY}},
        {"empty roster", [](Dict &r) { spawns(r, 1).clear(); }, {ROSTER}},
        {"roster not a list", [](Dict &r) { wave(r, 1)["spawns"] = "ash_goblin"; }, {ROSTER}},
        {"spawn not an object", [](Dict &r) { spawns(r, 3).push_back(Value("cinder_wolf")); }, {ENTRY}},
        {"zero count", [](Dict &r) { spawns(r, 3)[1].as_object()["count"] = 0; }, {COUNT, NINE_SPAWNS}},
        {"fractional count",
         [](Dict &r) { spawns(r, 3)[1].as_object()["count"] = 4.5; },
         {COUNT, NINE_SPAWNS}},
        {"text count", [](Dict &r) { spawns(r, 3)[1].as_object()["count"] = "4"; }, {COUNT, NINE_SPAWNS}},
        {"empty enemy", [](Dict &r) { spawns(r, 3)[1].as_object()["enemy_id"] = ""; }, {COUNT, NINE_SPAWNS}},
        {"whole real count", [](Dict &r) { spawns(r, 3)[1].as_object()["count"] = 4.0; }, {}},
        {"ten a pass", [](Dict &r) { spawns(r, 9)[1].as_object()["count"] = 5; }, {NINE_SPAWNS}},
        {"nine split three ways",
         [](Dict &r) {
             // 5 + 3 + 1 = 9: the total is what counts, not how many entries share it.
             spawns(r, 0)[1].as_object()["count"] = 3;
             spawns(r, 0).push_back(Dict{{"enemy_id", "ember_bat"}, {"count", 1}});
         },
         {}},
        {"faults in several waves",
         [](Dict &r) {
             // Texts follow wave order, then entry order inside a wave. Index 0 gives ORDINARY and
             // index 5 ROSTER. In index 7 the goblins' -5 gives COUNT, the null at the end gives
             // ENTRY, and the four wolves left give NINE_SPAWNS.
             wave(r, 0)["elite_last_enemy"] = true;
             spawns(r, 5).clear();
             spawns(r, 7).push_back(nullptr);
             spawns(r, 7)[0].as_object()["count"] = -5;
         },
         {ORDINARY, ROSTER, COUNT, ENTRY, NINE_SPAWNS}},
    };
    for (const Case &c : cases) {
        Dict record = valid_record();
        c.spoil(record);
        EXPECT_EQ(srf::validation_errors(farm_fixture(), record, 700), c.errors) << c.what;
    }
    // A valid record for a stage the table does not hold.
    EXPECT_EQ(srf::validation_errors(farm_fixture(), valid_record(), 1), Texts{MARKER});
}

TEST(StageReferenceFarm, PassPlanHonoursSkips) {
    // Pass index 3, counted from 0, with two spawns to skip. Skips are taken from the front of the
    // list: 5 goblins less 2 leaves 3, and with the 4 wolves that makes 7 entries, one for each
    // enemy.
    const Dict plan = srf::pass_plan(farm_fixture(), valid_record(), 700, 3, 2);
    EXPECT_EQ(json::whole(plan, "pass_index"), 3);
    EXPECT_EQ(json::whole(plan, "skip_remaining"), 0);
    const List &entries = json::list(plan, "spawns");
    ASSERT_EQ(entries.size(), 7u);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Dict &e = entries[i].as_object();
        EXPECT_EQ(json::text(e, "id"), i < 3 ? "ash_goblin" : "cinder_wolf") << i;
        EXPECT_FALSE(e.at("elite").as_bool());
    }

    EXPECT_EQ(json::list(srf::pass_plan(farm_fixture(), valid_record(), 700, 0, 0), "spawns").size(), 9u);
    // Twelve skips use up the nine spawns of the pass and 12 - 9 = 3 are handed back.
    const Dict over = srf::pass_plan(farm_fixture(), valid_record(), 700, 9, 12);
    EXPECT_TRUE(json::list(over, "spawns").empty());
    EXPECT_EQ(json::whole(over, "skip_remaining"), 3);
    // 90 is ten passes of nine, the largest skip accepted: 90 - 9 = 81 remain. The next test shows
    // 91 refused.
    EXPECT_EQ(json::whole(srf::pass_plan(farm_fixture(), valid_record(), 700, 9, 90), "skip_remaining"), 81);
}

TEST(StageReferenceFarm, PassPlanIsEmptyOutOfRangeOrForAFaultyRecord) {
    constexpr int64_t BIG = std::numeric_limits<int64_t>::max();
    // Pass 10 is one past the last index and 91 one more than the farm has spawns. The pairs with
    // BIG make sure that huge values are refused too and do not wrap round into the range.
    const int64_t bad[][2] = {{-1, 0}, {10, 0}, {0, -1}, {0, 91}, {BIG, 0}, {0, BIG}, {-BIG, -BIG}};
    for (const auto &b : bad)
        EXPECT_TRUE(srf::pass_plan(farm_fixture(), valid_record(), 700, b[0], b[1]).empty()) << b[0];
    Dict record = valid_record();
    // The fault is in the fifth wave while the first pass is asked for: the whole record has to be
    // valid before a plan is made.
    wave(record, 4)["elite_last_enemy"] = true;
    EXPECT_TRUE(srf::pass_plan(farm_fixture(), record, 700, 0, 0).empty());
    EXPECT_TRUE(srf::pass_plan(farm_fixture(), valid_record(), 699, 0, 0).empty());
    EXPECT_TRUE(srf::pass_plan(farm_nothing(), valid_record(), 700, 0, 0).empty());
}

TEST(StageReferenceFarm, TableValuesAreCheckedByFileRowAndField) {
    const std::string file(srf::PATH);
    // The shared middle of the range errors. The upper limit is added in each case, since a stage
    // number may be larger than a count.
    const std::string whole = ": must be a whole number from 1 to ";
    const Dict good{{"stage", 700}, {"stage_id", "stage_700"}, {"monster_count", 9}, {"normal_passes", 10}};
    // The good row, then a copy with `key` set to `v` (removed for null).
    auto with = [&](const char *key, Value v) {
        Dict row = good;
        if (v.is_null())
            row.erase(key);
        else
            row[key] = v;
        // The good row comes first, so errors speak of rows[1], and one row is left when the
        // spoiled copy is dropped. Two equal rows for stage 700 are both kept.
        return Value(Dict{{"rows", List{good, row}}});
    };
    struct Case {
        const char *what;
        Value doc;
        Texts errors;
        // A broken row is left out, so it never makes a record valid.
        size_t rows;
    } cases[] = {
        {"a whole real stage", with("stage", 700.0), {}, 2},
        {"a stage as a text", with("stage", "700"), {file + ": rows[1].stage" + whole + "1000000000"}, 1},
        {"a fractional monster count",
         with("monster_count", 8.5),
         {file + ": rows[1].monster_count" + whole + "1000000"},
         1},
        {"no passes", with("normal_passes", 0), {file + ": rows[1].normal_passes" + whole + "1000000"}, 1},
        {"no pass count", with("normal_passes", nullptr), {file + ": rows[1].normal_passes: missing"}, 1},
        {"a numbered stage id", with("stage_id", 700), {file + ": rows[1].stage_id: not a stage id"}, 1},
        {"no stage id", with("stage_id", nullptr), {file + ": rows[1].stage_id: missing"}, 1},
        {"a row that is no record", Dict{{"rows", List{good, 3}}}, {file + ": rows[1]: not a record"}, 1},
        {"rows that are no list", Dict{{"rows", Dict{}}}, {file + ": rows: not a list"}, 0},
        {"no rows", Dict{}, {file + ": rows: missing"}, 0},
        {"broken JSON", "{ not json", {file + ": file: not a JSON record"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Root root;
        root.files[file] = c.doc;
        root.write();
        Texts errors;
        // Passing `errors` keeps loaded() from expecting a clean load. The table is held there, so
        // it is still readable after `root` is gone.
        const srf::Table &table = loaded(root.pack(), &errors);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(table.rows.size(), c.rows);
    }
}
