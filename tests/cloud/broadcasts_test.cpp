// The broadcast rules: what a document must hold, the text picked for a language, the open window,
// the battle multiplier and the mail lifetime.

#include "cloud/broadcasts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Whole seconds, small enough for a double to hold exactly, so the casts to double below lose
// nothing at the window edges.
constexpr int64_t BC_NOW = 1'800'000'000;

Dict bc_doc(const char *text) {
    return json::parse_object(text).value.get_object();
}

// The broadcast's own window, 0 to 1, closed long before BC_NOW. Any multiplier these give must
// therefore come from the buff's window, from and to.
broadcasts::Broadcast bc_buff(const char *id, double mult, int64_t from, int64_t to) {
    broadcasts::Broadcast b;
    b.id = id;
    b.start = 0;
    b.end = 1;
    b.title = {{"en", id}};
    b.buff = broadcasts::Buff{mult, from, to};
    return b;
}

} // namespace

// Each document is sound but for the one field named, so a refusal can be laid to that field. Keep
// it so when adding a case, or the row may pass for another reason.
TEST(BroadcastRules, ParsingRefusesTheWholeDocumentAtTheFirstBadField) {
    struct Case {
        const char *what;
        std::string doc;
    } cases[] = {
        {"start equal to end", R"({"_id":"a","start":10,"end":10,"title":{"en":"T"}})"},
        {"a 65-character id",
         R"({"_id":")" + std::string(65, 'a') + R"(","start":1,"end":2,"title":{"en":"T"}})"},
        {"no id", R"({"start":1,"end":2,"title":{"en":"T"}})"},
        {"no title", R"({"_id":"a","start":1,"end":2})"},
        {"only empty titles", R"({"_id":"a","start":1,"end":2,"title":{"en":"","de":7}})"},
        {"a reward of 0",
         R"({"_id":"a","start":1,"end":2,"title":{"en":"T"},"rewards":[{"wallet":"diamond","amount":0}]})"},
        {"a reward of 1000001",
         R"({"_id":"a","start":1,"end":2,"title":{"en":"T"},"rewards":[{"wallet":"diamond","amount":1000001}]})"},
        {"the wallet gold",
         R"({"_id":"a","start":1,"end":2,"title":{"en":"T"},"rewards":[{"wallet":"gold","amount":5}]})"},
        {"a reward that is no record", R"({"_id":"a","start":1,"end":2,"title":{"en":"T"},"rewards":[5]})"},
        {"a buff of 1.0",
         R"({"_id":"a","start":1,"end":2,"title":{"en":"T"},"buff":{"kind":"battle","mult":1.0,"from":1,"to":2}})"},
        {"a buff of 3.5",
         R"({"_id":"a","start":1,"end":2,"title":{"en":"T"},"buff":{"kind":"battle","mult":3.5,"from":1,"to":2}})"},
        {"another buff kind",
         R"({"_id":"a","start":1,"end":2,"title":{"en":"T"},"buff":{"kind":"gold","mult":2,"from":1,"to":2}})"},
        {"a buff ending before it starts",
         R"({"_id":"a","start":1,"end":2,"title":{"en":"T"},"buff":{"kind":"battle","mult":2,"from":5,"to":2}})"},
        {"start as text", R"({"_id":"a","start":"1","end":2,"title":{"en":"T"}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(broadcasts::parse(bc_doc(c.doc.c_str())));
    }

    // This document gathers what is forgiven: the id under "id" instead of "_id", an empty German
    // title that is left out while the English one stays, and rewards that are no list. A bad
    // entry inside a rewards list, by contrast, refuses everything. The multiplier 3.0 is the
    // highest value tried that passes, as 3.5 is refused above.
    const Dict full = bc_doc(R"({"id":"spring","start":1,"end":2,"min_code":70,
        "title":{"en":"Spring","de":""},"body":{"en":"Hi"},"rewards":"none",
        "buff":{"kind":"battle","mult":3.0,"from":1,"to":2}})");
    EXPECT_FALSE(broadcasts::parse(full, 64)) << "below the lowest app code";
    const std::optional<broadcasts::Broadcast> b = broadcasts::parse(full);
    ASSERT_TRUE(b) << "no code given: no version test";
    EXPECT_EQ(b->id, "spring");
    EXPECT_EQ(b->title, (broadcasts::Texts{{"en", "Spring"}}));
    EXPECT_TRUE(b->rewards.empty()) << "rewards that are no list count as none";
    EXPECT_DOUBLE_EQ(b->buff.mult, 3.0);
    // The lowest app code is itself allowed: 70 passes against a min_code of 70, where 64 did not.
    EXPECT_TRUE(broadcasts::parse(full, 70));
    // An overlong title is shortened and the document kept, whereas an overlong id refuses it.
    const std::optional<broadcasts::Broadcast> cut = broadcasts::parse(bc_doc(
        (R"({"_id":"a","start":1,"end":2,"title":{"en":")" + std::string(80, 'x') + R"("}})").c_str()));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->title[0].second.size(), broadcasts::TITLE_MAX);
}

// Each of the first five rows lacks the key that the row before it picked, so the order shows step
// by step: pt_BR, pt, pt-BR, en, then whatever stands first. German leads in every filled row, so
// falling back to the first entry too early would show at once. An empty map gives an empty text.
TEST(BroadcastRules, TextFallsBackFromTheLocaleToEnglishThenTheFirstEntry) {
    struct Case {
        broadcasts::Texts map;
        const char *picked;
    } cases[] = {
        {{{"de", "de"}, {"en", "en"}, {"pt", "pt"}, {"pt-BR", "hyphen"}, {"pt_BR", "exact"}}, "exact"},
        {{{"de", "de"}, {"en", "en"}, {"pt-BR", "hyphen"}, {"pt", "pt"}}, "pt"},
        {{{"de", "de"}, {"en", "en"}, {"pt-BR", "hyphen"}}, "hyphen"},
        {{{"de", "de"}, {"en", "en"}}, "en"},
        {{{"de", "de"}, {"fr", "fr"}}, "de"},
        {{}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picked);
        EXPECT_EQ(broadcasts::text(c.map, "pt_BR"), c.picked);
    }
}

TEST(BroadcastRules, WindowsMultipliersAndMailHours) {
    broadcasts::Broadcast b;
    b.start = BC_NOW - 10;
    b.end = BC_NOW + 1800;
    // The window includes its start and excludes its end.
    EXPECT_TRUE(broadcasts::open_now(b, double(b.start)));
    EXPECT_FALSE(broadcasts::open_now(b, double(b.end)));
    // Half an hour gives 1 and, further down, an hour and a half gives 2, so a started hour is not
    // cut off. Ten days would be 240 hours, but the result stops at 168, one week.
    EXPECT_EQ(broadcasts::mail_hours(b, double(BC_NOW)), 1) << "30 minutes left";
    b.end = BC_NOW + 10 * 86400;
    EXPECT_EQ(broadcasts::mail_hours(b, double(BC_NOW)), 168) << "10 days left";
    b.end = BC_NOW + 5400;
    EXPECT_EQ(broadcasts::mail_hours(b, double(BC_NOW)), 2);

    broadcasts::Shelf shelf;
    // Pins the clock the shelf reads, so the windows below can be set to the second around BC_NOW.
    shelf.clock_override = BC_NOW;
    // An empty shelf gives 1.0, which leaves a product unchanged.
    EXPECT_DOUBLE_EQ(broadcasts::mult(&shelf, nullptr), 1.0);
    // The buff window counts on its own, whatever the broadcast's window says.
    shelf.set({bc_buff("a", 2.0, BC_NOW - 5, BC_NOW + 5), bc_buff("b", 2.0, BC_NOW, BC_NOW + 1),
               bc_buff("c", 2.5, BC_NOW + 1, BC_NOW + 9)});
    EXPECT_DOUBLE_EQ(broadcasts::mult(&shelf, nullptr), 3.0) << "2.0 x 2.0 stops at 3.0";
    // Here 2.0 x 3.0 makes 6.0, which is cut to MULT_CAP; the next line shows a product under the
    // cap passing through as it is.
    EXPECT_DOUBLE_EQ(broadcasts::combined(2.0, 3.0), broadcasts::MULT_CAP) << "with the ash hour: 4.0";
    EXPECT_DOUBLE_EQ(broadcasts::combined(1.0, 1.5), 1.5);
    // Only one buff is reported even when several are open, and it is the strongest. At BC_NOW a
    // and b tie at 2.0 and the end time, BC_NOW + 5, shows that a was taken. Two seconds later c
    // is open as well and its 2.5 beats a. With nothing open, or no shelf, the record is empty.
    EXPECT_EQ(json::text(broadcasts::active_buff(&shelf, double(BC_NOW)), "kind"), "battle");
    EXPECT_DOUBLE_EQ(json::num(broadcasts::active_buff(&shelf, double(BC_NOW)), "mult"), 2.0);
    EXPECT_EQ(json::whole(broadcasts::active_buff(&shelf, double(BC_NOW)), "to"), BC_NOW + 5)
        << "the first of equals";
    EXPECT_DOUBLE_EQ(json::num(broadcasts::active_buff(&shelf, double(BC_NOW + 2)), "mult"), 2.5);
    EXPECT_TRUE(broadcasts::active_buff(&shelf, double(BC_NOW + 20)).empty());
    EXPECT_TRUE(broadcasts::active_buff(nullptr, double(BC_NOW)).empty());

    // Without the override the product is worked out once a monotonic second.
    broadcasts::Shelf cached;
    cached.set({bc_buff("a", 2.0, BC_NOW, BC_NOW + 1)});
    EXPECT_DOUBLE_EQ(cached.mult(double(BC_NOW), 7), 2.0);
    // The buff ended four seconds before this wall time, yet the second argument is still 7, so
    // the stored 2.0 is given again. Only the change to 8 makes the shelf reckon anew and find
    // 1.0.
    EXPECT_DOUBLE_EQ(cached.mult(double(BC_NOW + 5), 7), 2.0) << "the same second";
    EXPECT_DOUBLE_EQ(cached.mult(double(BC_NOW + 5), 8), 1.0);
}
