// The adventure map's mode catalogue as its loader reads it: the rows in file order, and every bad
// row named by its field, so a broken catalogue stops the start-up instead of showing a wrong map.

#include "adventure/adventure_mode_catalog.h"

#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Feeds JSON text to the adventure map's catalogue loader and checks either the rows it read or
// the errors it reported. catalog_errors puts the text at the catalogue's path in a fresh fixture
// root, loads it through the root's pack and returns the errors, handing the catalogue over as
// well when the caller gives a place for it. The missing file has a test of its own, since the
// helper writes one each time.
std::vector<std::string>
catalog_errors(const std::string &text,
               std::shared_ptr<const adventure_mode_catalog::Catalog> *out = nullptr) {
    fixture::Root root;
    root.files[std::string(adventure_mode_catalog::PATH)] = Value(text);
    root.write();
    std::vector<std::string> errors;
    auto loaded = adventure_mode_catalog::load(root.pack(), errors);
    // The cast shares ownership with the loader's result, so the catalogue stays alive after the
    // local root and pointer are gone.
    if (out)
        *out = std::static_pointer_cast<const adventure_mode_catalog::Catalog>(loaded);
    return errors;
}

} // namespace

TEST(AdventureModeCatalog, ReadsTheModesInFileOrder) {
    std::shared_ptr<const adventure_mode_catalog::Catalog> catalog;
    const auto errors = catalog_errors(
        R"({"modes": [{"id": "oathbound_paths", "name": "Oathbound Paths", "tab": "adventure", "position": [0.5, 0.25]},
                      {"id": "hollow_cave", "name": "Hollow Cave", "tab": "dungeon", "position": [1, 0]}]})",
        &catalog);
    EXPECT_TRUE(errors.empty());
    // An ASSERT, because the lines below index both rows.
    ASSERT_EQ(catalog->modes.size(), 2u);
    EXPECT_EQ(catalog->modes[0].id, "oathbound_paths");
    EXPECT_EQ(catalog->modes[0].tab, "adventure");
    EXPECT_DOUBLE_EQ(catalog->modes[0].x, 0.5);
    EXPECT_DOUBLE_EQ(catalog->modes[0].y, 0.25);
    // This row's position is written as the whole numbers 1 and 0, which load without an error
    // just like fractions.
    EXPECT_EQ(catalog->modes[1].name, "Hollow Cave");
}

TEST(AdventureModeCatalog, AMissingCatalogueIsEmptyAndNoError) {
    fixture::Root root;
    root.write();
    std::vector<std::string> errors;
    auto loaded = adventure_mode_catalog::load(root.pack(), errors);
    EXPECT_TRUE(errors.empty());
    // The loader still returns a catalogue, only without modes. A file that is present but has an
    // empty list is an error instead, as the table below shows.
    EXPECT_TRUE(std::static_pointer_cast<const adventure_mode_catalog::Catalog>(loaded)->modes.empty());
}

TEST(AdventureModeCatalog, ABadRowIsNamedByItsField) {
    const std::string path(adventure_mode_catalog::PATH);
    struct Row {
        const char *name, *text, *error;
    };
    // Rows are numbered from 0, and a repeated id is blamed on the later row, hence modes[1].
    const Row rows[] = {
        {"an unknown tab", R"({"modes": [{"id": "a", "name": "A", "tab": "story", "position": [0, 0]}]})",
         "modes[0].tab: "},
        {"a repeated id",
         R"({"modes": [{"id": "a", "name": "A", "tab": "dungeon", "position": [0, 0]},
                       {"id": "a", "name": "B", "tab": "dungeon", "position": [0, 0]}]})",
         "modes[1].id: "},
        {"one number for a position",
         R"({"modes": [{"id": "a", "name": "A", "tab": "dungeon", "position": [0]}]})",
         "modes[0].position: "},
        {"a text in a position",
         R"({"modes": [{"id": "a", "name": "A", "tab": "dungeon", "position": [0, "x"]}]})",
         "modes[0].position: "},
        {"no name", R"({"modes": [{"id": "a", "tab": "dungeon", "position": [0, 0]}]})", "modes[0].name: "},
        {"no modes", R"({"modes": []})", "modes: "},
        {"no list", R"({"rows": []})", "modes: "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto errors = catalog_errors(row.text);
        // Only the start of a message is compared, path and field, so its wording may change, and
        // other errors beside it do not matter.
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string &e) {
            return e.starts_with(path + ": " + row.error);
        })) << (errors.empty() ? "no error" : errors.front());
    }
}
