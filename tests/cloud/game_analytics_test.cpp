// The analytics events: the closed table and its caps, the value rules and the cleaning, the
// one-time and throttled events, the meta file read as untrusted input, and the events that go
// straight to the transport without ever carrying the sign-in provider's free text.

#include "base/log.h"
#include "cloud/game_analytics.h"
#include "support/analytics_fixture.h"
#include "support/analytics_recorder.h"

#include <gtest/gtest.h>

namespace {

namespace ga = game_analytics;
using test_support::AnalyticsRun;

// Only a positive amount of `diamond` is tagged. The system name is lower-cased, and one that is
// still no plain id (with a space, empty, or 49 characters long) becomes `other` as a whole.
TEST(GameAnalytics, DiamondSpendsAreTaggedWithAPlainSystemName) {
    // Nothing is live: nothing happens.
    game_analytics::Analytics channel;
    channel.spend("diamond", 10, "skill_slot");
    test_support::AnalyticsRecorder analytics;
    analytics.attach(channel);
    struct Case {
        const char *currency;
        int64_t amount;
        const char *system;
        const char *tag;
    } cases[] = {
        {"diamond", 650, "skill_slot", "spend skill_slot 650"},
        {"diamond", 5, "Gear_Summon", "spend gear_summon 5"},
        {"diamond", 5, "relic summon", "spend other 5"},
        {"diamond", 5, "", "spend other 5"},
        {"diamond", 5, "a_system_name_that_runs_on_far_too_long_for_a_tag", "spend other 5"},
        {"diamond", 0, "skill_slot", nullptr},
        {"diamond", -3, "skill_slot", nullptr},
        {"hollow_jade", 650, "skill_slot", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.system);
        analytics.events.clear();
        channel.spend(c.currency, c.amount, c.system);
        EXPECT_EQ(analytics.events, c.tag ? std::vector<std::string>{c.tag} : std::vector<std::string>{});
    }
}

TEST(GameAnalytics, WithoutALiveNodeEveryOperationAnswersFalse) {
    ga::Analytics channel;
    EXPECT_FALSE(channel.track("character_created"));
    EXPECT_FALSE(channel.once("character_created", "character_created"));
    EXPECT_FALSE(channel.throttled("defeat_train", 60, "defeat_train", Dict{{"result", "ok"}}, 0.0));
    EXPECT_FALSE(channel.ad_offer("dungeon_entry", false, 0.0));
    EXPECT_FALSE(channel.settings_action("rate"));
    EXPECT_FALSE(channel.save_rejected("checksum"));
    // The spirit summon still learns the best new grade.
    EXPECT_EQ(channel.spirits_bound(
                  List{Dict{{"result", "new"}, {"grade", 4}}, Dict{{"result", "dup"}, {"grade", 5}}}),
              4);
}

TEST(GameAnalytics, TheEventCheckRefusesWholeEvents) {
    const std::string long_key(41, 'k');
    Dict many;
    for (int i = 0; i < 26; ++i)
        many["p" + std::to_string(i)] = i;
    struct Case {
        const char *why;
        std::string name;
        Dict params;
        bool valid;
    } cases[] = {
        {"a row with all its parameters",
         "dungeon_end",
         {{"dungeon_id", "ember"}, {"result", "clear"}, {"first", true}},
         true},
        {"fewer parameters than the row names", "dungeon_end", {{"dungeon_id", "ember"}}, true},
        {"no parameters", "character_created", {}, true},
        {"a parameter the row does not name", "dungeon_end", {{"dungeon_id", "ember"}, {"stage", 3}}, false},
        {"a personal key, even where a row would name it", "session_end", {{"name", "kira"}}, false},
        {"an event outside the table", "level_up", {}, false},
        {"a name over 40 characters", std::string(41, 'e'), {}, false},
        {"a key over 40 characters", "stage_milestone", {{long_key, 1}}, false},
        {"over 25 parameters", "game_session", many, false},
        {"a capital in a text", "dungeon_start", {{"dungeon_id", "Ember"}}, false},
        {"a space in a text", "dungeon_start", {{"dungeon_id", "ember mine"}}, false},
        {"an empty text", "dungeon_start", {{"dungeon_id", ""}}, false},
        {"a list", "dungeon_start", {{"dungeon_id", List{1}}}, false},
        {"nothing", "dungeon_start", {{"dungeon_id", nullptr}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ga::valid_event(c.name, c.params), c.valid);
    }
    // A refused event only raises the refused count.
    AnalyticsRun run;
    EXPECT_FALSE(run.channel.track("session_end", Dict{{"email", "someone"}}));
    EXPECT_EQ(run.node->refused(), 1);
    EXPECT_TRUE(run.transport.logged.empty());
}

TEST(GameAnalytics, TheDailyTotalRefusesOrdinaryEventsWhileExemptOnesStillPass) {
    AnalyticsRun run;
    auto &c = run.channel;
    // Counted events of many rows, none past its own cap.
    int sent = 0;
    // Each row gives events up to its own cap and `sent` runs on across the rows, so the loop
    // stops at the daily total with no row over its cap. Exempt rows are left out because they
    // would pass even after the total is reached.
    for (const ga::EventRow &row : ga::events()) {
        if (row.exempt)
            continue;
        for (int64_t i = 0; i < row.cap && sent < int(ga::DAILY_CAP); ++i, ++sent)
            ASSERT_TRUE(c.track(row.name)) << row.name << " " << i;
    }
    // Fails if the caps of the counted rows no longer add up to the daily total, since the checks
    // below would then prove nothing.
    ASSERT_EQ(sent, ga::DAILY_CAP);
    EXPECT_FALSE(c.track("trial_start", Dict{{"rank", 1}})) << "the 301st counted event";
    // `stage_milestone` is exempt from the daily total but has a cap of 14 a day of its own, so
    // the fifteenth is refused.
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(c.track("stage_milestone", Dict{{"stage", i}}));
    EXPECT_FALSE(c.track("stage_milestone", Dict{{"stage", 15}})) << "its own cap still holds";
    EXPECT_TRUE(c.track("session_end"));
    // 300 counted, 14 milestones and one `session_end` make 315; the two refused events add
    // nothing.
    EXPECT_EQ(run.node->meta().counts.at("_total"), ga::DAILY_CAP + 15) << "exempt events count all the same";
    // The device's UTC midnight starts new counts.
    run.clock.advance_seconds(86400);
    EXPECT_TRUE(c.track("trial_start", Dict{{"rank", 1}}));
    EXPECT_EQ(run.node->meta().counts.at("_total"), 1);
    // A clock set back a day empties them too.
    for (int i = 0; i < 2; ++i)
        c.track("first_boss_defeated");
    // The cap of this event is two a day, and the loop above used both.
    EXPECT_FALSE(c.track("first_boss_defeated"));
    // The day only has to differ, not to be later: after the step back of 86,400,000 ms the same
    // event passes again.
    run.clock.set_unix_ms(run.clock.unix_ms() - 86400'000.0);
    EXPECT_TRUE(c.track("first_boss_defeated"));
}

TEST(GameAnalytics, ParametersLeaveInTheirCleanForms) {
    struct Case {
        const char *why;
        Value in;
        Value out;
    } cases[] = {
        {"true", true, "1"},          {"false", false, "0"},
        {"a whole number", 12, "12"}, {"a negative whole number", -3, "-3"},
        {"a whole real", 12.0, "12"}, {"a real within rounding of a whole one", 7.0000000000001, "7"},
        {"a real", 2.5, "2.5"},       {"a text", "ember", "ember"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // `stage` is only a carrier here. A whole real loses its point, and a real that rounds to
        // a whole number is written as one, so 7.0000000000001 becomes the text 7.
        EXPECT_EQ(ga::clean(Dict{{"stage", c.in}}).at("stage"), c.out);
    }
    // `value` stays a number, a truth value under it 1 or 0.
    EXPECT_EQ(ga::clean(Dict{{"value", 250}}).at("value"), Value(250));
    EXPECT_EQ(ga::clean(Dict{{"value", true}}).at("value"), Value(1));

    AnalyticsRun run;
    ASSERT_TRUE(
        run.channel.track("spend_virtual_currency",
                          Dict{{"virtual_currency_name", "diamond"}, {"value", 250}, {"system", "summon"}}));
    ASSERT_TRUE(run.channel.track("dungeon_end", Dict{{"dungeon_id", "ember"}, {"first", true}}));
    ASSERT_EQ(run.transport.logged.size(), 2u);
    // The event leaves `track` already clean: `value` is still a number, while the truth value
    // `first` is the text 1.
    EXPECT_EQ(run.transport.logged[0].params.at("value"), Value(250));
    EXPECT_EQ(run.transport.logged[1].params.at("first"), Value("1"));
    ASSERT_EQ(run.node->recent().size(), 2u);
    EXPECT_EQ(run.node->recent().back().params, run.transport.logged[1].params);
}

TEST(GameAnalytics, AtMost400AcceptedEventsAreHeld) {
    AnalyticsRun run;
    // Across days, so the caps never refuse.
    for (int i = 0; i < 450; ++i) {
        run.clock.advance_seconds(86400);
        ASSERT_TRUE(run.channel.track("trial_start", Dict{{"rank", i}}));
    }
    // The oldest go first: of 450 events the first 50 are dropped, ranks 0 to 49, and the front
    // one is rank 50, as text.
    ASSERT_EQ(run.node->recent().size(), ga::HELD_EVENTS);
    EXPECT_EQ(run.node->recent().front().params.at("rank"), Value("50"));
}

TEST(GameAnalytics, IdsAreLowerCasedOrBecomeOther) {
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"dungeon_entry", "dungeon_entry"},
        {"Daily_Double", "daily_double"},
        {"offline bonus", "other"},
        {"", "other"},
        {"x@y", "other"},
        {"ABC123", "abc123"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        // Only capitals are mended. A space or an `@` isn't cut out, which would leave parts of a
        // free text behind; the whole id becomes `other`.
        EXPECT_EQ(ga::id(std::string_view(c.in)), c.out);
    }
    AnalyticsRun run;
    run.channel.ad_offer("Summon_X10", false, 0.0);
    // The step has a space and becomes `other`, while an empty status becomes `none`, so the two
    // can be told apart.
    run.channel.push_prompt("Offer Shown", "");
    run.channel.tutorial("begin", "First_Fight");
    ASSERT_EQ(run.transport.logged.size(), 3u);
    EXPECT_EQ(run.transport.logged[0].params.at("placement"), Value("summon_x10"));
    EXPECT_EQ(run.transport.logged[1].params, (Dict{{"step", "other"}, {"status", "none"}}));
    EXPECT_EQ(run.transport.logged[2].params.at("tutorial_id"), Value("first_fight"));
}

TEST(GameAnalytics, ValueBuckets) {
    struct Case {
        int64_t in;
        const char *offline;
        const char *minutes;
    } cases[] = {
        {-1, "first", "lt1"},       {0, "under_1h", "lt1"},     {59, "under_1h", "lt1"},
        {60, "under_1h", "lt3"},    {299, "under_1h", "lt5"},   {599, "under_1h", "lt10"},
        {3599, "under_1h", "lt60"}, {3600, "h1_4", "60plus"},   {14400, "h4_24", "60plus"},
        {86400, "d1_3", "60plus"},  {259200, "d3_7", "60plus"}, {604800, "d7_plus", "60plus"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        // Both functions take seconds, and a bound belongs to the bucket above it: 3599 is still
        // `under_1h` and `lt60`, 3600 is `h1_4` and `60plus`. The value -1 has an offline bucket
        // of its own, `first`, but counts as under a minute for the other.
        EXPECT_EQ(ga::offline_bucket(c.in), c.offline);
        EXPECT_EQ(ga::minutes_bucket(c.in), c.minutes);
    }
    struct Ms {
        double in;
        const char *out;
    } ms[] = {{0, "lt2s"},       {1999, "lt2s"},    {2000, "s2_5"},    {9999, "s5_10"},
              {19999, "s10_20"}, {39999, "s20_40"}, {89999, "s40_90"}, {90000, "s90_plus"}};
    for (const Ms &c : ms) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ga::ms_bucket(c.in), c.out);
    }
}

// `once` takes its own key beside the event's name, and marks the key only when the event was
// accepted; a mark set before the check would lose the event for good if a cap refused it.
TEST(GameAnalytics, OnceFiresOncePerInstallAndARefusedOneMayComeLater) {
    AnalyticsRun run;
    EXPECT_TRUE(run.channel.once("character_created", "character_created"));
    EXPECT_FALSE(run.channel.once("character_created", "character_created"));
    run.restart();
    EXPECT_FALSE(run.channel.once("character_created", "character_created")) << "kept in the meta file";
    // A one-time event refused by its cap is sent by the next call on a later day.
    ASSERT_TRUE(run.channel.track("first_boss_defeated", Dict{{"stage", 1}}));
    ASSERT_TRUE(run.channel.track("first_boss_defeated", Dict{{"stage", 1}}));
    // The two direct calls used up this event's cap of two, so the refusal comes from the cap and
    // the key `first_boss` stays unmarked.
    EXPECT_FALSE(run.channel.once("first_boss", "first_boss_defeated", Dict{{"stage", 2}}));
    run.clock.advance_seconds(86400);
    EXPECT_TRUE(run.channel.once("first_boss", "first_boss_defeated", Dict{{"stage", 2}}));
}

TEST(GameAnalytics, ThrottledSendsOncePerWindowAndARestartStartsEmpty) {
    AnalyticsRun run;
    auto &c = run.channel;
    EXPECT_TRUE(c.throttled("shop:gear", 300, "shop_open", Dict{{"tab", "gear"}}, 1000.0));
    // 299 s after the last send is too early, while the 300 s tried below is enough: the window is
    // over once its full length has passed.
    EXPECT_FALSE(c.throttled("shop:gear", 300, "shop_open", Dict{{"tab", "gear"}}, 1299.0));
    EXPECT_TRUE(c.throttled("shop:rune", 300, "shop_open", Dict{{"tab", "rune"}}, 1299.0)) << "another key";
    EXPECT_TRUE(c.throttled("shop:gear", 300, "shop_open", Dict{{"tab", "gear"}}, 1300.0));
    // A refused event does not start the gap.
    EXPECT_FALSE(c.throttled("shop:bad", 300, "shop_open", Dict{{"tab", "Bad Tab"}}, 2000.0));
    EXPECT_TRUE(c.throttled("shop:bad", 300, "shop_open", Dict{{"tab", "bad"}}, 2001.0));
    run.restart();
    // Only 1 s after the send at 1300, yet it passes: the throttle times live in memory, unlike
    // the `once` keys in the meta file.
    EXPECT_TRUE(run.channel.throttled("shop:gear", 300, "shop_open", Dict{{"tab", "gear"}}, 1301.0));
    // On the node's device clock.
    EXPECT_TRUE(run.channel.settings_action("rate"));
    EXPECT_FALSE(run.channel.settings_action("rate"));
    run.clock.advance_seconds(10);
    EXPECT_TRUE(run.channel.settings_action("rate"));
    EXPECT_FALSE(run.channel.settings_action("dance"));
}

TEST(GameAnalytics, AdOffersSkipAdFreePlayersAndRepeatOnlyAfterHalfAnHour) {
    AnalyticsRun run;
    EXPECT_FALSE(run.channel.ad_offer("result_x2", true, 0.0));
    // The ad-free refusal at the same moment started no wait, so the first real offer passes.
    EXPECT_TRUE(run.channel.ad_offer("result_x2", false, 0.0));
    EXPECT_FALSE(run.channel.ad_offer("result_x2", false, 1799.0));
    EXPECT_TRUE(run.channel.ad_offer("dungeon_entry", false, 1799.0));
    EXPECT_TRUE(run.channel.ad_offer("result_x2", false, 1800.0));
}

TEST(GameAnalytics, SaveRejectionsSendAClosedReason) {
    for (const char *kind : {"checksum", "validation", "readback", "Could not replace save: disk full"}) {
        SCOPED_TRACE(kind);
        AnalyticsRun run;
        ASSERT_TRUE(run.channel.save_rejected(kind));
        // The three codes have no space and pass unchanged; the error text with spaces is replaced
        // whole.
        const std::string expected =
            std::string_view(kind).find(' ') == std::string_view::npos ? kind : "other";
        EXPECT_EQ(run.transport.of("save_rejected").at(0), (Dict{{"reason", expected}}));
        EXPECT_FALSE(run.channel.save_rejected(kind)) << "at most once in 600 s";
    }
}

TEST(GameAnalytics, OfflineClaimsSpiritsAndReminders) {
    AnalyticsRun run;
    // A negative time away counts as none here and gives `under_1h`; the bucket `first`, which
    // `offline_bucket` has for -1, isn't sent. The second argument only shows as a flag: 100
    // becomes 1.
    EXPECT_TRUE(run.channel.offline_claimed(-5, 0));
    EXPECT_TRUE(run.channel.offline_claimed(7200, 100));
    const auto claims = run.transport.of("offline_reward_claimed");
    ASSERT_EQ(claims.size(), 2u);
    EXPECT_EQ(claims[0], (Dict{{"bonus", "0"}, {"away", "under_1h"}}));
    EXPECT_EQ(claims[1], (Dict{{"bonus", "1"}, {"away", "h1_4"}}));

    // Grade 9 is taken as 5 and a missing grade as 1; the duplicate and the junk text send
    // nothing. The answer 5 therefore comes from the clamped 9, not from the duplicate's 5.
    const List got{Dict{{"result", "new"}, {"grade", 3}}, Dict{{"result", "new"}, {"grade", 9}},
                   Dict{{"result", "new"}}, Dict{{"result", "dup"}, {"grade", 5}}, Value("junk")};
    EXPECT_EQ(run.channel.spirits_bound(got), 5) << "grades clamp to 1..5";
    EXPECT_EQ(run.channel.spirits_bound(List{Dict{{"result", "new"}, {"grade", 3}}}), 3);
    const auto bound = run.transport.of("spirit_bound");
    ASSERT_EQ(bound.size(), 4u);
    EXPECT_EQ(bound[0], (Dict{{"grade", "3"}, {"first_of_grade", "1"}}));
    EXPECT_EQ(bound[1], (Dict{{"grade", "5"}, {"first_of_grade", "1"}}));
    EXPECT_EQ(bound[2], (Dict{{"grade", "1"}, {"first_of_grade", "1"}}));
    // Grade 3 was new in the first call, so the later one is no first; the grades seen are
    // remembered between calls.
    EXPECT_EQ(bound[3], (Dict{{"grade", "3"}, {"first_of_grade", "0"}}));

    // The reminders are on disk at once, so a crash right after still leaves them.
    run.channel.note_reminders(List{List{5, 3600, "title"}, List{2, 60}}, 1000);
    // A second node on the same folder while the first still runs, so what it reads is what was
    // already on disk.
    auto again = std::make_unique<ga::GameAnalytics>(&run.transport, run.clock, run.scratch.files.get());
    ga::Analytics other;
    again->attach(other);
    // Each reminder is kept as its first number and its due time, the delay added to the given
    // 1000: 3600 becomes 4600 and 60 becomes 1060. The title isn't stored.
    EXPECT_EQ(again->meta().reminders, (std::vector<std::pair<int64_t, int64_t>>{{5, 4600}, {2, 1060}}));
}

TEST(GameAnalytics, TutorialStepsAreSentOncePerRun) {
    AnalyticsRun run;
    run.channel.tutorial("step", "forge", 2);
    run.channel.tutorial("step", "forge", 2);
    run.channel.tutorial("step", "forge", 3);
    run.channel.tutorial("skip", "forge", -4);
    run.channel.tutorial("dance", "forge", 1);
    // The repeat of step 2 is dropped and step 3 is new. With the one skip, whose -4 is raised to
    // 0, that makes three events; the unknown `dance` sends none.
    EXPECT_EQ(run.transport.of("tutorial_step").size(), 2u);
    EXPECT_EQ(run.transport.of("tutorial_skip").at(0).at("step"), Value("0"));
    EXPECT_EQ(run.transport.logged.size(), 3u);
}

TEST(GameAnalytics, TheMetaFileKeepsKnownKeysInRangeAndABrokenOneStartsFresh) {
    const int64_t today = 19000;
    // Each entry is judged alone, and a bad one doesn't spoil the rest. Numbers out of range fall
    // to 0, counts keep `_total` and known events with a whole number, `once` keeps known keys
    // that are true, and a reminder must be a pair without a negative time.
    const ga::MetaRead read = ga::read_meta(R"({
        "first_day": 18990, "day": 18999, "last_alive": -5, "ms": 25, "play_s": 1e30,
        "counts": {"_total": 12, "trial_start": 3, "made_up": 4, "stage_stuck": "x"},
        "once": {"character_created": true, "boot:ready": true, "anything": true, "first_boss": false},
        "reminders": [[5, 100], [1], "x", [2, -3]], "secret": "kept?"})",
                                            today);
    EXPECT_FALSE(read.broken);
    const ga::Meta &m = read.meta;
    EXPECT_EQ(m.first_day, 18990);
    EXPECT_EQ(m.day, 18999);
    EXPECT_EQ(m.last_alive, 0) << "out of range";
    EXPECT_EQ(m.ms, 25);
    EXPECT_EQ(m.play_s, 0) << "out of range";
    EXPECT_EQ(m.counts, (std::map<std::string, int64_t, std::less<>>{{"_total", 12}, {"trial_start", 3}}));
    EXPECT_EQ(m.once, (std::set<std::string, std::less<>>{"boot:ready", "character_created"}));
    EXPECT_EQ(m.reminders, (std::vector<std::pair<int64_t, int64_t>>{{5, 100}}));
    EXPECT_FALSE(ga::to_json(m).contains("secret"));

    for (const char *text : {"", "[1,2]", "{not json"}) {
        SCOPED_TRACE(text);
        // A text that isn't a JSON object gives the defaults: the first day is today, and the day
        // -1 stands for no counted day yet.
        const ga::MetaRead bad = ga::read_meta(text, today);
        EXPECT_TRUE(bad.broken);
        EXPECT_EQ(bad.meta.first_day, today);
        EXPECT_EQ(bad.meta.day, -1);
    }

    // On disk: a broken file is logged once, is no first run, and is replaced at the next save.
    AnalyticsRun run;
    EXPECT_TRUE(run.node->first_run());
    // The node goes first, so it can't save over the broken text written below.
    run.node.reset();
    ASSERT_TRUE(run.scratch.files->exists(ga::META_FILE)) << "the defaults are written";
    ASSERT_TRUE(run.scratch.files->write_text(ga::META_FILE, "{broken"));
    log_line::TestSink sink;
    run.start();
    EXPECT_FALSE(run.node->first_run());
    EXPECT_EQ(sink.lines().size(), 1u);
    run.channel.track("trial_start", Dict{{"rank", 2}});
    EXPECT_TRUE(run.node->save_meta());
    // A save writes a `.tmp` file and renames it over the old one; none may be left behind.
    EXPECT_FALSE(run.scratch.files->exists(std::string(ga::META_FILE) + ".tmp"));
    EXPECT_EQ(ga::read_meta(*run.scratch.files->read_text(ga::META_FILE), 0).meta.counts.at("trial_start"),
              1);
}

TEST(GameAnalytics, AMetaFileThatCannotBeWrittenStaysDirty) {
    AnalyticsRun run;
    FaultyFileSystem faulty(*run.scratch.files);
    // Fails the last step of a save, when the new text is already written but not yet in place.
    faulty.fail_on(FaultyFileSystem::Op::Rename, std::string(ga::META_FILE) + ".tmp");
    ga::GameAnalytics node(&run.transport, run.clock, &faulty);
    ga::Analytics channel;
    node.attach(channel);
    channel.track("trial_start", Dict{{"rank", 1}});
    // The node stays dirty after a failed save, so the change can be saved later instead of being
    // forgotten; it is clean only after the save that succeeds.
    EXPECT_FALSE(node.save_meta());
    EXPECT_TRUE(node.dirty());
    faulty.clear();
    EXPECT_TRUE(node.save_meta());
    EXPECT_FALSE(node.dirty());
}

TEST(GameAnalytics, ASignInFailureNeverSendsTheProvidersText) {
    struct Case {
        const char *why;
        Dict reply;
        const char *reason;
        const char *validated;
    } cases[] = {
        {"an account error naming the player",
         {{"ok", false},
          {"error_code", "sign_in_failed"},
          {"error", "Account someone@example.com is disabled"},
          {"message", "someone@example.com"},
          {"validated", true}},
         "other",
         "1"},
        {"the network",
         {{"ok", false}, {"error_code", "timeout"}, {"network", true}, {"validated", false}},
         "network",
         "0"},
        {"the network, by its text",
         {{"ok", false}, {"error", "NetworkException: Jo@x"}},
         "network",
         "unknown"},
        {"no account on the phone",
         {{"ok", false}, {"error_code", "no_credential"}},
         "no_credential",
         "unknown"},
        {"no services", {{"ok", false}, {"error_code", "gms_unavailable"}}, "gms", "unknown"},
        {"cancelled",
         {{"ok", false}, {"cancelled", true}, {"error_code", "Bob@Example.com"}},
         "cancelled",
         "unknown"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        test_support::LoggingTransport transport;
        // Goes straight to the transport with no node. `cancelled` wins over the error code, the
        // network is known by its flag or by the exception's name in the text, and a reply without
        // `validated` gives `unknown` instead of a guessed 0.
        ga::login_failed(transport, "google", c.reply);
        ASSERT_EQ(transport.logged.size(), 1u);
        const Dict &sent = transport.logged[0].params;
        EXPECT_EQ(json::text(sent, "reason"), c.reason);
        EXPECT_EQ(json::text(sent, "validated"), c.validated);
        EXPECT_EQ(json::text(sent, "method"), "google");
        EXPECT_FALSE(sent.contains("error") || sent.contains("msg"));
        // The replies above carry addresses in `error`, `message` and `error_code`, so every value
        // is printed and searched, not only the expected keys.
        for (const auto &[key, value] : sent)
            EXPECT_EQ(json::print(value).text.find('@'), std::string::npos) << key;
    }
    // The other direct events pass the same rules.
    test_support::LoggingTransport transport;
    // Unlike `track`, which refuses a whole event over a personal key, this sends the event
    // without `uid`; free text in `world` still becomes `other`.
    ga::log_direct(transport, "promotion", Dict{{"rank", 3}, {"world", "Some World"}, {"uid", "abc"}});
    EXPECT_EQ(transport.logged.at(0).params, (Dict{{"rank", "3"}, {"world", "other"}}));
}

} // namespace
