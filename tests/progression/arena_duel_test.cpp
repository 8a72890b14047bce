// The arena duel's playback on a game in a field fight: the clock and its count, swings landing with
// their hits, skill effects, skip, the return to the field, the held result across the background
// and a hostile log.

#include "trials/arena_duel.h"

#include "cloud/arena_client.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "support/game_fixture.h"
#include "trials/boss_resume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using test_support::GameFixture;

namespace {

// Builds one hit of the log. The playback shows hp_a and hp_d as given and does not work them out
// from dmg, so the two need not agree: in the skip test a hit of 10 takes the hero from 990 to 0.
Dict event(double t, std::string_view by, std::string_view kind, double dmg, double hp_a, double hp_d) {
    return Dict{{"t", t},        {"by", by},     {"kind", kind}, {"dmg", dmg},
                {"crit", false}, {"hp_a", hp_a}, {"hp_d", hp_d}};
}

// Builds the server's answer with full health of 1000 for the player and 800 for the rival. Side
// "a" is the player and "d" the rival, and "won" is derived from the winner so that the two agree.
Dict reply(List events, std::string_view winner = "a") {
    return Dict{{"ok", true},
                {"won", winner == "a"},
                {"points", 130},
                {"delta", 30},
                {"coins_gained", 10},
                {"log", Dict{{"winner", winner}, {"events", std::move(events)}, {"seconds", 4.0}}},
                {"me", Dict{{"name", "Cinder1234"}, {"hp", 1000.0}}},
                {"them", Dict{{"name", "Ash Sentinel"},
                              {"hp", 800.0},
                              {"look", Dict{{"gender", "male"}, {"garb", 3}, {"weapon", "w"}}}}}};
}

// Holds a hero already fighting on field stage 1, the state that a duel can start from. The
// fixture is declared before the game, so the game is destroyed first, while what it was made from
// still exists.
struct Duel {
    GameFixture f;
    std::unique_ptr<GameState> game;
    Duel() {
        game = f.make();
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        EXPECT_TRUE(json::flag(game->begin_stage(1), "ok"));
    }
    CombatState &c() { return game->combat(); }
    Dict start(const Dict &r) {
        // Clears what the field fight has reported so far, so the counts in the tests cover the
        // duel alone.
        f.rec = {};
        return arena_duel::start(*game, r);
    }
    // Steps of the game's own tick until the duel clock has reached `t`.
    void until(double t) {
        // The clock is a sum of small steps and may stop a rounding error short of `t`; the 1e-9
        // keeps that from costing one step too many. The loop also ends when the duel does, and it
        // does nothing if the clock is already past `t`.
        for (int n = 0; n < 100000 && c().arena && c().arena->t < t - 1e-9; ++n)
            game->tick(arena_duel::MAX_STEP);
    }
    // Steps until the duel is over; answers how many.
    int to_end(int most = 100000) {
        // Each tick moves the duel by at most MAX_STEP, so the count times MAX_STEP gives the
        // playing time. The limit turns a duel that never ends into a failed check instead of a
        // hang.
        int n = 0;
        while (arena_duel::active(*game) && n < most) {
            game->tick(arena_duel::MAX_STEP);
            ++n;
        }
        return n;
    }
    // Copies out the payloads of one kind in the order they were reported, so index 0 is the
    // earliest. The list is a new one on each call and does not grow with later ticks.
    std::vector<Dict> events(std::string_view kind) const {
        std::vector<Dict> out;
        for (const auto &[k, payload] : f.rec.combat)
            if (k == kind)
                out.push_back(payload);
        return out;
    }
};

} // namespace

TEST(ArenaDuel, StartsOnlyFromARunningFieldFightAndTakesTheRecordOver) {
    Duel d;
    // The mode is changed by hand to get the refusal and put back below, so the second start
    // differs from the first in its mode.
    d.c().mode = FightMode::Trial;
    const Dict refused = d.start(reply({}));
    EXPECT_FALSE(json::flag(refused, "ok"));
    EXPECT_EQ(json::text(refused, "message"), "Enter from a field stage.");
    EXPECT_FALSE(d.c().arena);
    d.c().mode = FightMode::Field;

    ASSERT_TRUE(json::flag(d.start(reply({event(0.5, "a", "basic", 10, 1000, 790)})), "ok"));
    EXPECT_EQ(d.c().mode, FightMode::Arena);
    EXPECT_FALSE(d.game->fight().is_in_combat()) << "manual casts are refused during a duel";
    ASSERT_EQ(d.c().enemies.size(), 1u);
    const Enemy *rival = arena_duel::rival(*d.game);
    ASSERT_TRUE(rival);
    EXPECT_EQ(rival->uid, "arena_rival");
    EXPECT_EQ(rival->hp, 800.0);
    EXPECT_EQ(rival->art_status, "arena_hero");
    EXPECT_TRUE(rival->mirror_x.value_or(false));
    ASSERT_TRUE(rival->arena_look);
    EXPECT_EQ(rival->arena_look->gender, "male");
    EXPECT_EQ(rival->arena_look->garb, 3.0);
    // The hero's health in the duel is the 1000 of the reply's "me" record, for the maximum and
    // the current value alike.
    EXPECT_EQ(d.c().hero_max_hp, 1000.0);
    EXPECT_EQ(d.c().hero_hp, 1000.0);
    // The clock starts below zero: the lead-in runs on negative time, and zero is the moment from
    // which the log's own times count.
    EXPECT_DOUBLE_EQ(d.c().arena->t, -arena_duel::LEAD_IN);
    EXPECT_EQ(d.events("arena_start").size(), 1u);

    // A recalculation during the duel leaves the duel's health alone.
    d.game->recalculate();
    EXPECT_EQ(d.c().hero_max_hp, 1000.0);
    // The record form for the path transaction carries the run whole.
    EXPECT_EQ(combat_state_from(to_json(d.c())), d.c());
}

TEST(ArenaDuel, TheClockRunsTheWalkInTheCountAndEachHitAtItsTime) {
    Duel d;
    d.start(reply({event(0.5, "a", "basic", 10, 1000, 790), event(0.9, "d", "basic", 40, 960, 790)}));
    // A long step moves the duel by one short step only, so no hit is passed over.
    d.game->tick(0.25);
    EXPECT_DOUBLE_EQ(d.c().arena->t, -arena_duel::LEAD_IN + arena_duel::MAX_STEP);
    EXPECT_EQ(d.c().hero_action, HeroAction::Move);
    // The hero starts to the left of its fighting place and walks up to it during the lead-in.
    EXPECT_LT(d.c().hero_position.x, d.c().arena->hero_x0);

    struct Row {
        double at;
        std::string word;
    };
    // Times are seconds before the log begins. They must rise from row to row, because `until` can
    // only move the clock forward.
    const std::vector<Row> rows = {{-3.0, ""}, {-2.5, "3"}, {-1.8, "2"}, {-1.0, "1"}, {-0.2, "FIGHT!"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.at);
        d.until(row.at);
        EXPECT_EQ(arena_duel::intro_text(*d.game), row.word);
    }
    EXPECT_DOUBLE_EQ(d.c().hero_position.x, d.c().arena->hero_x0) << "the walk-in is over";
    EXPECT_DOUBLE_EQ(arena_duel::rival(*d.game)->position.x, d.c().arena->hero_x0 + arena_duel::GAP);

    // Just short of the first hit at 0.5: nothing has landed yet, and the count's last word is
    // already gone.
    d.until(0.45);
    EXPECT_TRUE(d.events("hit").empty());
    EXPECT_EQ(arena_duel::intro_text(*d.game), "");
    // A hit belongs to the step that brings the clock to its time, so reaching 0.5 is enough to
    // show it.
    d.until(0.5);
    ASSERT_EQ(d.events("hit").size(), 1u);
    EXPECT_EQ(arena_duel::rival(*d.game)->hp, 790.0);
    d.until(0.9);
    ASSERT_EQ(d.events("hit").size(), 2u);
    // "is_hero" marks the side that was struck, not the one striking: this hit is by "d" and takes
    // the hero from 1000 to 960.
    EXPECT_TRUE(json::flag(d.events("hit")[1], "is_hero"));
    EXPECT_EQ(d.c().hero_hp, 960.0);
    EXPECT_EQ(d.events("enemy_attack_start").size(), 1u);
}

// A swing needs 0.27 s from its start to its contact, so a hit at 1.0 has its swing start at 0.73.
// A hit at 1.1 would need a start at 0.83, when the first swing is still running, so it lands
// without one. A hit at 1.2 needs 0.93 and gets its own swing.
TEST(ArenaDuel, ABasicSwingStartsEarlyEnoughToLandWithItsHit) {
    struct Case {
        const char *name;
        std::vector<double> basics;
        // Per hit: whether its swing landed it.
        std::vector<bool> landed;
    };
    const std::vector<Case> cases = {
        {"one hit", {1.0}, {true}},
        {"a tenth apart: the first swing still runs", {1.0, 1.1}, {true, false}},
        {"a fifth apart: a swing each", {1.0, 1.2}, {true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new game, so its clock and its recorded events start from nothing.
        Duel d;
        List log;
        for (double t : c.basics)
            log.emplace_back(event(t, "a", "basic", 5, 1000, 700));
        d.start(reply(std::move(log)));
        d.until(0.70);
        EXPECT_TRUE(d.events("normal_attack_start").empty());
        d.until(0.75);
        ASSERT_EQ(d.events("normal_attack_start").size(), 1u) << "the first step at or after 0.73";
        ASSERT_TRUE(d.c().normal_action);
        // The age counts from the planned start at 0.73, not from the step that noticed it. If it
        // began at zero here, the contact would come 0.02 s after the hit.
        EXPECT_NEAR(d.c().normal_action->age, 0.75 - 0.73, 1e-9);
        d.until(c.basics.back() + 0.01);
        const std::vector<Dict> hits = d.events("hit");
        ASSERT_EQ(hits.size(), c.basics.size());
        size_t contacts = 0;
        for (size_t i = 0; i < hits.size(); ++i) {
            // A hit landed by a swing carries that swing's uid. A hit without a swing is still
            // reported, with the uid empty.
            EXPECT_EQ(!json::text(hits[i], "normal_action_uid").empty(), c.landed[i]) << i;
            // Adds one for each landed hit, so the case a tenth apart expects two hits but a
            // single contact.
            contacts += c.landed[i];
        }
        EXPECT_EQ(d.events("normal_attack_contact").size(), contacts);
    }
}

TEST(ArenaDuel, HitsOfOneSkillInOneStepShowOneEffect) {
    Duel d;
    const catalogue_skill_runtime::Catalogue &cat = catalogue_skill_runtime::catalogue(*d.game);
    ASSERT_FALSE(cat.rows.empty());
    // Takes whatever skill the catalogue lists first, so the test does not depend on a particular
    // id. The check above is needed because front() on an empty list is undefined.
    const std::string skill = cat.rows.front().id;
    // Three strikes share the time 1.0 and take the rival from 800 to 770, 740 and 710. The fourth
    // comes a second later from the other side with the same skill.
    d.start(reply({event(1.0, "a", skill, 30, 1000, 770), event(1.0, "a", skill, 30, 1000, 740),
                   event(1.0, "a", skill, 30, 1000, 710), event(2.0, "d", skill, 50, 950, 710)}));
    d.until(1.0);
    EXPECT_EQ(d.events("hit").size(), 3u);
    ASSERT_EQ(d.events("skill").size(), 1u);
    const Dict shown = d.events("skill")[0];
    EXPECT_EQ(json::text(shown, "id"), skill);
    EXPECT_EQ(json::text(shown, "arena_by"), "a");
    EXPECT_EQ(json::text(shown, "target_uid"), "arena_rival");
    EXPECT_TRUE(json::flag(shown, "presentation_only"));
    // Only the effect is shared: the hits and the "action" events still come once per strike.
    EXPECT_EQ(d.events("action").size(), 3u);
    d.until(2.0);
    ASSERT_EQ(d.events("skill").size(), 2u) << "the rival's skill shows its own effect";
    EXPECT_EQ(json::text(d.events("skill")[1], "arena_by"), "d");
    // An effect aimed at the hero has an empty target_uid; only the rival is named by a uid.
    EXPECT_EQ(json::text(d.events("skill")[1], "target_uid"), "");
}

TEST(ArenaDuel, SkipEndsTheDuelSoonAndTheFieldGetsBackWhatItHad) {
    Duel d;
    CombatState &c = d.c();
    // Gives the field fight values that are easy to recognise, so that the checks after the duel
    // can tell restored values from fresh ones.
    c.hero_hp = 77.0;
    c.focus = 12.0;
    c.field_clear_beat = 0.4;
    c.catalogue = CatalogueBattle{};
    c.catalogue->count["skill_x"] = 2;
    c.skills_cooldown = Dict{{"skill_x", 3.5}};
    const Dict kept_cd = c.skills_cooldown;
    const int64_t stage = c.stage;
    // The last hit lies at 30 s, so a duel that waited for its log could not end soon after the
    // skip. It also leaves the hero at 0, a value the restored 77 cannot be mistaken for.
    d.start(reply({event(1.0, "a", "basic", 10, 990, 700), event(30.0, "d", "basic", 10, 0, 700)}, "d"));
    EXPECT_TRUE(d.c().catalogue->count.empty()) << "the duel's skill bar starts empty";

    // Skips in the middle of the count, while no hit has been played and the walk-in may still be
    // under way.
    d.until(-2.0);
    ASSERT_EQ(arena_duel::intro_text(*d.game), "3");
    arena_duel::skip(*d.game);
    EXPECT_EQ(d.c().hero_hp, 0.0) << "the rest of the log shows at once";
    EXPECT_EQ(arena_duel::intro_text(*d.game), "");
    EXPECT_TRUE(d.events("hit").empty()) << "a skip shows health alone";
    d.game->tick(arena_duel::MAX_STEP);
    EXPECT_DOUBLE_EQ(d.c().hero_position.x, d.c().arena->hero_x0) << "both stand at their places";
    const int steps = d.to_end();
    EXPECT_LE(steps * arena_duel::MAX_STEP, arena_duel::SKIP_BEAT + 1e-9);

    const std::vector<Dict> results = d.events("arena_result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(json::flag(results[0], "skipped"));
    EXPECT_FALSE(json::flag(results[0], "won"));
    EXPECT_EQ(json::text(results[0], "winner"), "d");
    EXPECT_EQ(json::num(results[0], "points"), 130.0);
    // The result passes on the reply's fields such as the points, but leaves out the log.
    EXPECT_FALSE(results[0].contains("log"));

    const CombatState &back = d.c();
    EXPECT_EQ(back.mode, FightMode::Field);
    EXPECT_EQ(back.phase(), FightPhase::Fighting);
    EXPECT_EQ(back.stage, stage);
    EXPECT_EQ(back.wave, 1) << "the field starts over from its first wave";
    EXPECT_FALSE(back.arena);
    EXPECT_EQ(back.hero_hp, 77.0);
    EXPECT_EQ(back.focus, 12.0);
    EXPECT_DOUBLE_EQ(back.field_clear_beat, 0.4);
    ASSERT_TRUE(back.catalogue);
    EXPECT_EQ(back.catalogue->count.at("skill_x"), 2);
    EXPECT_EQ(back.skills_cooldown, kept_cd);
    for (const Enemy &e : back.enemies)
        EXPECT_NE(e.uid, "arena_rival");
    // Ended once: nothing more comes of further steps or calls.
    arena_duel::finish(*d.game);
    // With no duel running, a second finish or skip must do nothing; otherwise the player would
    // get the result twice.
    arena_duel::skip(*d.game);
    d.game->tick(0.25);
    EXPECT_EQ(d.events("arena_result").size(), 1u);
}

TEST(ArenaDuel, APausedDuelComesBackAsItsHeldResultOnce) {
    Duel d;
    // The winning blow is at 1.0 and the duel is paused at 0.2, so the result below has to come
    // from the reply, not from what has been played.
    d.start(reply({event(1.0, "a", "basic", 10, 1000, 0)}));
    d.until(0.2);
    d.game->pause();
    const double clock = d.c().arena->t;
    d.game->tick(0.25);
    EXPECT_DOUBLE_EQ(d.c().arena->t, clock) << "a paused game pauses the duel";

    // Reads the result of the unfinished duel as an event name and a payload, which can be kept
    // while the fight itself is thrown away.
    const boss_resume::OpenFight open = boss_resume::open_result(*d.game);
    ASSERT_EQ(open.event, "arena_result");
    EXPECT_TRUE(json::flag(open.payload, "won"));
    ASSERT_EQ(json::list(open.payload, "names").size(), 2u);
    // The reload throws the duel away; the result comes back after the restart.
    d.f.rec = {};
    // Starting the stage again removes the duel, so from here on nothing is open and the kept
    // result is the only one left.
    EXPECT_TRUE(json::flag(d.game->begin_stage(1), "ok"));
    EXPECT_TRUE(boss_resume::open_result(*d.game).empty());
    boss_resume::deliver(*d.game, open);
    const std::vector<Dict> results = d.events("arena_result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(json::flag(results[0], "success"));
    EXPECT_EQ(json::num(results[0], "points"), 130.0);
}

TEST(ArenaDuel, AHostileLogPlaysInBoundedTimeWithFiniteHealth) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    List log;
    // The records up to the loop are each wrong in one way: damage that is no number, a time far
    // too late, an unknown side, health out of range, infinite health and a value that is no
    // record at all.
    log.emplace_back(event(1.0, "a", "basic", nan, 1000, 700));
    log.emplace_back(event(1e9, "a", "basic", 10, 1000, 700));
    log.emplace_back(event(1.0, "x", "basic", 10, 1000, 700));
    log.emplace_back(event(1.0, "d", "basic", 10, 1e12, -50));
    log.emplace_back(event(1.0, "d", "basic", 10, std::numeric_limits<double>::infinity(), 5));
    log.emplace_back(Value("not a record"));
    // These alone would run from 2.0 to about 12 s. Cutting the list at MAX_EVENTS is what keeps
    // the playing time short.
    for (int i = 0; i < 100000; ++i)
        log.emplace_back(event(2.0 + i * 1e-4, i % 2 ? "a" : "d", "basic", 1, 500, 400));
    Duel d;
    Dict r = reply(std::move(log));
    json::rec_mut(r, "me")["hp"] = nan;
    ASSERT_TRUE(json::flag(d.start(r), "ok"));
    ASSERT_EQ(d.c().arena->events.size(), arena_client::MAX_EVENTS);
    EXPECT_EQ(d.c().arena->hp[0], 1.0) << "a full health that is no number counts as 1";
    EXPECT_EQ(d.c().arena->events[0].hp_a, 1.0) << "health held within the side's full health";
    // The 0 is the -50 of the fourth record held at the lower bound. That it comes first shows
    // that the records before it, among them the one with NaN damage and the one from side "x",
    // were dropped.
    EXPECT_EQ(d.c().arena->events[0].hp_d, 0.0);

    // Collected over every step, so a value that is not finite for one step only still fails the
    // test.
    bool finite = true;
    int steps = 0;
    while (arena_duel::active(*d.game) && steps < 10000) {
        d.game->tick(0.25);
        ++steps;
        finite = finite && std::isfinite(d.c().hero_hp);
        if (const Enemy *rival = arena_duel::rival(*d.game))
            finite = finite && std::isfinite(rival->hp);
    }
    EXPECT_TRUE(finite);
    // The last kept event is at about 2.2 s: lead-in, the log and the end beat.
    const double played = steps * arena_duel::MAX_STEP;
    // Counts MAX_STEP for each tick, although 0.25 was asked for, since one tick moves the duel no
    // further. The 2.3 leaves a little room above the last event at 2.2.
    EXPECT_LE(played, arena_duel::LEAD_IN + 2.3 + arena_duel::END_BEAT);
    EXPECT_FALSE(arena_duel::active(*d.game));
    EXPECT_EQ(d.events("arena_result").size(), 1u);
}

TEST(ArenaDuel, AReplyWithoutALogEndsDuringTheCountAsALoss) {
    Duel d;
    Dict r = reply({});
    // The reply still says "won" and only the log is missing. The winner is read from the log, so
    // without one the result names "d".
    r.erase("log");
    d.start(r);
    const int steps = d.to_end();
    // With nothing to play, the end beat runs from the start of the duel and does not wait for the
    // lead-in to finish.
    EXPECT_NEAR(steps * arena_duel::MAX_STEP, arena_duel::END_BEAT, 1e-9);
    ASSERT_EQ(d.events("arena_result").size(), 1u);
    EXPECT_EQ(json::text(d.events("arena_result")[0], "winner"), "d");
}
