// The stage board: when an entry goes out, the player's place on and off the fetched page, and the
// notification ask rule.

#include "cloud/public_board.h"
#include "social_fixture.h"

#include <gtest/gtest.h>

using namespace social_test;
using public_board::Publish;

namespace {

// The defaults give a row the same rank and name as the published entry, so a case spells out just
// the field it changes.
Dict pb_entry(int64_t stage, int64_t level, int64_t rank = 0, const char *name = "Ashwalker") {
    return Dict{{"name", name}, {"best_stage", stage}, {"level", level}, {"rank", rank}};
}

} // namespace

// Each gap is tested on both sides of its edge, with `since` in seconds after the last
// publication. A better stage, another rank or another name goes out at 60 s, a level alone at 600
// s, and a forced change gives Hold at 20 s and Now at 31 s. An unchanged entry stays Unchanged
// even when forced 5000 s later, so equality is decided before force or age.
TEST(PublicBoardRules, PublicationGaps) {
    const Dict out = pb_entry(50, 10);
    struct Case {
        const char *what;
        Dict entry, published;
        int64_t since;
        bool force;
        Publish result;
    } cases[] = {
        {"nothing published yet", out, Dict{}, 0, false, Publish::Now},
        {"unchanged, even forced", out, out, 5000, true, Publish::Unchanged},
        {"a forced change 20 s after", pb_entry(51, 10), out, 20, true, Publish::Hold},
        {"a forced change at 31 s", pb_entry(51, 10), out, 31, true, Publish::Now},
        {"a better stage at 59 s", pb_entry(51, 10), out, 59, false, Publish::Wait},
        {"a better stage at 60 s", pb_entry(51, 10), out, 60, false, Publish::Now},
        {"another rank at 60 s", pb_entry(50, 10, 1), out, 60, false, Publish::Now},
        {"another name at 60 s", pb_entry(50, 10, 0, "Emberfall"), out, 60, false, Publish::Now},
        {"a level alone at 599 s", pb_entry(50, 11), out, 599, false, Publish::Wait},
        {"a level alone at 600 s", pb_entry(50, 11), out, 600, false, Publish::Now},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(public_board::decide(c.entry, c.published, c.since, c.force), c.result);
    }
}

// Times are in seconds: a second ask is refused after 172799 s and allowed at 172800 s, which is
// two days. The count is a separate stop: with 4 asks the wait is enough, with 5 even 999999 s is
// not. A player not yet asked is allowed at once, whatever the clock says.
TEST(PublicBoardRules, ThePushAskRule) {
    struct Case {
        bool asked;
        int64_t asks, at, now;
        bool allowed;
    } cases[] = {
        {false, 0, 0, 10, true},
        {true, 0, 1000, 1000 + 172799, false},
        {true, 0, 1000, 1000 + 172800, true},
        {true, 4, 1000, 1000 + 172800, true},
        {true, 5, 1000, 1000 + 999999, false},
    };
    for (const Case &c : cases) {
        OnlineSocial::Meta m;
        m.push_asked = c.asked;
        m.push_asks = c.asks;
        m.push_asked_at = c.at;
        EXPECT_EQ(OnlineSocial::push_ask_allowed(m, c.now), c.allowed) << c.asks << " asks, " << c.now - c.at;
    }
}

TEST(PublicBoard, EntriesArePublishedByThePollAndTheBoardKnowsThePlace) {
    World w;
    Device a(w);
    a.state = hero("Ashwalker");
    a.state["level"] = 1;
    a.state["highest_stage"] = 500;
    a.start();
    EXPECT_EQ(json::whole(a.social().my_entry(), "best_stage"), 40) << "level 1 caps the stage at 40";
    a.state["highest_stage"] = 40;
    Dict named;
    // Choosing the name publishes the entry as well, so `first` below is the moment from which the
    // level's 600 s are counted.
    a.social().choose_name("Ashwalker", true, [&](const Dict &d) { named = d; });
    ASSERT_TRUE(json::flag(named, "ok"));
    EXPECT_EQ(json::whole(a.social().meta().published, "best_stage"), 40);
    const int64_t first = a.social().meta().published_at;

    // A level alone waits 600 s from the last publication; the poll publishes it then.
    a.run(40.0);
    // The level changes 40 s after the publication. Another 550 s brings the clock to 590 s, still
    // too early, and 15 s more passes 600 s. The publication time must be exactly `first + 600`,
    // not the end of the run.
    a.state["level"] = 2;
    a.run(550.0);
    EXPECT_EQ(a.social().meta().published_at, first);
    a.run(15.0);
    EXPECT_EQ(a.social().meta().published_at, first + 600);
    EXPECT_EQ(json::whole(a.social().meta().published, "level"), 2);

    // 250 players ahead, 10 behind: the player is outside the page of 100 and 251st.
    ServerStore &s = w.server->store();
    // The first 250 rows get stages 1000 to 1249 and the last ten stage 1. The stage is multiplied
    // by 10000000, so the small number added to it cannot outweigh a difference of one stage.
    for (int i = 0; i < 260; ++i) {
        const int64_t stage = i < 250 ? 1000 + i : 1;
        s.put("leaderboard/stage/entries/p" + std::to_string(i),
              Dict{{"name", "P" + std::to_string(i)}, {"score", stage * 10000000 + 5}});
    }
    // This score of 500000002 lies below the 10000000005 of the weakest row ahead and above the
    // 10000005 of the ten behind, hence place 250 + 1.
    s.put("leaderboard/stage/entries/mock-uid-1", Dict{{"name", "Ashwalker"}, {"score", 50 * 10000000 + 2}});
    std::optional<OnlineSocial::Board> got;
    a.social().fetch_board([&](const OnlineSocial::Board &b) { got = b; });
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok);
    EXPECT_EQ(got->rows.size(), 100u);
    EXPECT_EQ(got->position, 251);

    // A held board is answered again without a read until it is forced.
    const size_t ops = a.relay->ops.size();
    a.social().fetch_board([&](const OnlineSocial::Board &b) { got = b; });
    EXPECT_EQ(a.relay->ops.size(), ops);
    a.social().fetch_board([&](const OnlineSocial::Board &b) { got = b; }, true);
    EXPECT_GT(a.relay->ops.size(), ops);

    std::optional<Dict> card;
    a.social().fetch_card("nobody", [&](const Dict &c) { card = c; });
    ASSERT_TRUE(card);
    // A player without a card is a successful answer: `ok` reports the read, and `exists` reports
    // whether there was anything to find.
    EXPECT_TRUE(json::flag(*card, "ok"));
    EXPECT_FALSE(json::flag(*card, "exists"));
}
