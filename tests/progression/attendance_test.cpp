// The daily check-in over a new character of the shipped content and a hand-driven server clock:
// one claim a UTC day, days counted by claims and wrapping after the cycle's last day, an entry paid
// halved and rounded up (twice that doubled), the candle amounts of each kind of claim, the content
// document's bounds, and a claim whose save fails leaving the record, the wallets and the candle
// stock as they were, with nothing reported.

#include "quests/attendance.h"

#include "shop/dungeon_keys.h"
#include "support/analytics_fixture.h"
#include "support/analytics_recorder.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

using test_support::GameFixture;

namespace {

constexpr double DAY_MS = 86'400'000.0;
// A save writes this file first, so making its writes fail makes the whole save fail.
const std::string CHECKIN_TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

// A new character with the server clock under the test's control. The fixture is built and the
// clock set before the game is made, and members are destroyed in reverse order, so the game goes
// before the fixture it uses.
struct CheckIn {
    CheckIn() {
        // Noon UTC, so a day's steps never cross midnight by accident.
        f.clock.set_unix_ms(19'700.5 * DAY_MS);
        game = f.make();
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
    }
    int64_t wallet(std::string_view key) const {
        return json::whole(json::rec(game->state(), "wallets"), key);
    }
    int64_t candles(std::string_view colour) const { return dungeon_keys::count(game->state(), colour); }
    const attendance::Document &doc() const { return attendance::doc(*game); }
    // Zero days leaves the clock where it is, which the second claim on the same day relies on.
    void next_day(int days = 1) { f.clock.advance_ms(days * DAY_MS); }

    GameFixture f;
    std::unique_ptr<GameState> game;
};

// The text must parse as an object, so what ends up in `errors` is about the content and not the
// syntax. Messages are added to the caller's list.
attendance::Document read_doc(const char *text, std::vector<std::string> &errors) {
    json::Parsed parsed = json::parse(text);
    EXPECT_TRUE(parsed.ok() && parsed.value.is_object()) << text;
    return attendance::read(parsed.value.get_object(), errors);
}

} // namespace

TEST(CheckIn, OneClaimADayAlongTheCycleThenDayOneAgain) {
    CheckIn c;
    const attendance::Document &d = c.doc();
    ASSERT_EQ(d.days(), 20) << "the shipped cycle";
    // The rows run in order on one character, each building on the claims before it. A refused row
    // expects zeros, because its wallet and candles must not move.
    struct Step {
        const char *what;
        int days_later;
        bool doubled;
        bool ok;
        const char *message;
        int64_t day, diamonds, glow, violet, verdigris;
    } steps[] = {
        {"the first claim pays day 1, an odd entry rounded up", 0, false, true, "+13 Diamonds", 1, 13, 1, 1,
         0},
        {"a second claim the same day", 0, true, false, "Already checked in today.", 0, 0, 0, 0, 0},
        {"the next UTC day, doubled: twice the diamonds and the advert candles", 1, true, true,
         "+60 Diamonds", 2, 60, 2, 2, 1},
        {"a missed week neither resets nor is made up", 7, false, true, "+35 Diamonds", 3, 35, 1, 1, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        c.next_day(s.days_later);
        // Read after the clock has moved and just before the claim, so the differences below are
        // the work of this claim alone.
        const int64_t diamonds = c.wallet("diamond"), glow = c.candles("glow"), violet = c.candles("violet"),
                      verdigris = c.candles("verdigris");
        const Dict r = attendance::claim(*c.game, s.doubled);
        EXPECT_EQ(json::flag(r, "ok"), s.ok);
        EXPECT_EQ(json::text(r, "message"), s.message);
        if (s.ok) {
            EXPECT_EQ(json::whole(r, "day"), s.day);
            EXPECT_EQ(json::whole(r, "diamond"), s.diamonds);
            // The reply calls the glow candles "quill", the name the content document uses for
            // them.
            EXPECT_EQ(json::whole(r, "quill"), s.glow);
            EXPECT_EQ(json::whole(r, "violet"), s.violet);
            EXPECT_EQ(json::whole(r, "verdigris"), s.verdigris);
        }
        // Checked for refused claims too, so a claim that says no but still pays would be caught.
        EXPECT_EQ(c.wallet("diamond") - diamonds, s.diamonds);
        EXPECT_EQ(c.candles("glow") - glow, s.glow);
        EXPECT_EQ(c.candles("violet") - violet, s.violet);
        EXPECT_EQ(c.candles("verdigris") - verdigris, s.verdigris);
        SaveCheck check;
        // The stored record must pass the save's own check after every step, the refused one
        // included.
        EXPECT_TRUE(attendance::valid(c.game->state(), check)) << check.reason;
    }

    // Through day 20: the cycle is done, every day shows claimed while today's claim is taken.
    for (int64_t day = 4; day <= 20; ++day) {
        // The day has to move first, since the claim for day 3 has already used up the current
        // one.
        c.next_day();
        ASSERT_EQ(json::whole(attendance::claim(*c.game), "day"), day);
    }
    // On the day of the last claim the cycle still shows as complete; it opens again only when the
    // next day comes.
    EXPECT_EQ(attendance::checked(d, c.game->state(), attendance::today(*c.game)), 20);
    EXPECT_FALSE(attendance::can_claim(*c.game));
    c.next_day();
    EXPECT_EQ(attendance::checked(d, c.game->state(), attendance::today(*c.game)), 0) << "all open again";
    const Dict wrapped = attendance::claim(*c.game);
    EXPECT_EQ(json::whole(wrapped, "day"), 1);
    EXPECT_EQ(json::text(wrapped, "message"), "+13 Diamonds");
    EXPECT_EQ(json::whole(attendance::view(c.game->state()), "claimed"), 1);
    // The revision counts claims made and does not wrap: 3 from the table, 17 for days 4 to 20 and
    // 1 after the wrap make 21. The refused claim adds nothing, while "claimed" is back at 1.
    EXPECT_EQ(json::whole(attendance::view(c.game->state()), "revision"), 21);
}

TEST(CheckIn, WhoMayClaimAndWhichDayIsNext) {
    // A cycle of three days keeps the end of the cycle within easy reach of the cases.
    const attendance::Document d = [] {
        std::vector<std::string> errors;
        return read_doc(R"({"rewards": [10, 20, 30], "quill": 1})", errors);
    }();
    // Works on bare states and day numbers without a game. Only a last_day equal to today blocks a
    // claim, so 101 against today's 100 still allows one. A count at or past the cycle's length, 3
    // or 12 here, shows as 0 once a new day opens.
    struct Case {
        const char *what;
        Dict state;
        int64_t today;
        bool can;
        int64_t checked;
    } cases[] = {
        {"no character", Dict{}, 100, false, 0},
        {"never checked in", Dict{{"level", 1}}, 100, true, 0},
        {"checked in today", Dict{{"attendance", Dict{{"claimed", 2}, {"last_day", 100}}}}, 100, false, 2},
        {"checked in yesterday", Dict{{"attendance", Dict{{"claimed", 2}, {"last_day", 99}}}}, 100, true, 2},
        {"the clock went back", Dict{{"attendance", Dict{{"claimed", 2}, {"last_day", 101}}}}, 100, true, 2},
        {"the cycle done, today taken", Dict{{"attendance", Dict{{"claimed", 3}, {"last_day", 100}}}}, 100,
         false, 3},
        {"the cycle done, a new day", Dict{{"attendance", Dict{{"claimed", 3}, {"last_day", 99}}}}, 100, true,
         0},
        {"a save past a shortened cycle", Dict{{"attendance", Dict{{"claimed", 12}, {"last_day", 99}}}}, 100,
         true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(attendance::can_claim(c.state, c.today), c.can);
        EXPECT_EQ(attendance::checked(d, c.state, c.today), c.checked);
    }
}

TEST(CheckIn, AmountsOfAPlainAndADoubledClaim) {
    std::vector<std::string> errors;
    // The full document has an advert amount for each candle and the bare one has none. Both must
    // load without an error, so the advert keys are optional, and a fraction among the rewards is
    // accepted.
    const attendance::Document full = read_doc(
        R"({"rewards": [25, 24, 1, 0, 7.9], "quill": 3, "quill_ad": 5, "violet": 1, "violet_ad": 4,
            "verdigris": 2, "verdigris_ad": 6})",
        errors);
    const attendance::Document bare =
        read_doc(R"({"rewards": [25], "quill": 3, "violet": 1, "verdigris": 2})", errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    // Pairs of a day index, counted from zero, and the diamonds paid. An entry is halved and
    // rounded up: 25 gives 13, 24 gives 12 and 1 gives 1. An index outside the list, such as 5 or
    // -1, pays 0.
    const std::pair<int64_t, int64_t> diamonds[] = {{0, 13}, {1, 12}, {2, 1}, {3, 0},
                                                    {4, 4},  {5, 0},  {-1, 0}};
    for (const auto &[index, paid] : diamonds)
        EXPECT_EQ(attendance::base_reward(full, index), paid) << "day index " << index;
    // The document is held by reference, so both documents must outlive the table.
    struct Case {
        const char *what;
        const attendance::Document &d;
        bool doubled;
        int64_t glow, violet, verdigris;
    } cases[] = {
        {"plain", full, false, 3, 1, 2},
        {"doubled takes the advert keys", full, true, 5, 4, 6},
        {"doubled without quill_ad pays quill", bare, true, 3, 0, 0},
        {"plain without advert keys", bare, false, 3, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the quill falls back to its plain amount when the advert key is missing. A doubled
        // claim on the bare document pays 3 glow, but no violet and no verdigris.
        const attendance::Keys k = attendance::key_amounts(c.d, c.doubled);
        EXPECT_EQ(k.glow, c.glow);
        EXPECT_EQ(attendance::quill_amount(c.d, c.doubled), c.glow);
        EXPECT_EQ(k.violet, c.violet);
        EXPECT_EQ(k.verdigris, c.verdigris);
    }
}

TEST(CheckIn, TheContentDocumentIsCheckedAtStartUp) {
    // Builds a list of 21 rewards, 10 to 30, one more than a cycle may hold.
    const std::string twenty_one = [] {
        std::string rows;
        for (int i = 0; i < 21; ++i)
            rows += (i ? "," : "") + std::to_string(10 + i);
        return R"({"rewards": [)" + rows + R"(], "quill": 1})";
    }();
    // Each text is wrong in its own way and `error` is a part of the first message expected. In
    // the list with "x" and -1 both entries are bad, and the earlier one, index 1, must be
    // reported first.
    struct Case {
        std::string text;
        const char *error;
    } cases[] = {
        {twenty_one, "rewards: more than 20 days"},
        {R"({"rewards": [], "quill": 1})", "rewards: no days"},
        {R"({"quill": 1})", "rewards"},
        {R"({"rewards": [10, "x", -1], "quill": 1})", "rewards[1]"},
        {R"({"rewards": [10, 20], "quill": 1, "violet_ad": 2.5})", "violet_ad"},
        {R"({"rewards": [10, 20]})", "quill"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> errors;
        read_doc(c.text.c_str(), errors);
        ASSERT_FALSE(errors.empty());
        // The message must also name the document, so that whoever reads it knows which content to
        // look at.
        EXPECT_NE(errors.front().find("data/progression/attendance_v1.json"), std::string::npos)
            << errors.front();
        EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
    }
    // The shipped document loads with the content.
    CheckIn c;
    EXPECT_TRUE(c.doc().loaded);
    EXPECT_TRUE(c.game->data()->errors.empty()) << c.game->data()->errors.front();
}

TEST(CheckIn, TheResetCountsDownToUtcMidnight) {
    CheckIn c;
    // The fixture starts at noon of day 19,700, so this is the midnight that follows.
    const double midnight = 19'701.0 * DAY_MS;
    // The time left is in whole seconds, so 59 minutes give 3540. At midnight itself the new day
    // has begun, and the answer is a full 86,400 rather than 0.
    const std::pair<double, int64_t> cases[] = {{midnight - 59 * 60'000.0, 59 * 60},
                                                {midnight - 1000.0, 1},
                                                {midnight, 86'400},
                                                {midnight + 1000.0, 86'399}};
    for (const auto &[at, left] : cases) {
        c.f.clock.set_unix_ms(at);
        EXPECT_EQ(attendance::seconds_to_reset(*c.game), left) << at;
        // The day number is the count of whole days since the epoch, and it moves on at the same
        // moment as the countdown starts over.
        EXPECT_EQ(attendance::today(*c.game), int64_t(at / DAY_MS)) << at;
    }
}

TEST(CheckIn, AFailedSaveChangesNothingAndReportsNothing) {
    CheckIn c;
    test_support::LoggingTransport transport;
    game_analytics::GameAnalytics node(&transport, c.f.clock, nullptr, "");
    node.attach(c.game->analytics());
    test_support::AnalyticsRecorder earned(*c.game);
    // Keeps the whole state, so the comparison after the failed claim covers the record, the
    // wallets and the candles at once.
    const Dict before = c.game->state();
    c.f.faulty.fail_on(FaultyFileSystem::Op::Write, CHECKIN_TMP);
    const Dict failed = attendance::claim(*c.game, true);
    EXPECT_FALSE(json::flag(failed, "ok"));
    EXPECT_EQ(json::text(failed, "message"), "The check-in could not be saved.");
    // Printed with sorted keys, so a different key order alone does not count as a change.
    EXPECT_EQ(json::print_sorted(Value(c.game->state().view())).text, json::print_sorted(Value(before)).text);
    EXPECT_TRUE(transport.of("checkin_claim").empty());
    EXPECT_TRUE(earned.events.empty());

    c.f.faulty.clear();
    // The same claim on the same day now goes through, which shows that the failed one did not use
    // up the day.
    const Dict paid = attendance::claim(*c.game, true);
    ASSERT_TRUE(json::flag(paid, "ok")) << json::text(paid, "message");
    const std::vector<Dict> sent = transport.of("checkin_claim");
    ASSERT_EQ(sent.size(), 1u);
    // The reported values are strings, the day number and the doubled flag included.
    EXPECT_EQ(json::print_sorted(Value(sent[0])).text, R"({"day":"1","doubled":"1"})");
    ASSERT_EQ(earned.events.size(), 1u);
    // The first entry pays 13 after rounding up, and doubling comes after that: 2 × 13 = 26. Only
    // the diamonds are reported as earned here; the candles add no event of their own.
    EXPECT_EQ(earned.events[0], "earn diamond 26 checkin");
    node.detach();
}
