// The world boss and league client against the emulated server on a fixed clock: attempts opened
// and closed, closings kept in their file until the server has answered them for good (under the
// account that fought), the damage that may be reported, the boss view and the league view.

#include "cloud/competitive_client.h"

#include "cloud/competitive_fixture.h"
#include "cloud/social_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace competitive_test;
namespace cc = competitive_client;
using Op = FaultyFileSystem::Op;

namespace {

// Taken from the fixture's fixed NOW, so the entries, the emulated server's paths and the client
// agree on the week whatever day the tests run.
const std::string WK = social_rules::istanbul_week(NOW);

// The number makes the attempt id, so wb_entry("A", 5) is account A's "wbattempt5". The defaults
// give an entry of the current week, which _remember() keeps at NOW.
cc::PendingFinish wb_entry(std::string uid, int n, double damage = 100.0, std::string week = WK) {
    return cc::PendingFinish{std::move(uid), "wbattempt" + std::to_string(n), std::move(week), damage};
}

// Keeps the order of the file, oldest first, which the tests rely on to see which entry was
// dropped or moved.
std::vector<std::string> wb_attempts(FileSystem &files) {
    std::vector<std::string> out;
    for (const cc::PendingFinish &f : cc::pending(files))
        out.push_back(f.attempt);
    return out;
}

Dict wb_ok(Dict data = {}) {
    return Dict{{"ok", true}, {"data", std::move(data)}};
}

} // namespace

// Divided by 4, the week numbers 4, 1, 7 and 46 leave 0, 1, 3 and 2, one for each boss. Text
// without a week number falls back to the boss of remainder 0.
TEST(CompetitiveClient, TheWeeksBossAndFreshAttemptIds) {
    struct Case {
        const char *week, *boss;
    };
    const Case cases[] = {{"2023-W04", "boss_wb_fire"},  {"2024-W01", "boss_wb_frost"},
                          {"2023-W07", "boss_wb_storm"}, {"2023-W46", "boss_wb_earth"},
                          {"no week", "boss_wb_fire"},   {"2023-W", "boss_wb_fire"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.week);
        EXPECT_EQ(cc::boss_id_for(c.week), c.boss);
    }
    std::set<std::string> ids;
    // A tight loop makes many ids within one millisecond, so the time alone could not keep them
    // apart.
    for (int i = 0; i < 50; ++i) {
        const std::string id = cc::new_attempt_id();
        ASSERT_EQ(id.size(), 22u);
        EXPECT_EQ(id.substr(0, 2), "wb");
        // The search starts at 2 to skip the "wb" prefix; the other 20 characters must be digits
        // or small letters.
        EXPECT_EQ(id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz", 2), std::string::npos);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 50u) << "ids made in the same millisecond differ";
}

// A feature counts as on only if the session said so. A switch that was not sent, a null pointer
// and a social object without a node all read as off, so callers need no checks of their own.
TEST(CompetitiveClient, FeatureSwitchesComeFromTheSession) {
    Server s;
    Player p(s, "p1", true);
    ASSERT_TRUE(p.node->online());
    EXPECT_TRUE(cc::enabled(&p.social(), "world_boss"));
    EXPECT_TRUE(cc::enabled(&p.social(), "league"));
    EXPECT_FALSE(cc::enabled(&p.social(), "guild_beast")) << "a switch the server did not send";
    EXPECT_FALSE(cc::enabled(nullptr, "world_boss"));
    OnlineSocial loose;
    EXPECT_FALSE(cc::enabled(&loose, "world_boss")) << "no cloud sync node";
}

TEST(CompetitiveClient, ThePendingFileKeepsTheNewestSixteenOfOpenWeeks) {
    test_support::AnalyticsScratch scratch;
    FileSystem &files = *scratch.files;
    // One more than the file holds: the seventeenth entry pushes out the first, leaving 2 to 17.
    for (int i = 1; i <= 17; ++i)
        ASSERT_TRUE(cc::_remember(files, wb_entry("A", i), NOW));
    std::vector<std::string> kept = wb_attempts(files);
    ASSERT_EQ(kept.size(), cc::PENDING_MAX);
    EXPECT_EQ(kept.front(), "wbattempt2");
    EXPECT_EQ(kept.back(), "wbattempt17");

    // The same attempt again replaces its entry and moves it to the end; another account's is apart.
    ASSERT_TRUE(cc::_remember(files, wb_entry("A", 5, 777.0), NOW));
    ASSERT_TRUE(cc::_remember(files, wb_entry("B", 6), NOW));
    std::vector<cc::PendingFinish> all = cc::pending(files);
    EXPECT_EQ(all.back(), wb_entry("B", 6));
    // Account and attempt together identify an entry. A's 5 replaced its older copy, so the count
    // stayed at 16. B's 6 did not replace A's 6 but came as a new entry, and the oldest one had to
    // go.
    EXPECT_EQ(all[all.size() - 2], wb_entry("A", 5, 777.0));
    const std::vector<std::string> now_kept = wb_attempts(files);
    EXPECT_EQ(std::count(now_kept.begin(), now_kept.end(), "wbattempt5"), 1);

    // A closed week's entries go with the next write; a quarter hour of grace is still open.
    ASSERT_TRUE(cc::_forget(files, "A", "wbattempt9"));
    EXPECT_EQ(cc::pending(files).size(), cc::PENDING_MAX - 1);
    // 899 s after the close the old week still has a second of grace, so its 15 entries stay and
    // this one makes 16. At 900 s all 15 go, and only the two entries of the new week are left.
    ASSERT_TRUE(cc::_remember(files, wb_entry("A", 99, 1.0, "2023-W47"), WEEK_CLOSE + 899));
    EXPECT_EQ(cc::pending(files).size(), cc::PENDING_MAX);
    ASSERT_TRUE(cc::_remember(files, wb_entry("A", 98, 1.0, "2023-W47"), WEEK_CLOSE + 900));
    EXPECT_EQ(wb_attempts(files), (std::vector<std::string>{"wbattempt99", "wbattempt98"}));
}

TEST(CompetitiveClient, ABrokenOrEditedFileNeverSendsMoreThanTheBound) {
    test_support::AnalyticsScratch scratch;
    FileSystem &files = *scratch.files;
    // Entries are judged one by one: a good one survives beside a number and a string. A damage
    // that is text or overflows a double drops its entry, as does an attempt or week of the wrong
    // form. A finite but huge damage is kept and cut to the bound.
    const struct {
        const char *text;
        size_t entries;
    } cases[] = {
        {"not json", 0},
        {R"({"attempt": "wbattempt1"})", 0},
        {R"([7, "x", {"uid": "A", "attempt": "wbattempt1", "week": "2023-W46", "damage": 12.5}])", 1},
        {R"([{"uid": "A", "attempt": "wbattempt1", "week": "2023-W46", "damage": "12"}])", 0},
        {R"([{"uid": "A", "attempt": "wbattempt1", "week": "2023-W46", "damage": 1e400}])", 0},
        {R"([{"uid": "A", "attempt": "../../x", "week": "2023-W46", "damage": 1}])", 0},
        {R"([{"uid": "A", "attempt": "wbattempt1", "week": "../2023", "damage": 1}])", 0},
        {R"([{"uid": "A", "attempt": "wbattempt1", "week": "2023-W46", "damage": 1e30}])", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Written past _remember(), so the limits have to hold when the file is read, not only
        // when it is saved.
        ASSERT_TRUE(files.write_text(cc::PENDING_PATH, c.text));
        const std::vector<cc::PendingFinish> read = cc::pending(files);
        ASSERT_EQ(read.size(), c.entries);
        for (const cc::PendingFinish &f : read) {
            EXPECT_TRUE(std::isfinite(f.damage));
            EXPECT_LE(f.damage, 1e15);
            // The fraction goes on reading as well: a stored 12.5 comes back as 12.
            EXPECT_EQ(f.damage, std::floor(f.damage));
        }
    }
}

TEST(CompetitiveClient, AWriteThatFailsMidwayLeavesThePreviousFileReadable) {
    test_support::AnalyticsScratch scratch;
    FaultyFileSystem files{*scratch.files};
    ASSERT_TRUE(cc::_remember(files, wb_entry("A", 1), NOW));
    const std::optional<std::string> before = scratch.files->read_text(cc::PENDING_PATH);
    // The new content only takes the place of the old one by a rename, so a failure there leaves
    // the earlier file whole. The caller learns of it from the false result.
    files.fail_nth(Op::Rename, 1);
    EXPECT_FALSE(cc::_remember(files, wb_entry("A", 2), NOW));
    // Read from the file system underneath, so the comparison does not pass through the wrapper
    // that injects faults.
    EXPECT_EQ(scratch.files->read_text(cc::PENDING_PATH), before);
    EXPECT_EQ(wb_attempts(files), std::vector<std::string>{"wbattempt1"});
    files.fail_nth(Op::Write, 1);
    EXPECT_FALSE(cc::_forget(files, "A", "wbattempt1"));
    EXPECT_EQ(wb_attempts(files), std::vector<std::string>{"wbattempt1"});
}

TEST(CompetitiveClient, StartsAndFinishesKeepOrForgetByEveryCode) {
    Server s;
    Player p(s);
    struct Case {
        // Both phases go through the same server call, so one canned reply serves start() and
        // finish().
        Dict reply;
        const char *code;
        // Says whether the closing may be sent again. Replies that settle the attempt remove it;
        // running out of attempts, a missing name and a failed call leave it for later.
        bool kept;
    };
    const Case cases[] = {
        {wb_ok(Dict{{"week", WK}, {"total", 10}}), "", false},
        {failed_call("RESOURCE_EXHAUSTED"), "no_attempts", true},
        {failed_call("PERMISSION_DENIED"), "untrusted", false},
        {failed_call("FAILED_PRECONDITION"), "no_save", false},
        {failed_call("DEADLINE_EXCEEDED"), "week_closed", false},
        {failed_call("ABORTED"), "not_open", false},
        {failed_call("INVALID_ARGUMENT"), "invalid", false},
        {failed_call("UNIMPLEMENTED"), "off", false},
        {failed_call("INTERNAL"), "call_failed", true},
        {Dict{{"ok", false}, {"error_code", "no_name"}}, "no_name", true},
        {Dict{{"ok", false}}, "call_failed", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        p.mock->canned["worldBossHit"] = c.reply;
        const Dict started = p.answer([&](auto done) { cc::start(p.social(), done); });
        EXPECT_EQ(json::flag(started, "ok"), std::string(c.code).empty());
        EXPECT_EQ(json::text(started, "error_code"), c.code);

        // A new id for each row, since closings kept by earlier rows stay in the file and could be
        // mistaken for this row's.
        const std::string attempt = "wbattempt" + std::to_string(++n);
        const Dict finished =
            p.answer([&](auto done) { cc::finish(p.social(), attempt, WK, 1234.9, 1e9, done); });
        EXPECT_EQ(json::text(finished, "error_code"), c.code);
        const Dict sent = p.mock->calls("worldBossHit").back();
        // The whole message is compared, so an extra field would fail as well. The damage of
        // 1234.9 goes out rounded down to 1234.
        EXPECT_EQ(sent, (Dict{{"phase", "finish"}, {"attempt", attempt}, {"week", WK}, {"damage", 1234.0}}));
        const std::vector<std::string> kept = wb_attempts(p.files);
        EXPECT_EQ(std::find(kept.begin(), kept.end(), attempt) != kept.end(), c.kept);
    }
    EXPECT_EQ(cc::message("no_attempts"), "No attacks left today.");
    EXPECT_EQ(cc::message("untrusted"), "This account cannot join right now.");
    EXPECT_EQ(cc::message("no_save"), "Play a little first: your progress is still uploading.");
    EXPECT_EQ(cc::message("week_closed"), "This week's boss has closed.");
    // Several codes share a text on purpose of the display: "off" reads like a closed week, and
    // "not_open" like a failed call.
    EXPECT_EQ(cc::message("off"), "This week's boss has closed.");
    EXPECT_EQ(cc::message("no_name"), "Choose a name first.");
    EXPECT_EQ(cc::message("not_open"), "Could not reach the server. Try again.");
    EXPECT_EQ(cc::message("call_failed"), "Could not reach the server. Try again.");
}

TEST(CompetitiveClient, TheDamageSentIsTheRunsAndWithinItsBars) {
    Server s;
    Player p(s);
    // A failed call keeps the closing in the file, which lets the loop below compare the stored
    // damage with the one sent.
    p.mock->canned["worldBossHit"] = failed_call("INTERNAL");
    // An entry already in the file makes any rewrite visible when the text is compared afterwards.
    ASSERT_TRUE(cc::_remember(p.files, wb_entry("p1", 1), NOW));
    const std::optional<std::string> before = p.files.read_text(cc::PENDING_PATH);
    for (double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        const size_t sent = p.mock->sent.size();
        const Dict answer =
            p.answer([&](auto done) { cc::finish(p.social(), "wbattempt2", WK, bad, 1e9, done); });
        EXPECT_EQ(json::text(answer, "error_code"), "invalid");
        EXPECT_EQ(p.mock->sent.size(), sent) << "nothing is sent";
        EXPECT_EQ(p.files.read_text(cc::PENDING_PATH), before) << "nothing is written";
    }
    struct Case {
        double damage, most, sent;
    };
    // The damage is raised to 0, cut to the given most and to 1e15, then rounded down: 9e9 against
    // 5000.5 gives 5000, and 1e20 against 1e30 gives 1e15. A most that is not a number sets no
    // limit, so 100 stays 100.
    const Case cases[] = {{12.9, 1e9, 12.0},
                          {-5.0, 1e9, 0.0},
                          {9e9, 5000.5, 5000.0},
                          {1e20, 1e30, 1e15},
                          {100.0, std::nan(""), 100.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.damage);
        // The callback is left out, and the call and the file are read straight after: storing and
        // sending both happen within finish(). The repeated id replaces its entry, so back() is
        // this row's.
        cc::finish(p.social(), "wbattempt3", WK, c.damage, c.most);
        EXPECT_EQ(json::num(p.mock->calls("worldBossHit").back(), "damage"), c.sent);
        EXPECT_EQ(cc::pending(p.files).back().damage, c.sent);
    }
    // The result matches (2 + 1) * 100: one more than the count, times the size.
    EXPECT_EQ(cc::bars_hold(2, 100.0), 300.0);
    EXPECT_EQ(cc::bars_hold(0, 0.0), 0.0);
}

TEST(CompetitiveClient, AnotherAccountsClosingWaitsForThatAccount) {
    Server s;
    s.named("A");
    s.named("B");
    Player p(s, "A");
    const Dict started = p.answer([&](auto done) { cc::start(p.social(), done); });
    ASSERT_TRUE(json::flag(started, "ok")) << json::text(started, "error_code");
    const std::string attempt = json::text(started, "attempt");
    EXPECT_EQ(json::whole(started, "attempts_left"), 2);

    // The reply is lost: the closing stays in the file.
    p.mock->canned["worldBossHit"] = failed_call("");
    // The entry is filed under the account signed in at this moment. That stored uid later decides
    // who may send it.
    cc::finish(p.social(), attempt, json::text(started, "week"), 4200.0, 1e9);
    ASSERT_EQ(cc::pending(p.files).size(), 1u);
    EXPECT_EQ(cc::pending(p.files)[0].uid, "A");
    // Cleared before the accounts change, so that the emulated server itself answers the closing
    // when it is sent again.
    p.mock->canned.clear();

    p.switch_to("B");
    ASSERT_EQ(p.social().uid(), "B");
    // The two calls are A's start and its lost finish. A third would mean that A's damage went out
    // under B.
    EXPECT_TRUE(p.mock->calls("worldBossHit").size() == 2) << "B's profile read sends none of A's closings";
    EXPECT_EQ(cc::pending(p.files).size(), 1u);

    p.switch_to("A");
    EXPECT_TRUE(cc::pending(p.files).empty()) << "sent under A and answered";
    const Dict entry = s.store().get("worldboss/" + WK + "/entries/A").value_or(Dict{});
    // The entry on the server shows that the damage reached A's total, not merely that the file
    // was emptied.
    EXPECT_EQ(json::num(entry, "total"), 4200.0);
}

TEST(CompetitiveClient, TheBossViewMergesThePlayersOwnEntry) {
    Server s;
    s.named("p1");
    s.put("worldboss/" + WK, Dict{{"hp", 5e6}, {"damage", 9000.0}, {"participants", 3}});
    // The snapshot lacks the player and holds an idle row; the player's entry is newer.
    s.put("boards/worldboss_" + WK, Dict{{"rows", List{Dict{{"_id", "x"}, {"name", "X"}, {"total", 8000}},
                                                       Dict{{"_id", "idle"}, {"name", "I"}, {"total", 0}},
                                                       Dict{{"_id", "y"}, {"name", "Y"}, {"total", 3000}}}},
                                         {"at", NOW * 1000}});
    s.put("worldboss/" + WK + "/entries/p1", Dict{{"name", "Me"},
                                                  {"total", 5000},
                                                  {"best", 4000},
                                                  {"day", social_rules::istanbul_day(NOW)},
                                                  {"day_attempts", 3}});
    Player p(s);
    // The player's 5000 belongs between X with 8000 and Y with 3000, hence place 2. The idle row
    // with 0 is left out, so three rows remain. Three attempts on the current day leave none.
    Dict view = p.answer([&](auto done) { cc::fetch_boss(p.social(), done); });
    ASSERT_TRUE(json::flag(view, "ok")) << json::text(view, "error_code");
    EXPECT_EQ(json::text(view, "week"), WK);
    EXPECT_EQ(json::num(view, "hp"), 5e6);
    EXPECT_EQ(json::whole(view, "participants"), 3);
    const List &rows = json::list(view, "rows");
    ASSERT_EQ(rows.size(), 3u) << "no idle rows";
    EXPECT_EQ(json::text(rows[1].get_object(), "_id"), "p1");
    EXPECT_EQ(json::num(rows[1].get_object(), "total"), 5000.0);
    const Dict &mine = json::rec(view, "mine");
    EXPECT_EQ(json::whole(mine, "place"), 2);
    EXPECT_EQ(json::num(mine, "best"), 4000.0);
    EXPECT_EQ(json::whole(mine, "attempts_left"), 0);
    EXPECT_TRUE(json::flag(mine, "ad_ready"));

    // The entry's newer total shows over the held board's.
    s.put("worldboss/" + WK + "/entries/p1", Dict{{"name", "Me"}, {"total", 9500}});
    view = p.answer([&](auto done) { cc::fetch_boss(p.social(), done); });
    EXPECT_EQ(json::text(json::list(view, "rows")[0].get_object(), "_id"), "p1");
    EXPECT_EQ(json::whole(json::rec(view, "mine"), "place"), 1);

    // Without a total the player stays off the board.
    EXPECT_EQ(cc::merge_own(json::list(view, "rows"), "p1", "Me", 0.0, 100).size(), 2u);
    EXPECT_EQ(cc::merge_own(List{}, "p1", "Me", 5.0, 100),
              (List{Dict{{"_id", "p1"}, {"name", "Me"}, {"total", 5.0}}}));

    p.node->sign_out();
    view = p.answer([&](auto done) { cc::fetch_boss(p.social(), done); });
    EXPECT_EQ(json::text(view, "error_code"), "signed_out");
}

TEST(CompetitiveClient, TheLeagueViewSaysWhetherThePlayerJoined) {
    Server s;
    s.named("p1");
    Player p(s);
    Dict view = p.answer([&](auto done) { cc::fetch_league(p.social(), done); });
    EXPECT_TRUE(json::flag(view, "ok"));
    // The default of true makes a missing "joined" fail the test: the view has to say no itself.
    // Having no seat is still a successful answer, so "ok" stays true.
    EXPECT_FALSE(json::flag(view, "joined", true)) << "no seat this week";

    // No tier is stored with this membership, and the view then reports "ash".
    s.put("league/" + WK + "/members/p1", Dict{{"group", "g7"}});
    s.put("league/" + WK + "/groups/g7", Dict{{"shadows", List{500, 100}}});
    s.put("league/" + WK + "/groups/g7/seats/p1", Dict{{"name", "Me"}, {"points", 40}});
    s.put("league/" + WK + "/groups/g7/seats/p2", Dict{{"name", "Other"}, {"points", 90}});
    view = p.answer([&](auto done) { cc::fetch_league(p.social(), done); });
    ASSERT_TRUE(json::flag(view, "ok")) << json::text(view, "error_code");
    EXPECT_TRUE(json::flag(view, "joined"));
    EXPECT_EQ(json::text(view, "tier"), "ash");
    EXPECT_EQ(json::text(view, "group"), "g7");
    EXPECT_EQ(json::list(view, "rows").size(), 4u) << "two seats and two shadows";
    const int64_t position = json::whole(view, "position");
    ASSERT_GT(position, 0);
    // The position counts from 1, so it is checked to be above 0 before 1 is taken off for the
    // index. It must point at the player's own row among seats and shadows alike.
    EXPECT_EQ(json::text(json::list(view, "rows")[size_t(position - 1)].get_object(), "_id"), "p1");

    // A group id that could name another path is refused.
    s.put("league/" + WK + "/members/p1", Dict{{"group", "../x"}, {"tier", "gold"}});
    view = p.answer([&](auto done) { cc::fetch_league(p.social(), done); });
    EXPECT_FALSE(json::flag(view, "ok", true));

    p.mock->set_online(false);
    view = p.answer([&](auto done) { cc::fetch_league(p.social(), done); });
    // Offline, both answers have to be present and false. The defaults of true would expose a view
    // that came back without them.
    EXPECT_FALSE(json::flag(view, "ok", true));
    EXPECT_FALSE(json::flag(view, "joined", true));
}
