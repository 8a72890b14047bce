// An oath chapter from the map to the diamonds: the chapter opens on its gate stage after the one
// before it is won, a first attempt holds one Ash Candle, a win keeps it and owes 50 Diamonds, a loss or
// a recovery gives it back, and every refusal or failed save leaves the record as it was.

#include "adventure/adventure_runtime.h"

#include "adventure/adventure_schema.h"
#include "adventure/cinder_mine_schema.h"
#include "adventure/oath_trial.h"
#include "combat/combat_state.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "save/game_saver.h"
#include "shop/dungeon_keys.h"
#include "support/game_fixture.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace test_support;
namespace ar = adventure_runtime;

// The test catalogue (twenty stages, the adventure's fixed documents) with the shipped hero balance,
// so the hero can fight its battles.
fixture::Root &oath_root() {
    // Built on the first call and shared by every OathWorld afterwards, so it must not be edited;
    // tests that need other content make a Root of their own.
    static fixture::Root &root = fixture::kept_root([](fixture::Root &r) {
        game_content(r);
        r.files["data/balance.json"] = shipped_document("data/balance.json");
        r.write();
    });
    return root;
}

// Keys are printed in sorted order, so equal states give equal text however they were filled. The
// tests compare it before and after a call to show that a refusal or failed save changed nothing
// at all.
std::string oath_canonical(const GameState &game) {
    return json::print_sorted(game.state().view()).text;
}

// A character past stage 3 with three Ash Candles, on day 19675 of the hand clock.
struct OathWorld {
    OathWorld() : f(nullptr, &oath_root().pack()) {
        game = f.make();
        EXPECT_TRUE(json::flag(game->new_game(), "ok"));
        game->state()["highest_stage"] = 20;
        // Clearing 1 to 3 opens oath_01, whose gate is stage 3, but not oath_02, which also needs
        // stage 5 and the first chapter won.
        game->state()["first_clears"] = List{1, 2, 3};
        dungeon_keys::add(game->state(), "glow", 3);
        // A save still running from new_game could otherwise meet the fault that a test sets up
        // next.
        game->saver().wait_for_save();
    }
    // Each call gives a runtime that holds no battle, even while the record has an active run.
    // That is how a test plays an app started again.
    std::unique_ptr<AdventureRuntime> runtime(std::string_view chapter = "oath_01") const {
        return std::make_unique<AdventureRuntime>(*game, chapter);
    }
    // Returns a Dict of its own, so it shows the record at the time of the call; ask again after a
    // begin, settle or claim.
    Dict record() const { return adventure_schema::view(game->state().view()); }
    // Puts an empty record in place on first use and hands out a live reference. Edits made
    // through it skip the runtime's rules, which is how tests reach full counters or unreadable
    // records.
    Dict &edit_record() {
        if (!game->state().contains("adventure"))
            game->state()["adventure"] = adventure_schema::empty();
        return game->state()["adventure"].as_object();
    }
    int64_t glow() const { return dungeon_keys::count(game->state().view(), "glow"); }
    std::string last_event() const { return f.rec.events.empty() ? "" : f.rec.events.back(); }
    void fail_saves() {
        // The fault sits on the write of the save's temporary file. Tests that go on to a retry
        // call f.faulty.clear() first.
        f.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }

    // Declared before game because the game is made from it; members are destroyed in reverse
    // order, so the game goes first.
    GameFixture f;
    std::unique_ptr<GameState> game;
};

// Whole days since 1970, the day on which the fixture's clock stands.
constexpr int64_t TODAY = 19675;

// Opens a first attempt at `chapter` and answers the runtime holding it.
std::unique_ptr<AdventureRuntime> begun(OathWorld &w, std::string_view chapter = "oath_01") {
    auto rt = w.runtime(chapter);
    const Dict q = rt->quote(*w.game);
    const Dict opened = rt->begin(*w.game, q);
    // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a value.
    // After a failure the caller still gets a runtime, but one that may hold no trial.
    EXPECT_TRUE(json::flag(opened, "ok")) << json::text(opened, "message");
    return rt;
}

void win(OathTrial &trial) {
    // One-hit mode keeps the fight short. The loop gives up after 1800 steps of 1/30 second, one
    // minute of battle time, so a fight that never ends fails the test instead of hanging it.
    trial.set_debug_one_hit(true);
    for (int i = 0; i < 1800 && trial.terminal_result().empty(); ++i)
        trial.tick(1.0 / 30.0);
    // This ASSERT leaves only win itself; the calling test carries on.
    ASSERT_EQ(trial.terminal_result(), "won");
}

TEST(OathContent, TheShippedChaptersHoldTheFixedRulesAndReachTheLastGate) {
    static PackFileSystem shipped(DRAVIK_PACK_DIR);
    auto db = std::make_shared<ContentDB>(shipped);
    // The text after << is evaluated only on failure, so front() is not reached with an empty
    // list.
    ASSERT_TRUE(db->errors.empty()) << db->errors.front();
    for (const auto &[id, gate] : ar::GATES) {
        SCOPED_TRACE(std::string(id));
        // Built from content alone, with no game; that is enough to ask whether the chapter is
        // configured and what it is called.
        AdventureRuntime rt(db, nullptr, id);
        EXPECT_TRUE(rt.configured());
        EXPECT_NE(rt.title(), ar::DEFAULT_TITLE) << "each chapter names itself";
        const ar::Chapter *c = ar::chapter(db.get(), id);
        ASSERT_TRUE(c);
        EXPECT_GE(c->dialogue.size(), 3u);
        EXPECT_LE(c->dialogue.size(), 6u);
        for (const std::string *text : {&c->map_node, &c->map_title, &c->after_win, &c->on_failure, &c->hook})
            EXPECT_FALSE(text->empty());
    }
    // The last chapter is fought on a stage the content holds, generated stages included.
    EXPECT_GE(db->max_stage(), ar::gate_of("oath_09"));
    EXPECT_TRUE(db->has_stage(int(ar::gate_of("oath_09"))));
}

TEST(OathContent, OneChangedFixedValueLeavesTheChapterUnconfiguredButLoaded) {
    struct Case {
        const char *name;
        std::string path;
        std::function<void(Dict &)> edit;
        bool configured;
    };
    const std::string first = std::string(ar::CHAPTER_PATHS[0]);
    const std::string entries(ar::ENTRIES_PATH);
    // Each row changes at most one value in one document. The diamonds are compared with a small
    // tolerance: 50.0000000001 still counts as 50, while 51 does not. The entries document is not
    // oath_01's own, yet a wrong value there leaves the chapter unconfigured as well.
    const Case cases[] = {
        {"as written", first, [](Dict &) {}, true},
        {"the diamonds as a real a hair away", first, [](Dict &d) { d["first_win_diamond"] = 50.0000000001; },
         true},
        {"51 diamonds", first, [](Dict &d) { d["first_win_diamond"] = 51; }, false},
        {"another arena", first, [](Dict &d) { d["arena_stage"] = 4; }, false},
        {"another gate", first, [](Dict &d) { d["world_clear_gate"] = 5; }, false},
        {"a login candle", first, [](Dict &d) { d["login_glow"] = 1; }, false},
        {"two candles an entry", first, [](Dict &d) { d["entry_glow"] = 2; }, false},
        {"a paid replay", first, [](Dict &d) { d["replay_reward"] = 5; }, false},
        {"another rule", first, [](Dict &d) { d["rule"] = "mine_catalogue_v3"; }, false},
        {"the next chapter's id", first, [](Dict &d) { d["id"] = "oath_02"; }, false},
        {"another entry revision", entries, [](Dict &d) { d["revision"] = "full_map_draft3"; }, false},
        {"a larger glow cap", entries, [](Dict &d) { d["stock_caps"].as_object()["glow"] = 31; }, false},
        {"a larger spend cap", entries, [](Dict &d) { d["shared_glow_spend_cap"] = 7; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each row, so one edit never adds to the one before. The edit has to come
        // before write(), which puts the documents where the pack reads them.
        fixture::Root root;
        fixture::minimal_content(root);
        c.edit(root.doc(c.path));
        root.write();
        auto db = std::make_shared<ContentDB>(root.pack());
        EXPECT_TRUE(db->errors.empty()) << "a value the rules do not expect never stops start-up";
        AdventureRuntime rt(db, nullptr, "oath_01");
        EXPECT_EQ(rt.configured(), c.configured);
    }
}

TEST(OathContent, AMissingOrBrokenDocumentStopsStartUpNamingIt) {
    struct Case {
        std::string path;
        std::function<void(fixture::Root &)> edit;
        std::string names;
    };
    const std::string fifth(ar::CHAPTER_PATHS[4]);
    const std::string entries(ar::ENTRIES_PATH);
    // Each row names the start of the error it expects: the document's path, then the field when
    // one is to blame. The rows that set a whole file to null expect the path alone.
    const Case cases[] = {
        {fifth, [&](fixture::Root &r) { r.files[fifth] = nullptr; }, fifth + ": "},
        {fifth, [&](fixture::Root &r) { r.doc(fifth)["arena_stage"] = "sixty"; }, fifth + ": arena_stage: "},
        {fifth, [&](fixture::Root &r) { r.doc(fifth).erase("rule"); }, fifth + ": rule: "},
        {fifth,
         [&](fixture::Root &r) {
             // The first line is well formed, so the error has to point at index 1, the bare text
             // where an object belongs.
             r.doc(fifth)["dialogue"] = List{Dict{{"speaker", "Warden"}, {"text", "Hello"}}, "Hello"};
         },
         fifth + ": dialogue[1]: "},
        {fifth,
         [&](fixture::Root &r) {
             r.doc(fifth)["dialogue"] = List{Dict{{"speaker", "Warden"}}};
         },
         fifth + ": dialogue[0].text: "},
        {entries, [&](fixture::Root &r) { r.files[entries] = nullptr; }, entries + ": "},
        {entries, [&](fixture::Root &r) { r.doc(entries)["stock_caps"].as_object().erase("violet"); },
         entries + ": stock_caps.violet: "},
        {std::string(cinder_mine_schema::AREAS_PATH),
         [](fixture::Root &r) { r.files[std::string(cinder_mine_schema::AREAS_PATH)] = nullptr; },
         std::string(cinder_mine_schema::AREAS_PATH) + ": "},
        {std::string(cinder_mine_schema::RULES_PATH),
         [](fixture::Root &r) {
             r.doc(std::string(cinder_mine_schema::RULES_PATH))["units"] = List{1, "two"};
         },
         std::string(cinder_mine_schema::RULES_PATH) + ": units[1]: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names);
        fixture::Root root;
        fixture::minimal_content(root);
        c.edit(root);
        root.write();
        // The errors are taken out into a vector of their own, as the ContentDB is a temporary
        // that is gone after this statement.
        const std::vector<std::string> errors = ContentDB(root.pack()).errors;
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string &e) {
            return e.starts_with(c.names);
        })) << (errors.empty() ? "no error" : errors.front());
    }
}

TEST(OathRuntime, TheDayCountsOnlyFrom2020To9999) {
    OathWorld w;
    struct Case {
        double provided;
        int64_t day;
    };
    // The range includes both ends: 18262 is the first day of 2020 and 2932896 the last day of
    // 9999. One day outside either end, a fraction or a NaN gives -1, the answer for no usable
    // day.
    for (const Case &c : {Case{18'261, -1},
                          {18'262, 18'262},
                          {2'932'896, 2'932'896},
                          {2'932'897, -1},
                          {20'000.5, -1},
                          {std::nan(""), -1}}) {
        SCOPED_TRACE(c.provided);
        AdventureRuntime rt(*w.game, "oath_01", [&] { return c.provided; });
        EXPECT_EQ(rt.day(), c.day);
    }
    EXPECT_EQ(w.runtime()->day(), TODAY) << "the server clock without a provider";
    w.f.clock.set_unix_ms(1e12); // 2001
    // 1e12 milliseconds is day 11574, below 18262, so the server clock is held to the same range
    // as a provider.
    EXPECT_EQ(w.runtime()->day(), -1);
}

TEST(OathRuntime, AChapterOpensOnItsGateAfterThePreviousIsWon) {
    struct Case {
        const char *name;
        std::string_view chapter;
        List clears;
        List story;
        bool unlocked;
    };
    // A chapter needs its own gate stage cleared and, after the first, the chapter before it won.
    // For oath_02 that means 5 in first_clears and oath_01 in the story; either one alone leaves
    // it shut. oath_04 stays shut although its gate 40 is listed as cleared, because this content
    // ends at stage 20.
    const Case cases[] = {
        {"the first chapter needs only stage 3", "oath_01", List{3}, List{}, true},
        {"a clear saved as a whole real", "oath_01", List{1, 3.0}, List{}, true},
        {"stage 3 not cleared", "oath_01", List{1, 2}, List{}, false},
        {"the second without the first won", "oath_02", List{3, 5}, List{}, false},
        {"the second after the first", "oath_02", List{3, 5}, List{"oath_01"}, true},
        {"the second before its gate", "oath_02", List{3}, List{"oath_01"}, false},
        {"a gate past the content's stages", "oath_04", List{40}, List{"oath_01", "oath_02", "oath_03"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OathWorld w;
        w.game->state()["first_clears"] = c.clears;
        w.edit_record()["story"] = c.story;
        EXPECT_EQ(w.runtime(c.chapter)->unlocked(*w.game), c.unlocked);
    }
}

TEST(OathRuntime, AQuoteNamesTheEntryAndItsBuild) {
    OathWorld w;
    auto rt = w.runtime();
    const Dict q = rt->quote(*w.game);
    // Worked out apart from the runtime, from a preview of the same game, so the quote's
    // fingerprint is checked against a second source.
    const std::string fingerprint = w.game->make_preview()->economy().build_hash();
    EXPECT_EQ(fingerprint.size(), 64u);
    // The whole quote is compared, so an extra or missing field fails too. The id is the number
    // the next run will get: no run has been made yet, so it is 1.
    EXPECT_EQ(q, (Dict{{"mode", "oathbound_paths"},
                       {"node", "oath_01"},
                       {"content", "oath_01_stage3_v1"},
                       {"rule", "full_map_draft2"},
                       {"revision", 0},
                       {"day", TODAY},
                       {"id", 1},
                       {"source", "glow"},
                       {"count", 1},
                       {"fingerprint", fingerprint}}));

    // A chapter already in the story is quoted as a replay, which costs no candle.
    w.edit_record()["story"] = List{"oath_01"};
    const Dict replay = rt->quote(*w.game);
    EXPECT_EQ(json::text(replay, "source"), "replay");
    EXPECT_EQ(json::whole(replay, "count"), 0);

    // A trained hero is another build.
    w.game->state()["training"] = Dict{{"attack", 5}};
    EXPECT_NE(json::text(rt->quote(*w.game), "fingerprint"), fingerprint);
}

TEST(OathRuntime, NoQuoteWhileTheMineHoldsARunOrTheClockCannotBeTrusted) {
    struct Case {
        const char *name;
        std::function<void(OathWorld &)> edit;
    };
    const Case cases[] = {
        {"a mine run in play",
         [](OathWorld &w) {
             Dict &d = w.edit_record();
             // The day and the seq of 1 agree with the run below, which has id 1 and today's date.
             // A record at odds with itself would be refused for that instead, as in the last row.
             d["day"] = TODAY;
             d["seq"] = 1;
             Dict mine = cinder_mine_schema::empty();
             mine["active"] = Dict{{"id", 1},
                                   {"mode", "cinder_mine"},
                                   {"rule", "mine_catalogue_v3"},
                                   {"area", 1},
                                   {"floor", 1},
                                   {"count", 1},
                                   {"day", TODAY},
                                   {"fingerprint", "f"},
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
                                   {"scroll", Dict{{"gold", 1}, {"xp", 1}, {"cube", 1}}},
                                   {"reward", cinder_mine_schema::reward_empty_for("mine_catalogue_v3")}};
             d["mine"] = mine;
         }},
        {"a device date before the record's day", [](OathWorld &w) { w.edit_record()["day"] = TODAY + 1; }},
        {"a device date before 2020", [](OathWorld &w) { w.f.clock.set_unix_ms(1e12); }},
        {"a record that fails its check", [](OathWorld &w) { w.edit_record()["glow_spent"] = 9; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OathWorld w;
        auto rt = w.runtime();
        // The same runtime gives a quote before the edit, so the empty one afterwards is the
        // edit's doing.
        ASSERT_FALSE(rt->quote(*w.game).empty());
        c.edit(w);
        EXPECT_TRUE(rt->quote(*w.game).empty());
    }
    OathWorld w;
    w.edit_record()["glow_spent"] = 9;
    // Where quote answers an unreadable record with an empty Dict, snapshot answers with a refusal
    // and a message that can be shown.
    EXPECT_EQ(w.runtime()->snapshot(*w.game), (Dict{{"ok", false}, {"message", ar::UNREADABLE}}));
}

TEST(OathRuntime, BeginHoldsOneCandleAndPausesTheWorld) {
    OathWorld w;
    auto rt = w.runtime();
    const Dict q = rt->quote(*w.game);
    const Dict opened = rt->begin(*w.game, q);
    ASSERT_TRUE(json::flag(opened, "ok")) << json::text(opened, "message");
    EXPECT_EQ(json::text(opened, "message"), "Oath 1 begins.");
    EXPECT_EQ(w.last_event(), "Oath 1 begins.");
    const Dict d = w.record();
    EXPECT_EQ(w.glow(), 2);
    EXPECT_EQ(json::whole(d, "glow_spent"), 1);
    EXPECT_EQ(json::whole(d, "seq"), 1);
    EXPECT_EQ(json::whole(d, "revision"), 1);
    EXPECT_EQ(json::whole(d, "day"), TODAY);
    // The escrow of 1 notes that this run holds a candle, which a loss or a recovery gives back.
    // The fingerprint is copied from the quote and ties the run to the build it was offered for.
    EXPECT_EQ(json::rec(d, "active"), (Dict{{"id", 1},
                                            {"node", "oath_01"},
                                            {"day", TODAY},
                                            {"escrow", 1},
                                            {"rule", "full_map_draft2"},
                                            {"fingerprint", json::text(q, "fingerprint")}}));
    ASSERT_TRUE(rt->trial());
    EXPECT_EQ(rt->trial()->run_id(), 1);
    EXPECT_EQ(rt->trial()->combat().mode, FightMode::Adventure);
    EXPECT_EQ(dungeon_keys::count(rt->trial()->state().view(), "glow"), 3)
        << "the battle copied the stock before";
    EXPECT_TRUE(w.game->combat().paused);
    // Beyond the single fields, the record as a whole has to pass the schema's own check, with the
    // game's content to check against.
    SaveCheck check;
    check.data = w.game->data().get();
    EXPECT_TRUE(adventure_schema::valid(w.game->state().view(), check)) << check.reason;
}

TEST(OathRuntime, BeginRefusesInOrderAndChangesNothing) {
    struct Case {
        const char *name;
        std::function<void(OathWorld &)> edit;
        // Applied to the quote after it was taken.
        std::function<void(OathWorld &, Dict &)> after_quote;
        const char *message;
    };
    // These fill the side a row leaves alone. edit runs before the quote is taken; after_quote
    // runs between the quote and begin, so it makes a quote that was good go stale.
    auto none = [](OathWorld &) {};
    auto keep = [](OathWorld &, Dict &) {};
    const Case cases[] = {
        {"a quote taken on another day", none, [](OathWorld &, Dict &q) { q["day"] = TODAY - 1; },
         ar::REVIEW},
        {"a quote of another build", none,
         [](OathWorld &w, Dict &) {
             w.game->state()["training"] = Dict{{"attack", 5}};
         },
         ar::REVIEW},
        {"a stage reward waiting", none,
         [](OathWorld &w, Dict &) { put_phase(w.game->combat(), "reward_pending"); }, ar::REVIEW},
        {"an oath run of its own",
         [](OathWorld &w) {
             // A won run whose reward is still unclaimed: it blocks a new run although no battle
             // is open.
             Dict &d = w.edit_record();
             d["day"] = TODAY;
             d["seq"] = 1;
             d["story"] = List{"oath_01"};
             d["pending"] = Dict{{"id", 1},
                                 {"node", "oath_01"},
                                 {"day", TODAY},
                                 {"escrow", 0},
                                 {"rule", "full_map_draft2"},
                                 {"fingerprint", "f"},
                                 {"outcome", "won"},
                                 {"diamond", 0}};
         },
         keep, ar::RESOLVE_FIRST},
        {"the run counter at its end", [](OathWorld &w) { w.edit_record()["seq"] = 999'999'999'999; }, keep,
         ar::RESOLVE_FIRST},
        {"the revision at its end", [](OathWorld &w) { w.edit_record()["revision"] = 999'999'999'997; }, keep,
         ar::RESOLVE_FIRST},
        {"no candle", [](OathWorld &w) { dungeon_keys::add(w.game->state(), "glow", -3); }, keep,
         ar::NO_GLOW},
        {"six reserved today",
         [](OathWorld &w) {
             // The world still has three candles, so this refusal comes from the daily limit of
             // six and not from an empty stock.
             w.edit_record()["day"] = TODAY;
             w.edit_record()["glow_spent"] = 6;
         },
         keep, ar::NO_GLOW},
        {"a stage the hero cannot start", [](OathWorld &w) { w.game->state()["highest_stage"] = 1; }, keep,
         ar::CANNOT_START},
        {"a save that fails", none, [](OathWorld &w, Dict &) { w.fail_saves(); }, ar::ENTRY_NOT_SAVED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OathWorld w;
        c.edit(w);
        auto rt = w.runtime();
        Dict q = rt->quote(*w.game);
        // All these states still get a quote. Refusing is begin's work, so it has to check again
        // what may have changed since.
        ASSERT_FALSE(q.empty());
        c.after_quote(w, q);
        const std::string before = oath_canonical(*w.game);
        const int64_t glow = w.glow();
        const Dict refused = rt->begin(*w.game, q);
        EXPECT_FALSE(json::flag(refused, "ok"));
        EXPECT_EQ(json::text(refused, "message"), c.message);
        // The refusal is also announced as an event, with the same text as the returned message.
        EXPECT_EQ(w.last_event(), c.message);
        EXPECT_EQ(oath_canonical(*w.game), before);
        EXPECT_EQ(w.glow(), glow);
        EXPECT_FALSE(rt->trial());
        EXPECT_FALSE(w.game->combat().paused);
    }
}

TEST(OathRuntime, BeginNamesTheFirstOfSeveralReasonsToRefuse) {
    OathWorld w;
    auto rt = w.runtime();
    // Every reason at once; each step mends one and the next reason shows, for a quote taken anew.
    put_phase(w.game->combat(), "reward_pending");
    w.edit_record()["seq"] = 999'999'999'999;
    dungeon_keys::add(w.game->state(), "glow", -3);
    w.game->state()["highest_stage"] = 1;
    // Set up with the other reasons but met last, because the save is tried only once every check
    // has passed.
    w.fail_saves();
    // In the same order as messages: each entry undoes the reason that the message at its index
    // names. Change the two lists together.
    const std::function<void()> mend[] = {
        [&] { put_phase(w.game->combat(), "idle"); },
        [&] { w.edit_record()["seq"] = 0; },
        [&] { dungeon_keys::add(w.game->state(), "glow", 3); },
        [&] { w.game->state()["highest_stage"] = 20; },
        [&] { w.f.faulty.clear(); },
    };
    const char *messages[] = {ar::REVIEW, ar::RESOLVE_FIRST, ar::NO_GLOW, ar::CANNOT_START,
                              ar::ENTRY_NOT_SAVED};
    for (size_t i = 0; i < std::size(messages); ++i) {
        SCOPED_TRACE(messages[i]);
        // Quoting afresh on each pass rules out a stale quote, so the REVIEW answer in the first
        // pass comes from the waiting stage reward.
        EXPECT_EQ(json::text(rt->begin(*w.game, rt->quote(*w.game)), "message"), messages[i]);
        mend[i]();
    }
    // With all five mended the run opens, which shows that no further reason was hidden behind
    // them.
    EXPECT_TRUE(json::flag(rt->begin(*w.game, rt->quote(*w.game)), "ok"));
}

TEST(OathRuntime, ANewDayFreesTheReservationAndAReplayNeedsNoCandle) {
    OathWorld w;
    Dict &d = w.edit_record();
    // Yesterday's six would fill the limit if they still counted. begin moves the record to today
    // and counts from nothing, so one candle is spent afterwards.
    d["day"] = TODAY - 1;
    d["glow_spent"] = 6;
    auto rt = w.runtime();
    ASSERT_TRUE(json::flag(rt->begin(*w.game, rt->quote(*w.game)), "ok"));
    EXPECT_EQ(json::whole(w.record(), "day"), TODAY);
    EXPECT_EQ(json::whole(w.record(), "glow_spent"), 1);

    OathWorld replay;
    Dict &r = replay.edit_record();
    r["day"] = TODAY;
    r["glow_spent"] = 6;
    r["story"] = List{"oath_01"};
    // Takes the stock down to 0, and today's limit is already reached. The replay opens all the
    // same, with an escrow of 0 and glow_spent left at 6.
    dungeon_keys::add(replay.game->state(), "glow", -3);
    auto again = replay.runtime();
    ASSERT_TRUE(json::flag(again->begin(*replay.game, again->quote(*replay.game)), "ok"));
    EXPECT_EQ(json::whole(json::rec(replay.record(), "active"), "escrow"), 0);
    EXPECT_EQ(json::whole(replay.record(), "glow_spent"), 6);
}

TEST(OathRuntime, SettlingWritesTheResultOnceTheBattleEnds) {
    struct Case {
        const char *name;
        std::function<void(OathTrial &)> end;
        int64_t glow, glow_spent;
        bool pending;
    };
    // begin takes the stock from 3 to 2 and counts one as spent. A win leaves it so and sets up a
    // pending reward; losing or leaving brings back 3 and 0.
    const Case cases[] = {
        {"won", [](OathTrial &t) { win(t); }, 2, 1, true},
        {"lost", [](OathTrial &t) { t.finish_stage(false, ""); }, 3, 0, false},
        {"left", [](OathTrial &t) { t.abandon(); }, 3, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OathWorld w;
        auto rt = begun(w);
        ASSERT_TRUE(rt->trial());
        // Settling too early must leave the run alone: the same call succeeds below once the
        // battle has ended.
        const Dict early = rt->settle(*w.game);
        EXPECT_EQ(json::text(early, "message"), ar::NO_FINISHED) << "the battle is still open";
        c.end(*rt->trial());
        const Dict settled = rt->settle(*w.game);
        EXPECT_TRUE(json::flag(settled, "ok"));
        EXPECT_EQ(json::text(settled, "message"), ar::RESULT_SAVED);
        const Dict d = w.record();
        EXPECT_EQ(w.glow(), c.glow);
        EXPECT_EQ(json::whole(d, "glow_spent"), c.glow_spent);
        // One step for begin and one for settle, whatever the outcome.
        EXPECT_EQ(json::whole(d, "revision"), 2);
        EXPECT_TRUE(json::rec(d, "active").empty());
        EXPECT_EQ(json::rec(d, "pending").empty(), !c.pending);
        if (c.pending) {
            // The win only notes the 50 diamonds as owed; they reach the wallet through claim.
            EXPECT_EQ(json::whole(json::rec(d, "pending"), "diamond"), 50);
            EXPECT_EQ(json::text(json::rec(d, "pending"), "outcome"), "won");
            EXPECT_EQ(json::list(d, "story"), (List{"oath_01"}));
        } else {
            EXPECT_TRUE(json::list(d, "story").empty());
        }
        EXPECT_FALSE(rt->trial());
        EXPECT_FALSE(w.game->combat().paused) << "the pause flag as it was before";
        // The first settle let go of the battle, so a second call cannot write the result or give
        // the candle back twice.
        EXPECT_EQ(json::text(rt->settle(*w.game), "message"), ar::NO_FINISHED);
    }
}

TEST(OathRuntime, AFailedSettlementKeepsTheBattleForARetry) {
    OathWorld w;
    auto rt = begun(w);
    win(*rt->trial());
    // Taken after the win and before settling, so it still holds the active run and its candle,
    // the state a failed save has to leave in place.
    const std::string before = oath_canonical(*w.game);
    w.fail_saves();
    EXPECT_EQ(json::text(rt->settle(*w.game), "message"), ar::RESULT_NOT_SAVED);
    EXPECT_EQ(oath_canonical(*w.game), before);
    // The won battle is kept, so the retry can write its result without a second fight, and the
    // world stays paused until then.
    ASSERT_TRUE(rt->trial());
    EXPECT_TRUE(w.game->combat().paused);
    w.f.faulty.clear();
    EXPECT_EQ(json::text(rt->settle(*w.game), "message"), ar::RESULT_SAVED);
    EXPECT_EQ(json::whole(json::rec(w.record(), "pending"), "diamond"), 50);
}

TEST(OathRuntime, AnotherGamesSettlementOrAnotherChaptersRunIsNoFinishedEncounter) {
    OathWorld w;
    auto rt = begun(w);
    rt->trial()->abandon();
    OathWorld other;
    // The runtime's battle was opened for w.game; the other world has no such run in its record.
    EXPECT_EQ(json::text(rt->settle(*other.game), "message"), ar::NO_FINISHED);
    // The trial still carries run 1 while the record now says 7, and a result is written only for
    // the run the record names.
    w.edit_record()["active"].as_object()["id"] = 7;
    EXPECT_EQ(json::text(rt->settle(*w.game), "message"), ar::NO_FINISHED)
        << "the record no longer holds the run";
}

TEST(OathRuntime, RecoveryReturnsTheCandleOfAnInterruptedRun) {
    OathWorld w;
    { begun(w); } // the app stopped during the battle
    ASSERT_EQ(w.glow(), 2);
    // Another chapter's runtime can recover the run, because the candle is held in the shared
    // record and not by the chapter.
    auto later = w.runtime("oath_02");
    // recover takes the revision the caller was shown. begin raised it to 1, so 0 is out of date
    // and nothing is given back.
    EXPECT_EQ(json::text(later->recover(*w.game, 0), "message"), ar::NO_INTERRUPTED)
        << "a revision not shown";

    const std::string before = oath_canonical(*w.game);
    w.fail_saves();
    EXPECT_EQ(json::text(later->recover(*w.game, 1), "message"), ar::RECOVERY_NOT_SAVED);
    EXPECT_EQ(oath_canonical(*w.game), before);
    w.f.faulty.clear();

    const Dict back = later->recover(*w.game, 1);
    EXPECT_TRUE(json::flag(back, "ok"));
    EXPECT_EQ(json::text(back, "message"), ar::RECOVERED);
    EXPECT_EQ(w.glow(), 3);
    EXPECT_EQ(json::whole(w.record(), "glow_spent"), 0);
    EXPECT_EQ(json::whole(w.record(), "revision"), 2);
    EXPECT_TRUE(json::rec(w.record(), "active").empty());
    // The revision is the current one this time, but no run is active any more, so the candle
    // cannot come back twice.
    EXPECT_EQ(json::text(later->recover(*w.game, 2), "message"), ar::NO_INTERRUPTED);

    OathWorld held;
    auto rt = begun(held);
    // Revision 1 is right here too. The refusal comes from the runtime still holding the battle,
    // which has to end through settle.
    EXPECT_EQ(json::text(rt->recover(*held.game, 1), "message"), ar::NO_INTERRUPTED)
        << "its battle is still held";
}

TEST(OathRuntime, ClaimingPaysThePendingDiamondsWhenTheyFit) {
    struct Case {
        const char *name;
        int64_t escrow, wallet, revision;
        bool fail_save;
        const char *message;
        int64_t wallet_after;
    };
    // The wallet holds at most 1000000000000. From 999999999950 the 50 diamonds land exactly on
    // that limit; from 999999999960 they would pass it by 10, so nothing is paid and the reward
    // keeps waiting.
    const Case cases[] = {
        {"a first win", 1, 10, 5, false, "Story reward claimed: 50 Diamond.", 60},
        {"a replay win", 0, 10, 5, false, "Story reward claimed: 0 Diamond.", 10},
        {"a wallet with just room", 1, 999'999'999'950, 5, false, "Story reward claimed: 50 Diamond.",
         1'000'000'000'000},
        {"a wallet without room", 1, 999'999'999'960, 5, false, ar::MAKE_ROOM, 999'999'999'960},
        {"a revision not shown", 1, 10, 4, false, ar::NO_REWARD, 10},
        {"a save that fails", 1, 10, 5, true, ar::REWARD_NOT_SAVED, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OathWorld w;
        Dict &d = w.edit_record();
        d["day"] = TODAY;
        d["seq"] = 2;
        d["revision"] = 5;
        // escrow sets both sides of the run: 1 is a first win with a candle spent and 50 diamonds
        // owed, 0 a replay with neither.
        d["glow_spent"] = c.escrow;
        d["story"] = List{"oath_01", "oath_02"};
        d["pending"] = Dict{{"id", 2},
                            {"node", "oath_02"},
                            {"day", TODAY},
                            {"escrow", c.escrow},
                            {"rule", "full_map_draft2"},
                            {"fingerprint", "f"},
                            {"outcome", "won"},
                            {"diamond", 50 * c.escrow}};
        json::rec_mut(w.game->state(), "wallets")["diamond"] = c.wallet;
        const std::string before = oath_canonical(*w.game);
        if (c.fail_save)
            w.fail_saves();
        // The reward was won in oath_02 and is claimed through oath_05's runtime, since it waits
        // in the record that all chapters share.
        const Dict claimed = w.runtime("oath_05")->claim(*w.game, c.revision);
        EXPECT_EQ(json::text(claimed, "message"), c.message);
        EXPECT_EQ(json::whole(json::rec(w.game->state().view(), "wallets"), "diamond"), c.wallet_after);
        // A replay's claim of 0 diamonds goes through in full as well: it clears the pending
        // result, notes run 2 as claimed and raises the revision from 5 to 6.
        if (json::flag(claimed, "ok")) {
            EXPECT_TRUE(json::rec(w.record(), "pending").empty());
            EXPECT_EQ(json::whole(w.record(), "claimed_run"), 2);
            EXPECT_EQ(json::whole(w.record(), "revision"), 6);
        } else {
            EXPECT_EQ(oath_canonical(*w.game), before);
        }
    }
}

TEST(OathTrialGate, OnlyAPublishedGateStageOpensABattle) {
    OathWorld w;
    int events = 0;
    // Counts through a reference to events, which is declared first and so outlives the
    // connection.
    ScopedConnection heard = w.game->event().connect([&](const std::string &) { ++events; });
    // Stage 4 is in the content but lies between the gates 3 and 5; stage 40 is oath_04's gate but
    // lies past the content's last stage. Either lack is enough to refuse.
    for (int64_t stage : {4, 40}) {
        SCOPED_TRACE(stage);
        OathTrial trial(w.game->services(), w.game->data());
        EXPECT_EQ(trial.prepare_oath(*w.game, 1, stage),
                  (Dict{{"ok", false}, {"message", "This story arena is not published."}}));
        EXPECT_EQ(trial.combat().phase(), FightPhase::Idle);
    }
    EXPECT_EQ(events, 0) << "the refusal is told to no one";
    OathTrial trial(w.game->services(), w.game->data());
    // Stage 5 opens although this world has not won oath_01, so prepare_oath does not ask the
    // unlock rule. The run number 9 is taken from the caller as it is.
    EXPECT_TRUE(json::flag(trial.prepare_oath(*w.game, 9, 5), "ok"));
    EXPECT_EQ(trial.run_id(), 9);
    EXPECT_EQ(trial.combat().mode, FightMode::Adventure);
}

} // namespace
