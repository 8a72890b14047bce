// The adventure record's check: every counter within its bound, the story a prefix of the chapters,
// each oath run the latest one and consistent with its escrow and the story, and never more than one
// run held between the oath chapters and the cinder mine.

#include "adventure/adventure_schema.h"

#include "game/content_db.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

// Both objects are function statics, so the content is written and packed on the first call and
// the same database serves each later check. The reference returned stays good for the rest of the
// test run, which lets record_valid keep a plain pointer to it.
const ContentDB &record_db() {
    static fixture::Root &root = fixture::kept_root([](fixture::Root &r) {
        fixture::minimal_content(r);
        r.write();
    });
    static ContentDB db(root.pack());
    return db;
}

// Puts the record under the "adventure" key of an otherwise empty state, because the check takes a
// whole state and not the record alone. The reason is copied out whether the check passes or
// fails, and a null pointer means the caller doesn't want it.
bool record_valid(const Dict &adventure, std::string *reason = nullptr) {
    SaveCheck check;
    check.data = &record_db();
    const bool ok = adventure_schema::valid(Dict{{"adventure", adventure}}, check);
    if (reason)
        *reason = check.reason;
    return ok;
}

// Day 20000, three runs so far, the first chapter won and a first attempt at the second in play.
Dict record_in_play() {
    Dict d = adventure_schema::empty();
    d["day"] = 20000;
    d["seq"] = 3;
    d["claimed_run"] = 2;
    d["glow_spent"] = 1;
    d["stock"] = Dict{{"glow", 4}, {"violet", 1}, {"verdigris", 0}};
    d["story"] = List{"oath_01"};
    d["active"] = Dict{{"id", 3},     {"node", "oath_02"},         {"day", 20000},
                       {"escrow", 1}, {"rule", "full_map_draft2"}, {"fingerprint", "abc"}};
    return d;
}

// The same run won and waiting for its diamonds.
Dict record_pending() {
    Dict d = record_in_play();
    // The run is copied out before active is emptied below. In the other order there would be no
    // run left to move to pending.
    Dict run = d["active"].as_object();
    run["outcome"] = "won";
    run["diamond"] = 50;
    d["active"] = Dict{};
    d["pending"] = std::move(run);
    // A pending win needs its chapter already in the story, unlike an active first attempt, which
    // needs it absent.
    d["story"] = List{"oath_01", "oath_02"};
    return d;
}

// A mine run that passes the mine's own rules: area 1, one candle, nothing earned yet.
Dict mine_run(int64_t id, int64_t day) {
    return Dict{{"id", id},
                {"mode", "cinder_mine"},
                {"rule", "mine_catalogue_v3"},
                {"area", 1},
                {"floor", 1},
                {"count", 1},
                {"day", day},
                {"fingerprint", "abc"},
                {"seed", 4},
                {"rng", 4},
                {"rolls", 0},
                {"pity", 0},
                {"elapsed", 0},
                {"seen", List{}},
                {"boxes", List{}},
                {"kills", 0},
                {"kill_stones", Dict{}},
                {"element", "cinderstone"},
                {"scroll", Dict{{"gold", 1.0}, {"xp", 1.0}, {"cube", 1.0}}},
                {"reward", Dict{{"gold", 0},
                                {"xp", 0},
                                {"cubes", 0},
                                {"cinderstone", 0},
                                {"tidestone", 0},
                                {"galestone", 0},
                                {"barrowstone", 0},
                                {"hollow_jade", 0},
                                {"diamond", 0}}}};
}

TEST(AdventureRecord, AStateWithoutTheRecordAndTheEmptyRecordAreValid) {
    SaveCheck check;
    // No content database is set on this check, so a state without the record has to pass without
    // one.
    EXPECT_TRUE(adventure_schema::valid(Dict{}, check));
    EXPECT_TRUE(record_valid(adventure_schema::empty())) << "day and login_day both -1";
    EXPECT_FALSE(adventure_schema::empty().contains("mine"));
    // These two records are the starting points of the tables below. If either failed here, a
    // refusal there would say nothing about the edit under test.
    std::string reason;
    EXPECT_TRUE(record_valid(record_in_play(), &reason)) << reason;
    EXPECT_TRUE(record_valid(record_pending(), &reason)) << reason;
}

// Each case makes one edit to a fresh record_in_play, and limits are tried from both sides where
// that matters: 6 candles reserved pass and 7 fail, login_day 20000 passes against day 20000 and
// 20001 fails.
TEST(AdventureRecord, CountersStopAtTheirBounds) {
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        bool valid;
    };
    // The explicit reference return type matters: without it the lambda would return a copy of the
    // stock, and the edits would never reach the record.
    auto stock = [](Dict &d) -> Dict & { return d["stock"].as_object(); };
    const Case cases[] = {
        {"six candles reserved today", [](Dict &d) { d["glow_spent"] = 6; }, true},
        {"seven candles reserved today", [](Dict &d) { d["glow_spent"] = 7; }, false},
        {"a full candle stock", [&](Dict &d) { stock(d)["glow"] = 1'000'000; }, true},
        {"one candle past the stock cap", [&](Dict &d) { stock(d)["glow"] = 1'000'001; }, false},
        {"a negative violet stock", [&](Dict &d) { stock(d)["violet"] = -1; }, false},
        {"a fourth stock entry", [&](Dict &d) { stock(d)["amber"] = 0; }, false},
        {"violet missing", [&](Dict &d) { stock(d).erase("violet"); }, false},
        {"the last day", [](Dict &d) { d["day"] = 2'932'896; }, true},
        {"a day past 9999", [](Dict &d) { d["day"] = 2'932'897; }, false},
        {"login_day above day", [](Dict &d) { d["login_day"] = 20001; }, false},
        {"login_day on day", [](Dict &d) { d["login_day"] = 20000; }, true},
        {"a whole real count", [](Dict &d) { d["seq"] = 3.0; }, true},
        {"a fraction", [](Dict &d) { d["seq"] = 3.5; }, false},
        {"an infinite revision", [](Dict &d) { d["revision"] = std::numeric_limits<double>::infinity(); },
         false},
        {"a text count", [](Dict &d) { d["revision"] = "3"; }, false},
        {"a revision past the limit", [](Dict &d) { d["revision"] = 1e12 + 1; }, false},
        {"version 2", [](Dict &d) { d["version"] = 2; }, false},
        {"claimed past seq", [](Dict &d) { d["claimed_run"] = 4; }, false},
        {"a story already holding the run's chapter",
         [](Dict &d) {
             // The active run still has escrow 1 on oath_02, so a story that already lists oath_02
             // turns it into a first attempt on a won chapter.
             d["story"] = List{"oath_01", "oath_02"};
         },
         false},
        {"a story that skips the first", [](Dict &d) { d["story"] = List{"oath_02"}; }, false},
        {"a story of ten",
         [](Dict &d) {
             // One entry is added after the full chapter list, which makes the story longer than
             // any prefix can be.
             List ten;
             for (std::string_view c : adventure_schema::CHAPTERS)
                 ten.emplace_back(c);
             ten.emplace_back("oath_01");
             d["story"] = ten;
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one edit can't leak into the next.
        Dict d = record_in_play();
        c.edit(d);
        std::string reason;
        EXPECT_EQ(record_valid(d, &reason), c.valid) << reason;
    }
}

// Escrow ties a run to the story: 1 marks a first attempt on the next chapter, 0 a replay of a won
// one. The cases break that link, the run's id, or its day, one at a time, and the valid ones show
// which fields must change together.
TEST(AdventureRecord, AnOathRunAgreesWithItsEscrowAndTheStory) {
    struct Case {
        const char *name;
        bool pending;
        std::function<void(Dict &)> edit;
        bool valid;
    };
    // Returns the run in place from the slot named by the flag. The flag has to match the case's
    // own pending value, since the other slot of that base record is empty.
    auto run = [](Dict &d, bool pending) -> Dict & { return d[pending ? "pending" : "active"].as_object(); };
    const Case cases[] = {
        {"a run below seq", false, [&](Dict &d) { d["seq"] = 4; }, false},
        {"a run already claimed", false, [&](Dict &d) { d["claimed_run"] = 3; }, false},
        {"a run past the chapter after the story", false, [&](Dict &d) { run(d, false)["node"] = "oath_03"; },
         false},
        {"a run on no chapter", false, [&](Dict &d) { run(d, false)["node"] = "oath_10"; }, false},
        {"another rules revision", false, [&](Dict &d) { run(d, false)["rule"] = "mine_catalogue_v3"; },
         false},
        {"a first attempt on a won chapter", false, [&](Dict &d) { run(d, false)["node"] = "oath_01"; },
         false},
        {"a replay on a won chapter", false,
         [&](Dict &d) {
             // Moving the node back to oath_01 isn't enough, as the case above shows; the escrow
             // must also drop to 0 for the run to count as a replay.
             run(d, false)["node"] = "oath_01";
             run(d, false)["escrow"] = 0;
         },
         true},
        {"a replay of a chapter not won", false, [&](Dict &d) { run(d, false)["escrow"] = 0; }, false},
        {"an escrow of two", false, [&](Dict &d) { run(d, false)["escrow"] = 2; }, false},
        {"today's run with nothing reserved", false, [](Dict &d) { d["glow_spent"] = 0; }, false},
        {"an earlier day's run with nothing reserved", false,
         [&](Dict &d) {
             // glow_spent covers the record's own day only. A run from day 19999 in a record at
             // day 20000 may hold escrow 1 while the counter is 0, but the same counter with a run
             // of day 20000 is refused.
             d["glow_spent"] = 0;
             run(d, false)["day"] = 19999;
         },
         true},
        {"a run after the record's day", false, [&](Dict &d) { run(d, false)["day"] = 20001; }, false},
        {"a fingerprint that is no text", false, [&](Dict &d) { run(d, false)["fingerprint"] = 5; }, false},
        {"a pending replay win", true,
         [&](Dict &d) {
             // Escrow and diamonds change together: 1 goes with a payment and 0 with none. The two
             // cases that follow change only one of them and are refused.
             run(d, true)["escrow"] = 0;
             run(d, true)["diamond"] = 0;
         },
         true},
        {"a pending first win paying nothing", true, [&](Dict &d) { run(d, true)["diamond"] = 0; }, false},
        {"a pending replay paying diamonds", true, [&](Dict &d) { run(d, true)["escrow"] = 0; }, false},
        {"a pending win on a chapter not won", true, [](Dict &d) { d["story"] = List{"oath_01"}; }, false},
        {"a pending run that was lost", true, [&](Dict &d) { run(d, true)["outcome"] = "failed"; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dict d = c.pending ? record_pending() : record_in_play();
        c.edit(d);
        std::string reason;
        EXPECT_EQ(record_valid(d, &reason), c.valid) << reason;
    }
}

TEST(AdventureRecord, EveryPairOfOccupiedRunSlotsIsRefused) {
    // The order matters twice: the values index names, and the inner loop compares them to skip
    // repeats.
    enum Slot { OathActive, OathPending, MineActive, MinePending };
    const char *names[] = {"oath active", "oath pending", "mine active", "mine pending"};
    // Each slot alone passes; the same runs two at a time never do.
    auto record_with = [](std::initializer_list<Slot> slots) {
        Dict d = record_in_play();
        d["active"] = Dict{};
        // With both chapters won, a single story suits the oath run in either slot, because that
        // run is a replay with escrow 0.
        d["story"] = List{"oath_01", "oath_02"};
        // The mine part is attached even when only an oath slot is filled, so those cases also
        // show that empty mine slots don't count as a held run.
        Dict mine = Dict{{"version", 1},
                         {"highest_clear", 0},
                         {"claimed_run", 0},
                         {"active", Dict{}},
                         {"pending", Dict{}}};
        Dict oath{{"id", 3},     {"node", "oath_02"},         {"day", 20000},
                  {"escrow", 0}, {"rule", "full_map_draft2"}, {"fingerprint", "abc"}};
        for (Slot s : slots) {
            if (s == OathActive)
                d["active"] = oath;
            if (s == OathPending) {
                // The outcome and diamonds go on a copy, because the active form of the run
                // carries neither.
                Dict won = oath;
                won["outcome"] = "won";
                won["diamond"] = 0;
                d["pending"] = won;
            }
            if (s == MineActive)
                mine["active"] = mine_run(3, 20000);
            if (s == MinePending) {
                // A failed mine run may wait in pending, while a failed oath run there is refused
                // by the test above.
                Dict done = mine_run(3, 20000);
                done["outcome"] = "failed";
                mine["pending"] = done;
            }
        }
        d["mine"] = mine;
        return d;
    };
    for (Slot a : {OathActive, OathPending, MineActive, MinePending}) {
        SCOPED_TRACE(names[a]);
        std::string reason;
        // Each slot is shown to pass alone first, so a refused pair can't be blamed on a run that
        // was invalid by itself.
        EXPECT_TRUE(record_valid(record_with({a}), &reason)) << reason;
        for (Slot b : {OathActive, OathPending, MineActive, MinePending}) {
            // Skips a slot paired with itself and pairs already tried in the other order, leaving
            // six: OathActive meets three others, OathPending two and MineActive one.
            if (b <= a)
                continue;
            SCOPED_TRACE(names[b]);
            EXPECT_FALSE(record_valid(record_with({a, b})));
        }
    }
}

} // namespace
