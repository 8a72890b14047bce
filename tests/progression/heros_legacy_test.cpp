// The hero's legacy over a game with a three-row ladder and the shipped relics (gate level 20): the
// Inheritor's levels and timer on a hand-driven clock, runs paid with spare copies, rolls from a fixed
// stream, settling, failed saves that change nothing, the saved-state check and the relic bonuses.

#include "economy/economy_fixture.h"
#include "relics/heros_legacy.h"
#include "shop/proposed_economy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace hl = heros_legacy;

// Puts a small hand-written ladder into the game's content and plays the legacy on it. LegacyGame
// writes the document and hands out games whose relics pass the gate, and the helpers below it
// open the saved record and choose random streams by their next draw. Most tests edit that record,
// call one operation and compare its message and the new state. A run goes through start, then
// attempt on the training, glory and frustration lanes, then settle. Level-ups go through
// level_up, the clock and collect. Start and attempt are refused while a level-up timer runs.
Dict legacy_row(int64_t exp, int64_t seconds, double bonus, double atk, int64_t quest, int64_t slots,
                int64_t will, int64_t good_true, int64_t bad_false, List values = {}, List targets = {}) {
    return Dict{{"Exp", exp},
                {"LevelUpSecond", seconds},
                {"GoodBonusRate", bonus},
                {"BadBonusRate", bonus},
                {"AtkBuff", atk},
                {"QuestType", quest},
                {"QuestValues", values},
                {"QuestTargets", targets},
                {"SlotCount", slots},
                {"InitialMental", will},
                {"GoodTrueCount", good_true},
                {"BadFalseCount", bad_false}};
}

// Level 1 forces one glory success and one frustration failure; level 2 asks glory 2 of the first two
// relics (position 9 names none) and adds half again to the attack and health relics; level 3 is
// sealed, and the cap of 4 reads the last row.
Dict legacy_doc() {
    // In level 1, 100 is the experience needed, 60 the seconds of the timer, 5 the chance bonus
    // for glory and frustration, 0 the attack buff and 2 both the tries per lane and the
    // willpower. The chance starts at 50 and moves by 10 between 30 and 70. Expected numbers
    // throughout the tests come from these values, so a change here moves many of them.
    return Dict{{"level_cap", 4},
                {"ladder", List{legacy_row(100, 60, 5, 0, 0, 2, 2, 1, 1),
                                legacy_row(200, 120, 10, 50, 1, 3, 4, 0, 0, List{2}, List{0, 1, 9}),
                                legacy_row(0, 0, 0, 100, 2, 3, 4, 0, 0)}},
                {"legacy_xp_per_level", 1000},
                {"copies_per_attempt", 2},
                {"chance_start", 50},
                {"chance_step", 10},
                {"chance_min", 30},
                {"chance_max", 70},
                {"training_gain", 1},
                {"glory_percent", 10},
                {"frustration_percent", 15},
                {"xp_per_slot", 10}};
}

struct LegacyGame {
    // The edit changes the document before it is written and loaded, which is how a test gets a
    // game with faulty or missing tuning. Without one the document is used as it stands.
    explicit LegacyGame(std::function<void(Dict &)> edit = nullptr)
        : economy(false, [edit](fixture::Root &root) {
              Dict d = legacy_doc();
              if (edit)
                  edit(d);
              root.files[std::string(hl::PATH)] = d;
          }) {}
    // A player whose relics all stand at the gate with `copies` copies each.
    std::unique_ptr<GameState> make(int64_t copies = 5) {
        auto game = economy.make();
        // Must come before the relics are written: it sets up the economy's record, in which the
        // relics table is then filled.
        game->part<ProposedEconomy>().ensure(game->state());
        Dict &relics = json::rec_mut(json::rec_mut(game->state().edit(), ProposedEconomy::KEY), "relics");
        // All three relics are raised, because a run is refused while a single one is below the
        // gate, not just the one chosen.
        for (const char *id : {"relic_cinder", "relic_bastion", "relic_eye"})
            relics[id] = Dict{{"level", 20}, {"xp", 0}, {"copies", copies}};
        game->recalculate();
        // Drops what the setup has recorded, so a test sees only the events of its own calls.
        economy.f->rec = {};
        return game;
    }
    void advance(double seconds) { economy.f->clock.advance_seconds(seconds); }
    double now() const { return economy.f->clock.unix_ms() / 1000.0; }
    // Fails the write of the save's temporary file from here on. Call it after any setup that has
    // to save, such as starting a run.
    void fail_saves() {
        economy.f->faulty.fail_on(FaultyFileSystem::Op::Write,
                                  std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    }
    const ContentDB *db() const { return economy.data.get(); }
    // Owns the content, the clock and the faulty file system that the tests steer. Each test
    // declares its LegacyGame before the game it makes, so the game is destroyed first.
    economy_test::EconomyGame economy;
};

Dict &legacy(GameState &game) {
    // Reading through this helper also creates the record when there is none. Use it before taking
    // a snapshot that must still match later, not between the snapshot and the comparison.
    Value &v = game.state().edit()[hl::KEY];
    if (!v.is_object())
        v = hl::empty();
    return v.as_object();
}

Dict &run_of(GameState &game) {
    // The record must already hold a run object. The reference points into the live state, so
    // fetch it again after an operation that may replace the record.
    return legacy(game)["run"].as_object();
}

int64_t copies(const GameState &game, const char *id) {
    return json::whole(json::rec(json::rec(json::rec(game.state(), ProposedEconomy::KEY), "relics"), id),
                       "copies");
}

std::string message(const Dict &result) {
    return json::text(result, "message");
}

// A stream state whose next draw of 1..100 is at most `edge` (or above it).
std::string stream_where(bool at_most, int64_t edge) {
    // Tries seeds from 1 upward and returns the state of a fresh generator, before the trial draw,
    // so that the operation under test makes that same draw itself. The edge must leave both
    // outcomes possible: asking for a draw above 100, or for one of at most 0, would never end.
    for (uint64_t s = 1;; ++s)
        if ((Rng(s).randi_range(1, 100) <= edge) == at_most)
            return Rng(s).state_text();
}

std::string after_one_draw(const std::string &state) {
    // Replays exactly one draw from a stored stream. Comparing its result with the saved stream
    // shows that an attempt used one draw, no more and no fewer.
    Rng r;
    r.set_state_text(state);
    r.randi_range(1, 100);
    return r.state_text();
}

// A started run on the cinder relic, its stream at `stream`.
std::unique_ptr<GameState> running(LegacyGame &g, const std::string &stream = "") {
    auto game = g.make();
    EXPECT_EQ(message(hl::start(*game, "relic_cinder")), "The relic remembers.");
    // Starting a run leaves the stream empty, and an empty stream is seeded from the shared
    // generator at the first attempt. Passing a state here fixes the rolls instead.
    legacy(*game)["rng_state"] = stream;
    return game;
}

bool check(const LegacyGame &g, const Dict &state, std::string *reason = nullptr) {
    SaveCheck c;
    // The check gets the content because the bounds of the level and the run come from the ladder.
    c.data = g.db();
    const bool ok = hl::valid(state, c);
    if (reason)
        *reason = c.reason;
    return ok;
}

} // namespace

TEST(HerosLegacyContent, ABadLadderOrTuningValueIsNamedAndAnEmptyLadderLoadsNothing) {
    const std::string at = std::string(hl::PATH) + ": ";
    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
        // Compared as a whole list, so an edit must cause exactly these errors and no follow-up
        // ones.
        std::vector<std::string> errors;
        // Only a missing or empty ladder keeps the content from loading. A bad tuning value is
        // reported, but the content still counts as loaded.
        bool loaded;
    };
    const Row rows[] = {
        {"as written", [](Dict &) {}, {}, true},
        {"an empty ladder", [](Dict &d) { d["ladder"] = List{}; }, {at + "ladder: no level rows"}, false},
        {"no ladder", [](Dict &d) { d.erase("ladder"); }, {at + "ladder: missing"}, false},
        {"a cap of 0",
         [](Dict &d) { d["level_cap"] = 0; },
         {at + "level_cap: not a whole number from 1 to 1000000"},
         true},
        {"a row without its lane size",
         [](Dict &d) { d["ladder"].as_array()[1].as_object().erase("SlotCount"); },
         {at + "ladder[1].SlotCount: missing"},
         true},
        {"a glory condition without its count",
         [](Dict &d) { d["ladder"].as_array()[1].as_object()["QuestValues"] = List{}; },
         {at + "ladder[1].QuestValues: needs the glory count of the condition"},
         true},
        {"a target that is no position",
         [](Dict &d) {
             // Indexes in the messages count from 0: ladder[1] is the row of level 2, and the -1
             // is its second target. A target beyond the relic list, like the 9 in the plain
             // document, is no error.
             d["ladder"].as_array()[1].as_object()["QuestTargets"] = List{0, -1};
         },
         {at + "ladder[1].QuestTargets[1]: not a whole number from 0 to 100"},
         true},
        {"a start outside the chance bounds",
         [](Dict &d) { d["chance_start"] = 80; },
         {at + "chance_start: not within chance_min to chance_max"},
         true},
        {"a fractional step",
         [](Dict &d) { d["chance_step"] = 2.5; },
         {at + "chance_step: not a whole number from 0 to 100"},
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fixture::Root root;
        Dict d = legacy_doc();
        row.edit(d);
        root.files[std::string(hl::PATH)] = d;
        root.write();
        std::vector<std::string> errors;
        const auto loaded = hl::load(root.pack(), errors);
        EXPECT_EQ(errors, row.errors);
        // The loader returns a more general type, so the pointer is cast back to the content type
        // that hl::load creates.
        EXPECT_EQ(static_cast<const hl::Content *>(loaded.get())->loaded, row.loaded);
    }
}

TEST(HerosLegacyContent, WithoutALadderEveryOperationRefusesAndNothingTrips) {
    LegacyGame g([](Dict &d) { d["ladder"] = List{}; });
    auto game = g.make();
    // Without rows a default row with 5 slots is returned, so code that reads a row needs no check
    // of its own.
    EXPECT_EQ(hl::doc(*game).row(7).SlotCount, 5);
    EXPECT_EQ(hl::level(*game), 1);
    EXPECT_FALSE(hl::can_level_up(*game));
    EXPECT_EQ(hl::relic_atk_hp_factor(g.db(), game->state()), 1.0);
    const Dict before = game->state();
    // A braced list is evaluated from left to right, so all five operations run one after another
    // on the same game before the first result is looked at. The comparison after the loop covers
    // them together.
    for (const Dict &result : {hl::level_up(*game), hl::collect(*game), hl::start(*game, "relic_cinder"),
                               hl::attempt(*game, "glory"), hl::settle(*game, false)}) {
        EXPECT_FALSE(json::flag(result, "ok"));
        EXPECT_EQ(message(result), hl::UNSAVED);
    }
    EXPECT_EQ(game->state(), before);
}

// These records hold total experience but no level. At 1000 experience a level, 2500 gives level 1
// + 2 = 3 with 500 on the bar, and 3500 gives level 4. That is the cap, where the bar is 0 and any
// further experience adds nothing.
TEST(HerosLegacyInheritor, AnOlderRecordTakesItsLevelFromExperience) {
    LegacyGame g;
    auto game = g.make();
    struct Row {
        double xp;
        int64_t level, bar;
    } rows[] = {{0, 1, 0}, {2500, 3, 500}, {3500, 4, 0}, {1e15, 4, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.xp);
        game->state()[hl::KEY] = Dict{{"version", 1},      {"revision", 0}, {"xp", row.xp},
                                      {"results", Dict{}}, {"run", Dict{}}, {"rng_state", ""}};
        EXPECT_EQ(hl::level(*game), row.level);
        EXPECT_EQ(hl::exp_bar(*game), row.bar);
    }
    // The first commit writes the level and the bar.
    game->state()[hl::KEY].as_object()["xp"] = 2500;
    // Any operation that saves will do for this; starting a run is simply one of them.
    ASSERT_TRUE(json::flag(hl::start(*game, "relic_eye"), "ok"));
    EXPECT_EQ(json::whole(legacy(*game), "level"), 3);
    EXPECT_EQ(json::whole(legacy(*game), "exp"), 500);
}

TEST(HerosLegacyInheritor, ALevelUpByExperienceRunsItsTimerAndCountsOnceItEnds) {
    LegacyGame g;
    auto game = g.make();
    // A game without a legacy record acts as level 1 with no experience. Collect with nothing to
    // collect also refuses, with an empty message.
    EXPECT_EQ(message(hl::level_up(*game)), "Needs 100 EXP.");
    EXPECT_EQ(message(hl::collect(*game)), "");
    legacy(*game) = hl::empty();
    // 30 more than level 1 asks for. The price is taken when the timer starts, and the remaining
    // 30 are still there after the collect.
    legacy(*game)["exp"] = 130;
    ASSERT_TRUE(hl::can_level_up(*game));
    EXPECT_EQ(message(hl::level_up(*game)), "The Inheritor rises.");
    EXPECT_EQ(json::whole(legacy(*game), "exp"), 30);
    EXPECT_EQ(hl::level_up_left(*game), 60);
    EXPECT_TRUE(hl::leveling(*game));
    EXPECT_FALSE(hl::can_level_up(*game));
    EXPECT_EQ(message(hl::level_up(*game)), "Already rising.");
    EXPECT_EQ(message(hl::start(*game, "relic_cinder")), "The Inheritor is rising. Wait for it.");
    EXPECT_EQ(message(hl::collect(*game)), "");

    // Advances exactly the 60 seconds of the row, so this also fixes the boundary: a timer counts
    // as ended at its end time, not only after it.
    g.advance(60);
    // Ended and not yet written: the new level counts, and no level-up is offered until the fold.
    EXPECT_EQ(hl::level(*game), 2);
    EXPECT_FALSE(hl::leveling(*game));
    EXPECT_FALSE(hl::can_level_up(*game));
    EXPECT_EQ(hl::exp_need(*game), 200);
    // The level is derived from the stored level and the ended timer. The saved record keeps the
    // old level until collect folds the timer in and sets level_up_end back to 0.
    EXPECT_EQ(json::whole(legacy(*game), "level"), 1);
    EXPECT_EQ(message(hl::collect(*game)), "Inheritor Lv. 2.");
    EXPECT_EQ(json::whole(legacy(*game), "level"), 2);
    EXPECT_EQ(json::whole(legacy(*game), "level_up_end"), 0);
    EXPECT_EQ(json::whole(legacy(*game), "exp"), 30);
    EXPECT_EQ(g.economy.f->rec.events.back(), "Inheritor Lv. 2.");
}

// Level 2 can be passed in two ways: by paying 200 experience or by holding glory 2 on both target
// relics. The condition costs nothing, so the 40 on the bar are still there after the level-up.
TEST(HerosLegacyInheritor, AMetConditionLevelsUpKeepingTheBarAndTheCapEndsTheLadder) {
    LegacyGame g;
    auto game = g.make();
    legacy(*game) = hl::empty();
    legacy(*game)["level"] = 2;
    legacy(*game)["exp"] = 40;
    legacy(*game)["memories"] = Dict{{"relic_cinder", Dict{{"glory", 2}, {"despair", 0}}}};
    hl::Quest q = hl::quest(*game);
    EXPECT_EQ(q.text, "Cinder Reliquary, Bastion Reliquary · Glory 2+");
    EXPECT_EQ(q.done, 1);
    // Cinder's glory of 2 meets the count and Bastion has no memory yet, so 1 of 2 is done.
    // Position 9 names no relic and is left out of the total; otherwise the condition could never
    // be met.
    EXPECT_EQ(q.total, 2);
    EXPECT_FALSE(q.met);
    EXPECT_EQ(message(hl::level_up(*game)), "Needs 200 EXP.");
    legacy(*game)["memories"].as_object()["relic_bastion"] = Dict{{"glory", 3}, {"despair", 1}};
    q = hl::quest(*game);
    EXPECT_TRUE(q.met);
    EXPECT_TRUE(hl::can_level_up(*game));
    EXPECT_EQ(message(hl::level_up(*game)), "The Inheritor rises.");
    EXPECT_EQ(json::whole(legacy(*game), "exp"), 40);

    // Level 3 is sealed; a timer at the last level folds to the cap, whose bar is 0.
    g.advance(120);
    EXPECT_EQ(hl::quest(*game).text, "Special condition sealed.");
    EXPECT_FALSE(hl::quest(*game).known);
    // Puts the record on the last ladder row with a timer ending now. Cutting the time to whole
    // seconds can only move the end earlier, so the timer has already ended and the level reads as
    // 4, the cap.
    legacy(*game)["level"] = 3;
    legacy(*game)["level_up_end"] = int64_t(g.now());
    legacy(*game)["exp"] = 900;
    EXPECT_EQ(hl::level(*game), 4);
    EXPECT_EQ(hl::exp_bar(*game), 0);
    // The refusal already follows from the derived level 4, although the record still says 3 and
    // holds 900 experience. Only the collect writes the new level and clears the bar.
    EXPECT_EQ(message(hl::level_up(*game)), "The Inheritor is at its peak.");
    EXPECT_EQ(message(hl::collect(*game)), "Inheritor Lv. 4.");
    EXPECT_EQ(json::whole(legacy(*game), "exp"), 0);
}

// The rows fix which refusal wins. With a run stored, even an unknown relic gets the message about
// the run, and a relic missing from the ledger is treated like one below the gate.
TEST(HerosLegacyStart, EachRefusalInOrderAndARunPaidWithSpareCopies) {
    LegacyGame g;
    struct Row {
        const char *name;
        std::function<void(GameState &)> edit;
        const char *relic;
        std::string message;
    } rows[] = {
        {"a run is stored", [](GameState &game) { hl::start(game, "relic_eye"); }, "nope",
         "A legacy is already under way."},
        {"an unknown relic", [](GameState &) {}, "nope", "Unknown relic."},
        {"a relic below the gate",
         [](GameState &game) {
             json::rec_mut(json::rec_mut(json::rec_mut(game.state().edit(), ProposedEconomy::KEY), "relics"),
                           "relic_eye")["level"] = 19;
         },
         "relic_cinder", "Every relic must reach level 20 first."},
        {"a relic missing from the ledger",
         [](GameState &game) {
             json::rec_mut(json::rec_mut(game.state().edit(), ProposedEconomy::KEY), "relics")
                 .erase("relic_eye");
         },
         "relic_eye", "Every relic must reach level 20 first."},
        {"the Inheritor rising", [](GameState &game) { legacy(game)["level_up_end"] = 1e12; }, "relic_cinder",
         "The Inheritor is rising. Wait for it."},
        {"one spare copy short",
         [](GameState &game) {
             // The relic keeps one copy for itself, so 2 copies are only 1 spare, and a run that
             // costs 2 needs at least 3. With the 5 of the plain setup 4 are spare, and 3 copies
             // remain after paying.
             json::rec_mut(json::rec_mut(json::rec_mut(game.state().edit(), ProposedEconomy::KEY), "relics"),
                           "relic_cinder")["copies"] = 2;
         },
         "relic_cinder", "Needs 2 spare copies of this relic."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto game = g.make();
        row.edit(*game);
        const Dict before = game->state();
        // The refusal on its own and the operation must give the same text, and neither may change
        // the state.
        EXPECT_EQ(hl::start_refusal(*game, row.relic), row.message);
        EXPECT_EQ(message(hl::start(*game, row.relic)), row.message);
        EXPECT_EQ(game->state(), before);
    }

    auto game = g.make(5);
    const Dict result = hl::start(*game, "relic_cinder");
    EXPECT_TRUE(json::flag(result, "ok"));
    EXPECT_EQ(message(result), "The relic remembers.");
    EXPECT_EQ(copies(*game, "relic_cinder"), 3);
    EXPECT_EQ(copies(*game, "relic_eye"), 5);
    // The run copies what it needs from the level 1 row: the tries of each lane from SlotCount,
    // willpower and its cap from InitialMental, and the forced outcomes from the two counts. The
    // chance comes from chance_start.
    EXPECT_EQ(run_of(*game), (Dict{{"relic", "relic_cinder"},
                                   {"training", 2},
                                   {"glory", 2},
                                   {"frustration", 2},
                                   {"slots", 2},
                                   {"willpower", 2},
                                   {"willpower_cap", 2},
                                   {"chance", 50},
                                   {"glory_hits", 0},
                                   {"frustration_hits", 0},
                                   {"good_true", 1},
                                   {"bad_false", 1},
                                   {"done", false}}));
    // The start is saved as one revision. It leaves the stream empty, since nothing has been
    // rolled yet.
    EXPECT_EQ(json::whole(legacy(*game), "revision"), 1);
    EXPECT_EQ(json::text(legacy(*game), "rng_state"), "");
}

TEST(HerosLegacyAttempt, RefusalsLeaveTheStreamWhereItWas) {
    LegacyGame g;
    struct Row {
        const char *name;
        std::function<void(GameState &)> edit;
        const char *lane;
        const char *message;
    } rows[] = {
        {"no run", [](GameState &game) { run_of(game) = Dict{}; }, "glory", "No legacy under way."},
        {"a done run", [](GameState &game) { run_of(game)["done"] = true; }, "glory", "No legacy under way."},
        {"an unknown lane", [](GameState &) {}, "valour", "Unknown path."},
        {"a timer running", [](GameState &game) { legacy(game)["level_up_end"] = 1e12; }, "training",
         "The Inheritor is rising. Wait for it."},
        {"a spent lane", [](GameState &game) { run_of(game)["frustration"] = 0; }, "frustration",
         "That path is spent."},
        {"no willpower", [](GameState &game) { run_of(game)["willpower"] = 0; }, "glory",
         "No willpower left. Train first."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The stream is already seeded here, so a refused attempt has two places where a draw
        // could show: the saved stream, which is part of the state, and the shared generator.
        auto game = running(g, "12345");
        row.edit(*game);
        const Dict before = game->state();
        const uint64_t shared = game->rng().state();
        EXPECT_EQ(message(hl::attempt(*game, row.lane)), row.message);
        EXPECT_EQ(game->state(), before);
        EXPECT_EQ(game->rng().state(), shared);
    }
    // Training needs no willpower.
    auto game = running(g, "12345");
    // Training is the lane that restores willpower. If it needed some itself, a run at 0 could
    // never go on.
    run_of(*game)["willpower"] = 0;
    EXPECT_TRUE(json::flag(hl::attempt(*game, "training"), "ok"));
}

TEST(HerosLegacyAttempt, AFreshStreamIsSeededOnceAndARecordedRunRepeats) {
    LegacyGame g;
    // The list also runs into a refusal. Willpower starts at its cap of 2, so the first training
    // cannot raise it, and the glory and frustration tries after it use it up. The fourth entry,
    // glory, is turned away for lack of willpower. The replay has to repeat that as well.
    const std::vector<std::string> lanes = {"training", "glory",    "frustration",
                                            "glory",    "training", "frustration"};
    auto play = [&] {
        auto game = running(g);
        // Set after the start and before the first attempt, which is when the empty stream takes
        // its seed. Both plays then begin from the same shared state.
        game->rng().set_state(99);
        std::vector<std::string> said;
        for (const std::string &lane : lanes)
            said.push_back(message(hl::attempt(*game, lane)));
        said.push_back(json::text(legacy(*game), "rng_state"));
        return said;
    };
    const std::vector<std::string> first = play();
    EXPECT_EQ(first, play());
    // One draw of the shared generator seeds the stream; the first roll is the stream's first draw.
    Rng shared(99);
    Rng stream(shared.randi());
    // Training is judged by the bare chance of 50. The row's bonus of 5 applies to glory and
    // frustration only.
    const bool trained = stream.randi_range(1, 100) <= 50;
    EXPECT_EQ(first.front(), trained ? "Training · success" : "Training · failure");
    EXPECT_EQ(first[1], "Glory · success"); // forced by the row's one glory success
    EXPECT_EQ(first[2], "Frustration · failure");
}

// A forced outcome overrides the roll but still takes its draw. Were the draw skipped, the later
// rolls of a run would depend on how many outcomes had been forced.
TEST(HerosLegacyAttempt, ForcedOutcomesStillAdvanceTheStream) {
    LegacyGame g;
    // Glory aims at 50 + 5: a draw above it still succeeds while a forced success is left.
    const std::string high = stream_where(false, 55);
    auto game = running(g, high);
    Dict result = hl::attempt(*game, "glory");
    EXPECT_TRUE(json::flag(result, "success"));
    EXPECT_EQ(message(result), "Glory · success");
    EXPECT_EQ(json::text(legacy(*game), "rng_state"), after_one_draw(high));
    // The forced success is used up, the try costs 1 willpower, and the chance falls from 50 to 40
    // as after an ordinary success.
    EXPECT_EQ(json::whole(run_of(*game), "good_true"), 0);
    EXPECT_EQ(json::whole(run_of(*game), "glory_hits"), 1);
    EXPECT_EQ(json::whole(run_of(*game), "willpower"), 1);
    EXPECT_EQ(json::whole(run_of(*game), "chance"), 40);

    // Frustration aims at 40 - 5: a draw within it still fails while a forced failure is left.
    const std::string low = stream_where(true, 35);
    // Replaces the stream to choose the second draw. At most 35 would succeed without the forced
    // failure, so the failure can only come from that count. It moves the chance back up from 40
    // to 50.
    legacy(*game)["rng_state"] = low;
    result = hl::attempt(*game, "frustration");
    EXPECT_FALSE(json::flag(result, "success"));
    EXPECT_EQ(json::whole(run_of(*game), "bad_false"), 0);
    EXPECT_EQ(json::whole(run_of(*game), "frustration_hits"), 0);
    EXPECT_EQ(json::whole(run_of(*game), "willpower"), 0);
    EXPECT_EQ(json::whole(run_of(*game), "chance"), 50);
    EXPECT_EQ(json::text(legacy(*game), "rng_state"), after_one_draw(low));
}

TEST(HerosLegacyAttempt, TheChanceWalksAgainstTheOutcomeWithinItsBounds) {
    LegacyGame g;
    // A success lowers the chance by 10 and a failure raises it by 10. At 70 a failure changes
    // nothing, and at 30 a success changes nothing.
    struct Row {
        int64_t chance;
        bool success;
        int64_t next;
    } rows[] = {{70, false, 70}, {70, true, 60}, {30, true, 30}, {30, false, 40}, {50, true, 40}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.chance << (row.success ? " success" : " failure"));
        // Training adds no bonus, so the row's own chance is the edge that separates success from
        // failure when the stream is picked.
        auto game = running(g, stream_where(row.success, row.chance));
        run_of(*game)["chance"] = row.chance;
        const Dict result = hl::attempt(*game, "training");
        EXPECT_EQ(json::flag(result, "success"), row.success);
        EXPECT_EQ(json::whole(run_of(*game), "chance"), row.next);
    }
}

TEST(HerosLegacyAttempt, TrainingStopsAtTheCapAndTheRunIsDoneWhenGloryAndFrustrationAreSpent) {
    LegacyGame g;
    auto game = running(g, stream_where(true, 50));
    EXPECT_EQ(message(hl::attempt(*game, "training")), "Training · success");
    // Willpower was already at its cap of 2, so the success adds nothing, yet the try is used.
    EXPECT_EQ(json::whole(run_of(*game), "willpower"), 2);
    EXPECT_EQ(json::whole(run_of(*game), "training"), 1);

    // Leaves a single frustration try in the two lanes that decide the end. Once it is spent the
    // run is done, although one training try is left, and that try can no longer be made.
    run_of(*game)["glory"] = 0;
    run_of(*game)["frustration"] = 1;
    ASSERT_TRUE(json::flag(hl::attempt(*game, "frustration"), "ok"));
    EXPECT_TRUE(json::flag(run_of(*game), "done"));
    EXPECT_EQ(json::whole(run_of(*game), "training"), 1);
    EXPECT_EQ(message(hl::attempt(*game, "training")), "No legacy under way.");
}

TEST(HerosLegacySettle, KeepingOrAbandoningPaysTheExperienceAndOnlyKeepingWritesTheMemory) {
    LegacyGame g;
    auto game = running(g);
    // An older memory worth 30, to see which way of settling leaves it alone.
    legacy(*game)["results"] = Dict{{"relic_cinder", 30}};
    // Keeping needs a finished run, while abandoning works at any time. Either way the run is
    // cleared, so a second settle finds none.
    EXPECT_EQ(message(hl::settle(*game, true)), "Finish Glory and Frustration first.");
    EXPECT_EQ(message(hl::settle(*game, false)), "The old memory stays.");
    EXPECT_TRUE(run_of(*game).empty());
    // This run pays 40 experience although nothing was attempted, so the amount does not depend on
    // the results. It goes to the lifetime total and to the level's bar alike.
    EXPECT_EQ(json::num(legacy(*game), "xp"), 40.0);
    EXPECT_EQ(json::num(legacy(*game), "exp"), 40.0);
    EXPECT_EQ(json::num(json::rec(legacy(*game), "results"), "relic_cinder"), 30.0);
    EXPECT_EQ(message(hl::settle(*game, false)), "No legacy under way.");

    // A worse memory replaces a better one when the player keeps it.
    ASSERT_TRUE(json::flag(hl::start(*game, "relic_cinder"), "ok"));
    run_of(*game)["glory"] = 0, run_of(*game)["frustration"] = 0, run_of(*game)["done"] = true;
    // No glory and two frustration hits give 0 - 2 × 15 = -30, which is stored as 0 and replaces
    // the 30. The memory keeps the hits themselves, with the frustration hits saved as despair.
    run_of(*game)["frustration_hits"] = 2;
    EXPECT_EQ(message(hl::settle(*game, true)), "New memory kept.");
    EXPECT_EQ(json::num(json::rec(legacy(*game), "results"), "relic_cinder"), 0.0);
    EXPECT_EQ(json::rec(json::rec(legacy(*game), "memories"), "relic_cinder"),
              (Dict{{"glory", 0}, {"despair", 2}}));

    // The counters stop at their bound.
    legacy(*game)["xp"] = 1e15 - 1;
    legacy(*game)["exp"] = 1e15 - 1;
    // Runs on another relic because the two runs before it brought Cinder from 5 copies to 1. The
    // 40 experience would pass 10^15, so both counters stop exactly there.
    ASSERT_TRUE(json::flag(hl::start(*game, "relic_eye"), "ok"));
    hl::settle(*game, false);
    EXPECT_EQ(json::num(legacy(*game), "xp"), 1e15);
    EXPECT_EQ(json::num(legacy(*game), "exp"), 1e15);
}

// Each glory hit is worth 10 and each frustration hit 15: 3 and 1 give 30 - 15 = 15, and a
// negative sum becomes 0. The result of 100 hits, 1000, is still within what the saved-record
// check accepts, as that refuses 1001.
TEST(HerosLegacySettle, TheOutcomeIsGloryLessFrustrationNeverBelowZero) {
    LegacyGame g;
    const struct {
        int64_t glory, frustration;
        double outcome;
    } rows[] = {{3, 1, 15}, {0, 2, 0}, {2, 0, 20}, {100, 0, 1000}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.glory << "/" << row.frustration);
        EXPECT_EQ(hl::outcome(g.db(), Dict{{"glory_hits", row.glory}, {"frustration_hits", row.frustration}}),
                  row.outcome);
    }
}

TEST(HerosLegacyCommit, AFailedSaveLeavesTheStateTheCopiesAndTheStreamAsTheyWere) {
    LegacyGame g;
    struct Row {
        const char *name;
        std::function<void(GameState &)> ready;
        std::function<Dict(GameState &)> act;
    } rows[] = {
        {"start", [](GameState &) {}, [](GameState &game) { return hl::start(game, "relic_cinder"); }},
        {"attempt",
         [](GameState &game) { hl::start(game, "relic_cinder"), legacy(game)["rng_state"] = "77"; },
         [](GameState &game) { return hl::attempt(game, "glory"); }},
        {"settle", [](GameState &game) { hl::start(game, "relic_cinder"); },
         [](GameState &game) { return hl::settle(game, false); }},
        {"level_up", [](GameState &game) { legacy(game) = hl::empty(), legacy(game)["exp"] = 100; },
         [](GameState &game) { return hl::level_up(game); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh setup for each row, because the fault armed below would otherwise break the
        // preparation of the next row, which may itself have to save.
        LegacyGame fresh;
        auto game = fresh.make();
        row.ready(*game);
        // Taken after the preparation and before the fault is armed. The comparison below then
        // covers paid copies, the run, the stream, the experience and the revision at once.
        const Dict before = game->state();
        fresh.fail_saves();
        const Dict result = row.act(*game);
        EXPECT_FALSE(json::flag(result, "ok"));
        EXPECT_EQ(message(result), hl::UNSAVED);
        EXPECT_EQ(game->state(), before);
    }
    // A seed drawn from the shared generator for a fresh stream is not given back.
    auto game = running(g);
    // The stream is still empty, so the attempt has to draw a seed before it tries to save. The
    // failed save keeps the seed out of the record, but the shared generator has moved on from 5.
    game->rng().set_state(5);
    g.fail_saves();
    hl::attempt(*game, "glory");
    EXPECT_EQ(json::text(legacy(*game), "rng_state"), "");
    EXPECT_NE(game->rng().state(), 5u);
}

// Each row edits a copy of one valid state, so a refusal can only come from that edit. A record
// without level or memories passes, because older records have neither.
TEST(HerosLegacyValid, TheSavedRecordAndItsRunWithinTheLadder) {
    LegacyGame g;
    auto game = running(g, "3");
    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
        bool ok;
    } rows[] = {
        {"as played", [](Dict &) {}, true},
        {"no record", [](Dict &s) { s.erase(hl::KEY); }, true},
        {"no level, no memories",
         [](Dict &s) { s[hl::KEY].as_object().erase("level"), s[hl::KEY].as_object().erase("memories"); },
         true},
        {"not a record", [](Dict &s) { s[hl::KEY] = 3; }, false},
        {"version 2", [](Dict &s) { s[hl::KEY].as_object()["version"] = 2; }, false},
        {"xp past 10^15", [](Dict &s) { s[hl::KEY].as_object()["xp"] = 2e15; }, false},
        {"a level past the cap", [](Dict &s) { s[hl::KEY].as_object()["level"] = 5; }, false},
        {"a timer past its bound", [](Dict &s) { s[hl::KEY].as_object()["level_up_end"] = 2e13; }, false},
        {"a memory of glory 101",
         [](Dict &s) {
             s[hl::KEY].as_object()["memories"] = Dict{{"relic_eye", Dict{{"glory", 101}, {"despair", 0}}}};
         },
         false},
        {"a result of 1001",
         [](Dict &s) {
             // A kept result may be at most 1000 but need not be whole, as the next row with 12.5
             // shows.
             s[hl::KEY].as_object()["results"] = Dict{{"relic_eye", 1001}};
         },
         false},
        {"a result of 12.5",
         [](Dict &s) {
             s[hl::KEY].as_object()["results"] = Dict{{"relic_eye", 12.5}};
         },
         true},
        {"a chance below chance_min",
         [](Dict &s) { s[hl::KEY].as_object()["run"].as_object()["chance"] = 29; }, false},
        {"more tries than the largest lane",
         [](Dict &s) { s[hl::KEY].as_object()["run"].as_object()["glory"] = 4; }, false},
        {"willpower past the run's cap",
         [](Dict &s) { s[hl::KEY].as_object()["run"].as_object()["willpower"] = 3; }, false},
        {"a run without its relic", [](Dict &s) { s[hl::KEY].as_object()["run"].as_object().erase("relic"); },
         false},
        {"rng_state not a text", [](Dict &s) { s[hl::KEY].as_object()["rng_state"] = 3; }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A copy, so the edits do not add up and the live game stays as played.
        Dict state = game->state();
        row.edit(state);
        // The bounds on the run come from the ladder as a whole: 4 glory tries are refused because
        // the largest lane has 3, not because this run began with 2. Willpower is measured against
        // the cap stored in the run itself.
        EXPECT_EQ(check(g, state), row.ok);
    }
    // Without a loaded ladder the run is not judged.
    LegacyGame bare([](Dict &d) { d["ladder"] = List{}; });
    Dict state = game->state();
    // A chance of 5 is below the minimum of 30 and would be refused with the usual ladder.
    state[hl::KEY].as_object()["run"].as_object()["chance"] = 5;
    EXPECT_TRUE(check(bare, state));
}

TEST(HerosLegacyRelics, KeptMemoriesAndTheInheritorsLevelRaiseTheRelicsInTheRecalculation) {
    LegacyGame g;
    auto game = g.make();
    // The relics' bonuses before any legacy exists; every expected value below is a multiple of
    // these.
    const Dict plain = game->part<ProposedEconomy>().relic_bonuses(game->state());
    const double attack = game->hero_stats().attack;
    const double cinder = json::num(plain, "attack_percent"), eye = json::num(plain, "crit_multiplier");
    ASSERT_GT(cinder, 0.0);

    legacy(*game) = hl::empty();
    // A kept result acts as a percentage on its own relic's bonus: 20 makes it 1.2 times as large,
    // 50 makes it 1.5 times.
    legacy(*game)["results"] = Dict{{"relic_cinder", 20}, {"relic_eye", 50}};
    Dict bonuses = game->part<ProposedEconomy>().relic_bonuses(game->state());
    EXPECT_DOUBLE_EQ(json::num(bonuses, "attack_percent"), cinder * 1.2);
    EXPECT_DOUBLE_EQ(json::num(bonuses, "crit_multiplier"), eye * 1.5);
    // Level 2 adds half again to the attack and health relics only.
    legacy(*game)["level"] = 2;
    bonuses = game->part<ProposedEconomy>().relic_bonuses(game->state());
    // The two raises multiply: 1.2 from the memory and 1.5 from the level's buff of 50 give 1.8.
    // The crit relic gets no share of the level's buff and stays at 1.5.
    EXPECT_DOUBLE_EQ(json::num(bonuses, "attack_percent"), cinder * 1.2 * 1.5);
    EXPECT_DOUBLE_EQ(json::num(bonuses, "crit_multiplier"), eye * 1.5);
    game->recalculate();
    // The relic's percentage enters attack as a factor of 1 + percent / 100. The old factor is
    // divided out and the raised one put in, so the test needs no other part of the attack
    // formula. The tolerance is relative because the division rounds.
    EXPECT_NEAR(game->hero_stats().attack, attack * (1.0 + cinder * 1.8 / 100.0) / (1.0 + cinder / 100.0),
                attack * 1e-12);
    // An ended timer counts for the stats only once it is written.
    legacy(*game)["level"] = 1;
    // A time long past, so hl::level already reports 2 while the relic factor, which goes by the
    // stored level, is still the 1.0 of level 1.
    legacy(*game)["level_up_end"] = 1;
    EXPECT_EQ(hl::relic_atk_hp_factor(g.db(), game->state()), 1.0);
    EXPECT_EQ(hl::level(*game), 2);
}
