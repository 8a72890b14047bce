// The story's flavour texts: a boss's, a region's and a piece of equipment's line and the loading tips;
// "" for what the document does not list, nothing from a document with a wrong value, which is an
// error naming it.

#include "story/homage.h"

#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Runs small documents through homage::read and checks the lookups on the result. The helper
// writes a document as the one file of a fixture root, packs that root and reads it back, so a
// test sees both the texts and the errors. The tests cover the random tip, the lines found by id,
// and documents with a wrong value.
const std::string HOMAGE(homage::PATH);

// The texts are returned by value and outlive the local root. Callers pass an empty error list,
// since they compare or check it as a whole.
homage::Texts homage_tips(const Value &doc, std::vector<std::string> &errors) {
    fixture::Root root;
    root.files[HOMAGE] = doc;
    root.write();
    return homage::read(root.pack(), errors);
}

TEST(Homage, LoadingTipIsOneOfTheStoryTipsOrNone) {
    struct Case {
        const char *what;
        Value doc; // null: no document
        std::set<std::string> tips;
    };
    const Case cases[] = {
        {"no document", nullptr, {""}},
        {"no tips", Dict{{"title", "x"}}, {""}},
        {"tips",
         Dict{{"loading_tips", List{"Embers remember.", "The seal holds."}}},
         {"Embers remember.", "The seal holds."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        const homage::Texts tips = homage_tips(c.doc, errors);
        EXPECT_TRUE(errors.empty());
        // The fixed seed makes the draws repeatable. Comparing sets checks both ways: each listed
        // tip must turn up within 40 draws, and nothing else may. Without tips the only result
        // allowed is "".
        Rng rng(3);
        std::set<std::string> seen;
        for (int i = 0; i < 40; ++i)
            seen.insert(homage::loading_tip(tips, rng));
        EXPECT_EQ(seen, c.tips);
    }
}

TEST(Homage, LinesAreFoundByIdAndEmptyForOthers) {
    std::vector<std::string> errors;
    const homage::Texts texts = homage_tips(Dict{{"boss_taunts", Dict{{"boss_01", "My bell tolls."}}},
                                                 {"region_entry", Dict{{"region_01", "Ash falls."}}},
                                                 {"equipment_flavor", Dict{{"item_001", "Rusted."}}}},
                                            errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(homage::taunt(texts, "boss_01"), "My bell tolls.");
    EXPECT_EQ(homage::taunt(texts, "boss_02"), "");
    EXPECT_EQ(homage::region_entry(texts, "region_01"), "Ash falls.");
    // boss_01 has a taunt but no region line, so "" here shows that the groups are looked up
    // separately.
    EXPECT_EQ(homage::region_entry(texts, "boss_01"), "");
    // Rarity, even an empty one, does not change the line of a listed item.
    for (const char *rarity : {"common", "legendary", ""})
        EXPECT_EQ(homage::equipment_flavor(texts, "item_001", rarity), "Rusted.");
    EXPECT_EQ(homage::equipment_flavor(texts, "item_002", "common"), "");
    EXPECT_EQ(homage::taunt(homage::Texts{}, "boss_01"), "");
}

TEST(Homage, AWrongValueIsAnErrorAndLeavesNoTexts) {
    struct Case {
        const char *what;
        Value doc;
        std::vector<std::string> errors;
    };
    // Reading goes on past the first wrong tip: 7 at index 1 and "" at index 2 each give an error,
    // in list order.
    const Case cases[] = {
        {"tips of the wrong kind",
         Dict{{"loading_tips", List{"Embers remember.", 7, ""}}},
         {HOMAGE + ": loading_tips[1]: not a text", HOMAGE + ": loading_tips[2]: not a text"}},
        {"tips that are no list",
         Dict{{"loading_tips", "Embers remember."}},
         {HOMAGE + ": loading_tips: not a list"}},
        {"broken JSON", "{ not json", {HOMAGE + ": file: not a JSON record"}},
        {"a taunt of the wrong kind",
         Dict{{"loading_tips", List{"Embers remember."}}, {"boss_taunts", Dict{{"boss_01", 3}}}},
         {HOMAGE + ": boss_taunts.boss_01: not a text"}},
        {"entries that are no record",
         Dict{{"loading_tips", List{"Embers remember."}}, {"region_entry", List{"Ash falls."}}},
         {HOMAGE + ": region_entry: not a record"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        const homage::Texts texts = homage_tips(c.doc, errors);
        // Some rows pair a good tip with a wrong value elsewhere, so a result that kept the good
        // part would fail here.
        EXPECT_TRUE(texts.loading_tips.empty());
        EXPECT_TRUE(texts.boss_taunts.empty());
        EXPECT_EQ(errors, c.errors);
    }
}

} // namespace
