#include "save/save_paths.h"

#include <gtest/gtest.h>

// The copies sit beside the save in its own folder; the wipe lists that folder and knows a
// pre-migration copy by its file name alone.
TEST(SavePaths, CopiesOfASaveInAFolder) {
    const SavePaths paths("profiles/dravik.json");
    EXPECT_EQ(paths.folder(), "profiles");
    EXPECT_EQ(paths.name(), "dravik.json");
    EXPECT_EQ(paths.tmp(), "profiles/dravik.json.tmp");
    EXPECT_EQ(paths.bak(), "profiles/dravik.json.bak");
    EXPECT_EQ(paths.unrepaired(), "profiles/dravik.json.unrepaired");
    EXPECT_EQ(paths.pre_migration(2), "profiles/dravik.json.v2.premigration");
    EXPECT_EQ(SavePaths("dravik.json").folder(), "");

    struct Row {
        const char *name;
        bool copy;
    };
    const std::vector<Row> rows = {
        {"dravik.json.v2.premigration", true},      {"dravik.json.v.premigration", true},
        {"dravik.json.premigration", false},        {"other.json.v2.premigration", false},
        {"dravik.json.v2.premigration.tmp", false}, {"profiles/dravik.json.v2.premigration", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(paths.is_pre_migration_copy(row.name), row.copy);
    }
}
