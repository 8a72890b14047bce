// The rank table read with the content database: the rows and the badge each rank shows, and a table
// that is wrong told by file, row and field.

#include "progression/promotion.h"

#include "game/content_db.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> load_with(const Value &doc, promotion::RankTable &out) {
    fixture::Root root;
    root.files[std::string(promotion::RANKS_PATH)] = doc;
    root.write();
    std::vector<std::string> errors;
    auto loaded = promotion::load_ranks(root.pack(), errors);
    out = *static_cast<const promotion::RankTable *>(loaded.get());
    return errors;
}

TEST(PromotionRanks, RowsKeepTheirNameAndBadgeWhichDefaultsToTheirIndex) {
    promotion::RankTable table;
    const auto errors = load_with(
        Dict{{"ranks", List{Dict{{"name_en", "Squire"}, {"badge_index", 3}}, Dict{{"name_en", "Knight"}}}}},
        table);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].name_en, "Squire");
    EXPECT_EQ(table.rows[0].badge_index, 3);
    EXPECT_EQ(table.rows[1].badge_index, 1);
}

TEST(PromotionRanks, AWrongTableNamesItsRowAndField) {
    struct Case {
        const char *what;
        Value doc;
        const char *error;
    } cases[] = {
        {"no rows", Dict{{"rank", List{}}}, "data/progression/promotion_ranks_v1.json: ranks: missing"},
        {"rows not a list", Dict{{"ranks", "Squire"}},
         "data/progression/promotion_ranks_v1.json: ranks: not a list"},
        {"a row not a record", Dict{{"ranks", List{Dict{}, 4}}},
         "data/progression/promotion_ranks_v1.json: ranks[1]: not a record"},
        {"a name not a text", Dict{{"ranks", List{Dict{{"name_en", 7}}}}},
         "data/progression/promotion_ranks_v1.json: ranks[0].name_en: not a text"},
        {"a badge not a whole number", Dict{{"ranks", List{Dict{}, Dict{{"badge_index", 1.5}}}}},
         "data/progression/promotion_ranks_v1.json: ranks[1].badge_index: not a whole number from 0 to 98"},
        {"a badge below 0", Dict{{"ranks", List{Dict{{"badge_index", -1}}}}},
         "data/progression/promotion_ranks_v1.json: ranks[0].badge_index: not a whole number from 0 to 98"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        promotion::RankTable table;
        const auto errors = load_with(c.doc, table);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
    }
}

TEST(PromotionRanks, EachRankShowsItsRowsBadgeAndOneBeyondTheRowsItsOwnNumber) {
    fixture::Root root;
    fixture::minimal_content(root);
    root.doc(std::string(promotion::RANKS_PATH))["ranks"] =
        List{Dict{{"name_en", "Squire"}, {"badge_index", 3}}, Dict{{"name_en", "Knight"}}};
    root.write();
    const ContentDB db(root.pack());
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    EXPECT_EQ(promotion::ranks(&db).size(), 2u);
    EXPECT_EQ(promotion::emblem_path(&db, 0), "assets/presentation/promotion/badge_04.png");
    EXPECT_EQ(promotion::emblem_path(&db, 1), "assets/presentation/promotion/badge_02.png");
    EXPECT_EQ(promotion::emblem_path(&db, 5), "assets/presentation/promotion/badge_06.png");
    EXPECT_TRUE(promotion::ranks(nullptr).empty()) << "no table, no ranks";
}

} // namespace
