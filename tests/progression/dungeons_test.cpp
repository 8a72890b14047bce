#include "progression/dungeons.h"

#include "game/content_db.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

namespace {

const std::string DUNGEONS(dungeons::PATH);

TEST(DungeonCatalogue, EntriesByIdAndNothingForTheRest) {
    fixture::Root root;
    root.doc(DUNGEONS)["dungeons"] = Dict{{"vigil_grove", Dict{{"name", "Vigil Grove"}, {"waves", 12}}}};
    root.write();
    const ContentDB db(root.pack());
    const Dict grove = dungeons::def(db, "vigil_grove");
    EXPECT_EQ(json::text(grove, "name"), "Vigil Grove");
    EXPECT_EQ(json::whole(grove, "waves"), 12);
    EXPECT_TRUE(dungeons::def(db, "no_such").empty());
}

TEST(DungeonCatalogue, AWrongEntryIsAnErrorNamingIt) {
    struct Case {
        const char *name;
        Value file;
        std::string error;
    } cases[] = {
        {"broken JSON", "{ not json", DUNGEONS + ": file: not a JSON record"},
        {"an entry that is no record", Dict{{"dungeons", Dict{{"odd", 5}}}},
         DUNGEONS + ": dungeons.odd: not a record"},
        {"no record of entries", Dict{{"dungeons", List{}}}, DUNGEONS + ": dungeons: not a record"},
        {"waves as text", Dict{{"dungeons", Dict{{"vigil_grove", Dict{{"waves", "12"}}}}}},
         DUNGEONS + ": dungeons.vigil_grove.waves: must be a whole number from 1 to 1e6"},
        {"no waves to fight", Dict{{"dungeons", Dict{{"vigil_grove", Dict{{"waves", 0}}}}}},
         DUNGEONS + ": dungeons.vigil_grove.waves: must be a whole number from 1 to 1e6"},
        {"a name that is no text", Dict{{"dungeons", Dict{{"vigil_grove", Dict{{"name", 3}}}}}},
         DUNGEONS + ": dungeons.vigil_grove.name: not a text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Root root;
        root.files[DUNGEONS] = c.file;
        root.write();
        std::vector<std::string> errors;
        dungeons::read(root.pack(), errors);
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
}

TEST(DungeonCatalogue, AMissingFileFindsNothingAndReportsNothing) {
    fixture::Root root;
    root.write();
    std::vector<std::string> errors;
    EXPECT_TRUE(dungeons::read(root.pack(), errors).entries.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(dungeons::def(ContentDB(root.pack()), "vigil_grove").empty());
}

} // namespace
