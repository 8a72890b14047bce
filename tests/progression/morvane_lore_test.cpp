// The lore trials: their document, the derived grades, bonuses and Deathblow caps, the save check,
// and a trial from its start in a field fight to its settlement by the tick.
#include "growth/morvane_lore.h"

#include "combat/game_fight.h"
#include "game/catalogue_stage_curve.h"
#include "game/content_db.h"
#include "support/content_fixture.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using morvane_lore::Document;

// The failed-save case makes a write to this path fail, so that the settlement of a won trial
// cannot be stored.
const std::string LORE_TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

// Three grades a chain, needs 10 × grade, the cap rising by 10 a completed grade and 5 a beyond grade.
Document three_grades() {
    Document d;
    d.loaded = true;
    // Chains 0 to 2 need training 10, 20 and 30, while chain 3 needs grades 1, 2 and 3. The
    // rewards 5, 10 and 15 add up over the cleared grades: two grades give 15 and three give 30,
    // the sums the bonus cases expect.
    for (size_t c = 0; c < 4; ++c)
        for (int g = 1; g <= 3; ++g)
            d.chains[c].push_back({c < 3 ? 10 * g : g, 5.0 * g, double(g), 30.0});
    // Both steps are multiplied by the grade number and summed. Completing grades 1 and 2 adds 10
    // + 20, so the cap is 130, and beyond grade 1 adds 5 more for 135. Grade 3 completed with
    // beyond 1 gives 100 + 60 + 5 = 165.
    d.base_cap = 100;
    d.grade_cap_step = 10;
    d.beyond_cap_step = 5;
    return d;
}

// Wraps the cleared grades in a whole game state, because the rules read their record out of the
// state rather than taking the grades directly.
Dict with_cleared(Dict cleared) {
    return Dict{{"morvane_lore", Dict{{"version", 1}, {"revision", 1}, {"cleared", std::move(cleared)}}}};
}

// Matches a part of the message, so a case can give just the path and field, and further errors in
// the list do no harm.
bool has_error(const std::vector<std::string> &errors, const std::string &text) {
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string &e) { return e.find(text) != std::string::npos; });
}

// Each case breaks one thing in an otherwise good document, builds a content database from it and
// looks for the error that names the exact field. Array rows are counted from 0, so the second
// might grade is reported as chains.might[1].
TEST(LoreDocument, EveryBrokenDocumentIsAContentErrorNamingItsField) {
    const std::string path(morvane_lore::PATH);
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        std::string error;
    } cases[] = {
        {"base_cap missing", [](Dict &d) { d.erase("base_cap"); }, path + ": base_cap: missing"},
        {"base_cap fractional", [](Dict &d) { d["base_cap"] = 1.5; },
         path + ": base_cap: not a whole number"},
        {"a chain shorter than might",
         [](Dict &d) { d["chains"].as_object()["beyond"].as_array().pop_back(); },
         path + ": chains.beyond: not as many grades as might"},
        {"a grade without its need",
         [](Dict &d) { d["chains"].as_object()["might"].as_array()[1].as_object().erase("need"); },
         path + ": chains.might[1].need: missing"},
        {"a boss that does not exist", [](Dict &d) { d["bosses"].as_object()["ironflesh"] = "boss_nobody"; },
         path + ": bosses.ironflesh: names no boss"},
        {"a chain missing", [](Dict &d) { d["chains"].as_object().erase("ember_heart"); },
         path + ": chains.ember_heart: missing"},
    };
    // The root and the document are built anew in each round, so one case's edit cannot leak into
    // the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Root root;
        fixture::minimal_content(root);
        Dict doc = fixture::lore_rules();
        c.edit(doc);
        root.doc(path) = doc;
        root.write();
        ContentDB db(root.pack());
        EXPECT_TRUE(has_error(db.errors, c.error)) << (db.errors.empty() ? "" : db.errors.front());
        // A document that could not be read bounds nothing.
        if (c.error.find("bosses.") == std::string::npos) {
            // A maximum of -1 means that no bound is known. The boss case is left out of this
            // check, since its numbers can still be read although a boss name is wrong.
            EXPECT_EQ(db.death_strike_max, -1);
        }
    }
    // With the document gone altogether there is no field to name, so the check stops at the path
    // and the colon.
    fixture::Root root;
    fixture::minimal_content(root);
    root.files.erase(path);
    root.write();
    ContentDB db(root.pack());
    EXPECT_TRUE(has_error(db.errors, path + ": "));
}

// The completed grade is the lowest of might, ironflesh and ember_heart, and the cap follows from
// it and from the beyond grade. Each bonus depends on its own chain alone: might 3, ironflesh 2
// and ember_heart 3 complete grade 2, yet attack still gets the full 30.
TEST(LoreRules, GradesBonusesAndTheDeathblowCap) {
    const Document d = three_grades();
    // The highest cap has all three grades done in every chain: (10 + 5) × (1 + 2 + 3) = 90 on top
    // of the base 100. A document that was not loaded gives -1, meaning no cap.
    EXPECT_EQ(morvane_lore::death_strike_max(d), 100 + 15 * 6);
    EXPECT_EQ(morvane_lore::death_strike_cap(Document{}, {}), -1);
    struct Case {
        const char *name;
        Dict cleared;
        int64_t complete, cap;
        double attack, health, recovery;
    } cases[] = {
        {"a fresh game", Dict{}, 0, 100, 0, 0, 0},
        {"the lowest chain is complete", Dict{{"might", 3}, {"ironflesh", 2}, {"ember_heart", 3}}, 2, 130, 30,
         15, 30},
        {"complete 2 and beyond 1", Dict{{"might", 2}, {"ironflesh", 2}, {"ember_heart", 2}, {"beyond", 1}},
         2, 135, 15, 15, 15},
        {"complete 3 and beyond 1", Dict{{"might", 3}, {"ironflesh", 3}, {"ember_heart", 3}, {"beyond", 1}},
         3, 165, 30, 30, 30},
        // Content that shrank: a stored grade past the end reads as the end.
        {"grades past the chain's end",
         Dict{{"might", 9}, {"ironflesh", 9}, {"ember_heart", 9}, {"beyond", 9}}, 3, 190, 30, 30, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Dict state = with_cleared(c.cleared);
        EXPECT_EQ(morvane_lore::complete(d, state), c.complete);
        EXPECT_EQ(morvane_lore::death_strike_cap(d, state), c.cap);
        const Dict b = morvane_lore::bonuses(d, state);
        EXPECT_EQ(json::num(b, "attack"), c.attack);
        EXPECT_EQ(json::num(b, "health"), c.health);
        EXPECT_EQ(json::num(b, "recovery"), c.recovery);
    }
    // The beyond chain raises the cap and pays no bonus, so its reward is 0 although its row holds
    // 5. Grades count from 1, and a grade outside the chain has neither reward nor row.
    EXPECT_EQ(morvane_lore::reward(d, "beyond", 1), 0.0);
    EXPECT_EQ(morvane_lore::reward(d, "might", 4), 0.0);
    EXPECT_FALSE(morvane_lore::row(d, "might", 0));
    // A state without the record is read as a version 1 record, so callers need no special case
    // for a new game.
    EXPECT_EQ(json::whole(morvane_lore::view({}), "version"), 1);
}

// A stored grade is accepted when the training reaches its need, and a beyond grade when that
// grade is complete in the other three chains. Might 2 passes with attack 20 and fails with 19.
// Might 1 alone completes nothing, so beyond 1 is refused beside it.
TEST(LoreRules, TheSaveCheck) {
    fixture::Root root;
    fixture::minimal_content(root);
    root.write();
    ContentDB db(root.pack());
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    // Health and recovery stay at 30 and attack varies, so a training shortfall in these cases
    // comes from might.
    auto state = [](Value lore, int64_t attack) {
        Dict s{{"training", Dict{{"attack", attack}, {"health", 30}, {"recovery", 30}}}};
        s["morvane_lore"] = std::move(lore);
        return s;
    };
    // The version is a Value with a default, so that one case can pass 2 and have the record
    // refused for its version alone.
    auto lore = [](Dict cleared, Value version = 1) {
        return Dict{{"version", std::move(version)}, {"revision", 0}, {"cleared", std::move(cleared)}};
    };
    struct Case {
        const char *name;
        Dict state;
        bool valid;
    } cases[] = {
        {"no sub-state", Dict{{"training", Dict{{"attack", 0}}}}, true},
        {"grades the training reaches",
         state(lore(Dict{{"might", 2}, {"ironflesh", 1}, {"ember_heart", 1}, {"beyond", 1}}), 20), true},
        {"might 2 below its need", state(lore(Dict{{"might", 2}}), 19), false},
        {"beyond past complete", state(lore(Dict{{"might", 1}, {"beyond", 1}}), 30), false},
        {"a grade past the chain's end reads as its end", state(lore(Dict{{"might", 7}}), 30), true},
        {"an unknown chain", state(lore(Dict{{"wisdom", 1}}), 30), false},
        {"a fractional grade", state(lore(Dict{{"might", 1.5}}), 30), false},
        {"version 2", state(lore(Dict{}, 2), 30), false},
        {"cleared not a record", state(Dict{{"version", 1}, {"cleared", List{}}}, 30), false},
        {"not a record", state(List{}, 30), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SaveCheck check;
        check.data = &db;
        EXPECT_EQ(morvane_lore::valid(c.state, check), c.valid) << check.reason;
    }
    // Without its document only the record's shape is judged.
    SaveCheck bare;
    // Might 2 with attack 0 would fail against the content. It passes here because this check
    // carries no content data to take the need from.
    EXPECT_TRUE(morvane_lore::valid(state(lore(Dict{{"might", 2}}), 0), bare));
}

// A game over the shipped content, fighting in the field.
struct LoreGame {
    // Leaves the game in field stage 1 with attack at 50, which is exactly the need of might's
    // first grade, so that trial can be started right away. Health and recovery are not raised.
    LoreGame() : game(f.make()) {
        EXPECT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
        EXPECT_TRUE(json::flag(game->begin_stage(1), "ok"));
        train("attack", 50);
    }
    // Writes the rank straight into the state, so the stats have to be recalculated before
    // anything reads them.
    void train(const char *stat, int64_t rank) {
        json::rec_mut(game->state(), "training")[stat] = rank;
        game->recalculate();
    }
    // The trial's result events after ticking until one arrives (at most `seconds` of play).
    Dict run_until_result(double seconds) {
        // The cursor remembers which recorded events were looked at, so each tick scans just the
        // new ones. It starts at 0 on each call, so a result recorded by an earlier trial of the
        // same game would be found first.
        size_t seen = 0;
        for (int i = 0; i < int(seconds * 30.0); ++i) {
            game->tick(1.0 / 30.0);
            for (; seen < f.rec.combat.size(); ++seen)
                if (f.rec.combat[seen].first == "dungeon_result")
                    return f.rec.combat[seen].second;
        }
        // No result in time gives an empty record, which the callers must test for before they
        // read fields from it.
        return {};
    }
    // Finds might's boss, the one these tests fight. The pointer leads into the enemies container,
    // so fetch it again after anything that may change that container; it is null when the boss is
    // not on the field.
    Enemy *boss() {
        for (Enemy &e : game->combat().enemies)
            if (e.id == morvane_lore::doc(*game).bosses[0])
                return &e;
        return nullptr;
    }
    // The fixture must stay declared before the game: the constructor makes the game from it, and
    // members are destroyed in reverse order, so the game goes first.
    test_support::GameFixture f;
    std::unique_ptr<GameState> game;
};

TEST(LoreTrial, StartRefusals) {
    LoreGame g;
    GameState &game = *g.game;
    // For the beyond chain, what the player has is the completed grade, here 0, against a need of
    // 1.
    const morvane_lore::Status beyond = morvane_lore::status(game, "beyond");
    EXPECT_EQ(beyond.grade, 1);
    EXPECT_EQ(beyond.have, 0);
    EXPECT_EQ(beyond.reason, "need");
    // Attack trained to might's first need: that trial can be fought now.
    EXPECT_TRUE(morvane_lore::status(game, "might").ok);
    EXPECT_TRUE(morvane_lore::any_ready(game));
    // The cases share one game and run in order, so each setup builds on the state the previous
    // one left.
    struct Case {
        const char *name;
        std::function<void()> setup;
        std::string chain, message;
    } cases[] = {
        {"an unknown chain", [] {}, "wisdom", "Unknown trial."},
        {"training below the need", [] {}, "ironflesh", "Requires HP Lv 50."},
        {"beyond before any grade is complete", [] {}, "beyond", "Complete grade 1 first."},
        {"every grade mastered",
         [&] {
             g.train("attack", 1'000'000);
             game.state()["morvane_lore"] = Dict{{"version", 1}, {"cleared", Dict{{"might", 10}}}};
         },
         "might", "Every grade is mastered."},
        {"the pause between two stages",
         [&] {
             // With the record gone and attack still at 1,000,000, might is open again and its
             // need is met, which leaves the phase as the reason for the refusal.
             game.state().erase("morvane_lore");
             test_support::put_phase(game.combat(), "won");
         },
         "might", "Enter from a field stage."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        // Copied after the setup, so the comparison shows that a refused start changes nothing in
        // the state.
        const Dict before = game.state();
        const Dict r = morvane_lore::start(game, c.chain);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.message);
        EXPECT_EQ(game.state(), before);
    }
    // A running trial is no field fight either.
    LoreGame again;
    ASSERT_TRUE(json::flag(morvane_lore::start(*again.game, "might"), "ok"));
    EXPECT_EQ(json::text(morvane_lore::start(*again.game, "might"), "message"), "Enter from a field stage.");
}

TEST(LoreTrial, StartTakesOverTheFieldWithAHarmlessBoss) {
    LoreGame g;
    GameState &game = *g.game;
    const Dict r = morvane_lore::start(game, "might");
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "Might 1 begins.");
    EXPECT_EQ(game.combat().mode, FightMode::Dungeon);
    EXPECT_EQ(game.combat().dungeon.kind, DungeonKind::Lore);
    EXPECT_EQ(game.combat().dungeon.grade, 1);
    EXPECT_EQ(game.combat().hero_hp, game.combat().hero_max_hp);
    ASSERT_EQ(game.combat().enemies.size(), 1u);
    const Enemy *boss = g.boss();
    ASSERT_TRUE(boss);
    // No attack and a huge interval keep the boss from hurting the hero, so the trial is decided
    // by damage dealt against time.
    EXPECT_EQ(boss->attack, 0.0);
    EXPECT_EQ(boss->interval, 99'999.0);
    EXPECT_EQ(game.combat().dungeon.boss_hp, boss->max_hp);

    // Grade 1 sits at stage 12.5: the geometric mean of stages 12 and 13, times the factor.
    const catalogue_stage_curve::Curve &curve = catalogue_stage_curve::curve(*game.data());
    const double h12 = catalogue_stage_curve::value(curve, "hp", 12);
    const double h13 = catalogue_stage_curve::value(curve, "hp", 13);
    // If both stages had the same health, the interpolation below could not be told from simply
    // taking one of them.
    ASSERT_GT(h13, h12);
    const double factor = morvane_lore::doc(game).boss_health_factor;
    EXPECT_NEAR(boss->max_hp, std::sqrt(h12 * h13) * factor, boss->max_hp * 1e-12);
    // Grade 2 falls on the whole stage 25, so it needs no interpolation between stages.
    EXPECT_NEAR(morvane_lore::boss_health(game, "might", 2),
                catalogue_stage_curve::value(curve, "hp", 25) * factor, 1e-6);
    const auto &kinds = g.f.rec.combat;
    EXPECT_TRUE(
        std::any_of(kinds.begin(), kinds.end(), [](const auto &k) { return k.first == "dungeon_start"; }));
}

// Might 1 alone completes nothing while the other chains stand at 0. With ironflesh and
// ember_heart already at 1, the same win lifts the completed grade from 0 to 1 and the message
// gains the Deathblow part.
TEST(LoreTrial, DrivingTheTickUntilTheBossFallsSettlesIt) {
    struct Case {
        const char *name;
        bool other_chains_done;
        std::string message;
    } cases[] = {
        {"a chain ahead of the others", false, "Might 1 mastered · ATK +40"},
        {"the grade completes every chain", true, "Might 1 mastered · ATK +40 · Deathblow max Lv +10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoreGame g;
        GameState &game = *g.game;
        if (c.other_chains_done) {
            // Ironflesh 1 needs HP Lv 50, and a record whose training is too low does not pass the
            // save check, so the training is raised together with the seeded grades.
            g.train("health", 50);
            g.train("recovery", 50);
            game.state()["morvane_lore"] = Dict{
                {"version", 1}, {"revision", 4}, {"cleared", Dict{{"ironflesh", 1}, {"ember_heart", 1}}}};
        }
        const double attack_before = game.hero_stats().attack;
        ASSERT_TRUE(json::flag(morvane_lore::start(game, "might"), "ok"));
        // A boss worn down to one hit's worth falls within the time limit.
        g.boss()->hp = 1.0;
        const Dict result = g.run_until_result(30.0);
        ASSERT_FALSE(result.empty());
        EXPECT_TRUE(json::flag(result, "success"));
        EXPECT_EQ(json::text(result, "message"), c.message);
        const Dict &lore = json::rec(game.state(), "morvane_lore");
        EXPECT_EQ(json::whole(json::rec(lore, "cleared"), "might"), 1);
        // Settling adds one to the stored revision: 4 becomes 5, and a missing record starts from
        // 0 and ends at 1.
        EXPECT_EQ(json::whole(lore, "revision"), c.other_chains_done ? 5 : 1);
        // The new bonus must already be in the hero's stats, without a recalculation by the test.
        EXPECT_EQ(game.hero_stats().attack, attack_before + 40.0);
        EXPECT_EQ(game.combat().phase(), FightPhase::Won);
        // The next grade is the one the chain offers now.
        EXPECT_EQ(morvane_lore::status(game, "might").grade, 2);
    }
}

TEST(LoreTrial, ATimeoutReportsTheShareDealtAndAFailedSaveKeepsNothing) {
    {
        LoreGame g;
        GameState &game = *g.game;
        ASSERT_TRUE(json::flag(morvane_lore::start(game, "might"), "ok"));
        // Far more health than the hero can take in the time limit.
        g.boss()->hp = g.boss()->max_hp = 1e15;
        // The run keeps its own copy of the boss's health, taken at the start, and the reported
        // share is measured against that copy, so it must be raised too.
        game.combat().dungeon.boss_hp = 1e15;
        const Dict result = g.run_until_result(40.0);
        ASSERT_FALSE(result.empty());
        EXPECT_FALSE(json::flag(result, "success"));
        const DungeonRun &run = game.combat().dungeon;
        // The share is rounded down: 5e12 damage against 1e15 is 0.5 and is shown as 0%.
        const int64_t share = int64_t(std::floor(100.0 * run.damage / std::max(1.0, run.boss_hp)));
        // Since the share may well be 0%, the hit count is what proves that the hero fought at
        // all.
        EXPECT_GT(run.hits, 0);
        EXPECT_EQ(json::text(result, "message"), "Might 1 failed · " + std::to_string(share) + "%");
        EXPECT_FALSE(game.state().contains("morvane_lore"));
    }
    LoreGame g;
    GameState &game = *g.game;
    ASSERT_TRUE(json::flag(morvane_lore::start(game, "might"), "ok"));
    g.boss()->hp = 1.0;
    // Set after the trial has started, so the fault is there for the settlement's save.
    g.f.faulty.fail_on(FaultyFileSystem::Op::Write, LORE_TMP);
    const Dict result = g.run_until_result(30.0);
    ASSERT_FALSE(result.empty());
    // The fight itself still counts as won. The message, the empty reward and the missing record
    // are what show that nothing was kept.
    EXPECT_TRUE(json::flag(result, "success"));
    EXPECT_EQ(json::text(result, "message"), "The trial result could not be saved.");
    EXPECT_TRUE(json::rec(result, "reward").empty());
    EXPECT_FALSE(game.state().contains("morvane_lore"));
}

} // namespace
