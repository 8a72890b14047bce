/*
 * Exercises the guild client's rules in two layers. Plain tests check the pure functions: texts
 * for failures, input checks, prices and the beast bonus. Fixture tests write unsent boss finishes
 * to a real file in a scratch folder, then add a backend that records calls and leaves the answers
 * to the test. Finishes go through that path in order: stored first, sent if the account matches,
 * and removed once a server verdict comes back. Times are passed in as fixed numbers, so the week
 * rules don't depend on the machine's clock.
 */
#include "cloud/guild_client.h"

#include "base/json.h"
#include "cloud/cloud_backend.h"
#include "cloud/social_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <unistd.h>

using namespace guild_client;

namespace {

// Sunday 22 November 2026, 12:00 UTC, inside week 2026-W47.
constexpr int64_t NOW = 1795305600 + 12 * 3600;

// Takes damage before week, unlike the record it fills, so that the week can default to the one
// NOW falls in.
PendingFinish finish(std::string uid, std::string attempt, double damage, std::string week = "2026-W47") {
    return {std::move(uid), std::move(attempt), std::move(week), damage};
}

// A folder of its own for each test, removed again at the end.
struct GuildScratch {
    // The process id keeps parallel runs of the binary apart, and the test name keeps tests within
    // one run apart. current_test_info() is null outside a running test, so this can only be built
    // inside one.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("dravik_guild_" + std::to_string(::getpid()) + "_" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    GuildScratch() {
        // A run that crashed skips the destructor, so a folder left under the same process id is
        // cleared before use.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~GuildScratch() { std::filesystem::remove_all(path); }
};

// Member order matters here: the folder must exist before the file system is rooted in it, and the
// box needs that file system. Destruction runs in reverse, so the folder goes last.
struct GuildPending : ::testing::Test {
    GuildScratch dir;
    RealFileSystem files{dir.path.string()};
    PendingFinishes box{files};
};

} // namespace

TEST(GuildClient, TransportFailuresAndCodesReadAsTheirTexts) {
    EXPECT_EQ(failure_reason("UNIMPLEMENTED"), "off");
    EXPECT_EQ(failure_reason("PERMISSION_DENIED"), "untrusted");
    EXPECT_EQ(failure_reason("INTERNAL"), "call_failed");
    EXPECT_EQ(failure_reason(""), "call_failed");
    EXPECT_EQ(error_text("signed_out"), "Sign in to use guilds.");
    EXPECT_EQ(error_text("diamonds"), "Not enough diamonds");
    EXPECT_EQ(error_text("off"), "Guilds are closed right now.");
    EXPECT_EQ(error_text("unknown_op"), "Could not reach the server. Try again.");
    // A boss that is not open has no text of its own and reads like a failed call.
    EXPECT_EQ(error_text("not_open"), error_text("call_failed"));
}

TEST(GuildClient, OnlyAServerVerdictSettlesAFinish) {
    struct Case {
        bool ok;
        std::string reason;
        bool kept;
    };
    // The first five rows are answers that sending again would not change, so the record can go.
    // In the last four the server never judged the finish, so it must stay for a later try.
    const Case cases[] = {
        {true, "", false},
        {false, "duplicate", false},
        {false, "not_open", false},
        {false, "week_closed", false},
        {false, "no_guild", false},
        {false, "signed_out", true},
        {false, "call_failed", true},
        {false, "off", true},
        {false, "untrusted", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keeps_pending(c.ok, c.reason), c.kept) << c.ok << " " << c.reason;
}

TEST(GuildClient, DamageIsSentAsMeasuredOrZero) {
    EXPECT_DOUBLE_EQ(sendable_damage(1234.5), 1234.5);
    EXPECT_DOUBLE_EQ(sendable_damage(0), 0);
    // Negative, NaN and infinite values all become 0 instead of holding the finish back.
    EXPECT_DOUBLE_EQ(sendable_damage(-5), 0);
    EXPECT_DOUBLE_EQ(sendable_damage(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(sendable_damage(std::numeric_limits<double>::infinity()), 0);
}

TEST(GuildClient, AttemptIdsAndWeekKeysAreChecked) {
    for (std::string_view good : {"gb0123456789abcdefghij", "abcdefgh", "A_b-C_d-", "Zz-09_aa"})
        EXPECT_TRUE(valid_attempt(good)) << good;
    // The length limits are 8 and 64: seven letters fail here while "abcdefgh" passes above, and
    // 64 pass while 65 fail below. The newline row shows that the whole string is checked,
    // including its last character.
    for (std::string_view bad : {"", "abcdefg", "abc def gh", "../../etc", "abcdefgh\n", "gb0123456789é"})
        EXPECT_FALSE(valid_attempt(bad)) << bad;
    EXPECT_TRUE(valid_attempt(std::string(64, 'a')));
    EXPECT_TRUE(valid_attempt(std::string(64, 'a')));
    EXPECT_FALSE(valid_attempt(std::string(65, 'a')));
    for (std::string_view good : {"2026-W47", "2027-W01", "2026-W53"})
        EXPECT_TRUE(valid_week(good)) << good;
    // Week numbers run from 01 to 53, and the match covers the whole text, so an extra digit or a
    // leading letter fails.
    for (std::string_view bad : {"", "2026-47", "2026-W00", "2026-W54", "2026-W4a", "2026-W470", "w2026-W47"})
        EXPECT_FALSE(valid_week(bad)) << bad;
}

TEST_F(GuildPending, UnsentFinishesAreAllKeptAndReplacedByAttempt) {
    EXPECT_TRUE(box.pending().empty());
    ASSERT_TRUE(box.remember(finish("A", "attempt_one", 10), NOW));
    ASSERT_TRUE(box.remember(finish("A", "attempt_two", 20), NOW));
    ASSERT_TRUE(box.remember(finish("A", "attempt_three", 30), NOW));
    EXPECT_EQ(box.pending().size(), 3u);
    // The same attempt again keeps one record, the newest damage, at the end.
    ASSERT_TRUE(box.remember(finish("A", "attempt_one", 55), NOW));
    const std::vector<PendingFinish> got = box.pending();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got.back(), finish("A", "attempt_one", 55));
    // A finished write must leave no temporary file beside the real one.
    EXPECT_FALSE(files.exists(std::string(PENDING_PATH) + ".tmp"));
    ASSERT_TRUE(box.forget("A", "attempt_two"));
    // Storing attempt_one again moved it behind attempt_three, so the order left is three, one.
    EXPECT_EQ(box.pending(), (std::vector{finish("A", "attempt_three", 30), finish("A", "attempt_one", 55)}));
}

TEST_F(GuildPending, EachAccountSeesOnlyItsOwnFinishes) {
    ASSERT_TRUE(box.remember(finish("A", "attempt_a1", 100), NOW));
    ASSERT_TRUE(box.remember(finish("B", "attempt_b1", 200), NOW));
    // B settling its finish never touches A's, even under the same attempt id.
    ASSERT_TRUE(box.remember(finish("B", "attempt_a1", 300), NOW));
    ASSERT_TRUE(box.forget("B", "attempt_a1"));
    ASSERT_TRUE(box.forget("B", "attempt_b1"));
    EXPECT_TRUE(box.pending_for("B").empty());
    EXPECT_EQ(box.pending_for("A"), (std::vector{finish("A", "attempt_a1", 100)}));
}

TEST_F(GuildPending, ClosedWeeksGoAfterTheGraceAndTheFileStaysBounded) {
    // 21:00 UTC on Sunday is midnight in Istanbul, which is UTC+3, so week 2026-W48 starts at this
    // second.
    const int64_t week_turn = 1795305600 + 21 * 3600;
    ASSERT_TRUE(box.remember(finish("A", "attempt_old", 1, "2026-W47"), week_turn - 60));
    // Inside the grace the closed week's finish is still kept.
    ASSERT_TRUE(box.remember(finish("A", "attempt_new1", 2, "2026-W48"), week_turn + FINISH_GRACE_S - 1));
    EXPECT_EQ(box.pending().size(), 2u);
    ASSERT_TRUE(box.remember(finish("A", "attempt_new2", 3, "2026-W48"), week_turn + FINISH_GRACE_S));
    EXPECT_EQ(box.pending(), (std::vector{finish("A", "attempt_new1", 2, "2026-W48"),
                                          finish("A", "attempt_new2", 3, "2026-W48")}));
    // Two records are already stored, so twenty more make 22. The oldest go first: new1, new2 and
    // x0 to x3 fall out, leaving the 16 from x4 to x19.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(
            box.remember(finish("A", "attempt_x" + std::to_string(i), i, "2026-W48"), week_turn + 3600));
    const std::vector<PendingFinish> got = box.pending();
    ASSERT_EQ(got.size(), PENDING_MAX);
    EXPECT_EQ(got.back().attempt, "attempt_x19");
    EXPECT_EQ(got.front().attempt, "attempt_x4");
}

TEST_F(GuildPending, BrokenRecordsAreDroppedAndABrokenFileCountsAsEmpty) {
    const PendingFinish good = finish("A", "attempt_good", 42.5);
    // Each of the first six entries breaks one rule: id characters, negative damage, week format,
    // damage as text, no account, not an object. One bad entry must not cost the good one after
    // it.
    ASSERT_TRUE(files.write_text(PENDING_PATH, R"([
        {"uid": "A", "attempt": "bad id!", "week": "2026-W47", "damage": 5},
        {"uid": "A", "attempt": "attempt_neg", "week": "2026-W47", "damage": -1},
        {"uid": "A", "attempt": "attempt_week", "week": "2026-47", "damage": 1},
        {"uid": "A", "attempt": "attempt_text", "week": "2026-W47", "damage": "9"},
        {"attempt": "attempt_nouid", "week": "2026-W47", "damage": 1},
        7,
        {"uid": "A", "attempt": "attempt_good", "week": "2026-W47", "damage": 42.5}])"));
    EXPECT_EQ(box.pending(), std::vector{good});
    // Rewriting keeps only what passed.
    ASSERT_TRUE(box.remember(finish("A", "attempt_more", 1), NOW));
    EXPECT_EQ(box.pending(), (std::vector{good, finish("A", "attempt_more", 1)}));
    // Valid JSON of the wrong shape, such as an object or null, counts as empty just like text
    // that doesn't parse.
    for (std::string_view broken : {"", "{}", "[", "null", R"({"attempt": "attempt_good"})"}) {
        ASSERT_TRUE(files.write_text(PENDING_PATH, broken));
        EXPECT_TRUE(box.pending().empty()) << broken;
    }
}

TEST_F(GuildPending, AFinishThatIsNoNumberIsKeptAsZero) {
    // NaN never equals itself, so the comparison below can only pass if a real 0 was stored.
    ASSERT_TRUE(box.remember(finish("A", "attempt_nan", std::nan("")), NOW));
    EXPECT_EQ(box.pending(), std::vector{finish("A", "attempt_nan", 0)});
}

namespace {

// Holds every call until the test answers it.
class HeldBackend : public cloud_backend::Backend {
public:
    struct Call {
        std::string name;
        Dict args;
        cloud_backend::OpCallback answer;
    };
    void op(std::string_view name, const Dict &args, cloud_backend::OpCallback callback) override {
        // The arguments are copied and the callback is moved in, so a call can be inspected and
        // answered long after op has returned.
        calls.push_back({std::string(name), args, std::move(callback)});
    }
    // Unwraps the payload the guild function would receive. An index with no call behind it throws
    // and fails the test.
    Dict data(size_t i) const { return json::rec(calls.at(i).args, "data"); }
    std::vector<Call> calls;
};

// The outer ok only says that the call arrived. A refusal by the server sits inside data with its
// own ok false, so it still travels in a successful reply.
Dict server_says(const Dict &data) {
    return Dict{{"ok", true}, {"data", data}};
}

// Three links share one backend, so a test can switch accounts and still count the calls of all of
// them in one list.
struct GuildCalls : GuildPending {
    HeldBackend backend;
    GuildLink as_a{&backend, "A"};
    GuildLink as_b{&backend, "B"};
    GuildLink signed_out{&backend, ""};
};

} // namespace

TEST_F(GuildCalls, OpsGoToTheGuildFunctionAndFailuresReadAsReasons) {
    struct Case {
        Dict reply;
        bool ok;
        std::string reason;
    };
    // The outer failure is translated from its functions_code, while a refusal inside data keeps
    // the server's own reason. A reply whose data is no object, like the 5 in the last row, still
    // counts as success.
    const Case cases[] = {
        {Dict{{"ok", false}, {"functions_code", "UNIMPLEMENTED"}}, false, "off"},
        {Dict{{"ok", false}, {"functions_code", "PERMISSION_DENIED"}}, false, "untrusted"},
        {Dict{{"ok", false}, {"error_code", "timeout"}}, false, "call_failed"},
        {server_says(Dict{{"ok", false}, {"reason", "full"}}), false, "full"},
        {server_says(Dict{{"gid", "g1"}}), true, ""},
        {Dict{{"ok", true}, {"data", 5}}, true, ""},
    };
    for (const Case &c : cases) {
        backend.calls.clear();
        Dict got;
        call_op(as_a, "apply", Dict{{"gid", "g1"}}, [&](const Dict &r) { got = r; });
        ASSERT_EQ(backend.calls.size(), 1u);
        EXPECT_EQ(backend.calls[0].name, "call");
        EXPECT_EQ(json::text(backend.calls[0].args, "name"), "guild");
        EXPECT_EQ(json::text(backend.data(0), "op"), "apply");
        EXPECT_EQ(json::text(backend.data(0), "gid"), "g1");
        backend.calls[0].answer(c.reply);
        EXPECT_EQ(json::flag(got, "ok"), c.ok);
        EXPECT_EQ(json::text(got, "reason"), c.reason);
    }
    Dict got;
    call_op(signed_out, "get", {}, [&](const Dict &r) { got = r; });
    EXPECT_EQ(json::text(got, "reason"), "signed_out");
    // The one call is left over from the last row of the loop; the signed-out link was answered
    // without adding another.
    EXPECT_EQ(backend.calls.size(), 1u);
}

TEST_F(GuildCalls, AFinishWaitsForItsVerdict) {
    struct Case {
        Dict reply;
        bool kept;
    };
    const Case cases[] = {
        {Dict{{"ok", false}, {"error_code", "timeout"}}, true},
        {Dict{{"ok", false}, {"functions_code", "INTERNAL"}}, true},
        {server_says(Dict{{"duplicate", true}}), false},
        {server_says(Dict{{"ok", false}, {"reason", "not_open"}}), false},
        {server_says(Dict{{"ok", false}, {"reason", "week_closed"}}), false},
        {server_says(Dict{{"damage", 10}}), false},
    };
    for (const Case &c : cases) {
        // Every row reuses the same attempt id, so the stored file and the recorded calls are
        // cleared to keep one row's outcome out of the next.
        files.remove(PENDING_PATH);
        backend.calls.clear();
        boss_finish(as_a, box, finish("A", "attempt_fight", 10), NOW);
        ASSERT_EQ(backend.calls.size(), 1u);
        // The finish is stored before the answer arrives, so closing the game during the call
        // would not lose it.
        EXPECT_EQ(box.pending().size(), 1u) << "kept while in flight";
        EXPECT_DOUBLE_EQ(json::num(backend.data(0), "damage"), 10);
        backend.calls[0].answer(c.reply);
        EXPECT_EQ(box.pending().size(), c.kept ? 1u : 0u) << json::print_sorted(c.reply).text;
    }
}

TEST_F(GuildCalls, FinishesWaitForTheirOwnAccount) {
    // Signed out: kept, nothing sent.
    boss_finish(signed_out, box, finish("A", "attempt_away", 70), NOW);
    EXPECT_TRUE(backend.calls.empty());
    // B signed in neither sends nor settles A's finish.
    boss_finish(as_b, box, finish("A", "attempt_a2", 80), NOW);
    retry_pending(as_b, box, NOW);
    EXPECT_TRUE(backend.calls.empty());
    EXPECT_EQ(box.pending_for("A").size(), 2u);
    // A back: both go out and the answers settle them.
    retry_pending(as_a, box, NOW);
    ASSERT_EQ(backend.calls.size(), 2u);
    EXPECT_EQ(json::text(backend.data(0), "attempt"), "attempt_away");
    for (HeldBackend::Call &call : backend.calls)
        call.answer(server_says(Dict{{"damage", 1}}));
    EXPECT_TRUE(box.pending().empty());
}

TEST_F(GuildCalls, ANonNumberDamageIsSentAsZero) {
    boss_finish(as_a, box, finish("A", "attempt_inf", std::numeric_limits<double>::infinity()), NOW);
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(json::num(backend.data(0), "damage"), 0);
}

TEST(GuildClient, LocalChecksComeBeforeAnyCall) {
    struct Case {
        std::string name;
        int rank;
        int64_t diamonds;
        std::string create, rename;
    };
    // Creating and renaming share the name and price checks, but only creating looks at rank: rank
    // 2 with 10000 diamonds may rename and not create. Rank 3 and 10000 diamonds are the lowest
    // values that pass.
    const Case cases[] = {
        {"Iron Wolves", 3, 10000, "", ""},
        {"Iron  Wolves", 3, 10000, "name_chars", "name_chars"},
        {"ab", 9, 99999, "name_length", "name_length"},
        {"Iron Wolves", 2, 10000, "rank", ""},
        {"Iron Wolves", 3, 9999, "diamonds", "diamonds"},
        {"The Admin", 3, 10000, "name_blocked", "name_blocked"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(create_error(c.name, c.rank, c.diamonds), c.create) << c.name << " " << c.rank;
        EXPECT_EQ(rename_error(c.name, c.diamonds), c.rename) << c.name;
    }
    EXPECT_EQ(donate_error(499), "diamonds");
    EXPECT_EQ(donate_error(500), "");
    // The server's cost wins over the expected price when it is a number, so 400 replaces 500. A
    // missing or textual cost falls back to the expected price, and a negative one becomes 0, so a
    // reply can't add diamonds.
    EXPECT_EQ(accepted_cost(Dict{{"ok", true}}, 10000), 10000);
    EXPECT_EQ(accepted_cost(Dict{{"cost", 400}}, 500), 400);
    EXPECT_EQ(accepted_cost(Dict{{"cost", "lots"}}, 500), 500);
    EXPECT_EQ(accepted_cost(Dict{{"cost", -50}}, 500), 0);
}

TEST(GuildClient, BeastBonusReadsTheGuildView) {
    const Dict in_guild =
        json::parse_object(R"({"ok": true, "guild": {"beast": {"bonus": 2.5}}})").value.get_object();
    EXPECT_DOUBLE_EQ(beast_atk_pct(in_guild, true), 2.5);
    // The second argument switches the beast on or off; when it is off, the bonus in the view is
    // ignored.
    EXPECT_DOUBLE_EQ(beast_atk_pct(in_guild, false), 0);
    EXPECT_DOUBLE_EQ(beast_atk_pct(json::parse_object(R"({"guild": null})").value.get_object(), true), 0);
    EXPECT_DOUBLE_EQ(beast_atk_pct(Dict{}, true), 0);
    // A hostile answer never lifts the bonus past the highest beast.
    EXPECT_DOUBLE_EQ(
        beast_atk_pct(json::parse_object(R"({"guild": {"beast": {"bonus": 900}}})").value.get_object(), true),
        5.0);
}
