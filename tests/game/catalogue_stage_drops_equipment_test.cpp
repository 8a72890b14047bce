/*
 * Checks how a stage number selects its equipment drop: the percent and index come from a table
 * row, the category from the number itself. One small fixture table, read once, serves the first
 * test, and the second reads a root without the document. Both go through read() and then
 * equipment().
 */
#include "game/catalogue_stage_drops.h"

#include <gtest/gtest.h>

#include <limits>

namespace csd = catalogue_stage_drops;

namespace {

// Twelve rows; equipment_prob [1.5, 2, 0, 60, ...7.5], equipment_index [0, 1, ... 10, 99].
const csd::Table &fixture() {
    static PackFileSystem files(std::string(DRAVIK_FIXTURES) + "/stage_drop_references");
    static const csd::Table table = [] {
        std::vector<std::string> errors;
        return csd::read(files, errors);
    }();
    return table;
}

} // namespace

TEST(CatalogueStageDrops, EquipmentColumnIsClampedIntoTheTable) {
    struct Case {
        int number;
        double percent;
        int64_t index;
        const char *category;
    };
    // The row is the number clamped to 1..12, but the category uses the unclamped number. Stage 20
    // therefore takes row 12 (7.5, 99) and is still an accessory stage, as 20 divides by five,
    // while stage 12 with the same row gives a weapon.
    const Case cases[] = {
        {1, 1.5, 0, "weapon"},
        {4, 60, 3, "weapon"},
        {5, 2.5, 4, "accessory"},
        {10, 4, 9, "accessory"},
        {11, 5, 10, "weapon"},
        {12, 7.5, 99, "weapon"},
        // Stage 0 and below read the first row and are never every fifth stage.
        {0, 1.5, 0, "weapon"},
        {-5, 1.5, 0, "weapon"},
        {std::numeric_limits<int>::min(), 1.5, 0, "weapon"},
        // Past the table the last row repeats.
        {13, 7.5, 99, "weapon"},
        {20, 7.5, 99, "accessory"},
        {std::numeric_limits<int>::max(), 7.5, 99, "weapon"},
    };
    for (const Case &c : cases) {
        const Dict e = csd::equipment(fixture(), c.number);
        EXPECT_EQ(json::num(e, "percent"), c.percent) << c.number;
        EXPECT_EQ(e.at("index").as_int64(), c.index) << c.number;
        EXPECT_EQ(json::text(e, "category"), c.category) << c.number;
    }
    EXPECT_EQ(csd::_rows(fixture()), 12);
    EXPECT_EQ(fixture().equipment_prob.size(), 12u);
}

TEST(CatalogueStageDrops, MissingDocumentReadsZero) {
    PackFileSystem files(std::string(DRAVIK_FIXTURES) + "/no_such_root");
    std::vector<std::string> errors;
    const csd::Table nothing = csd::read(files, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(nothing.present);
    EXPECT_EQ(csd::_rows(nothing), 0);
    const Dict e = csd::equipment(nothing, 7);
    // The default of -1 tells a stored zero from an absent field.
    EXPECT_EQ(json::num(e, "percent", -1), 0.0);
    EXPECT_EQ(e.at("index").as_int64(), 0);
    EXPECT_EQ(json::text(e, "category"), "weapon");
}
