// The promotion trials over a small trial file: its reading and the bosses it makes, the plan's
// names and times, the start's refusals in order, the three kinds of fight run through the game's
// own step, and the end that promotes, fails, or keeps everything when the save fails.

#include "growth/promotion.h"

#include "combat/game_fight.h"
#include "game/content_db.h"
#include "support/combat_content.h"
#include "support/fight_setup.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace test_support;

// Used both as the key of the trial file in the fixtures and as the start of the expected error
// texts.
const std::string TRIALS(promotion::TRIALS_PATH);
// Every tick in these tests advances by this step, so 30 ticks make one second of fight.
constexpr double STEP = 1.0 / 30.0;

// A pattern that the loader accepts as it stands; the wrong-file cases break its effect or remove
// its hint. The repeat time of 8 seconds keeps a second telegraph out of the short run in the duel
// test.
Dict strike_pattern(const char *id) {
    return Dict{{"id", id},
                {"name_en", std::string("Pattern ") + id},
                {"counter_hint", "Step aside."},
                {"telegraph_seconds", 1.0},
                {"minimum_repeat_seconds", 8.0},
                {"effect", Dict{{"kind", "strike"}, {"attack_coefficient", 1.0}}}};
}

// The 20 seconds are the fight's time before any ascension adds to it. The kills matter to a
// horde, which has to lose that many adds before its boss comes.
Dict boss_row(const char *key, const char *kind, const char *name, int64_t kills = 0) {
    return Dict{{"key", key},           {"kind", kind},       {"name", name},
                {"seconds", 20.0},      {"health", 1.0},      {"attack", 1.0},
                {"horde_kills", kills}, {"story", "A test."}, {"patterns", List{strike_pattern("p1")}}};
}

// The shown stage is the gate: the start is refused while the best stage is below it, so the
// default 0 lets the fixture's best stage of 20 through. The fixed strength gives a boss 500
// health, which the boss row's own factor of 1.0 leaves unchanged.
Dict trial_row(int64_t rank, const char *boss, int64_t shown = 0) {
    return Dict{{"rank_index", rank},
                {"boss", boss},
                {"recommended_stage", 6},
                {"shown_stage", shown},
                {"strength", Dict{{"enemy_hp", 500.0}, {"enemy_atk", 1.0}}}};
}

// Ranks 1 to 3 of the test ranks: a duel, a horde of five and an effigy.
Dict trial_file() {
    // The names are looked up by ascension, starting with an unnamed 0. The boss row "empty"
    // belongs to no trial here; a test points a trial at it to get a horde without adds.
    return Dict{
        {"ascension", Dict{{"names", List{"", "Risen", "Exalted"}}}},
        {"bosses", List{boss_row("warden", "duel", "Warden"), boss_row("brood", "horde", "Brood", 5),
                        boss_row("idol", "effigy", "The Idol"), boss_row("empty", "horde", "Hollow", 0)}},
        {"trials", List{trial_row(1, "warden"), trial_row(2, "brood"), trial_row(3, "idol")}}};
}

// A running field fight over the combat catalogue and the trial file, in a development build so a
// commit can be made to fail.
struct TrialFight {
    // The edit is applied before the pack is written, so the database is read from the edited
    // trial file. An edit that makes the file wrong does not stop the game from being built,
    // because the load errors are not checked here.
    explicit TrialFight(std::function<void(Dict &)> edit = nullptr) {
        combat_content(root);
        root.doc(TRIALS) = trial_file();
        if (edit)
            edit(root.doc(TRIALS));
        root.write();
        data = std::make_shared<const ContentDB>(root.pack());
        f = std::make_unique<GameFixture>(nullptr, &root.pack());
        f->services.development = true;
        game = std::make_unique<TracingGame>(f->services, data);
        f->watch(*game);
        game->set_save_path("");
        game->set_auto_save_enabled(false);
        game->new_game();
        // A fixed random state makes the fights come out the same on each run.
        game->rng().set_state(20261231);
        game->state()["highest_stage"] = 20;
        game->begin_stage(6);
        // Starting the stage may bring foes, so both those still waiting and those already out are
        // dropped. What stays is a running field fight with nobody in it, the state from which a
        // trial can be started.
        game->fight().spawn_queue().clear();
        game->combat().enemies.clear();
        // An attack of 1 against 500 health, and 1e6 health against an attack of 1, keep either
        // side from falling within a trial's time. The tests decide each end themselves by setting
        // a foe's health or letting the time run out.
        HeroStats plain;
        plain.attack = 1.0;
        plain.health = 1e6;
        plain.attack_speed = 1.0;
        plain.crit_multiplier = 1.5;
        GameProbe(*game).stats() = plain;
        game->combat().hero_hp = game->combat().hero_max_hp = 1e6;
        // Clears what the setup itself recorded, so the event counts in a test start from nothing.
        f->rec = Recorded{};
    }
    GameState &g() { return *game; }
    // Writes the record directly, without a trial, so a test can begin at any rank.
    void rank(int64_t r) { game->state()["promotion"] = Dict{{"rank", r}, {"revision", 0}}; }
    Dict start() { return game->promote(); }
    // Looks only at the combat events and keeps their order. Game events are recorded in a
    // separate list.
    std::vector<Dict> events(const std::string &kind) const {
        std::vector<Dict> out;
        for (const auto &[k, payload] : f->rec.combat)
            if (k == kind)
                out.push_back(payload);
        return out;
    }
    // A fallen foe can stay in the list at 0 health for a step, so the size of the enemy list is
    // not the number alive.
    std::vector<Enemy> living() const {
        std::vector<Enemy> out;
        for (const Enemy &e : game->combat().enemies)
            if (e.hp > 0.0)
                out.push_back(e);
        return out;
    }
    // Stops as soon as the fight is decided, even if time is left. run(25.0) on a 20 second trial
    // therefore ends with the result and does not go on into the return to the field.
    void run(double seconds) {
        for (double t = 0.0; t < seconds && game->combat().phase() == FightPhase::Fighting; t += STEP)
            game->tick(STEP);
    }
    // Gives null while the boss is not out, as in a horde's first part. The pointer leads into the
    // enemy list, so it must not be kept across a tick or an added foe.
    const Enemy *boss() const {
        for (const Enemy &e : game->combat().enemies)
            if (e.id == game->combat().trial.boss_id)
                return &e;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the game goes first, before the fixture whose
    // services it was given and the content it reads.
    fixture::Root root;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameFixture> f;
    std::unique_ptr<TracingGame> game;
};

// Loads the complete catalogue, so the list can hold errors besides the one a case is after.
std::vector<std::string> content_errors(const std::function<void(Dict &)> &edit) {
    fixture::Root root;
    combat_content(root);
    root.doc(TRIALS) = trial_file();
    edit(root.doc(TRIALS));
    root.write();
    return ContentDB(root.pack()).errors;
}

TEST(PromotionTrials, AWrongTrialFileNamesItsRowAndField) {
    const std::string file = TRIALS + ": ";
    // The edits go by position: trial 0 belongs to rank 1, and bosses 0 to 2 are the duel, the
    // horde and the effigy. Removing the last trial leaves rank 3 uncovered, while rank 0 needs no
    // trial because it is the starting rank.
    struct Case {
        const char *what;
        std::function<void(Dict &)> edit;
        std::string error;
    } cases[] = {
        {"an unknown kind", [](Dict &d) { d["bosses"].as_array()[0].as_object()["kind"] = "siege"; },
         file + "bosses[0].kind: not duel, horde or effigy"},
        {"a trial of no boss row", [](Dict &d) { d["trials"].as_array()[1].as_object()["boss"] = "nobody"; },
         file + "trials[1].boss: names no boss row"},
        {"a fixed health without attack",
         [](Dict &d) {
             // Replaces the whole strength record, so the health is left without its attack. The
             // two fixed values are only accepted together.
             d["trials"].as_array()[0].as_object()["strength"] = Dict{{"enemy_hp", 10.0}};
         },
         file + "trials[0].strength.enemy_atk: missing"},
        {"a rank without its trial", [](Dict &d) { d["trials"].as_array().pop_back(); },
         file + "trials: no trial for rank 3"},
        {"a pattern of no known effect",
         [](Dict &d) {
             d["bosses"].as_array()[1].as_object()["patterns"].as_array()[0].as_object()["effect"] =
                 Dict{{"kind", "dance"}};
         },
         file + "bosses[1].patterns[0].effect: not a known effect"},
        {"a pattern without its hint",
         [](Dict &d) {
             d["bosses"].as_array()[2].as_object()["patterns"].as_array()[0].as_object().erase(
                 "counter_hint");
         },
         file + "bosses[2].patterns[0].counter_hint: missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> errors = content_errors(c.edit);
        // Searches for the expected text anywhere in the list, since one edit may cause more than
        // one error.
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.error), errors.end())
            << (errors.empty() ? "no error" : errors.front());
    }
}

TEST(PromotionTrials, TheMadeBossesCarryTheFixedFieldsOnceAndLeaveTheBuildDigestAlone) {
    TrialFight fight;
    const ContentDB &db = *fight.data;
    EXPECT_TRUE(db.errors.empty()) << db.errors.front();
    // The id is "trial_" followed by the key of the boss row. The time limit comes from the row's
    // seconds, while the region and the first delay of 3 seconds appear in no row of the file.
    const Dict &warden = json::rec(db.bosses, "trial_warden");
    EXPECT_EQ(json::text(warden, "visual_id"), "trial_warden");
    EXPECT_EQ(json::text(warden, "name_en"), "Warden");
    EXPECT_EQ(json::text(warden, "region_id"), "promotion_hall");
    EXPECT_EQ(json::num(warden, "initial_pattern_delay_seconds"), 3.0);
    EXPECT_EQ(json::num(warden, "time_limit_seconds"), 20.0);
    EXPECT_EQ(json::list(warden, "patterns").size(), 1u);
    EXPECT_TRUE(json::flag(warden, "trial_boss"));
    // The bosses are already in this database, and the call still has to report success.
    EXPECT_TRUE(promotion::inject_bosses(db));

    // A second load step adds nothing, and a definition already there is kept.
    fixture::Root root;
    combat_content(root);
    root.doc(TRIALS) = trial_file();
    root.write();
    ContentDB again(root.pack());
    // The loaded definition is swapped for one with a telling name. If adding the bosses again
    // overwrote it, the name would turn back into "The Idol" while the count stayed the same, so
    // both are checked.
    again.bosses["trial_idol"] = Dict{{"id", "trial_idol"}, {"name_en", "Kept"}};
    const size_t count = again.bosses.size();
    promotion::add_trial_bosses(again);
    EXPECT_EQ(again.bosses.size(), count);
    EXPECT_EQ(json::text(json::rec(again.bosses, "trial_idol"), "name_en"), "Kept");

    // The field's build digest reads the same with or without the trials.
    fixture::Root plain;
    combat_content(plain);
    plain.write();
    EXPECT_EQ(ContentDB(plain.pack()).affinity_fingerprint(), db.affinity_fingerprint());
}

TEST(PromotionTrials, AscendedNamesAndTimes) {
    // An empty ascension adds no leading space, and a leading "The" moves in front of the
    // ascension name instead of staying in the middle.
    EXPECT_EQ(promotion::ascended_name("", "Warden"), "Warden");
    EXPECT_EQ(promotion::ascended_name("Risen", "Warden"), "Risen Warden");
    EXPECT_EQ(promotion::ascended_name("Exalted", "The Idol"), "The Exalted Idol");

    // Each ascension adds 10 seconds to the row's 20: 2 gives 40 and 5 gives 70. The list has
    // names only up to 2, so ascension 5 keeps the last one while its time goes on growing.
    struct Row {
        int64_t ascension;
        const char *name;
        double seconds;
    } rows[] = {{0, "Warden", 20.0}, {2, "Exalted Warden", 40.0}, {5, "Exalted Warden", 70.0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.ascension);
        TrialFight fight([&](Dict &d) {
            Dict &row = d["trials"].as_array()[0].as_object();
            row["ascension"] = r.ascension;
            // Without the fixed strength, the plan has to be made from a row that has its
            // ascension instead.
            row.erase("strength");
        });
        const auto plan = promotion::trial_plan(fight.data.get(), 1);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->name, r.name);
        EXPECT_EQ(plan->seconds, r.seconds);
        EXPECT_EQ(plan->boss_id, "trial_warden");
    }
    TrialFight fight;
    // No trial leads to the starting rank, so there is no plan for 0.
    EXPECT_FALSE(promotion::trial_plan(fight.data.get(), 0));
}

TEST(PromotionTrials, TheStartRefusesInItsOrderAndChangesNothing) {
    // The first case breaks two rules at once, being at the last rank and in a boss fight, and the
    // message shows that the rank is looked at first. The last case keeps a running field fight,
    // so it gets as far as the stage gate.
    struct Case {
        const char *what;
        std::function<void(TrialFight &)> setup;
        std::string message;
    } cases[] = {
        {"the highest rank, also outside a stage",
         [](TrialFight &t) {
             t.rank(3);
             t.g().combat().mode = FightMode::Boss;
         },
         "Highest rank reached."},
        {"a boss challenge running", [](TrialFight &t) { t.g().combat().mode = FightMode::Boss; },
         "Enter a stage to begin the promotion trial."},
        {"a dungeon running", [](TrialFight &t) { t.g().combat().mode = FightMode::Dungeon; },
         "Enter a stage to begin the promotion trial."},
        {"no fight", [](TrialFight &t) { t.g().combat().stop(); },
         "Enter a stage to begin the promotion trial."},
        {"the stage gate not cleared", [](TrialFight &t) { t.g().state()["highest_stage"] = 0; },
         "Clear Stage 12 to take this trial."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The gate of 12 is set for each case, but the fixture's best stage of 20 clears it unless
        // the setup lowers that.
        TrialFight t([](Dict &d) { d["trials"].as_array()[0].as_object()["shown_stage"] = 12; });
        c.setup(t);
        // Taken after the setup and before the start, so the comparison shows only what the
        // refusal itself did.
        const Dict state = t.g().state().view();
        const FightMode mode = t.g().combat().mode;
        const Dict r = t.start();
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.message);
        EXPECT_EQ(t.g().state().view(), state);
        EXPECT_EQ(t.g().combat().mode, mode);
        EXPECT_TRUE(t.events("trial_start").empty());
    }
    // The gate is the stage itself: a best stage exactly at it opens the trial, one below does not.
    for (const int64_t best : {int64_t(11), int64_t(12)}) {
        SCOPED_TRACE(best);
        TrialFight gate([](Dict &d) { d["trials"].as_array()[0].as_object()["shown_stage"] = 12; });
        gate.g().state()["highest_stage"] = best;
        const Dict r = gate.start();
        EXPECT_EQ(json::flag(r, "ok"), best == 12) << json::text(r, "message");
    }
    // A second trial while one runs is refused too.
    TrialFight t;
    ASSERT_TRUE(json::flag(t.start(), "ok"));
    EXPECT_EQ(json::text(t.start(), "message"), "Enter a stage to begin the promotion trial.");
}

TEST(PromotionTrials, NoTrialRowIsNotReady) {
    // Removes the trial for rank 1, the one a new game would take. The missing row is met only at
    // the start, which has to refuse and leave the field fight as it was.
    TrialFight t([](Dict &d) { d["trials"].as_array().erase(d["trials"].as_array().begin()); });
    const Dict r = t.start();
    EXPECT_EQ(json::text(r, "message"), "This trial is not ready.");
    EXPECT_EQ(t.g().combat().mode, FightMode::Field);
}

TEST(PromotionTrials, ADuelStartsWithItsBossAndItsFirstPatternAtTheDelay) {
    TrialFight t;
    // The fixture leaves the field empty, so a living foe is added to have something that the
    // start must clear away.
    t.g().combat().enemies.push_back(foe("field_1", 200.0));
    const Dict r = t.start();
    ASSERT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Trial of Rank 1 begins.");
    const auto started = t.events("trial_start");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (Dict{{"rank", 1}, {"boss", "Warden"}, {"kind", "duel"}}));
    EXPECT_EQ(t.g().combat().mode, FightMode::Trial);
    ASSERT_EQ(t.g().combat().enemies.size(), 1u) << "the field's foes vanish";
    const Enemy &boss = t.g().combat().enemies[0];
    EXPECT_EQ(boss.id, "trial_warden");
    EXPECT_EQ(boss.name, "Warden");
    // 500 from the trial's fixed strength times the boss row's health factor of 1.0.
    EXPECT_EQ(boss.max_hp, 500.0);
    EXPECT_EQ(t.events("terminal_enter").size(), 1u);

    // The first pattern is due 3 seconds in: nothing at about 2.9, and one telegraph by about 3.1.
    t.run(2.9);
    EXPECT_TRUE(t.events("telegraph").empty());
    t.run(0.2);
    EXPECT_EQ(t.events("telegraph").size(), 1u);
}

TEST(PromotionTrials, AHordeKeepsThreeAliveInRosterOrderThenBringsItsBoss) {
    // Gives the horde to the trial of rank 1, so the new game can start it without being promoted
    // first.
    TrialFight t([](Dict &d) { d["trials"].as_array()[0].as_object()["boss"] = "brood"; });
    ASSERT_TRUE(json::flag(t.start(), "ok"));
    std::vector<std::string> spawned;
    // Spawns are told apart by uid, because the same id comes back when the roster starts over.
    // Counting by id would miss the second enemy_01.
    std::set<std::string> seen;
    auto note = [&] {
        for (const Enemy &e : t.g().combat().enemies)
            if (!e.boss && seen.insert(e.uid).second)
                spawned.push_back(e.id);
    };
    // The first adds are there before any tick, so they are noted before the loop moves on.
    note();
    // Five kills at one a step fit well within 20 steps; the limit only keeps the test from
    // running forever if the boss never comes.
    for (int step = 0; step < 20 && !t.boss(); ++step) {
        EXPECT_LE(t.living().size(), 3u);
        // One add falls a step; it lingers at 0 for the next step and is still counted once.
        std::vector<Enemy> &foes = t.g().combat().enemies;
        // The iterator is used up before the tick, which may change the list and make it invalid.
        auto alive = std::find_if(foes.begin(), foes.end(), [](const Enemy &e) { return e.hp > 0.0; });
        if (alive != foes.end())
            alive->hp = 0.0;
        t.g().tick(STEP);
        note();
    }
    // The roster has four entries, so the fifth add starts again from the first.
    EXPECT_EQ(spawned,
              (std::vector<std::string>{"enemy_01", "enemy_02", "enemy_03", "enemy_04", "enemy_01"}));
    EXPECT_EQ(t.g().combat().trial.kills, 5);
    ASSERT_TRUE(t.boss());
    EXPECT_EQ(t.events("trial_finale"),
              (std::vector<Dict>{Dict{{"boss", "Brood"}, {"boss_id", "trial_brood"}}}));
    EXPECT_TRUE(t.events("terminal_enter").empty()) << "the horde's terminal was open from the start";
}

TEST(PromotionTrials, TheEndsOfTheFights) {
    // Each play brings its fight to an end on its own; the loop below then checks the one result
    // event. A win carries the cause "unknown".
    struct Case {
        const char *what;
        const char *boss;
        std::function<void(TrialFight &)> play;
        bool won;
        std::string cause;
    } cases[] = {
        {"a horde with no adds brings its boss in the first step, then the boss falls", "empty",
         [](TrialFight &t) {
             EXPECT_TRUE(t.g().combat().enemies.empty());
             t.g().tick(STEP);
             ASSERT_TRUE(t.boss());
             // Lets the boss stand long enough to be allowed to fall. Slain at once, it would be
             // held at 1 health and the fight would go on.
             t.run(1.3);
             t.g().combat().enemies[0].hp = 0.0;
             t.g().tick(STEP);
         },
         true, "unknown"},
        {"the boss falls with adds alive", "brood",
         [](TrialFight &t) {
             // Everything alive falls in each round. With at most three adds at a time, five kills
             // take at least two rounds, and the limit of five leaves some room.
             for (int i = 0; i < 5 && !t.boss(); ++i) {
                 for (Enemy &e : t.g().combat().enemies)
                     e.hp = 0.0;
                 t.g().tick(STEP);
             }
             ASSERT_TRUE(t.boss());
             t.run(1.3);
             // This foe still has 400 health when the boss falls, which shows that the win does
             // not wait for the adds. Adding to the list can move its elements, so the boss is
             // looked up again by its flag.
             t.g().combat().enemies.push_back(foe("late_add", 400.0));
             for (Enemy &e : t.g().combat().enemies)
                 if (e.boss)
                     e.hp = 0.0;
             t.g().tick(STEP);
             EXPECT_TRUE(t.g().combat().enemies.empty()) << "the adds vanish";
         },
         true, "unknown"},
        {"an effigy never strikes and is lost by time", "idol",
         [](TrialFight &t) {
             // Longer than the trial's 20 seconds, so the time limit has to end it. The row does
             // carry a strike pattern, and an effigy still must not use it.
             t.run(25.0);
             EXPECT_TRUE(t.events("enemy_attack_start").empty());
             EXPECT_TRUE(t.events("telegraph").empty());
         },
         false, "boss_timeout"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TrialFight t([&](Dict &d) { d["trials"].as_array()[0].as_object()["boss"] = c.boss; });
        ASSERT_TRUE(json::flag(t.start(), "ok"));
        // An assertion that fails inside a play leaves only that function, so the checks below
        // still run for the case.
        c.play(t);
        const auto results = t.events("trial_result");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(json::flag(results[0], "success"), c.won);
        EXPECT_EQ(json::text(results[0], "cause"), c.cause);
    }
}

TEST(PromotionTrials, ABossSlainEarlyIsHeldUntilItHasBeenShown) {
    TrialFight t;
    ASSERT_TRUE(json::flag(t.start(), "ok"));
    t.g().tick(STEP);
    // Only one step into the fight, far sooner than the 1.3 seconds the winning cases wait. The
    // next step has to bring the boss back to 1 health and give no result.
    t.g().combat().enemies[0].hp = 0.0;
    t.g().tick(STEP);
    EXPECT_TRUE(t.events("trial_result").empty());
    ASSERT_TRUE(t.boss());
    EXPECT_EQ(t.boss()->hp, 1.0);
}

TEST(PromotionTrials, TheEndPromotesFailsOrKeepsEverythingWhenTheSaveFails) {
    // The failed save separates the two outcomes: the fight counts as won, so its phase is Won,
    // but the rank stays at 0 and the message says that nothing was kept.
    struct Case {
        const char *what;
        bool success;
        bool fail_commit;
        std::string message;
        int64_t rank_after;
    } cases[] = {
        {"a win", true, false, "Promoted to Rank 1.", 1},
        {"a loss", false, false, "Trial failed. Grow stronger and try again.", 0},
        {"a win whose save fails", true, true, "Promotion could not be saved. Try the trial again.", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TrialFight t;
        // Switched on so that moving to the next stage after a win would show up as a stage other
        // than 6.
        t.g().state()["auto_progress"] = true;
        ASSERT_TRUE(json::flag(t.start(), "ok"));
        // Read once the trial is running, to show that its end neither pays nor costs anything,
        // won or lost.
        const Dict wallets = json::rec(t.g().state().view(), "wallets");
        // Set after the start, so the commit that fails is the one made at the trial's end.
        t.g().set_debug_fail_next_commit(c.fail_commit);
        // Drops the events of the start, leaving only those of the end to be counted.
        t.f->rec = Recorded{};
        // Ends the trial directly instead of fighting it out, so no boss has to fall first.
        t.g().finish_stage(c.success, "", c.success ? "unknown" : "hero_death");
        EXPECT_EQ(promotion::rank_of(t.g()), c.rank_after);
        EXPECT_EQ(json::rec(t.g().state().view(), "wallets"), wallets);
        const auto results = t.events("trial_result");
        ASSERT_EQ(results.size(), 1u);
        // The rank in the event is the one tried for, so it is 1 in all three cases, also where
        // the player stays at 0.
        EXPECT_EQ(results[0], (Dict{{"success", c.success},
                                    {"message", c.message},
                                    {"rank", 1},
                                    {"cause", c.success ? "unknown" : "hero_death"}}));
        EXPECT_TRUE(t.f->rec.events.empty()) << "the message is not a game event";
        EXPECT_EQ(t.g().combat().phase(), c.success ? FightPhase::Won : FightPhase::Failed);

        // The same stage comes back 2.5 s later, auto-progress notwithstanding.
        for (int i = 0; i < 74; ++i)
            t.g().tick(STEP);
        // 74 steps are about 2.47 seconds, just short of the return; two more make about 2.53 and
        // pass it.
        EXPECT_EQ(t.g().combat().mode, FightMode::Trial);
        for (int i = 0; i < 2; ++i)
            t.g().tick(STEP);
        EXPECT_EQ(t.g().combat().mode, FightMode::Field);
        EXPECT_EQ(t.g().combat().stage, 6);
        EXPECT_EQ(t.g().combat().phase(), FightPhase::Fighting);
    }
}

} // namespace
