/*
 * Pins the social rules by their numbers: chat limits and previews, board entries, weekly rewards,
 * league tables and world boss attempts. The rules are called directly with the time as an
 * argument, so no server, store or running clock is needed. Most tests walk a table of inputs and
 * expected results, written as JSON where the input is a document, and name the row in a trace so
 * that a failure points to its case. The edges of each rule are given as neighbouring values, one
 * passing and one not.
 */
#include "cloud/social_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace social_rules;

namespace {

// Returned by value, because the parse result it is taken from is a temporary that ends with the
// statement.
Dict social_board_parse(const char *text) {
    return json::parse_object(text).value.get_object();
}

List social_board_list(const char *text) {
    return json::parse(text).value.get_array();
}

// Wednesday 2024-01-10 12:00 UTC, well inside one UTC+3 day.
constexpr int64_t NOON = 1'704'888'000;

} // namespace

TEST(SocialChat, ListenerStartAndSendCheck) {
    const int64_t now = 1'800'000'000;
    struct Since {
        const char *held;
        int64_t since;
    };
    const std::string fresh = std::to_string(now - 10);
    const std::string old = std::to_string(now - 100000);
    // 1799999990 is now - 10 and gives now - 70, so listening starts 60 seconds before the newest
    // message held, overlapping it a little. The pending message has the same time but does not
    // count, nor do entries that are no objects; with nothing usable the start is a full day back.
    const std::vector<Since> cases = {
        {"[]", now - 86400},
        {R"([{"created_at": 1799999990, "pending": true}, 7, "x"])", now - 86400},
        {R"([{"created_at": 1799999990}, {"created_at": 1799990000}])", now - 70},
        {R"([{"created_at": 1799900000}])", now - 86400}, // older than a day: the day's start wins
    };
    for (const Since &c : cases) {
        SCOPED_TRACE(c.held);
        EXPECT_EQ(chat_since(social_board_list(c.held), now), c.since);
    }

    struct Send {
        std::string text;
        int64_t last, now;
        const char *error;
    };
    // The blank text is also sent just 1 after the last one, yet the answer is "empty": the text
    // is judged before the gap. Outer blanks are trimmed before counting, so 120 letters with
    // spaces around them pass. A gap of 2999 is too short and 3000 is enough, while a last time of
    // 0 means nothing was sent yet, so even time 1 is allowed.
    const std::vector<Send> sends = {
        {"   \n ", 1000, 1001, "empty"},
        {std::string(121, 'a'), 0, 5000, "too_long"},
        {std::string(120, 'a'), 0, 5000, ""},
        {"  " + std::string(120, 'a') + "  ", 0, 5000, ""},
        {"hi", 10000, 12999, "too_soon"},
        {"hi", 10000, 13000, ""},
        {"hi", 0, 1, ""},
    };
    for (const Send &s : sends) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(chat_error(s.text, s.last, s.now), s.error);
    }
    // In UTF-8 this letter takes two bytes, so the text is 240 bytes long and would be refused if
    // bytes were counted.
    std::string cyrillic;
    for (int i = 0; i < 120; ++i)
        cyrillic += "ж";
    EXPECT_EQ(chat_error(cyrillic, 0, 1), "") << "lengths count characters, not bytes";
}

TEST(SocialChat, PreviewsAndStickers) {
    // Puts angle brackets around whatever it is given, which shows that the fixed labels go
    // through it while names and message texts do not.
    const auto upper = [](std::string_view s) { return "<" + std::string(s) + ">"; };
    struct Case {
        const char *message;
        const char *line;
    };
    // A message without a kind is read as text. An empty name drops the "name: " prefix as well,
    // and a system line stands alone.
    const Case cases[] = {
        {R"({"name": "Ira", "text": "hello"})", "Ira: hello"},
        {R"({"name": "Ira", "kind": "text", "text": "hello"})", "Ira: hello"},
        {R"({"name": "", "kind": "sticker", "text": "bearer_wave"})", "<[Sticker]>"},
        {R"({"name": "Arel", "kind": "build"})", "Arel: <[Skill set]>"},
        {R"({"kind": "system", "text": "The gate opens"})", "The gate opens"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(preview(social_board_parse(c.message), upper), c.line);
    }
    // Without a function to change it, the label comes out as it is.
    EXPECT_EQ(preview(social_board_parse(R"({"kind": "sticker"})")), "[Sticker]");
    EXPECT_TRUE(sticker_known("bearer_wave"));
    EXPECT_TRUE(sticker_known("grave_ghost_thanks"));
    // The start of a known id is not enough; the whole id has to match.
    EXPECT_FALSE(sticker_known("bearer"));
    EXPECT_FALSE(sticker_known(""));
}

TEST(SocialBoard, EntryNeverGoesBackAndStaysPlausible) {
    struct Case {
        const char *summary, *published;
        int64_t best, level, rank;
    };
    // The stage is capped by level, in line with 30 plus 10 per level: level 20 allows 230 and
    // level 2 allows 50. Above that stands a fixed cap of 100000. Numbers too large for a 64-bit
    // integer, like 1e300, count as 0, while 9e18 still fits and is cut to the cap. Published
    // values act as a floor, so best_stage 180 outlives a save at stage 100. Level stays within 1
    // to 1000000 and rank within 0 to 99.
    const Case cases[] = {
        {R"({"stage": 500, "level": 20, "rank": 4})", "{}", 230, 20, 4},
        {R"({"stage": 100, "level": 20})", R"({"best_stage": 180, "level": 20})", 180, 20, 0},
        {R"({"stage": 10, "level": 5})", R"({"level": 40})", 10, 40, 0},
        {"{}", "{}", 0, 1, 0},
        {R"({"stage": -4, "level": -9, "rank": 140})", "{}", 0, 1, 99},
        {R"({"stage": 1e300, "level": 5e9, "rank": -3})", "{}", 0, 1000000, 0},
        {R"({"stage": 9e18, "level": 1e6})", "{}", 100000, 1000000, 0},
        {R"({"stage": 70, "level": 2.9, "rank": 1e300})", "{}", 50, 2, 0},
        {R"({"stage": "high", "level": "ten", "rank": "x"})", "{}", 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.summary);
        const Dict e = entry("Ira", social_board_parse(c.summary), social_board_parse(c.published));
        EXPECT_EQ(json::text(e, "name"), "Ira");
        EXPECT_EQ(json::whole(e, "best_stage"), c.best);
        EXPECT_EQ(json::whole(e, "level"), c.level);
        EXPECT_EQ(json::whole(e, "rank"), c.rank);
        EXPECT_EQ(json::whole(e, "score"), c.best * SCORE_MUL + c.level);
        // Whatever entry() builds must pass the plausibility check, or a player's own honest entry
        // could be turned down.
        EXPECT_TRUE(plausible(c.best, c.level));
    }
    struct Plausible {
        int64_t best, level;
        bool ok;
    };
    // Each limit is tried on both sides: 230 and 231 at level 20, 100000 and 100001 at the top
    // level. Level 0 fails even with no stage, since levels begin at 1.
    for (const Plausible &p : {Plausible{230, 20, true}, Plausible{231, 20, false}, Plausible{0, 0, false},
                               Plausible{-1, 5, false}, Plausible{100000, 1000000, true},
                               Plausible{100001, 1000000, false}, Plausible{0, 1000001, false}}) {
        SCOPED_TRACE(p.best);
        EXPECT_EQ(plausible(p.best, p.level), p.ok);
    }
    // With the formula above this makes the multiplier 10,000,000, more than the highest level, so
    // one more stage always outweighs any level. The result needs 64 bits.
    EXPECT_EQ(score(100000, 1000000), 1'000'001'000'000);
}

TEST(SocialBoard, WeeklyRewardsByPlace) {
    struct Case {
        int64_t place;
        const char *items;
    };
    // The rows sit on the edges of reward bands: places below 1 and beyond 1000 get nothing, and
    // place 4 already gets less than place 3.
    const Case cases[] = {
        {0, "{}"},
        {-5, "{}"},
        {1, R"({"diamond":25000,"skill_ticket":20,"hollow_jade":1500})"},
        {3, R"({"diamond":18000,"skill_ticket":15,"hollow_jade":1000})"},
        {4, R"({"diamond":12000,"skill_ticket":10,"hollow_jade":700})"},
        {100, R"({"diamond":5000,"skill_ticket":3,"hollow_jade":200})"},
        {1000, R"({"diamond":2500,"skill_ticket":1,"hollow_jade":100})"},
        {1001, "{}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.place);
        const Dict items = weekly_items(c.place);
        // Comparing the printed text fixes the order of the items as well as their amounts.
        EXPECT_EQ(json::print(items).text, c.items);
        EXPECT_EQ(weekly_reward(c.place), json::whole(items, "diamond", 0));
    }
    EXPECT_EQ(weekly_reward(1000), 2500);
}

TEST(SocialLeague, ShadowsFillTheGroup) {
    // Thirty finals, 1000 to 1290, are enough to fill a whole group without any real player.
    List finals;
    for (int i = 0; i < 30; ++i)
        finals.push_back(1000 + i * 10);
    auto seats = [](int n, int points) {
        List out;
        for (int i = 0; i < n; ++i) {
            Dict s;
            s["_id"] = "u" + std::to_string(i);
            s["name"] = "P" + std::to_string(i);
            s["points"] = points;
            out.push_back(std::move(s));
        }
        return out;
    };
    auto count_shadows = [](const List &rows) {
        int n = 0;
        for (const Value &r : rows)
            n += json::flag(r.get_object(), "shadow");
        return n;
    };
    struct Case {
        int real;
        size_t rows;
        int shadows;
    };
    // A group is filled up to 30 rows, so 3 real players get 27 shadows. It is never cut down: 34
    // real players keep all 34 rows and get no shadow.
    for (const Case &c : {Case{3, 30, 27}, Case{30, 30, 0}, Case{34, 34, 0}, Case{0, 30, 30}}) {
        SCOPED_TRACE(c.real);
        const List rows = league_table(seats(c.real, 50), finals, 0.5);
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_EQ(count_shadows(rows), c.shadows);
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_GE(json::whole(rows[i - 1].get_object(), "points"),
                      json::whole(rows[i].get_object(), "points"));
    }

    // Fewer finals than free seats: each is used once. More: picked evenly.
    EXPECT_EQ(league_table(seats(3, 1), social_board_list("[10, 20]"), 1).size(), 5u);
    // Two seats are free for four finals, so every second one is taken, 100 and 300. Sorting by
    // points then puts 300 first.
    const List picked = league_table(seats(28, 0), social_board_list("[100, 200, 300, 400]"), 1);
    ASSERT_EQ(picked.size(), 30u);
    EXPECT_EQ(json::whole(picked[0].get_object(), "points"), 300);
    EXPECT_EQ(json::whole(picked[1].get_object(), "points"), 100);

    // At fraction 0 shadows have nothing and sort after the real rows of 0 points.
    const List start = league_table(seats(2, 0), finals, 0);
    EXPECT_FALSE(json::flag(start[0].get_object(), "shadow"));
    EXPECT_FALSE(json::flag(start[1].get_object(), "shadow"));
    EXPECT_TRUE(json::flag(start[2].get_object(), "shadow"));
    EXPECT_EQ(json::whole(start[29].get_object(), "points"), 0);
    // The default of "?" tells an empty name from a missing one: a shadow must carry the field.
    EXPECT_EQ(json::text(start[29].get_object(), "name", "?"), "");

    // A fraction above 1 counts as 1, halves round away from zero, a seat keeps its own shadow flag.
    const List end = league_table(social_board_list(R"([{"points": 5, "shadow": true}, 3])"),
                                  social_board_list("[2001, 3]"), 7.5);
    // The bare 3 among the seats is no object and is dropped, leaving one seat and two shadows.
    ASSERT_EQ(end.size(), 3u);
    // Taken at the full fraction of 1; with 7.5 applied the points would be far higher.
    EXPECT_EQ(json::whole(end[0].get_object(), "points"), 2001);
    EXPECT_TRUE(json::flag(end[1].get_object(), "shadow"));
    // Half of 5 is 2.5, which rounds to 3.
    EXPECT_EQ(json::whole(league_table({}, social_board_list("[5]"), 0.5)[0].get_object(), "points"), 3);
}

TEST(SocialWorldBoss, AttemptsLostAttacksAndTheAdvert) {
    const std::string today = istanbul_day(NOON);
    // Attack times are in milliseconds, while the rule functions take the current time in seconds.
    const int64_t now_ms = NOON * 1000;
    // 901 seconds old is enough for an open attack to count as lost; 100 seconds, in the next
    // line, is not.
    const std::string old_free = R"({"at": )" + std::to_string(now_ms - 901'000) + "}";
    const std::string young_free = R"({"at": )" + std::to_string(now_ms - 100'000) + "}";
    const std::string old_ad = R"({"at": )" + std::to_string(now_ms - 901'000) + R"(, "ad": true})";
    // The open argument is the inside of the list without brackets, and extra must begin with a
    // comma because it is appended after that list.
    auto entry_of = [&](int attempts, const std::string &open, const std::string &extra = "") {
        return social_board_parse(("{\"day\": \"" + today + "\", \"day_attempts\": " +
                                   std::to_string(attempts) + ", \"open\": [" + open + "]" + extra + "}")
                                      .c_str());
    };
    struct Case {
        const char *what;
        Dict entry;
        int64_t lost, left;
        bool ad;
    };
    // What is left is 3 less the attempts started today plus the lost one handed back, never below
    // 0: 3 started and 1 lost leave 1, and 9 started leave 0. At most one attempt is handed back a
    // day, and counts stored under another day are ignored. The advert is offered only when
    // nothing is left and it was not used today.
    const std::vector<Case> cases = {
        {"a new day", social_board_parse(R"({"day": "2000-01-01", "day_attempts": 3, "ad_day": "x"})"), 0, 3,
         false},
        {"an empty entry", Dict{}, 0, 3, false},
        {"two started", entry_of(2, ""), 0, 1, false},
        {"all spent", entry_of(3, ""), 0, 0, true},
        {"one lost", entry_of(3, old_free), 1, 1, false},
        {"a second lost gives nothing more", entry_of(3, old_free + "," + old_free), 1, 1, false},
        {"a young open attack", entry_of(3, young_free), 0, 0, true},
        {"an advert attack is never handed back", entry_of(3, old_ad), 0, 0, true},
        {"junk in the open list", entry_of(3, "7, \"x\", null"), 0, 0, true},
        {"the day's refund used",
         entry_of(3, old_free, ", \"refunds\": 1, \"refund_day\": \"" + today + "\""), 0, 0, true},
        {"a refund of another day", entry_of(3, old_free, R"(, "refunds": 1, "refund_day": "2000-01-01")"), 1,
         1, false},
        {"the advert used today", entry_of(3, "", ", \"ad_day\": \"" + today + "\""), 0, 0, false},
        {"more started than allowed", entry_of(9, ""), 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(world_boss_lost_attempts(c.entry, NOON), c.lost);
        EXPECT_EQ(world_boss_attempts_left(c.entry, NOON), c.left);
        EXPECT_EQ(world_boss_ad_ready(c.entry, NOON), c.ad);
    }
    // An attack opened before today's 21:00 UTC turn is yesterday's, however old.
    const int64_t turn = NOON + 9 * 3600; // 21:00 UTC
    // Opened 10 seconds before the turn and looked at 1000 seconds after it, the attack is 1010
    // seconds old. Its age alone would make it lost, so only the day boundary can give the
    // expected 0.
    const Dict across = social_board_parse(
        ("{\"day\": \"" + istanbul_day(turn + 1000) +
         "\", \"day_attempts\": 3, \"open\": [{\"at\": " + std::to_string((turn - 10) * 1000) + "}]}")
            .c_str());
    EXPECT_EQ(world_boss_lost_attempts(across, turn + 1000), 0);
}
