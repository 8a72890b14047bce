/*
 * Follows enemies from the content's wave rows to their place in the fight: how a wave is queued
 * and paced, where each enemy stands, which stats it gets, and how the hero heals, walks, picks a
 * target and meets the stage's terminal. Fixtures are edited before the game is built, since
 * content is read at that point. Some tests then run full ticks, while others call a single step
 * through FightProbe or spawn_enemy to keep the rest of the fight out. Most positions rest on two
 * numbers, the 118 ahead of the hero and the width of a drawn skeleton.
 */
#include "combat/actor_footprint.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "support/combat_content.h"
#include "support/fight_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace test_support;

namespace {

constexpr double STEP = 1.0 / 30.0;

// Answers an edit that replaces all waves of stage 1 by a single one. The captures are copies
// because the edit runs after this function has returned; the id is copied as a pointer only, so
// it has to be a string that lives on, such as a literal.
auto one_wave(const char *id, int count, int limit) {
    return [=](fixture::Root &root) {
        Dict &row = combat_stage(root, 1);
        row["waves"] = List{Dict{{"wave", 1}, {"spawns", List{Dict{{"enemy_id", id}, {"count", count}}}}}};
        row["max_simultaneous_enemies"] = limit;
    };
}

double x_of(const Enemy &enemy) {
    return enemy.position.x;
}
double y_of(const Enemy &enemy) {
    return enemy.position.y;
}

// Ticks until the enemy count changes or `steps` have passed; answers the steps taken.
int until_count_changes(GameState &g, int steps = 600) {
    // Any change counts, a death as well as an arrival, so callers must know which of the two can
    // happen.
    const size_t before = g.combat().enemies.size();
    for (int i = 1; i <= steps; ++i) {
        g.tick(STEP);
        if (g.combat().enemies.size() != before)
            return i;
    }
    // Tells "no change in all the steps" apart from a step count, which starts at 1.
    return -1;
}

// An empty queue answers false: with nothing waiting the loop proves nothing, and a test for held
// entries would pass without one.
bool all_held(const GameState &g) {
    for (const SpawnEntry &e : g.fight().spawn_queue())
        if (!e.held)
            return false;
    return !g.fight().spawn_queue().empty();
}

// A living enemy at a fixed spot, with the fields placement and targeting look at. Everything else
// keeps its default.
Enemy enemy_at(const char *uid, double x, double y, bool boss = false) {
    Enemy e;
    e.uid = uid;
    e.hp = 10.0;
    e.boss = boss;
    e.position = {x, y};
    return e;
}

} // namespace

TEST(SpawnQueue, PacingUnderTheVisibleLimitAndHeldEntriesInTheField) {
    CombatGame cg(one_wave("enemy_01", 5, 3));
    GameState &g = cg.g();
    g.begin_stage(1);
    ASSERT_EQ(g.fight().spawn_queue().size(), 5u);
    EXPECT_EQ(until_count_changes(g), 1);
    // One spawn interval (0.45 s) between entries.
    EXPECT_EQ(until_count_changes(g), 14);
    EXPECT_EQ(until_count_changes(g), 14);
    // Some seven spawn intervals pass here, so it is the limit and not the pacing that keeps the
    // fourth enemy out.
    EXPECT_EQ(until_count_changes(g, 100), -1);
    EXPECT_EQ(g.combat().enemies.size(), 3u);
    EXPECT_TRUE(all_held(g));

    // A death makes room: the waiting enemy enters ahead of the hero, behind the living ones.
    cg.enemies()[0].hp = 0.0;
    const double hero_x = g.combat().hero_position.x;
    g.tick(STEP);
    g.tick(STEP);
    ASSERT_EQ(cg.enemies().size(), 3u);
    const double newest = x_of(cg.enemies().back());
    EXPECT_GE(newest, hero_x + 118.0);
    for (size_t i = 0; i + 1 < cg.enemies().size(); ++i)
        EXPECT_GT(newest, x_of(cg.enemies()[i]));
}

// In a trial the distance decides as well as the limit. Entries stand about 42.2 apart, so the
// second fits within 71 of the nearest enemy, but the third, at 84.4, has to wait although only
// two of the three places are taken.
TEST(SpawnQueue, OutsideTheFieldAnEntryWaitsForRoomAhead) {
    CombatGame cg(one_wave("enemy_01", 5, 3));
    GameState &g = cg.g();
    g.begin_stage(1);
    g.combat().mode = FightMode::Trial;
    // The stage began in the field. Emptying the queue and going back to wave 0 lets next_wave
    // queue the same wave again under the trial's rules.
    g.fight().spawn_queue().clear();
    g.combat().wave = 0;
    g.next_wave();
    // The third would stand beyond the nearest enemy + 71 (gap 118 - frontage 18 - reach 29).
    until_count_changes(g);
    until_count_changes(g);
    EXPECT_EQ(until_count_changes(g, 100), -1);
    EXPECT_EQ(cg.enemies().size(), 2u);
    EXPECT_TRUE(all_held(g));
    // Copied before the tick, because removing the dead enemy shifts the list and index 1 then
    // belongs to the newcomer.
    const double second = x_of(cg.enemies()[1]);
    cg.enemies()[0].hp = 0.0;
    // The waiting one enters in the step in which the dead one leaves.
    g.tick(STEP);
    ASSERT_EQ(cg.enemies().size(), 2u);
    EXPECT_EQ(cg.enemies()[1].uid, "e3");
    EXPECT_GT(x_of(cg.enemies()[1]), second);
    // The survivor is now the nearest enemy, so the same 71 is measured from it, and the third
    // entry at about 42.2 behind fits.
    EXPECT_LE(x_of(cg.enemies()[1]), second + 71.0);
}

// A field left half way resumes where it stopped: of six enemies, four were slain before, so two
// are queued. The skip is back at 0 afterwards, or the next wave would lose enemies too, and the
// run number goes from 2 to 3.
TEST(SpawnQueue, FieldResumeSkipDropsTheEnemiesAlreadySlain) {
    CombatGame cg(one_wave("enemy_01", 6, 4));
    GameState &g = cg.g();
    // Must be in the state before begin_stage, which uses it to build the queue.
    g.state()["field_cycle"] =
        Dict{{"version", 1}, {"stage", 1}, {"cycle", 0}, {"kills", 4}, {"seen", List{}}, {"run", 2}};
    g.begin_stage(1);
    EXPECT_EQ(g.fight().spawn_queue().size(), 2u);
    EXPECT_EQ(g.combat().field_resume_skip, 0);
    EXPECT_EQ(json::whole(json::rec(g.state(), "field_cycle"), "run"), 3);
}

// The test sets no depth rows, so the queue falls back on its own pattern, in order of entry.
// place_ahead does not share that fallback: under the same default content it keeps to the lane,
// as the first Placement test shows.
TEST(SpawnQueue, DefaultDepthRowsStaggerAPack) {
    CombatGame cg(one_wave("enemy_01", 8, 8));
    GameState &g = cg.g();
    g.begin_stage(1);
    // Eight entries need about 99 steps, so 400 leave ample room and still end the loop if the
    // queue gets stuck.
    for (int i = 0; i < 400 && !g.fight().spawn_queue().empty(); ++i)
        g.tick(STEP);
    ASSERT_EQ(cg.enemies().size(), 8u);
    std::vector<double> offsets;
    for (const Enemy &e : cg.enemies())
        offsets.push_back(y_of(e) - GameState::LANE_Y);
    EXPECT_EQ(offsets, (std::vector<double>{0, -9, 7, -4, 11, -12, 3, 0}));
}

// Checked without a tick, so these are the positions given when the wave was queued: 118, about
// 160.2 and about 202.4 past the wave's anchor.
TEST(SpawnQueue, QueuedEntriesKeepTheirFootprintSpacing) {
    CombatGame cg(one_wave("enemy_01", 3, 4));
    GameState &g = cg.g();
    g.begin_stage(1);
    ASSERT_EQ(g.fight().spawn_queue().size(), 3u);
    const double anchor = g.combat().wave_anchor;
    // The width of a drawn skeleton, about 42.19, written out as its factors so that the test does
    // not borrow the result of the code it checks.
    const double skeleton = 85.0 * 0.73 * 0.6 * 340.0 / 300.0;
    for (size_t i = 0; i < 3; ++i) {
        const SpawnEntry &entry = g.fight().spawn_queue()[i];
        EXPECT_NEAR(entry.world_x, anchor + 118.0 + double(i) * skeleton, 1e-9);
        EXPECT_EQ(entry.slot, int64_t(i));
        EXPECT_FALSE(entry.elite);
    }
}

// Starting a wave gives back 6 percent of the health stat, not of the health that is missing. The
// second row lacks a single point, less than the heal, so it has to stop at the stat.
TEST(Waves, EveryWaveHealsSixPercentUpToTheStat) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    const double health = g.fight().hero_health_stat();
    const std::vector<std::pair<double, double>> rows = {{10.0, 10.0 + 0.06 * health},
                                                         {health - 1.0, health}};
    for (const auto &[before, after] : rows) {
        // Each row goes back to before the first wave, so next_wave starts wave 1 again and heals
        // once.
        g.combat().wave = 0;
        g.fight().spawn_queue().clear();
        g.combat().hero_hp = before;
        g.next_wave();
        EXPECT_DOUBLE_EQ(g.combat().hero_hp, after);
        EXPECT_EQ(g.combat().wave, 1);
    }
}

// A walk of length 0 has no distance to divide by, so progress must come out as 1 and not as 0/0.
// One tick both ends the walk and starts wave 2.
TEST(Waves, AWalkOfNothingEndsInTheSameStep) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    g.fight().spawn_queue().clear();
    g.combat().enemies.clear();
    FightProbe(g)._start_travel(0.0);
    EXPECT_EQ(text_of(g.combat().encounter_phase()), "travel");
    g.tick(STEP);
    EXPECT_EQ(text_of(g.combat().encounter_phase()), "wave");
    EXPECT_EQ(g.combat().wave, 2);
    EXPECT_DOUBLE_EQ(g.combat().travel_progress, 1.0);
}

// The argument is a position, not a distance, and the hero does not go back: asked for 50 he stays
// at 90, asked for 130 he moves there. The route and the camera both advance by the difference of
// 40.
TEST(Waves, WalkingMovesRightAndTheCameraFollows) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    g.fight().move_hero_right(50.0);
    EXPECT_DOUBLE_EQ(g.combat().hero_position.x, 90.0);
    g.fight().move_hero_right(130.0);
    EXPECT_DOUBLE_EQ(g.combat().route_distance, 40.0);
    EXPECT_EQ(to_json(g.combat().camera_offset), (Dict{{"x", 40.0}, {"y", 0.0}}));
    FightProbe(g)._start_travel(100.0);
    g.tick(0.25);
    // Walking covers 210 a second, so a quarter second gives 52.5, which is 0.525 of the walk of
    // 100.
    EXPECT_NEAR(g.combat().hero_position.x, 130.0 + 210.0 * 0.25, 1e-9);
    EXPECT_NEAR(g.combat().travel_progress, 0.525, 1e-9);
}

TEST(Terminal, LeaderGuardianTakesItsActorScaleAndFrontage) {
    CombatGame cg([](fixture::Root &root) {
        combat_stage(root, 1)["terminal"].as_object()["boss_scale"] = 1.3;
        combat_stage(root, 2)["terminal"].as_object()["boss_scale"] = 1.3;
        // Two ways to an actor: stage 1 finds its terminal id "t1" here, while "t2" is not listed,
        // so stage 2 falls back on the overseer for the visual id "bone".
        root.doc("data/presentation/leader_actors_v1.json") =
            Dict{{"terminals", Dict{{"t1", "skeleton_lord"}}}, {"overseers", Dict{{"bone", "bone_chief"}}}};
        List &enemies = root.doc("data/enemies.json")["enemies"].as_array();
        enemies[0].as_object()["visual_id"] = "bone";
    });
    GameState &g = cg.g();
    g.state()["highest_stage"] = 5;
    for (int stage : {1, 2}) {
        SCOPED_TRACE(stage);
        // The loop plays both stages in one game, so the record is emptied to count one
        // terminal_enter for each.
        cg.f->rec = Recorded{};
        g.begin_stage(stage);
        g.fight().spawn_queue().clear();
        g.combat().enemies.clear();
        g.fight().start_terminal(json::rec(*g.fight().combat_stage(), "terminal"));
        ASSERT_EQ(cg.enemies().size(), 1u);
        const Enemy &leader = cg.enemies()[0];
        EXPECT_TRUE(leader.elite);
        EXPECT_TRUE(leader.stage_guardian);
        EXPECT_TRUE(leader.terminal);
        EXPECT_DOUBLE_EQ(leader.display_scale.value_or(0), 1.3);
        EXPECT_EQ(leader.visual_id, stage == 1 ? "skeleton_lord" : "bone_chief");
        EXPECT_EQ(leader.name, "Terminal " + std::to_string(stage));
        // Half the width of a skeleton drawn at 1.3: ceil(54.85 / 2).
        EXPECT_DOUBLE_EQ(leader.contact_frontage, 28.0);
        // Leaders are placed ahead of the hero on the lane.
        EXPECT_DOUBLE_EQ(y_of(cg.enemies()[0]), GameState::LANE_Y);
        auto enters = cg.events("terminal_enter");
        ASSERT_EQ(enters.size(), 1u);
        EXPECT_EQ(enters[0], (Dict{{"stage", stage},
                                   {"terminal_id", "t" + std::to_string(stage)},
                                   {"terminal_kind", "leader"},
                                   {"name", "Terminal " + std::to_string(stage)},
                                   {"boss_id", ""}}));
        EXPECT_EQ(text_of(g.combat().encounter_phase()), "terminal");
        EXPECT_TRUE(g.combat().damage_ledger.empty());
        // A started terminal does not start again.
        g.fight().start_terminal(json::rec(*g.fight().combat_stage(), "terminal"));
        // Asking for a wave while the terminal stands must do nothing either; otherwise a second
        // enemy or a second event would appear.
        g.next_wave();
        EXPECT_EQ(cg.enemies().size(), 1u);
        EXPECT_EQ(cg.events("terminal_enter").size(), 1u);
    }
}

// Enemy_03 is a tank by type but fights in the normal role, and its frontage of 18 is the regular
// one. A kind shows in how an enemy is labelled, not in how it fights.
TEST(EnemyRecord, RegularEnemiesFightLikeTheCanonicalOne) {
    CombatGame cg(one_wave("enemy_03", 1, 4));
    GameState &g = cg.g();
    g.begin_stage(1);
    g.tick(STEP);
    ASSERT_EQ(cg.enemies().size(), 1u);
    const Enemy &e = cg.enemies()[0];
    EXPECT_EQ(e.uid, "e1");
    EXPECT_EQ(e.name, "Guardian");
    EXPECT_EQ(e.type, EnemyKind::Tank);
    EXPECT_EQ(e.combat_role, EnemyKind::Normal);
    EXPECT_DOUBLE_EQ(e.hp, 150.0);
    EXPECT_DOUBLE_EQ(e.attack, 10.0);
    EXPECT_DOUBLE_EQ(e.defense, 3.0);
    EXPECT_DOUBLE_EQ(e.interval, 1.8);
    EXPECT_DOUBLE_EQ(e.contact_frontage, 18.0);
    EXPECT_DOUBLE_EQ(e.channel_seconds, 0.0);
    // The first attack comes after 1.0 plus up to 0.4 seconds from one random roll. The roll stays
    // below 1, so 1.4 itself is not reached.
    EXPECT_GE(e.attack_timer, 1.0);
    EXPECT_LT(e.attack_timer, 1.4);
    EXPECT_EQ(e.field_stage.value_or(0), 1);
    EXPECT_EQ(e.field_run.value_or(0), 1);
    EXPECT_EQ(e.movement_policy, "stationary_world");
    EXPECT_DOUBLE_EQ(e.evasion, GameFight::stage_evasion(1, false, false));
    EXPECT_DOUBLE_EQ(e.accuracy, GameFight::stage_accuracy(1, false));
}

// From the curve's boss attack of 7 a field enemy gets 14 and the terminal enemy 28, and only the
// latter takes the curve's 900 health. In a dungeon the curve is ignored and the enemy's own 10
// and 150 stand.
TEST(EnemyRecord, CurveStagesHitWithTwiceTheBossAttackInTheFieldOnly) {
    auto curve = [](fixture::Root &root) {
        one_wave("enemy_02", 1, 4)(root);
        combat_stage(root, 1)["catalogue_curve"] = Dict{{"boss_hp", 900.0}, {"boss_atk", 7.0}};
    };
    struct Row {
        const char *mode;
        bool terminal;
        double attack;
        double health;
    };
    const std::vector<Row> rows = {
        {"field", false, 14.0, 150.0},
        {"field", true, 28.0, 900.0},
        {"dungeon", false, 10.0, 150.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.mode) + (row.terminal ? " terminal" : ""));
        CombatGame cg(curve);
        GameState &g = cg.g();
        g.begin_stage(1);
        g.combat().mode = mode_from(row.mode);
        g.combat().enemies.clear();
        if (row.terminal)
            g.combat().enter(EncounterPhase::Terminal);
        // Called directly, with only the phase set by hand, so the stats come from this call and
        // not from what start_terminal does around it.
        g.spawn_enemy("enemy_02", false);
        const Enemy &e = cg.enemies().back();
        EXPECT_DOUBLE_EQ(e.attack, row.attack);
        EXPECT_DOUBLE_EQ(e.hp, row.health);
    }
}

// The second argument makes an elite: twice the health and 1.2 times the attack of the same enemy
// without it. Being of the boss kind comes from the content row.
TEST(EnemyRecord, BossesOutsideTheTerminalAndUidsThatNeverRepeat) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    g.combat().enemies.clear();
    g.spawn_enemy("boss_a", true);
    g.spawn_enemy("boss_a", false);
    // Both references are taken after the second spawn, since adding to the list can move the
    // enemies already in it.
    const Enemy &elite = cg.enemies()[0];
    const Enemy &plain = cg.enemies()[1];
    EXPECT_EQ(elite.type, EnemyKind::Boss);
    EXPECT_DOUBLE_EQ(elite.hp, 2.0 * plain.hp);
    EXPECT_DOUBLE_EQ(elite.attack, 1.2 * plain.attack);
    EXPECT_DOUBLE_EQ(plain.contact_frontage, 34.0);
    EXPECT_EQ(plain.uid, "e2");
    g.begin_stage(1);
    g.combat().enemies.clear();
    g.spawn_enemy("enemy_01", false);
    // The counter goes on across begin_stage, after e1 and e2. Starting over would let something
    // still keyed to an old uid hit a new enemy.
    EXPECT_EQ(cg.enemies()[0].uid, "e3");
}

// The newcomer goes one skeleton width behind the farthest living enemy, here from 300 to about
// 342.2. The enemy at 250 comes later in the list but does not decide.
TEST(Placement, AheadOfTheHeroAndBehindTheLiving) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    g.fight().spawn_queue().clear();
    g.combat().wave_anchor = 90.0;
    g.combat().enemies = std::vector<Enemy>{enemy_at("a", 300.0, 160.0), enemy_at("b", 250.0, 160.0, true)};
    Enemy probe;
    probe.uid = "c";
    probe.type = EnemyKind::Normal;
    g.place_ahead(probe);
    const double skeleton = 85.0 * 0.73 * 0.6 * 340.0 / 300.0;
    EXPECT_NEAR(x_of(probe), 300.0 + skeleton, 1e-9);
    // Rank 1 (the boss does not count), but a table without rows has the single row 0.
    EXPECT_DOUBLE_EQ(y_of(probe), GameState::LANE_Y);
}

// The hero stands at x 90, so 150 and 30 are both 60 away and the earlier entry wins. In the
// second row 60 ahead and 40 aside make about 72, farther than 70 straight ahead.
TEST(Target, NearestLivingEnemyAndTheEarlierOnATie) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    struct Row {
        const char *name;
        std::vector<Enemy> enemies;
        const char *target;
    };
    const std::vector<Row> rows = {
        {"tie", std::vector<Enemy>{enemy_at("a", 150.0, 160.0), enemy_at("b", 30.0, 160.0)}, "a"},
        {"lane offsets count", std::vector<Enemy>{enemy_at("a", 150.0, 200.0), enemy_at("b", 160.0, 160.0)},
         "b"},
        {"none alive", std::vector<Enemy>{}, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        g.combat().enemies = row.enemies;
        Enemy *t = g.fight().target();
        // Checked beside the returned pointer because the two must agree: with nobody alive the
        // pointer is null and the uid of the row before may not linger.
        EXPECT_EQ(g.combat().target_uid, row.target);
        EXPECT_EQ(t ? t->uid : std::string(), row.target);
    }
    g.combat().enemies = std::vector<Enemy>{enemy_at("a", 100.0, 160.0), enemy_at("b", 120.0, 160.0)};
    // The nearer enemy is still in the list but has no health left, so the target has to pass over
    // it.
    cg.enemies()[0].hp = 0.0;
    EXPECT_EQ(g.fight().target()->uid, "b");
}

// Amounts add up per source, 5 + 2.5 = 7.5. A hit of zero or less adds nothing, not even an entry,
// so "other" must be absent from the result.
TEST(Ledger, OnlyBossesAndFlaggedEnemiesCount) {
    CombatGame cg;
    GameState &g = cg.g();
    Enemy regular, boss, flagged;
    boss.boss = true;
    flagged.ledger = true;
    g.ledger("normal", 50.0, regular);
    g.ledger("normal", 30.0, boss);
    g.ledger("skill_01", 5.0, flagged);
    g.ledger("skill_01", 2.5, flagged);
    g.ledger("other", 0.0, boss);
    g.ledger("other", -4.0, boss);
    EXPECT_EQ(g.combat().damage_ledger, (Dict{{"normal", 30.0}, {"skill_01", 7.5}}));
}

// The pace file is read with the content: without it there is no bonus, and a broken one is a content
// error, never a bonus of 0 found by nobody.
TEST(HeroPace, TheBonusComesFromThePaceFileReadWithTheContent) {
    CombatGame without;
    EXPECT_DOUBLE_EQ(without.g().fight().hero_pace_bonus(), 0.0);
    CombatGame with([](fixture::Root &root) {
        root.doc("data/combat/hero_pace_v1.json") = Dict{{"attack_speed_bonus", 0.25}};
    });
    EXPECT_DOUBLE_EQ(with.g().fight().hero_pace_bonus(), 0.25);
    // What the file says later changes nothing until the content loads again.
    with.root.files["data/combat/hero_pace_v1.json"] = "[1]";
    // Puts the changed file on disk under a running game, which must go on using the bonus it
    // loaded.
    with.root.write();
    EXPECT_DOUBLE_EQ(with.g().fight().hero_pace_bonus(), 0.25);
    // Valid JSON, but a list instead of a record. The game can still be built; the fault is
    // reported in the list of content errors.
    CombatGame broken([](fixture::Root &root) { root.files["data/combat/hero_pace_v1.json"] = "[1]"; });
    const std::vector<std::string> &errors = broken.g().data()->errors;
    EXPECT_NE(
        std::find(errors.begin(), errors.end(), "data/combat/hero_pace_v1.json: file: not a JSON record"),
        errors.end());
}

// The rank is the number of living enemies that are not bosses, and it picks the row: none gives
// 0, one gives -5, two give 5. A boss being placed ignores its rank, so the last row stays at 0
// where a regular enemy would get -5.
TEST(Placement, RanksOfTheLivingPickTheDepthRow) {
    CombatGame cg([](fixture::Root &root) {
        root.doc("data/combat/encounter_flow.json")["pack_depth_rows"] = List{0.0, -5.0, 5.0};
    });
    GameState &g = cg.g();
    g.begin_stage(1);
    g.fight().spawn_queue().clear();
    struct Row {
        const char *name;
        std::vector<Enemy> living;
        bool boss;
        double offset;
    };
    const std::vector<Row> rows = {
        {"alone", std::vector<Enemy>{}, false, 0.0},
        {"one ahead", std::vector<Enemy>{enemy_at("a", 200.0, 160.0)}, false, -5.0},
        {"two ahead", std::vector<Enemy>{enemy_at("a", 200.0, 160.0), enemy_at("b", 240.0, 160.0)}, false,
         5.0},
        {"a boss does not rank", std::vector<Enemy>{enemy_at("a", 200.0, 160.0, true)}, false, 0.0},
        {"a boss stands on the lane", std::vector<Enemy>{enemy_at("a", 200.0, 160.0)}, true, 0.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        g.combat().enemies = row.living;
        Enemy enemy;
        enemy.uid = "new";
        enemy.boss = row.boss;
        g.place_ahead(enemy);
        EXPECT_DOUBLE_EQ(y_of(enemy) - GameState::LANE_Y, row.offset);
    }
}

TEST(EnemyRecord, OneAttackTimerDrawPerSpawnInQueueOrder) {
    CombatGame cg(one_wave("enemy_01", 4, 4));
    GameState &g = cg.g();
    g.begin_stage(1);
    // A second generator in the same state, copied after begin_stage so that any rolls made there
    // are behind both.
    Rng expected(g.rng().state());
    // The spawn step alone: the hero's and the enemies' own rolls do not count here.
    for (int i = 0; i < 200 && !g.fight().spawn_queue().empty(); ++i)
        FightProbe(g)._spawn_tick(STEP);
    ASSERT_EQ(cg.enemies().size(), 4u);
    for (const Enemy &e : cg.enemies())
        EXPECT_DOUBLE_EQ(e.attack_timer, 1.0 + 0.4 * expected.randf());
    // Equal end states show that each spawn drew exactly once. An extra roll would leave every
    // timer above correct up to that point but shift all later random results.
    EXPECT_EQ(g.rng().state(), expected.state());
}
