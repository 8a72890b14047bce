#include "progression/dungeons.h"

#include "support/content_fixture.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using dungeons::Catalogue;
using dungeons::Kind;

struct LoadedCatalogue {
    Catalogue catalogue;
    std::vector<std::string> errors;
};

LoadedCatalogue load_from(FileSystem &files) {
    LoadedCatalogue out;
    auto loaded = dungeons::load_catalogue(files, out.errors);
    out.catalogue = *static_cast<const Catalogue *>(loaded.get());
    return out;
}

LoadedCatalogue load_with(const Value &doc) {
    fixture::Root root;
    root.files[std::string(dungeons::PATH)] = doc;
    root.write();
    return load_from(root.pack());
}

std::string path_line(const std::string &field) {
    return std::string(dungeons::PATH) + ": " + field + ": ";
}

TEST(DungeonCatalogue, EntriesByIdInFileOrderAndNothingForTheRest) {
    const LoadedCatalogue read = load_with(Dict{
        {"daily_free_entries", 3},
        {"dungeons", Dict{{"vigil_grove", Dict{{"name", "Vigil Grove"}, {"kind", "crystal"}, {"waves", 12}}},
                          {"drill_yard", Dict{{"name", "Drill Yard"},
                                              {"kind", "drill"},
                                              {"seconds", 45.5},
                                              {"free_entries", 4},
                                              {"max_mult", 3},
                                              {"unlock_stage", 12},
                                              {"story", "Lessons."},
                                              {"clear_on_reward", true}}}}},
    });
    ASSERT_TRUE(read.errors.empty()) << read.errors.front();
    const Catalogue &c = read.catalogue;
    EXPECT_EQ(c.daily_free_entries, 3);
    ASSERT_EQ(c.dungeons.size(), 2u);
    EXPECT_EQ(c.dungeons[0].id, "vigil_grove");
    const dungeons::Dungeon *grove = c.find("vigil_grove");
    ASSERT_TRUE(grove);
    EXPECT_EQ(grove->name, "Vigil Grove");
    EXPECT_EQ(grove->kind, Kind::Crystal);
    EXPECT_EQ(grove->waves, 12);
    // What a row leaves out reads as the catalogue's defaults.
    EXPECT_EQ(grove->unlock_stage, 1);
    EXPECT_EQ(grove->max_mult, 1);
    EXPECT_FALSE(grove->free_entries || grove->seconds || grove->clear_on_reward);
    const dungeons::Dungeon *drill = c.find("drill_yard");
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->kind, Kind::Drill);
    EXPECT_DOUBLE_EQ(drill->seconds.value_or(0), 45.5);
    EXPECT_EQ(drill->free_entries, 4);
    EXPECT_EQ(drill->max_mult, 3);
    EXPECT_EQ(drill->unlock_stage, 12);
    EXPECT_EQ(drill->story, "Lessons.");
    EXPECT_TRUE(drill->clear_on_reward);
    EXPECT_FALSE(c.find("no_such"));
}

TEST(DungeonCatalogue, AMissingFileIsAnEmptyCatalogueAndABrokenOneAnError) {
    fixture::Root root;
    root.write();
    const LoadedCatalogue missing = load_from(root.pack());
    EXPECT_TRUE(missing.errors.empty());
    EXPECT_TRUE(missing.catalogue.dungeons.empty());
    EXPECT_EQ(missing.catalogue.daily_free_entries, 2);

    fixture::Root broken;
    broken.files[std::string(dungeons::PATH)] = "{ not json";
    broken.write();
    const LoadedCatalogue read = load_from(broken.pack());
    ASSERT_EQ(read.errors.size(), 1u);
    EXPECT_TRUE(read.errors[0].starts_with(path_line("file")));
    EXPECT_TRUE(read.catalogue.dungeons.empty());
}

TEST(DungeonCatalogue, EveryWrongFieldIsAnErrorNamingTheEntryAndTheField) {
    const Dict good{{"name", "Hollow Cave"}, {"kind", "training"}};
    struct Case {
        const char *key;
        Value value; // null: the key is removed
        std::string field;
    };
    const Case cases[] = {
        {"name", nullptr, "dungeons.cave.name"},
        {"name", 5, "dungeons.cave.name"},
        {"name", "", "dungeons.cave.name"},
        {"kind", nullptr, "dungeons.cave.kind"},
        {"kind", "maze", "dungeons.cave.kind"},
        {"story", 1, "dungeons.cave.story"},
        {"unlock_stage", 0, "dungeons.cave.unlock_stage"},
        {"unlock_stage", 2.5, "dungeons.cave.unlock_stage"},
        {"free_entries", -1, "dungeons.cave.free_entries"},
        {"free_entries", "2", "dungeons.cave.free_entries"},
        {"max_mult", 0, "dungeons.cave.max_mult"},
        {"seconds", 0, "dungeons.cave.seconds"},
        {"seconds", "30", "dungeons.cave.seconds"},
        {"waves", 0, "dungeons.cave.waves"},
        {"clear_on_reward", 1, "dungeons.cave.clear_on_reward"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + json::print(c.value).text);
        Dict row = good;
        if (c.value.is_null())
            row.erase(c.key);
        else
            row[c.key] = c.value;
        const LoadedCatalogue read = load_with(Dict{{"dungeons", Dict{{"cave", row}}}});
        ASSERT_EQ(read.errors.size(), 1u);
        EXPECT_TRUE(read.errors[0].starts_with(path_line(c.field))) << read.errors[0];
    }

    struct TopCase {
        Dict doc;
        std::string field;
    };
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

// A failed run reads as cleared only where the catalogue says a run pays as it goes, and then only
// with something earned.
TEST(DungeonOutcome, ClearedBySuccessOrByARewardWhereTheCatalogueSaysSo) {
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    const LoadedCatalogue read = load_from(shipped);
    ASSERT_TRUE(read.errors.empty()) << read.errors.front();
    // The kinds that pay per hit against the clock: the cave's training and the drill.
    const auto pays_as_it_goes = [](Kind kind) { return kind == Kind::Training || kind == Kind::Drill; };
    const Kind every_kind[] = {Kind::Training, Kind::ScoreBoss, Kind::Crystal, Kind::Drill, Kind::WorldBoss};
    for (Kind kind : every_kind) {
        const auto shipped_row = std::find_if(read.catalogue.dungeons.begin(), read.catalogue.dungeons.end(),
                                              [&](const dungeons::Dungeon &d) { return d.kind == kind; });
        ASSERT_NE(shipped_row, read.catalogue.dungeons.end()) << int(kind);
        for (bool success : {false, true})
            for (bool rewarded : {false, true}) {
                SCOPED_TRACE(shipped_row->id + (success ? " won" : " lost") +
                             (rewarded ? " paid" : " unpaid"));
                EXPECT_EQ(dungeons::cleared(&*shipped_row, success, rewarded),
                          success || (rewarded && pays_as_it_goes(kind)));
            }
    }

    // The flag, not the id or the kind, decides: a row of its own with it, a training row without it.
    const LoadedCatalogue fixture = load_with(
        Dict{{"dungeons",
              Dict{{"practice_pit", Dict{{"name", "Pit"}, {"kind", "crystal"}, {"clear_on_reward", true}}},
                   {"hollow_cave", Dict{{"name", "Cave"}, {"kind", "training"}}}}}});
    ASSERT_TRUE(fixture.errors.empty());
    EXPECT_TRUE(dungeons::cleared(fixture.catalogue.find("practice_pit"), false, true));
    EXPECT_FALSE(dungeons::cleared(fixture.catalogue.find("practice_pit"), false, false));
    EXPECT_FALSE(dungeons::cleared(fixture.catalogue.find("hollow_cave"), false, true));
    // A dungeon the catalogue does not hold clears only by success.
    EXPECT_FALSE(dungeons::cleared(nullptr, false, true));
    EXPECT_TRUE(dungeons::cleared(nullptr, true, false));
}

} // namespace
