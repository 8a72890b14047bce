// The guide quests over inline documents and a new character of the shipped content: the endless
// chain's rows (the list, then its last five rows grown block by block, with the crit caps and a far
// block that saturates instead of overflowing), the document's checks, the current task's progress
// per kind, the lifetime counters, the claim (paid up to the wallet cap, the next counted task
// starting from the count of the moment) and a claim whose save fails leaving everything as it was
// with nothing reported, and the saved record's check.

#include "quests/guide_quests.h"

#include "shop/ad_items.h"
#include "support/analytics_recorder.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

using test_support::GameFixture;
namespace gq = guide_quests;

namespace {

// Runs small inline documents through read and step_def, and a live game through current, bump,
// claim and valid. The game's progress sits in one record under gq::KEY, which holds the step, the
// base count, a revision and the counters; it is absent until something is counted or claimed.
// Counted tasks measure a counter against the base, while fact tasks such as level or stage read
// the game state directly. A claim pays diamonds, moves the step on and sets the base for the next
// task, and the tests follow that record from call to call.
const std::string GUIDE_TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

// The text must be a valid JSON object, since get_object is called on it even after the
// expectation has failed. Faults in the content itself come back in errors, for tests that expect
// them.
gq::Document guide_doc(const char *text, std::vector<std::string> &errors) {
    json::Parsed parsed = json::parse(text);
    EXPECT_TRUE(parsed.ok() && parsed.value.is_object()) << text;
    return gq::read(parsed.value.get_object(), errors);
}

// For documents that must load cleanly. errors.front() is evaluated only when the expectation
// fails, and then the list has at least one entry.
gq::Document guide_doc(const char *text) {
    std::vector<std::string> errors;
    gq::Document d = guide_doc(text, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return d;
}

// Twelve rows, positions 0 to 11; the last five (7 to 11) repeat.
const char *TWELVE = R"({"steps": [
    {"kind": "kill", "need": 5, "reward": 10}, {"kind": "level", "need": 2, "reward": 10},
    {"kind": "use_skill", "need": 3, "reward": 10}, {"kind": "adventure", "need": 25, "reward": 10},
    {"kind": "ad", "need": 1, "reward": 10}, {"kind": "equip_weapon", "need": 1, "reward": 10},
    {"kind": "promotion", "need": 1, "reward": 10},
    {"kind": "stage", "need": 40, "reward": 300}, {"kind": "kill", "need": 10, "reward": 20},
    {"kind": "level", "need": 100, "reward": 30}, {"kind": "train_attack", "need": 1000, "reward": 40},
    {"kind": "summon_weapon", "need": 1, "reward": 50}],
  "labels": {"kill": "Defeat %d enemies", "equip_weapon": "Equip a weapon"},
  "routes": {"level": 5}})";

// Crit rows in the repeat block.
const char *CRITS = R"({"steps": [
    {"kind": "kill", "need": 1, "reward": 0}, {"kind": "train_crit_chance", "need": 900, "reward": 0},
    {"kind": "train_crit_multiplier", "need": 9500, "reward": 0}, {"kind": "kill", "need": 1, "reward": 0},
    {"kind": "kill", "need": 1, "reward": 0}], "labels": {}, "routes": {}})";

struct Guide {
    Guide() {
        game = f.make();
        // Transaction saves run synchronously here, so a failing write shows in the result of the
        // very claim that caused it.
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
    }
    // Writable access for cases that build a record by hand. Tests that check for the absence of a
    // record look with contains or gq::view instead.
    Dict &record() { return game->state().rec_mut(gq::KEY); }
    int64_t diamonds() const { return json::whole(json::rec(game->state(), "wallets"), "diamond"); }
    // Declared before game, so the fixture is there for f.make() and outlives the game it made.
    GameFixture f;
    std::unique_ptr<GameState> game;
};

} // namespace

// For an index past the list of 12, the block is (index - 12) / 5 + 1 and the row is 7 + (index -
// 12) % 5; step 18 is block 2, row 8. The reward grows by 250 a block and a stage need by 30.
// Other needs are multiplied by 1.1 per block and rounded up once at the end: 10 becomes 13.31 and
// so 14 in block 3, where rounding in every block would give 15.
TEST(GuideQuestChain, ListRowsThenTheLastFiveRepeatGrownByBlock) {
    const gq::Document d = guide_doc(TWELVE);
    const gq::Document crits = guide_doc(CRITS);
    // The index is 50,008. Less the 12 list rows that is 49,996, which is 9,999 full blocks and a
    // remainder of 1, hence block 10,000 and position 8, the kill row.
    const int64_t FAR = 12 + 5 * 9'999 + 1; // block 10,000, the first repeated kill row
    struct Case {
        const char *what;
        const gq::Document *doc;
        int64_t index;
        const char *kind;
        int64_t need, reward;
    } cases[] = {
        {"a list row as it is", &d, 3, "adventure", 25, 10},
        {"the last list row", &d, 11, "summon_weapon", 1, 50},
        {"step 12 copies position 7 in block 1: stage + 30", &d, 12, "stage", 70, 550},
        {"step 16 copies position 11 in block 1", &d, 16, "summon_weapon", 2, 300},
        {"step 17 copies position 7 in block 2", &d, 17, "stage", 100, 800},
        {"need 10, block 1", &d, 13, "kill", 11, 270},
        {"need 10, block 2", &d, 18, "kill", 13, 520},
        {"need 10, block 3", &d, 23, "kill", 14, 770},
        {"need 10, block 4", &d, 28, "kill", 15, 1020},
        {"need 10, block 5", &d, 33, "kill", 17, 1270},
        {"need 100, block 1 (just above 110 in floating point)", &d, 14, "level", 111, 280},
        {"need 100, block 2", &d, 19, "level", 122, 530},
        {"need 100, block 3", &d, 24, "level", 134, 780},
        {"need 100, block 4", &d, 29, "level", 147, 1030},
        {"need 100, block 5", &d, 34, "level", 162, 1280},
        {"need 1000, block 1", &d, 15, "train_attack", 1100, 290},
        {"need 1000, block 2", &d, 20, "train_attack", 1211, 540},
        {"need 1000, block 3", &d, 25, "train_attack", 1332, 790},
        {"need 1000, block 4", &d, 30, "train_attack", 1465, 1040},
        {"need 1000, block 5", &d, 35, "train_attack", 1611, 1290},
        {"need 1 gives 2 in block 3", &d, 12 + 5 * 2 + 4, "summon_weapon", 2, 50 + 250 * 3},
        {"crit chance stops at 1000", &crits, 5 + 1 + 5 * 3, "train_crit_chance", 1000, 250 * 4},
        {"crit chance below its cap grows (900 × 1.1 is just above 990)", &crits, 6, "train_crit_chance", 991,
         250},
        {"crit multiplier stops at 10000", &crits, 7, "train_crit_multiplier", 10000, 250},
        {"block 10,000 saturates at 2^53", &d, FAR, "kill", gq::GROWN_MAX, 20 + 250 * 10'000},
        {"the last index saturates its stage and reward", &d, gq::GROWN_MAX, "stage", gq::GROWN_MAX,
         gq::GROWN_MAX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Computed from the index alone, without walking the blocks before it or touching a game,
        // so the far rows cost no more than the near ones.
        const gq::Step s = gq::step_def(*c.doc, c.index);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.need, c.need);
        EXPECT_EQ(s.reward, c.reward);
    }
    EXPECT_TRUE(gq::step_def(gq::Document{}, 4).kind.empty()) << "no document, no row";
}

// A single fault is enough to reject the document: loaded stays false and no steps are kept, even
// if some rows were readable. Labels and routes are checked as strictly as the rows.
TEST(GuideQuestChain, ABrokenDocumentNamesItsFaultAndLoadsNothing) {
    struct Case {
        const char *what;
        const char *text;
        const char *error;
    } cases[] = {
        {"no steps", R"({"labels": {}, "routes": {}})", "steps: missing"},
        {"four rows", R"({"steps": [{"kind":"kill","need":1,"reward":1},{"kind":"kill","need":1,"reward":1},
            {"kind":"kill","need":1,"reward":1},{"kind":"kill","need":1,"reward":1}], "labels": {}, "routes": {}})",
         "fewer than 5 rows"},
        {"an unknown kind",
         R"({"steps": [{"kind":"dance","need":1,"reward":1}], "labels": {}, "routes": {}})",
         "steps[0].kind: not a task kind"},
        {"a need out of range",
         R"({"steps": [{"kind":"kill","need":-1,"reward":1}], "labels": {}, "routes": {}})", "steps[0].need"},
        {"no labels", R"({"steps": [], "routes": {}})", "labels: missing"},
        {"a label with two fills", R"({"steps": [], "labels": {"kill": "%d of %d"}, "routes": {}})",
         "labels.kill"},
        {"a label with %s", R"({"steps": [], "labels": {"kill": "Kill %s"}, "routes": {}})", "labels.kill"},
        {"a route that is no page", R"({"steps": [], "labels": {}, "routes": {"kill": 2.5}})", "routes.kill"},
        {"no routes", R"({"steps": [], "labels": {}})", "routes: missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        const gq::Document d = guide_doc(c.text, errors);
        EXPECT_FALSE(d.loaded);
        EXPECT_TRUE(d.steps.empty());
        // Some of these texts have more than one fault; the one without labels, for example, also
        // has too few rows. The expected error therefore only has to be among those reported, and
        // it must start with the document's path.
        bool named = false;
        for (const std::string &e : errors)
            named = named || (e.find(c.error) != std::string::npos && e.starts_with(gq::PATH));
        EXPECT_TRUE(named) << (errors.empty() ? "no error" : errors.front());
    }
    // Fractional needs and rewards are accepted and cut, 7.9 to 7 and 3.5 to 3, whereas a
    // fractional route is an error. The five rows are the smallest list that loads.
    const gq::Document cut = guide_doc(R"({"steps": [{"kind":"kill","need":7.9,"reward":3.5},
        {"kind":"kill","need":1,"reward":1},{"kind":"kill","need":1,"reward":1},
        {"kind":"kill","need":1,"reward":1},{"kind":"kill","need":1,"reward":1}], "labels": {}, "routes": {}})");
    ASSERT_TRUE(cut.loaded);
    EXPECT_EQ(cut.steps[0].need, 7) << "cut toward zero";
    EXPECT_EQ(cut.steps[0].reward, 3);
}

TEST(GuideQuestTask, ProgressByKindFromTheSavedFacts) {
    Guide g;
    const gq::Document d = guide_doc(TWELVE);
    GameState &game = *g.game;
    // No dungeon gate or hunt region opens for a new character.
    ASSERT_FALSE(gq::adventure_open(game));
    EXPECT_FALSE(game.state().contains(gq::KEY)) << "a new character has no record yet";
    // Without a record the chain starts at step 0, and the label's %d is filled with the need.
    const gq::Task first = gq::current(game, d);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.text, "Defeat 5 enemies");
    EXPECT_FALSE(game.state().contains(gq::KEY)) << "reading makes no record";

    struct Case {
        const char *what;
        int64_t step;
        std::function<void(GameState &)> set;
        // The value of a counted task is its counter less the base, so 9 kills over a base of 6
        // show 3, and over a base of 12 they show -3. It is cut only at the top, to the need: 20
        // kills for a need of 5 show 5.
        int64_t need, value;
        bool done;
        // A kind without a label shows its bare need, such as "2" for level, and a label without
        // %d is used as it stands. A kind without a route gets 0.
        const char *text;
        int64_t route;
    } cases[] = {
        {"a kill task counts from its base", 0,
         [](GameState &s) {
             gq::bump(s.state(), "kill", 9);
             s.state().rec_mut(gq::KEY)["base"] = 6;
         },
         5, 3, false, "Defeat 5 enemies", 0},
        {"a count below its base shows negative progress", 0,
         [](GameState &s) {
             gq::bump(s.state(), "kill", 9);
             s.state().rec_mut(gq::KEY)["base"] = 12;
         },
         5, -3, false, "Defeat 5 enemies", 0},
        {"past the need the value stops at it", 0, [](GameState &s) { gq::bump(s.state(), "kill", 20); }, 5,
         5, true, "Defeat 5 enemies", 0},
        {"level reads the hero's level and its route", 1, [](GameState &s) { s.state()["level"] = 2; }, 2, 2,
         true, "2", 5},
        {"an adventure task asks at most 10 and is done while nothing is open", 3, [](GameState &) {}, 10, 10,
         true, "10", 0},
        {"an advert task counts the blessings' watches", 4, [](GameState &s) { ad_items::count_watch(s); }, 1,
         1, true, "1", 0},
        {"an empty selection is no equipped weapon", 5,
         [](GameState &s) {
             json::rec_mut(s.state().rec_mut("equipment_collection"), "equipped")["weapon"] = "";
         },
         1, 0, false, "Equip a weapon", 0},
        {"a started trial counts as promotion", 6, [](GameState &s) { gq::bump(s.state(), "trial"); }, 1, 1,
         true, "1", 0},
        {"a repeated stage row reads the best stage", 12,
         [](GameState &s) { s.state()["highest_stage"] = 69; }, 70, 69, false, "70", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one game, so the guide record and the advert record, where the watches
        // are counted, are dropped before each. Other edits, such as the level, stay behind, and a
        // new case must not depend on their starting values.
        g.game->state().erase(gq::KEY);
        g.game->state().erase("ad_items");
        // The view of an empty state is the default record, which gives every case zero counters
        // and a base of 0 before its step is set.
        g.record() = gq::view(Dict{});
        g.record()["step"] = c.step;
        c.set(game);
        const gq::Task t = gq::current(game, d);
        EXPECT_TRUE(t.known);
        EXPECT_EQ(t.index, c.step);
        EXPECT_EQ(t.need, c.need);
        EXPECT_EQ(t.value, c.value);
        EXPECT_EQ(t.done, c.done);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.route, c.route);
    }
}

TEST(GuideQuestCounters, BumpMakesTheRecordCountsAndStopsAtItsBound) {
    Guide g;
    SavedState &state = g.game->state();
    // Two casts of the same skill count as 2: the counter adds up casts, not different skills.
    gq::count_kill(*g.game, 1);
    gq::count_cast(*g.game, "skill_a");
    gq::count_cast(*g.game, "skill_a");
    EXPECT_EQ(gq::counter(state, "kill"), 1);
    EXPECT_EQ(gq::counter(state, "use_skill"), 2);
    EXPECT_EQ(json::whole(gq::view(state), "version"), 1);
    SaveCheck check;
    EXPECT_TRUE(gq::valid(state, check)) << check.reason;

    // A negative amount leaves the counter at 0, so a count never falls through bump.
    gq::bump(state, "adventure", -4);
    EXPECT_EQ(gq::counter(state, "adventure"), 0) << "nothing is taken away";
    // One below the bound plus a whole bound more would almost double it. The count has to stop at
    // COUNTER_MAX, because a larger value would make the saved record invalid.
    gq::bump(state, "adventure", gq::COUNTER_MAX - 1);
    gq::bump(state, "adventure", gq::COUNTER_MAX);
    EXPECT_EQ(gq::counter(state, "adventure"), gq::COUNTER_MAX);
    EXPECT_TRUE(gq::valid(state, check)) << "a counter at its bound stays valid: " << check.reason;

    // The advert counter is read from the blessings' own record, so it moves with count_watch and
    // ignores what bump writes under the same name.
    EXPECT_EQ(gq::counter(state, "ad"), 0);
    ad_items::count_watch(*g.game);
    ad_items::count_watch(*g.game);
    EXPECT_EQ(gq::counter(state, "ad"), 2) << "the blessings' lifetime watches";
    gq::bump(state, "ad", 5);
    EXPECT_EQ(gq::counter(state, "ad"), 2) << "the stored entry is not what is read";
}

// This test uses the shipped chain, so need and reward are read from it, not written out. The
// ASSERTs on the kinds pin the order kill, level, use_skill that the steps below depend on; a
// reordered chain stops here rather than failing on a confusing number.
TEST(GuideQuestClaim, PaysMovesOnAndCountsTheNextTaskFromNow) {
    Guide g;
    GameState &game = *g.game;
    const gq::Document &d = gq::doc(game);
    ASSERT_TRUE(d.loaded) << "the shipped chain";
    ASSERT_EQ(gq::step_def(d, 0).kind, "kill");
    const int64_t need = gq::step_def(d, 0).need, reward = gq::step_def(d, 0).reward;
    const Dict early = gq::claim(game);
    EXPECT_FALSE(json::flag(early, "ok"));
    EXPECT_EQ(json::text(early, "message"), "Not finished yet.");
    EXPECT_FALSE(game.state().contains(gq::KEY)) << "a refusal changes nothing";

    test_support::AnalyticsRecorder earned(game);
    gq::bump(game.state(), "kill", need);
    // Casts made while the kill task is still current. They must not count toward the later cast
    // task, which is why that task's base is 7 and its value 0 at the end.
    gq::bump(game.state(), "use_skill", 7);
    const int64_t before = g.diamonds();
    const Dict paid = gq::claim(game);
    ASSERT_TRUE(json::flag(paid, "ok")) << json::text(paid, "message");
    EXPECT_EQ(json::text(paid, "message"), "+" + std::to_string(reward) + " Diamonds");
    EXPECT_EQ(g.diamonds() - before, reward);
    ASSERT_EQ(earned.events.size(), 1u);
    EXPECT_EQ(earned.events[0], "earn diamond " + std::to_string(reward) + " guide");
    const Dict rec = gq::view(game.state());
    EXPECT_EQ(json::whole(rec, "step"), 1);
    EXPECT_EQ(json::whole(rec, "revision"), 1);
    ASSERT_EQ(gq::step_def(d, 1).kind, "level");
    EXPECT_EQ(json::whole(rec, "base"), 0) << "a fact task has no base";

    // A full wallet: the claim still moves on and the wallet stays at its ceiling.
    game.state()["level"] = gq::step_def(d, 1).need;
    // Room for a single diamond: the balance ends at the cap and the analytics event reports 1,
    // not the full reward.
    json::rec_mut(game.state(), "wallets")["diamond"] = GameState::CURRENCY_CAP - 1;
    const Dict capped = gq::claim(game);
    ASSERT_TRUE(json::flag(capped, "ok"));
    EXPECT_EQ(g.diamonds(), GameState::CURRENCY_CAP);
    EXPECT_EQ(earned.events.back(), "earn diamond 1 guide") << "only what reached the wallet";
    EXPECT_EQ(json::whole(gq::view(game.state()), "step"), 2);
    ASSERT_EQ(gq::step_def(d, 2).kind, "use_skill");
    EXPECT_EQ(json::whole(gq::view(game.state()), "base"), 7)
        << "the cast task starts at the count of the claim";
    EXPECT_EQ(gq::current(game).value, 0);
}

TEST(GuideQuestClaim, AFailedSaveChangesNothingAndReportsNothing) {
    Guide g;
    GameState &game = *g.game;
    // Meant to be far more kills than the first task needs, so that the claim fails over its save
    // and not over its progress.
    gq::bump(game.state(), "kill", 1000);
    test_support::AnalyticsRecorder earned(game);
    // Taken after the kills are counted, so the state to return to includes the finished task.
    const Dict before = game.state();
    g.f.faulty.fail_on(FaultyFileSystem::Op::Write, GUIDE_TMP);
    const Dict failed = gq::claim(game);
    EXPECT_FALSE(json::flag(failed, "ok"));
    EXPECT_EQ(json::text(failed, "message"), "The reward could not be saved.");
    // Both states are printed with sorted keys, so the comparison is over content and not over the
    // order of the entries.
    EXPECT_EQ(json::print_sorted(Value(game.state().view())).text, json::print_sorted(Value(before)).text);
    EXPECT_TRUE(earned.events.empty());
    // With the fault gone the same claim succeeds, which shows that the failed attempt did not use
    // up the task.
    g.f.faulty.clear();
    EXPECT_TRUE(json::flag(gq::claim(game), "ok")) << "the same claim goes through once saving works";
}

// The step and the base must be whole and not negative, while a counter may be fractional as long
// as it lies between 0 and its bound. Each record is checked alone in an otherwise empty state, so
// no other part of a save can affect the result.
TEST(GuideQuestRecord, TheSavedRecordsCheck) {
    struct Case {
        const char *what;
        Value record;
        bool ok;
    } cases[] = {
        {"the default", Value(gq::view(Dict{})), true},
        {"a fractional counter",
         json::parse(R"({"version":1,"step":3,"base":0,"revision":3,"counters":{"kill":3.5}})").value, true},
        {"a step of 2.5",
         json::parse(R"({"version":1,"step":2.5,"base":0,"revision":0,"counters":{}})").value, false},
        {"a negative base",
         json::parse(R"({"version":1,"step":0,"base":-1,"revision":0,"counters":{}})").value, false},
        {"another version",
         json::parse(R"({"version":2,"step":0,"base":0,"revision":0,"counters":{}})").value, false},
        {"counters that are no record",
         json::parse(R"({"version":1,"step":0,"base":0,"revision":0,"counters":[]})").value, false},
        {"a negative counter",
         json::parse(R"({"version":1,"step":0,"base":0,"revision":0,"counters":{"kill":-1}})").value, false},
        {"a counter past its bound",
         json::parse(R"({"version":1,"step":0,"base":0,"revision":0,"counters":{"kill":2e12}})").value,
         false},
        {"no record", Value("guide"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SaveCheck check;
        EXPECT_EQ(gq::valid(Dict{{gq::KEY, c.record}}, check), c.ok) << check.reason;
    }
    SaveCheck check;
    EXPECT_TRUE(gq::valid(Dict{}, check)) << "absent is valid";
}
