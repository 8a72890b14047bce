/*
 * Checks how the dungeon document is read, how the ids in it are matched against the content's
 * bosses and enemies, and when a run counts as cleared. For the reading tests, load_with puts an
 * in-memory document into a fixture root, packs it and passes it to load_from, which returns the
 * catalogue and its errors as one value. with_kind_fields completes a row beforehand, so a case
 * only spells out what it is about. The id checks go through ContentDB instead. Two tests open the
 * shipped pack, so a change to the shipped data can fail them too.
 */
#include "trials/dungeons.h"

#include "game/content_db.h"
#include "support/content_fixture.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using dungeons::Catalogue;
using dungeons::Kind;

// Both parts are held by value, so a test can go on reading them after the root and file system
// they came from are gone.
struct LoadedCatalogue {
    Catalogue catalogue;
    std::vector<std::string> errors;
};

// The catalogue is copied because `loaded` goes out of scope on return. The pointer is
// dereferenced without a check, so load_catalogue has to hand back a catalogue even when it
// reports errors; the missing-file test relies on that to look at the defaults.
LoadedCatalogue load_from(FileSystem &files) {
    LoadedCatalogue out;
    auto loaded = dungeons::load_catalogue(files, out.errors);
    out.catalogue = *static_cast<const Catalogue *>(loaded.get());
    return out;
}

// The dungeon document is the only file added to the root, so rows loaded this way can name boss_a
// or enemy_a without any table defining them.
LoadedCatalogue load_with(const Value &doc) {
    fixture::Root root;
    root.files[std::string(dungeons::PATH)] = doc;
    root.write();
    return load_from(root.pack());
}

// The fields a row of `kind` cannot do without, over `row`.
Dict with_kind_fields(std::string_view kind, Dict row) {
    // Stays empty for a kind not listed below, such as "drill", whose row then gains nothing but
    // its kind.
    Dict need;
    if (kind == "training")
        need = Dict{{"pack", 8}, {"gold_per_kill_fraction", 0.1}};
    else if (kind == "score_boss")
        need = Dict{{"boss_ids", List{"boss_a"}},
                    {"health_stage_per_level", 2},
                    {"health_multiplier", 1.5},
                    {"attack_multiplier", 1.0},
                    {"clear_bonus", 1.5}};
    else if (kind == "crystal")
        need = Dict{{"waves", 2},         {"per_wave", 3},
                    {"layers", 3},        {"shard_enemy", "enemy_a"},
                    {"clear_bonus", 1.2}, {"reward_name", "Lantern Oil"}};
    else if (kind == "world_boss")
        need = Dict{{"seconds", 60},
                    {"health_multiplier", 10},
                    {"attack_multiplier", 1},
                    {"boss_title", "Colossus · %s"}};
    // The row's own values win and only absent keys are filled: a crystal row that sets waves to
    // 12 keeps 12 and takes per_wave 3 from here. A key present with a null value counts as
    // present.
    for (const auto &kv : need)
        if (!row.contains(kv.key()))
            row[kv.key()] = kv.value();
    // Written last and without a check, so the argument replaces any kind the row already had.
    row["kind"] = kind;
    return row;
}

// The closing ": " makes a prefix match exact about the field: the line for "dungeons" does not
// match an error about "dungeons.odd".
std::string path_line(const std::string &field) {
    return std::string(dungeons::PATH) + ": " + field + ": ";
}

TEST(DungeonCatalogue, EntriesByIdInFileOrderAndNothingForTheRest) {
    const LoadedCatalogue read = load_with(Dict{
        {"daily_free_entries", 3},
        {"dungeons",
         Dict{{"vigil_grove", with_kind_fields("crystal", Dict{{"name", "Vigil Grove"}, {"waves", 12}})},
              {"drill_yard", Dict{{"name", "Drill Yard"},
                                  {"kind", "drill"},
                                  {"seconds", 45.5},
                                  {"free_entries", 4},
                                  {"max_mult", 3},
                                  {"unlock_stage", 12},
                                  {"story", "Lessons."}}}}},
    });
    // The streamed front() is evaluated only when the assertion fails, which is when the list has
    // an element.
    ASSERT_TRUE(read.errors.empty()) << read.errors.front();
    const Catalogue &c = read.catalogue;
    EXPECT_EQ(c.daily_free_entries, 3);
    ASSERT_EQ(c.dungeons.size(), 2u);
    // By name drill_yard would sort before vigil_grove, so finding the grove at index 0 shows file
    // order and not sorted order.
    EXPECT_EQ(c.dungeons[0].id, "vigil_grove");
    const dungeons::Dungeon *grove = c.find("vigil_grove");
    ASSERT_TRUE(grove);
    EXPECT_EQ(grove->name, "Vigil Grove");
    EXPECT_EQ(grove->kind, Kind::Crystal);
    EXPECT_EQ(grove->waves, 12);
    // What a row leaves out reads as the catalogue's defaults.
    EXPECT_EQ(grove->unlock_stage, 1);
    EXPECT_EQ(grove->max_mult, 1);
    // An absent seconds must stay unset. A stored 0 would not do, because an optional holding 0
    // still tests as true.
    EXPECT_FALSE(grove->free_entries || grove->seconds);
    const dungeons::Dungeon *drill = c.find("drill_yard");
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->kind, Kind::Drill);
    // value_or turns a missing value into a plain mismatch with 45.5 instead of reading an empty
    // optional.
    EXPECT_DOUBLE_EQ(drill->seconds.value_or(0), 45.5);
    EXPECT_EQ(drill->free_entries, 4);
    EXPECT_EQ(drill->max_mult, 3);
    EXPECT_EQ(drill->unlock_stage, 12);
    EXPECT_EQ(drill->story, "Lessons.");
    EXPECT_FALSE(c.find("no_such"));
}

// Saves are judged against the catalogue, so it cannot be left out.
TEST(DungeonCatalogue, AMissingOrBrokenFileIsAnError) {
    fixture::Root root;
    root.write();
    // With no document at all there is one error, filed under "file", and the catalogue still
    // carries its defaults, such as 2 daily free entries.
    const LoadedCatalogue missing = load_from(root.pack());
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_TRUE(missing.errors[0].starts_with(path_line("file"))) << missing.errors[0];
    EXPECT_TRUE(missing.catalogue.dungeons.empty());
    EXPECT_EQ(missing.catalogue.daily_free_entries, 2);

    fixture::Root broken;
    broken.files[std::string(dungeons::PATH)] = "{ not json";
    broken.write();
    // A broken document is reported under the same "file" heading as an absent one, and no
    // dungeons come out of it.
    const LoadedCatalogue read = load_from(broken.pack());
    ASSERT_EQ(read.errors.size(), 1u);
    EXPECT_TRUE(read.errors[0].starts_with(path_line("file")));
    EXPECT_TRUE(read.catalogue.dungeons.empty());
}

TEST(DungeonCatalogue, EveryWrongFieldIsAnErrorNamingTheEntryAndTheField) {
    struct Case {
        const char *kind;
        const char *key;
        Value value; // null: the key is removed
        std::string field;
    };
    // Each case spoils one key of an otherwise complete row. Numbers are tried just outside their
    // range (0 for unlock_stage, -1 for free_entries) and with the wrong type. A field the kind
    // does not need is still checked when present, as waves is on a training row. A boss_title
    // must hold exactly one %s: none, two, or a %d in its place are all errors. A bad element in
    // boss_ids is reported on the list as a whole, without an index.
    const Case cases[] = {
        {"training", "name", nullptr, "dungeons.cave.name"},
        {"training", "name", 5, "dungeons.cave.name"},
        {"training", "name", "", "dungeons.cave.name"},
        {"training", "kind", nullptr, "dungeons.cave.kind"},
        {"training", "kind", "maze", "dungeons.cave.kind"},
        {"training", "story", 1, "dungeons.cave.story"},
        {"training", "unlock_stage", 0, "dungeons.cave.unlock_stage"},
        {"training", "unlock_stage", 2.5, "dungeons.cave.unlock_stage"},
        {"training", "free_entries", -1, "dungeons.cave.free_entries"},
        {"training", "free_entries", "2", "dungeons.cave.free_entries"},
        {"training", "max_mult", 0, "dungeons.cave.max_mult"},
        {"training", "seconds", 0, "dungeons.cave.seconds"},
        {"training", "seconds", "30", "dungeons.cave.seconds"},
        {"training", "waves", 0, "dungeons.cave.waves"},
        {"training", "pack", nullptr, "dungeons.cave.pack"},
        {"training", "pack", "dummies", "dungeons.cave.pack"},
        {"training", "pack", 0, "dungeons.cave.pack"},
        {"training", "gold_per_kill_fraction", nullptr, "dungeons.cave.gold_per_kill_fraction"},
        {"training", "xp_run_hits", -1, "dungeons.cave.xp_run_hits"},
        {"score_boss", "boss_title", "Rift Echo", "dungeons.cave.boss_title"},
        {"score_boss", "boss_title", "%s and %s", "dungeons.cave.boss_title"},
        {"score_boss", "boss_title", "%d Echo", "dungeons.cave.boss_title"},
        {"score_boss", "boss_ids", nullptr, "dungeons.cave.boss_ids"},
        {"score_boss", "boss_ids", List{}, "dungeons.cave.boss_ids"},
        {"score_boss", "boss_ids", List{"boss_a", 3}, "dungeons.cave.boss_ids"},
        {"score_boss", "health_multiplier", nullptr, "dungeons.cave.health_multiplier"},
        {"score_boss", "reward", "gold", "dungeons.cave.reward"},
        {"score_boss", "line_seconds", "soon", "dungeons.cave.line_seconds"},
        {"crystal", "layers", nullptr, "dungeons.cave.layers"},
        {"crystal", "per_wave", 0, "dungeons.cave.per_wave"},
        {"crystal", "shard_enemy", nullptr, "dungeons.cave.shard_enemy"},
        {"crystal", "reward_name", nullptr, "dungeons.cave.reward_name"},
        {"world_boss", "boss_title", nullptr, "dungeons.cave.boss_title"},
        {"world_boss", "seconds", nullptr, "dungeons.cave.seconds"},
    };
    for (const Case &c : cases) {
        // A failed ASSERT below leaves the whole test, not just this pass of the loop, so the
        // trace has to identify the case by kind, key and value.
        SCOPED_TRACE(std::string(c.kind) + " " + c.key + " " + json::print(c.value).text);
        // The name is given here because with_kind_fields does not supply one. The key is spoiled
        // only after this call: removed earlier, it would be filled in again, and a wrong kind
        // would be overwritten.
        Dict row = with_kind_fields(c.kind, Dict{{"name", "Hollow Cave"}});
        if (c.value.is_null())
            row.erase(c.key);
        else
            row[c.key] = c.value;
        if (std::string_view(c.key) == "boss_ids" && c.value.is_null())
            row.erase("style_boss_ids");
        const LoadedCatalogue read = load_with(Dict{{"dungeons", Dict{{"cave", row}}}});
        // Exactly one error, so one wrong field must not set off complaints about others.
        ASSERT_EQ(read.errors.size(), 1u);
        EXPECT_TRUE(read.errors[0].starts_with(path_line(c.field))) << read.errors[0];
    }

    struct TopCase {
        Dict doc;
        std::string field;
    };
    // A missing "dungeons" and one of the wrong type give the same field. A row that is not an
    // object is named by its id alone. The last case shows that an empty "dungeons" object is
    // accepted, since only daily_free_entries is reported. Leaving daily_free_entries out is no
    // error, as the other cases do so.
    const TopCase tops[] = {
        {Dict{}, "dungeons"},
        {Dict{{"dungeons", List{}}}, "dungeons"},
        {Dict{{"dungeons", Dict{{"odd", 5}}}}, "dungeons.odd"},
        {Dict{{"dungeons", Dict{}}, {"daily_free_entries", "two"}}, "daily_free_entries"},
    };
    for (const TopCase &t : tops) {
        SCOPED_TRACE(t.field);
        const LoadedCatalogue read = load_with(t.doc);
        ASSERT_EQ(read.errors.size(), 1u);
        EXPECT_TRUE(read.errors[0].starts_with(path_line(t.field))) << read.errors[0];
    }
}

// The bosses and the shard a catalogue names are checked against the content's tables.
TEST(DungeonCatalogue, ABossOrShardEnemyTheContentLacksIsAnError) {
    struct Case {
        const char *what;
        Dict row;
        std::string named;
    };
    // The index in the message counts from 0: boss_a is known and passes, so boss_gone is reported
    // as [1]. The second row also gets boss_ids from with_kind_fields, and both lists are checked.
    // The path uses the id "ember" that the loop gives every row, not the row's name.
    const Case cases[] = {
        {"a boss list",
         with_kind_fields("score_boss", Dict{{"name", "Ember"}, {"boss_ids", List{"boss_a", "boss_gone"}}}),
         "dungeons.ember.boss_ids[1]: no boss boss_gone"},
        {"a weekly boss list",
         with_kind_fields("score_boss", Dict{{"name", "Rift"}, {"style_boss_ids", List{"boss_lost"}}}),
         "dungeons.ember.style_boss_ids[0]: no boss boss_lost"},
        {"a shard", with_kind_fields("crystal", Dict{{"name", "Grove"}, {"shard_enemy", "enemy_gone"}}),
         "dungeons.ember.shard_enemy: no enemy enemy_gone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Root root;
        fixture::minimal_content(root);
        root.doc(std::string(dungeons::PATH)) = Dict{{"dungeons", Dict{{"ember", c.row}}}};
        root.write();
        // Building the ContentDB is what brings the dungeon document and the content's tables
        // together. The rest of minimal_content has to load without errors, or the count would not
        // be 1.
        const ContentDB db(root.pack());
        ASSERT_EQ(db.errors.size(), 1u) << db.errors.front();
        EXPECT_EQ(db.errors[0], std::string(dungeons::PATH) + ": " + c.named);
    }
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    EXPECT_TRUE(ContentDB(shipped).errors.empty()) << "every shipped dungeon boss is a boss of the content";
}

// A failed run reads as cleared only in the cave's training and the drill, the runs that pay per hit
// against the clock, and then only with something earned: the ids decide, whatever the row says.
TEST(DungeonOutcome, ClearedBySuccessOrByARewardInTheCaveAndTheDrill) {
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    const LoadedCatalogue read = load_from(shipped);
    ASSERT_TRUE(read.errors.empty()) << read.errors.front();
    // States the expected rule by id, apart from the code under test. A new dungeon that pays
    // during a lost run has to be added here as well.
    const auto pays_as_it_goes = [](std::string_view id) {
        return id == "hollow_cave" || id == "drill_yard";
    };
    for (const dungeons::Dungeon &row : read.catalogue.dungeons)
        for (bool success : {false, true})
            for (bool rewarded : {false, true}) {
                SCOPED_TRACE(row.id + (success ? " won" : " lost") + (rewarded ? " paid" : " unpaid"));
                // Each row is tried in four combinations. For hollow_cave, lost and paid is
                // cleared while lost and unpaid is not; for an id outside the pair, lost and paid
                // is still not cleared.
                EXPECT_EQ(dungeons::cleared(row.id, success, rewarded),
                          success || (rewarded && pays_as_it_goes(row.id)));
            }
    // A training row under another id is a plain run.
    const LoadedCatalogue fixture = load_with(
        Dict{{"dungeons", Dict{{"practice_pit", with_kind_fields("training", Dict{{"name", "Pit"}})}}}});
    ASSERT_TRUE(fixture.errors.empty());
    // The row has the training kind and was paid, yet the lost run is not cleared, because cleared
    // receives the id and never sees the kind.
    EXPECT_FALSE(dungeons::cleared(fixture.catalogue.find("practice_pit")->id, false, true));
    EXPECT_TRUE(dungeons::cleared("drill_yard", false, true));
    EXPECT_FALSE(dungeons::cleared("drill_yard", false, false));
    EXPECT_TRUE(dungeons::cleared("", true, false));
}

} // namespace
