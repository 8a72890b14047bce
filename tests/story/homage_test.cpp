// The loading tip of the story content: one of its tips, none without the document or its tips.

#include "story/homage.h"

#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Homage, LoadingTipIsOneOfTheStoryTipsOrNone) {
    struct Case {
        const char *what;
        Value doc; // null: no document
        std::set<std::string> tips;
    };
    const Case cases[] = {
        {"no document", nullptr, {""}},
        {"no tips", Dict{{"title", "x"}}, {""}},
        {"tips of the wrong kind", Dict{{"loading_tips", List{1, "", nullptr}}}, {""}},
        {"tips",
         Dict{{"loading_tips", List{"Embers remember.", 7, "The seal holds."}}},
         {"Embers remember.", "The seal holds."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Root root;
        root.files[std::string(homage::PATH)] = c.doc;
        root.write();
        Rng rng(3);
        std::set<std::string> seen;
        for (int i = 0; i < 40; ++i)
            seen.insert(homage::loading_tip(root.pack(), rng));
        EXPECT_EQ(seen, c.tips);
    }
}

} // namespace
