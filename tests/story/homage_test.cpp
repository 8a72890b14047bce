// The loading tip of the story content: one of its tips, none without the document or its tips, and
// none from a document with a wrong value, which is an error naming it.

#include "story/homage.h"

#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const std::string HOMAGE(homage::PATH);

homage::Tips homage_tips(const Value &doc, std::vector<std::string> &errors) {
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
        const homage::Tips tips = homage_tips(c.doc, errors);
        EXPECT_TRUE(errors.empty());
        Rng rng(3);
        std::set<std::string> seen;
        for (int i = 0; i < 40; ++i)
            seen.insert(homage::loading_tip(tips, rng));
        EXPECT_EQ(seen, c.tips);
    }
}

TEST(Homage, AWrongTipIsAnErrorAndLeavesNoTips) {
    struct Case {
        const char *what;
        Value doc;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"tips of the wrong kind",
         Dict{{"loading_tips", List{"Embers remember.", 7, ""}}},
         {HOMAGE + ": loading_tips[1]: not a text", HOMAGE + ": loading_tips[2]: not a text"}},
        {"tips that are no list",
         Dict{{"loading_tips", "Embers remember."}},
         {HOMAGE + ": loading_tips: not a list"}},
        {"broken JSON", "{ not json", {HOMAGE + ": file: not a JSON record"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        EXPECT_TRUE(homage_tips(c.doc, errors).loading_tips.empty());
        EXPECT_EQ(errors, c.errors);
    }
}

} // namespace
