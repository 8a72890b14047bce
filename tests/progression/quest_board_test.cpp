// The quest board over a game with a small board on a manual clock: the content checks, the day and
// week roll, the rows of each family, every claim and its refusals, the streak and its fall-back, the
// read-only readiness test, the caps and the record's checks against hostile saves.

#include "quests/quest_board.h"

#include "economy/economy_fixture.h"
#include "game/game_state.h"
#include "quests/guide_quests.h"
#include "shop/dungeon_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qb = quest_board;

namespace {

// The reward key doubles as the field name, so one helper can write quill, diamond and jade rows.
// Achievements pass "step" as the need key because they repeat at each multiple instead of having
// one goal.
Dict quest(const char *id, const char *counter, int64_t need, const char *reward_key, int64_t reward,
           const char *need_key = "need") {
    return Dict{{"id", id},
                {"label", std::string("Quest ") + id},
                {"counter", counter},
                {need_key, need},
                {reward_key, reward}};
}

// The needs are small enough to meet with one or two bumps. The daily bonus asks for two of the
// three dailies, so it can open while the third stays unfinished; the weekly bonus needs both
// weeklies.
Dict board_doc() {
    return Dict{
        {"daily", List{quest("d_play", "play_seconds", 60, "quill", 1),
                       quest("d_comb", "combines", 2, "quill", 1), quest("d_kill", "kills", 5, "quill", 1)}},
        {"daily_complete", Dict{{"need", 2}, {"diamonds", 50}}},
        {"weekly", List{quest("w_days", "week_days", 3, "diamonds", 100),
                        quest("w_comb", "combines", 4, "diamonds", 80)}},
        {"weekly_complete", Dict{{"need", 2}, {"jade", 30}}},
        {"repeat", List{quest("r_kill", "kills", 10, "diamonds", 7)}},
        {"achievement", List{quest("a_level", "level", 100, "jade", 4, "step")}},
        {"streak", List{Dict{{"days", 3}, {"rewards", List{Dict{{"type", "diamond"}, {"amount", 100}}}}},
                        Dict{{"days", 7},
                             {"rewards", List{Dict{{"type", "diamond"}, {"amount", 300}},
                                              Dict{{"type", "hollow_jade"}, {"amount", 20}},
                                              Dict{{"type", "morvane_quill"}, {"amount", 2}}}}}}}};
}

// 2023-11-14 22:13:20 UTC, a Tuesday: day 19675 of week 2811.
constexpr double START_MS = 1'700'000'000'000.0;
// 1,700,000,000 seconds divided by 86,400 is 19675 whole days with 80,000 seconds left over, which
// is the 22:13:20 of the start time.
constexpr int64_t START_DAY = 19675;
constexpr double DAY_MS = 86'400'000.0;

// Runs a real game over the small board. The optional edit changes the board document before the
// content is loaded, so a test can break one field and read the resulting errors.
struct BoardGame {
    explicit BoardGame(std::function<void(Dict &)> edit = nullptr)
        : economy(false, [edit](fixture::Root &root) {
              Dict doc = board_doc();
              if (edit)
                  edit(doc);
              root.files[std::string(qb::PATH)] = doc;
          }) {
        // The clock is set before the game is made, so nothing in the game sees an earlier day.
        // The recorder is cleared afterwards, leaving only what the test itself causes.
        economy.f->clock.set_unix_ms(START_MS);
        game = economy.make();
        economy.f->rec = {};
    }
    GameState &g() { return *game; }
    const qb::Board &board() { return qb::doc(economy.data.get()); }
    const Dict &record() { return json::rec(g().state(), qb::KEY); }
    // Whole days are added, so the time of day stays 22:13:20 and each step crosses exactly one
    // midnight per day.
    void next_days(int n = 1) { economy.f->clock.advance_ms(n * DAY_MS); }
    // The guide's lifetime kill count, in a record its check accepts.
    void set_kills(int64_t n) {
        // Sets the total instead of adding to it. A record without a version is first replaced by
        // the full default one, since a lone counter would not be a complete record.
        Dict &record = g().state().rec_mut(guide_quests::KEY);
        if (!record.contains("version"))
            record = guide_quests::view(Dict{});
        json::rec_mut(record, "counters")["kill"] = n;
    }
    // The daily rows' "quill" reward ends up in this count: claiming one daily raises it by 1.
    int64_t candles() { return dungeon_keys::count(g().state(), "glow"); }
    int64_t wallet(const char *id) { return json::whole(json::rec(g().state(), "wallets"), id); }
    Dict claim(const char *tab, const char *id) { return qb::claim(g(), tab, id); }
    static std::string said(const Dict &r) { return json::text(r, "message"); }
    // The reference points into rows_, which the next call replaces, so a caller that needs two
    // rows at once must copy the first. An unknown id marks the test failed and returns an empty
    // row, so the test carries on without a dangling reference.
    const qb::Row &row(const char *tab, const char *id) {
        rows_ = qb::rows(board(), tab, g().state());
        for (const qb::Row &r : rows_)
            if (r.id == id)
                return r;
        static const qb::Row none;
        ADD_FAILURE() << "no row " << id;
        return none;
    }
    // Both dailies on combines done and claimed, so the bonus is open.
    void earn_bonus() {
        // The amounts exactly meet the two needs. Progress is measured from the day's base, so
        // this works once on each new day; a second call on the same day fails, because both rows
        // are already claimed.
        qb::bump(g(), "combines", 2);
        qb::bump(g(), "play_seconds", 60);
        ASSERT_TRUE(json::flag(claim("daily", "d_comb"), "ok"));
        ASSERT_TRUE(json::flag(claim("daily", "d_play"), "ok"));
    }
    // Declared before the game, so the game is destroyed first, while the clock, files and content
    // it was made over still exist.
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;

private:
    std::vector<qb::Row> rows_;
};

std::string first_error(const ContentDB &db) {
    return db.errors.empty() ? "no error" : db.errors.front();
}

} // namespace

// Each case makes one change to a valid document and expects an error that starts with the file
// path and the exact field.
TEST(QuestBoardContent, BrokenQuestsAreContentErrorsNamingTheField) {
    const struct {
        const char *name;
        std::function<void(Dict &)> edit;
        std::string error;
    } cases[] = {
        {"a daily paying two candles", [](Dict &d) { d["daily"].as_array()[1].as_object()["quill"] = 2; },
         "daily[1].quill: must be 1"},
        {"a counter the board does not know",
         [](Dict &d) { d["repeat"].as_array()[0].as_object()["counter"] = "gold"; },
         "repeat[0].counter: not a counter of the board"},
        {"a daily named like the bonus",
         [](Dict &d) { d["daily"].as_array()[0].as_object()["id"] = "complete"; },
         "daily[0].id: taken by a bonus row"},
        {"one id twice", [](Dict &d) { d["weekly"].as_array()[1].as_object()["id"] = "w_days"; },
         "weekly[1].id: used twice in its family"},
        {"a need of 0", [](Dict &d) { d["daily"].as_array()[2].as_object()["need"] = 0; }, "daily[2].need"},
        {"a step of 0", [](Dict &d) { d["achievement"].as_array()[0].as_object()["step"] = 0; },
         "achievement[0].step"},
        {"milestones out of order", [](Dict &d) { d["streak"].as_array()[1].as_object()["days"] = 3; },
         "streak[1].days: not above the milestone before"},
        {"a chest row without an amount",
         [](Dict &d) {
             d["streak"].as_array()[0].as_object()["rewards"].as_array()[0].as_object().erase("amount");
         },
         "streak[0].rewards[0].amount"},
        {"a bonus past the dailies", [](Dict &d) { d["daily_complete"].as_object()["need"] = 4; },
         "daily_complete: needs more claims than there are daily quests"},
        {"a weekly bonus without jade", [](Dict &d) { d["weekly_complete"].as_object().erase("jade"); },
         "weekly_complete.jade"},
        {"a family the board does not have", [](Dict &d) { d["monthly"] = List{}; },
         "monthly: not a part of the board"},
        {"no repeat list", [](Dict &d) { d.erase("repeat"); }, "repeat"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BoardGame b(c.edit);
        const std::string want = std::string(qb::PATH) + ": " + c.error;
        bool found = false;
        // rfind with position 0 is a test for a prefix, so a case may give only the field and
        // leave the wording open. The whole list is searched because one edit can raise more than
        // one error.
        for (const std::string &e : b.economy.data->errors)
            found = found || e.rfind(want, 0) == 0;
        EXPECT_TRUE(found) << first_error(*b.economy.data);
    }
    // The unedited document must load without errors; otherwise a case above could pass on a fault
    // that was there all along.
    BoardGame sound;
    EXPECT_TRUE(sound.economy.data->errors.empty()) << first_error(*sound.economy.data);
    // Absent: six weekly claims open the weekly bonus.
    BoardGame six([](Dict &d) {
        d["weekly_complete"].as_object().erase("need");
        // Four more rows bring the weekly list to six. With only two, the default need would ask
        // for more claims than there are quests.
        for (const char *id : {"w3", "w4", "w5", "w6"})
            d["weekly"].as_array().push_back(quest(id, "kills", 1, "diamonds", 1));
    });
    EXPECT_EQ(six.board().weekly_need, qb::WEEKLY_NEED);
}

// The board's record does not exist until something touches the board. The first bump creates it,
// takes the bases and then counts, in that order.
TEST(QuestBoardRoll, AFreshGameGetsItsRecordWithBasesAtItsFirstBump) {
    BoardGame b;
    b.g().state()["level"] = 12;
    // These kills happen before the record exists, so they must end up in the daily base and not
    // in today's progress.
    b.set_kills(40);
    EXPECT_FALSE(b.g().state().contains(qb::KEY));
    qb::bump(b.g(), "play_seconds", 3);
    const Dict &r = b.record();
    EXPECT_EQ(json::whole(r, "version"), 1);
    EXPECT_EQ(json::whole(r, "day"), START_DAY);
    EXPECT_EQ(json::whole(r, "week"), qb::week_of(START_DAY));
    EXPECT_EQ(json::whole(r, "week_days"), 1);
    // Taken before the bump: the seconds of the first bump count toward today.
    EXPECT_EQ(r.at("daily_base"), (Dict{{"play_seconds", 0}, {"combines", 0}, {"kills", 40}}));
    // The base for week_days is 0 while the count is already 1, so the day on which the record is
    // made counts toward the weekly row.
    EXPECT_EQ(r.at("weekly_base"), (Dict{{"week_days", 0}, {"combines", 0}}));
    EXPECT_EQ(json::whole(json::rec(r, "counters"), "play_seconds"), 3);
    EXPECT_EQ(b.row("daily", "d_play").value, 3);
    // The lifetime count is 40 and the base is 40, so today's progress is 40 - 40 = 0.
    EXPECT_EQ(b.row("daily", "d_kill").value, 0) << "kills before the day began do not count";
    EXPECT_EQ(b.row("weekly", "w_days").value, 1);
}

TEST(QuestBoardRoll, DaysTurnAtMidnightUtcAndWeeksOnMonday) {
    BoardGame b;
    // Two combines are claimed and a third follows, for a lifetime total of 3. Each later day must
    // take that 3 as its base, and the claimed list must be emptied.
    qb::bump(b.g(), "combines", 2);
    ASSERT_TRUE(json::flag(b.claim("daily", "d_comb"), "ok"));
    qb::bump(b.g(), "combines", 1);
    // Tuesday to Sunday, then Monday: a new week each Monday, the days of the week counted.
    const struct {
        int days;
        // Counts the days on which the board rolled, not those on the calendar. From Wednesday the
        // second step jumps four days to Sunday, and the count goes from 2 to 3 because the days
        // between were not played.
        int64_t week_days;
        bool new_week;
    } steps[] = {{1, 2, false}, {4, 3, false}, {1, 1, true}, {1, 2, false}};
    int64_t week = qb::week_of(START_DAY);
    int64_t day = START_DAY;
    for (const auto &s : steps) {
        day += s.days;
        SCOPED_TRACE(day);
        b.next_days(s.days);
        qb::roll_day(b.g());
        const Dict &r = b.record();
        EXPECT_EQ(json::whole(r, "day"), day);
        EXPECT_TRUE(json::list(r, "daily_claimed").empty());
        EXPECT_FALSE(json::flag(r, "daily_bonus"));
        // No combines follow the first day, so the base stays at the lifetime total of 3 and the
        // daily value is 3 - 3 = 0.
        EXPECT_EQ(json::whole(json::rec(r, "daily_base"), "combines"), 3);
        EXPECT_EQ(b.row("daily", "d_comb").value, 0);
        if (s.new_week)
            ++week;
        EXPECT_EQ(json::whole(r, "week"), week);
        EXPECT_EQ(json::whole(r, "week_days"), s.week_days);
        // The weekly row keeps its 3 combines until Monday and then drops to 0. The second
        // condition covers the Tuesday after, when the week is not new but is still later than the
        // first.
        EXPECT_EQ(b.row("weekly", "w_comb").value, s.new_week || week > qb::week_of(START_DAY) ? 0 : 3);
    }
    // Day 0 of the epoch was a Thursday, so day 4 is its first Monday and day 3 the Sunday before.
    // The start day agrees: (19675 + 3) / 7 gives 2811.
    EXPECT_EQ(qb::week_of(4), 1) << "the first Monday of the epoch begins week 1";
    EXPECT_EQ(qb::week_of(3), 0);
}

TEST(QuestBoardRoll, AClaimJustAfterMidnightFindsYesterdaysDailiesGone) {
    BoardGame b;
    qb::bump(b.g(), "combines", 2);
    ASSERT_TRUE(b.row("daily", "d_comb").ready);
    // 22:13 to 00:00:01.
    b.economy.f->clock.advance_ms((86'400.0 - 80'000.0 + 1.0) * 1000.0);
    // The test does not roll the day itself. The claim does so before it looks at the row,
    // otherwise yesterday's two combines would still be paid.
    const Dict r = b.claim("daily", "d_comb");
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(b.said(r), qb::NOTHING);
    // The refused claim still leaves the record on the new day, so the roll does not depend on the
    // claim's success.
    EXPECT_EQ(json::whole(b.record(), "day"), START_DAY + 1);
}

TEST(QuestBoardClaim, EachFamilyPaysItsRewardAndRefusesWhatIsNotReady) {
    BoardGame b;
    // Four combines finish both the daily row, which needs 2, and the weekly row, which needs 4.
    qb::bump(b.g(), "combines", 4);
    b.set_kills(0);
    qb::roll_day(b.g());
    // The bases were taken while no kills were counted, so all 25 count as progress. Had the
    // record been made after this line, they would have gone into the base and d_kill would show
    // 0.
    b.set_kills(25);
    // 250 levels hold two whole steps of 100, and at 4 jade a step one claim pays 8.
    b.g().state()["level"] = 250;
    // The rows run in order on one game, and each depends on those before it. The daily bonus is
    // refused after one paid daily, opens after the second and is refused again once taken.
    const struct {
        const char *tab;
        const char *id;
        bool ok;
        std::string message;
        int64_t diamonds, jade, candles;
    } cases[] = {
        {"daily", "d_play", false, qb::NOTHING, 0, 0, 0},
        {"daily", "d_comb", true, qb::PLUS_CANDLE, 0, 0, 1},
        {"daily", "d_comb", false, qb::NOTHING, 0, 0, 0},
        {"daily", "complete", false, qb::DAILY_FIRST, 0, 0, 0},
        {"daily", "d_kill", true, qb::PLUS_CANDLE, 0, 0, 1},
        {"daily", "complete", true, "+50 Diamonds", 50, 0, 0},
        {"daily", "complete", false, qb::DAILY_FIRST, 0, 0, 0},
        {"weekly", "w_days", false, qb::NOTHING, 0, 0, 0},
        {"weekly", "w_comb", true, "+80 Diamonds", 80, 0, 0},
        {"weekly", "complete", false, qb::WEEKLY_FIRST, 0, 0, 0},
        // 25 kills over a base of 0: two rounds of 10 at once.
        {"repeat", "r_kill", true, "+14 Diamonds", 14, 0, 0},
        {"repeat", "r_kill", false, qb::NOTHING, 0, 0, 0},
        {"achievement", "a_level", true, "+8 Hollow Jade", 0, 8, 0},
        {"achievement", "a_level", false, qb::NOTHING, 0, 0, 0},
        {"weekly", "nope", false, qb::NOTHING, 0, 0, 0},
        {"monthly", "d_comb", false, qb::NOTHING, 0, 0, 0},
    };
    int64_t candles_before = b.candles();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tab) + " " + c.id);
        const int64_t diamonds = b.wallet("diamond"), jade = b.wallet("hollow_jade");
        // The revision must rise by exactly 1 for a paid claim and stay put for a refused one.
        const int64_t revision = json::whole(b.record(), "revision");
        const Dict r = b.claim(c.tab, c.id);
        EXPECT_EQ(json::flag(r, "ok"), c.ok);
        EXPECT_EQ(b.said(r), c.message);
        EXPECT_EQ(b.wallet("diamond") - diamonds, c.diamonds);
        EXPECT_EQ(b.wallet("hollow_jade") - jade, c.jade);
        EXPECT_EQ(b.candles() - candles_before, c.candles);
        EXPECT_EQ(json::whole(b.record(), "revision") - revision, c.ok ? 1 : 0);
        // Candles are compared with the count after the previous case, so each row checks its own
        // gain and not the running total.
        candles_before = b.candles();
    }
    // Two rounds of 10 move the base from 0 to 20 and leave 25 - 20 = 5 kills toward the next
    // round.
    const Dict &rep = json::rec(json::rec(b.record(), "repeat"), "r_kill");
    EXPECT_EQ(json::whole(rep, "done"), 2);
    EXPECT_EQ(json::whole(rep, "base"), 20);
    EXPECT_EQ(b.row("repeat", "r_kill").value, 5) << "the remainder carries over";
    // The achievement stores the number of steps already paid, not the level reached.
    EXPECT_EQ(json::whole(json::rec(b.record(), "achievement"), "a_level"), 2);
    // Taking the daily bonus also feeds a counter of the board's own.
    EXPECT_EQ(json::whole(json::rec(b.record(), "counters"), "daily_complete"), 1);

    // Two weekly claims open the weekly bonus once.
    // Two more days played this week make three.
    for (int i = 0; i < 2; ++i) {
        // Each day has to be rolled separately: moving the clock two days and rolling once would
        // add one played day, making 2 instead of the 3 that w_days needs.
        b.next_days(1);
        qb::roll_day(b.g());
    }
    ASSERT_TRUE(json::flag(b.claim("weekly", "w_days"), "ok")) << "three days this week";
    // The w_comb claim made days earlier still counts, because weekly claims outlast the daily
    // roll. With w_days that makes the two the bonus asks for.
    EXPECT_EQ(b.said(b.claim("weekly", "complete")), "+30 Hollow Jade");
    EXPECT_EQ(b.said(b.claim("weekly", "complete")), qb::WEEKLY_FIRST);
}

TEST(QuestBoardClaim, RoundsAndStepsAsTheRowsShowThem) {
    BoardGame b;
    b.set_kills(35);
    b.g().state()["level"] = 350;
    // The view supplies a complete record, so only the achievement has to be set: one step is
    // marked as paid although the level already covers three.
    Dict record = qb::view(b.g().state());
    record["achievement"] = Dict{{"a_level", 1}};
    b.g().state()[qb::KEY] = record;
    // This reference is good only until the next row call, so its checks come first. The
    // achievement row below is copied instead.
    const qb::Row &rep = b.row("repeat", "r_kill");
    EXPECT_EQ(rep.rounds, 3);
    EXPECT_EQ(rep.reward, "21");
    EXPECT_TRUE(rep.ready);
    const qb::Row deed = b.row("achievement", "a_level");
    // With one step paid the next goal is 2 × 100 = 200. The shown value stops at that goal though
    // the level is 350, and the steps at 200 and 300 are both due, paying 2 × 4 = 8.
    EXPECT_EQ(deed.need, 200);
    EXPECT_EQ(deed.value, 200);
    EXPECT_EQ(deed.rounds, 2);
    EXPECT_EQ(deed.reward, "8");
    EXPECT_TRUE(deed.ready);
    EXPECT_EQ(b.said(b.claim("repeat", "r_kill")), "+21 Diamonds");
    // Three rounds use 30 of the 35 kills, so the base becomes 30 and 5 carry over.
    EXPECT_EQ(json::whole(json::rec(json::rec(b.record(), "repeat"), "r_kill"), "base"), 30);
    EXPECT_EQ(b.said(b.claim("achievement", "a_level")), "+8 Hollow Jade");
    EXPECT_EQ(json::whole(json::rec(b.record(), "achievement"), "a_level"), 3);
    // All three steps are paid now, so the next goal is (3 + 1) × 100.
    EXPECT_EQ(b.row("achievement", "a_level").need, 400);
}

TEST(QuestBoardClaim, AFailedSaveLeavesTheStateAsItWas) {
    BoardGame b;
    qb::bump(b.g(), "combines", 2);
    // The whole state is compared as printed text, so a wallet, candle or claim mark left behind
    // by the failed claim would show.
    const std::string before = json::print(Value(b.g().state().view())).text;
    // The fault is placed on the temporary file beside the save, so the claim fails at its write,
    // after the reward has been worked out.
    b.economy.f->faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    const Dict r = b.claim("daily", "d_comb");
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(b.said(r), qb::UNSAVED);
    EXPECT_EQ(json::print(Value(b.g().state().view())).text, before);
    // No change is announced for a claim that was undone, and the bump before it announces none
    // either.
    EXPECT_EQ(b.economy.f->rec.changed, 0);
}

// The streak counts daily bonuses taken on following days. One that reaches a milestone opens a
// chest on top of the usual 50 diamonds.
TEST(QuestBoardStreak, BonusesOnFollowingDaysFallBackAfterAMissAndRestartAfterTheTop) {
    BoardGame b;
    // Day by day: the days waited before the bonus, then the count stored and whether a chest opened.
    const struct {
        int wait;
        int64_t n;
        bool chest;
    } days[] = {{0, 1, false},
                {1, 2, false},
                {1, 3, true},
                {1, 4, false},
                {1, 5, false},
                // Missed a day: back to the milestone of 3, plus one.
                {2, 4, false},
                {1, 5, false},
                {1, 6, false},
                // The top milestone pays its chest and starts the streak again.
                {1, 0, true},
                {1, 1, false}};
    int step = 0;
    for (const auto &d : days) {
        SCOPED_TRACE(step++);
        // The wait comes before the bonus is earned, because the daily rows have to be open again
        // on the new day. The first row waits 0 days and uses the start day.
        b.next_days(d.wait);
        b.earn_bonus();
        const int64_t diamonds = b.wallet("diamond");
        const Dict r = b.claim("daily", "complete");
        ASSERT_TRUE(json::flag(r, "ok"));
        EXPECT_EQ(b.said(r), d.chest ? qb::CHEST_OPENED : "+50 Diamonds");
        const Dict &s = json::rec(b.record(), "streak");
        EXPECT_EQ(json::whole(s, "n"), d.n);
        EXPECT_EQ(json::whole(s, "last"), qb::today(b.g()));
        // A stored count of 0 after a claim means that the top milestone of 7 was reached, so its
        // chest of 300 is expected; the other chest here is the 100 at day 3.
        const int64_t chest = !d.chest ? 0 : d.n == 0 ? 300 : 100;
        EXPECT_EQ(b.wallet("diamond") - diamonds, 50 + chest);
    }
    // Only the top chest holds jade and no weekly bonus is claimed, so the 20 shows that it opened
    // once.
    EXPECT_EQ(b.wallet("hollow_jade"), 20);
    // The shown streak after a missed day is the fall-back count; the next milestone follows it.
    b.next_days(1);
    b.earn_bonus();
    ASSERT_TRUE(json::flag(b.claim("daily", "complete"), "ok"));
    // The table left the count at 1. The three bonuses from here on bring it to 2, 3 and 4, one
    // per day.
    b.next_days(1);
    b.earn_bonus();
    ASSERT_TRUE(json::flag(b.claim("daily", "complete"), "ok"));
    b.next_days(1);
    b.earn_bonus();
    ASSERT_TRUE(json::flag(b.claim("daily", "complete"), "ok")); // 4
    b.next_days(3);
    const qb::Streak shown = qb::streak(b.board(), b.record(), qb::today(b.g()));
    // The record still holds 4 but more than a day has passed, so the count falls to the last
    // milestone reached, 3. The next is 7, whose chest has three reward rows.
    EXPECT_EQ(shown.n, 3);
    EXPECT_EQ(shown.next, 7);
    EXPECT_EQ(shown.rewards.size(), 3u);
}

// Readiness has to be judged as if the day had rolled, without writing that roll. The state is
// compared as text before and after, and the stored day must still be the old one.
TEST(QuestBoardReady, TheTestRollsACopyAndLeavesTheStateByteIdentical) {
    BoardGame b;
    qb::bump(b.g(), "combines", 2);
    EXPECT_TRUE(qb::any_ready(b.g()));
    b.next_days(1);
    const std::string before = json::print(Value(b.g().state().view())).text;
    // The two combines are below the weekly need of 4 as well, so nothing else on the board keeps
    // the answer true.
    EXPECT_FALSE(qb::any_ready(b.g())) << "yesterday's combines count for nothing today";
    EXPECT_EQ(json::print(Value(b.g().state().view())).text, before);
    EXPECT_EQ(json::whole(b.record(), "day"), START_DAY);
    // The bonus alone is ready too.
    b.earn_bonus();
    EXPECT_TRUE(qb::any_ready(b.g()));
    ASSERT_TRUE(json::flag(b.claim("daily", "complete"), "ok"));
    // Two combines from each of the two days make the four, since the weekly base did not move at
    // midnight.
    ASSERT_TRUE(json::flag(b.claim("weekly", "w_comb"), "ok")) << "four combines this week";
    // One weekly claim is not enough for the weekly bonus, and only two of the three days for
    // w_days have been played.
    EXPECT_FALSE(qb::any_ready(b.g()));
}

TEST(QuestBoardCaps, FullWalletsAndCountersNeverMakeAClaimFailForEver) {
    BoardGame b;
    // Just 10 diamonds fit under the cap while the daily bonus pays 50. The claim must succeed and
    // fill the wallet; if it were refused, the player could not take the bonus while the wallet
    // stayed full.
    b.g().state().rec_mut("wallets")["diamond"] = GameState::CURRENCY_CAP - 10;
    b.g().state()["adventure"] = dungeon_keys::empty_adventure();
    // The stock is brought to its cap first, so the two dailies claimed in earn_bonus pay into a
    // full stock and must still count as claimed.
    qb::_add_quill(b.g(), 999'999);
    qb::_add_quill(b.g(), 5);
    EXPECT_EQ(dungeon_keys::count(b.g().state(), "glow"), dungeon_keys::STOCK_CAP);
    b.earn_bonus();
    EXPECT_TRUE(json::flag(b.claim("daily", "complete"), "ok"));
    EXPECT_EQ(b.wallet("diamond"), GameState::CURRENCY_CAP);
    // Adding the limit twice must stop at the limit and not run past it, since the save check
    // below has to accept the resulting record.
    qb::bump(b.g(), "combines", qb::LIMIT);
    qb::bump(b.g(), "combines", qb::LIMIT);
    EXPECT_EQ(qb::counter(b.g().state(), "combines"), qb::LIMIT);
    SaveCheck check;
    EXPECT_TRUE(qb::valid(b.g().state(), check)) << check.reason;
}

TEST(QuestBoardValid, HostileSavesAreRefusedWithAReasonNeverACrash) {
    BoardGame b;
    qb::bump(b.g(), "combines", 2);
    // A copy, because the record inside the state is overwritten in the loop below and put back
    // from here at the end.
    const Dict good = b.record();
    const struct {
        const char *field;
        // The values cover wrong types, negative numbers, fractions, numbers too large for a
        // 64-bit integer such as 1e300, and nested records with a missing or mistyped part.
        Value bad;
    } cases[] = {
        {"version", Value(2)},
        {"revision", Value("x")},
        {"revision", Value(-1)},
        {"day", Value(true)},
        {"day", Value(1e300)},
        {"counters", Value(List{})},
        {"counters", Value(Dict{{"combines", "x"}})},
        {"counters", Value(Dict{{"combines", 1.5}})},
        {"daily_base", Value(Dict{{"kills", -3}})},
        {"daily_claimed", Value(Dict{})},
        {"daily_claimed", Value(List{1})},
        {"daily_bonus", Value(1)},
        {"repeat", Value(Dict{{"r_kill", 3}})},
        {"repeat", Value(Dict{{"r_kill", Dict{{"done", "many"}}}})},
        {"achievement", Value(Dict{{"a_level", Dict{}}})},
        {"week", Value("monday")},
        {"week_days", Value(-1)},
        {"weekly_base", Value(List{})},
        {"weekly_claimed", Value("w_days")},
        {"weekly_bonus", Value("yes")},
        {"streak", Value(List{})},
        {"streak", Value(Dict{{"n", 2}})},
        {"streak", Value(Dict{{"n", 1e20}, {"last", 3}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + json::print(c.bad).text);
        Dict record = good;
        // One field is replaced in an otherwise valid record, so a refusal can come only from that
        // field.
        record[c.field] = c.bad;
        b.g().state()[qb::KEY] = record;
        SaveCheck check;
        EXPECT_FALSE(qb::valid(b.g().state(), check));
        // The reason starts with the record's name, so a refused save says which part was at
        // fault.
        EXPECT_EQ(check.reason.rfind("quest_board: ", 0), 0u) << check.reason;
        // Readers take what they can and never fault on it.
        (void)qb::any_ready(b.g());
        for (const char *tab : {"daily", "weekly", "repeat", "achievement"})
            (void)qb::rows(b.board(), tab, b.g().state());
        (void)qb::streak(b.board(), b.record(), START_DAY);
    }
    SaveCheck check;
    b.g().state()[qb::KEY] = good;
    EXPECT_TRUE(qb::valid(b.g().state(), check)) << check.reason;
    // A record that is not a dictionary at all is refused, while a state without the record
    // passes: a game has none until its first bump.
    b.g().state()[qb::KEY] = 3;
    EXPECT_FALSE(qb::valid(b.g().state(), check));
    b.g().state().erase(qb::KEY);
    EXPECT_TRUE(qb::valid(b.g().state(), check));
}
