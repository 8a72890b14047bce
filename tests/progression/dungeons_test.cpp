#include "progression/dungeons.h"

#include "support/content_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(DungeonCatalogue, EntriesByIdAndNothingForTheRest) {
    fixture::Root root;
    root.doc(std::string(dungeons::PATH))["dungeons"] =
        Dict{{"vigil_grove", Dict{{"name", "Vigil Grove"}, {"waves", 12}}}, {"odd", 5}};
    root.write();
    const Dict grove = dungeons::def(root.pack(), "vigil_grove");
    EXPECT_EQ(json::text(grove, "name"), "Vigil Grove");
    EXPECT_EQ(json::whole(grove, "waves"), 12);
    EXPECT_TRUE(dungeons::def(root.pack(), "no_such").empty());
    // An entry that is not a record is no entry.
    EXPECT_TRUE(dungeons::def(root.pack(), "odd").empty());
}

TEST(DungeonCatalogue, ABrokenFileFindsNothingAndIsReadAgain) {
    fixture::Root root;
    root.files[std::string(dungeons::PATH)] = "{ not json";
    root.write();
    EXPECT_TRUE(dungeons::def(root.pack(), "vigil_grove").empty());
    root.files[std::string(dungeons::PATH)] = Dict{{"dungeons", Dict{{"vigil_grove", Dict{{"waves", 10}}}}}};
    root.write();
    EXPECT_EQ(json::whole(dungeons::def(root.pack(), "vigil_grove"), "waves"), 10);
}

TEST(DungeonCatalogue, AMissingFileFindsNothing) {
    fixture::Root root;
    root.write();
    EXPECT_TRUE(dungeons::def(root.pack(), "vigil_grove").empty());
}

} // namespace
