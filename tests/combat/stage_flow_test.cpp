/*
 * Drives a game through begin_stage, stop_combat, pause and resume, and the quiet hold and
 * release, and reads the outcome from the combat record, the saved state and the recorded messages
 * and change signals. Refusals are proved by copying the state or the combat record first and
 * comparing it afterwards. Tests that leave a boss or trial fight begin an ordinary stage and then
 * overwrite the mode, in that order, because begin_stage returns the mode to the field. Where a
 * stop's messages are counted after a start, the recorder is emptied in between.
 */
#include "combat/game_fight.h"
#include "game/game_economy.h"
#include "support/combat_content.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

// Gives stage 2 an explicit rule that stage 1 be cleared. Without it the row for an uncleared
// stage would have nothing to refuse it, since reaching stage 2 is already allowed with a best of
// 1.
void require_clear(fixture::Root &root) {
    combat_stage(root, 2)["unlock_rule"] = Dict{{"requires_clear", ContentDB::stage_id(1)}};
}

} // namespace

TEST(StageStart, RefusalsComeInOrderAndChangeNothing) {
    struct Row {
        const char *name;
        std::function<void(GameState &)> setup;
        int64_t number;
        const char *message;
    };
    // The stage after the best one is the furthest that can start: a best of 3 allows 4 but not 5.
    // A best of 40 does not help with stage 21, which lies past the content. In the last row stage
    // 2 is within reach, so its own rule is what refuses it.
    const std::vector<Row> rows = {
        {"no character", [](GameState &g) { g.state() = Dict{}; }, 1, "Create a character first."},
        {"reward pending", [](GameState &g) { put_phase(g.combat(), "reward_pending"); }, 1,
         "Save your victory before starting another stage."},
        {"stage 0", [](GameState &) {}, 0, "This stage is still locked."},
        {"two past the best", [](GameState &g) { g.state()["highest_stage"] = 3; }, 5,
         "This stage is still locked."},
        {"past the content", [](GameState &g) { g.state()["highest_stage"] = 40; }, 21,
         "This stage is still locked."},
        {"previous not cleared", [](GameState &g) { g.state()["highest_stage"] = 1; }, 2,
         "Clear the previous stage first."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CombatGame cg(require_clear);
        row.setup(cg.g());
        const Dict state_before = cg.g().state();
        const CombatState combat_before = cg.g().combat();
        Dict r = cg.g().begin_stage(row.number);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), row.message);
        EXPECT_EQ(cg.f->rec.events, std::vector<std::string>{row.message});
        // A refusal is announced but gives no change signal, and it sends no stage boundary
        // either.
        EXPECT_EQ(cg.f->rec.changed, 0);
        EXPECT_EQ(cg.g().state(), state_before);
        EXPECT_EQ(cg.g().combat(), combat_before);
        EXPECT_TRUE(cg.events("stage_boundary").empty());
    }
}

TEST(StageStart, NextStageStartsOnceItsRuleHolds) {
    CombatGame cg(require_clear);
    cg.g().state()["highest_stage"] = 1;
    // The clear is stored as the real 1.0 and still satisfies the rule, so the comparison must go
    // by value and not by the kind of number.
    cg.g().state()["first_clears"] = List{1.0};
    Dict r = cg.g().begin_stage(2);
    EXPECT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "2 · Stage 2");
}

TEST(StageStart, FreshFightAtFullHealthWithOneBoundaryAndNoSave) {
    CombatGame cg;
    GameState &g = cg.g();
    // Saving is fully enabled, so the missing file at the end shows that a start does not save,
    // and not that saving was off.
    g.set_save_path(GameState::SAVE_FILE_NAME);
    g.set_auto_save_enabled(true);
    // Leftovers of a dungeon run, which the start has to replace with a plain field fight.
    g.combat().mode = FightMode::Dungeon;
    g.combat().dungeon.id = "x";
    Dict r = g.begin_stage(1);
    ASSERT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "1 · Stage 1");
    EXPECT_EQ(text_of(g.combat().phase()), "fighting");
    EXPECT_EQ(text_of(g.combat().mode), "field");
    EXPECT_EQ(g.combat().stage, 1);
    EXPECT_EQ(text_of(g.combat().encounter_phase()), "wave");
    EXPECT_EQ(g.combat().wave, 1);
    EXPECT_EQ(g.combat().region_id, "region_01");
    EXPECT_EQ(g.combat().terminal_kind, TerminalKind::Leader);
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, g.fight().hero_health_stat());
    EXPECT_DOUBLE_EQ(g.combat().hero_max_hp, g.fight().hero_health_stat());
    EXPECT_DOUBLE_EQ(g.combat().focus, g.mana_max());
    EXPECT_EQ(json::whole(g.state(), "selected_stage"), 1);
    // The dungeon that ran is dropped without being settled.
    EXPECT_TRUE(g.combat().dungeon.empty());
    auto boundaries = cg.events("stage_boundary");
    ASSERT_EQ(boundaries.size(), 1u);
    // Stage 1 ends with a leader, so the boss id is sent empty instead of being left out.
    EXPECT_EQ(boundaries[0], (Dict{{"stage", 1}, {"boss_id", ""}}));
    EXPECT_EQ(cg.f->rec.events, std::vector<std::string>{"1 · Stage 1"});
    EXPECT_EQ(cg.f->rec.changed, 1);
    EXPECT_FALSE(cg.f->disk.exists(GameState::SAVE_FILE_NAME));
    // No tick has run yet, so all three enemies of the first wave are still waiting in the queue.
    EXPECT_EQ(g.fight().spawn_queue().size(), 3u);
    // The fight may produce a build sample: its fingerprint is taken at the start.
    EXPECT_FALSE(GameProbe(g).combat_snapshot_hash().empty());
    EXPECT_EQ(GameProbe(g).combat_snapshot_hash(), g.economy().build_hash());
}

TEST(StageStart, BoundaryNamesTheTerminalBoss) {
    CombatGame cg;
    // A best of 9 makes stage 10 the next one allowed; it ends with a boss, whose id goes into the
    // boundary.
    cg.g().state()["highest_stage"] = 9;
    ASSERT_TRUE(json::flag(cg.g().begin_stage(10), "ok"));
    EXPECT_EQ(cg.events("stage_boundary").at(0), (Dict{{"stage", 10}, {"boss_id", "boss_a"}}));
}

TEST(StageStop, LeavingABossKeepsHealthAndReturnsToTheField) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    // The wave has three enemies. With two kills already counted in the cycle, one is left to
    // queue when the hero returns to the field.
    g.state()["field_cycle"].as_object()["kills"] = 2;
    // The boss fight is put together by hand, with each field that leaving must reset given a
    // value other than its default.
    g.combat().mode = FightMode::Boss;
    g.combat().enter(EncounterPhase::Terminal);
    g.combat().terminal_started = true;
    g.combat().terminal_elapsed = 4.0;
    g.combat().oath_content = Dict{{"id", "x"}};
    g.combat().hero_hp = 50.0;
    cg.f->rec = Recorded{};
    Dict r = g.stop_combat();
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(cg.f->rec.events, std::vector<std::string>{"Returned to the field. No boss reward."});
    EXPECT_EQ(text_of(g.combat().mode), "field");
    EXPECT_EQ(text_of(g.combat().phase()), "fighting");
    EXPECT_EQ(text_of(g.combat().encounter_phase()), "wave");
    EXPECT_FALSE(g.combat().terminal_started);
    EXPECT_DOUBLE_EQ(g.combat().terminal_elapsed, 0.0);
    EXPECT_TRUE(g.combat().oath_content.empty());
    // The first wave would heal 6 %; leaving does not.
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, 50.0);
    EXPECT_EQ(g.combat().wave, 1);
    // The two enemies already slain in this cycle are not brought back.
    EXPECT_EQ(g.fight().spawn_queue().size(), 1u);
    EXPECT_EQ(g.combat().field_resume_skip, 0);
}

TEST(StageStop, LeavingCapsHealthAtTheStat) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    g.combat().mode = FightMode::Trial;
    // Far above the maximum, so the health carried back to the field is cut to the stat; the 50 in
    // the test before was below it and stayed.
    g.combat().hero_hp = 10'000.0;
    g.stop_combat();
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, g.fight().hero_health_stat());
}

TEST(StageStop, StoppingTheFieldSavesAndStandsStill) {
    CombatGame cg;
    GameState &g = cg.g();
    g.set_save_path(GameState::SAVE_FILE_NAME);
    g.set_auto_save_enabled(true);
    g.begin_stage(1);
    // The fight runs for a moment first, so the empty enemy list and queue below are the work of
    // the stop.
    g.tick(0.1);
    cg.f->rec = Recorded{};
    Dict r = g.stop_combat();
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(cg.f->rec.events, std::vector<std::string>{"Combat stopped. Your progress is safe."});
    EXPECT_TRUE(cg.f->disk.exists(GameState::SAVE_FILE_NAME));
    EXPECT_EQ(text_of(g.combat().phase()), "idle");
    EXPECT_EQ(text_of(g.combat().encounter_phase()), "idle");
    EXPECT_TRUE(g.combat().enemies.empty());
    EXPECT_TRUE(g.fight().spawn_queue().empty());
    const CombatState combat = g.combat();
    const double seconds = json::num(g.state(), "session_seconds");
    // Thirty ticks of a thirtieth of a second make one second. Session time goes on while the
    // combat record stays equal in every compared field; the tolerance takes up the rounding of
    // the summed steps.
    for (int i = 0; i < 30; ++i)
        g.tick(1.0 / 30.0);
    EXPECT_EQ(g.combat(), combat);
    EXPECT_NEAR(json::num(g.state(), "session_seconds"), seconds + 1.0, 1e-9);
}

TEST(StageStop, RefusedWhileARewardIsPending) {
    CombatGame cg;
    put_phase(cg.g().combat(), "reward_pending");
    const CombatState before = cg.g().combat();
    Dict r = cg.g().stop_combat();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Save your victory before leaving this encounter.");
    EXPECT_EQ(cg.g().combat(), before);
    EXPECT_EQ(cg.f->rec.changed, 0);
}

TEST(StagePause, PauseAndResumeTouchOnlyTheFlag) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    // Taken while the fight runs, so equality after resuming covers the pause flag as well as
    // everything else.
    CombatState before = g.combat();
    EXPECT_EQ(json::text(g.pause(), "message"), "Combat paused.");
    EXPECT_TRUE(g.combat().paused);
    EXPECT_EQ(json::text(g.resume(), "message"), "Combat resumed.");
    EXPECT_EQ(g.combat(), before);
    EXPECT_EQ(cg.f->rec.events,
              (std::vector<std::string>{"1 · Stage 1", "Combat paused.", "Combat resumed."}));
}

TEST(StagePause, AHeldFightStandsStillQuietlyAndGetsItsOwnPauseBack) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused before" : "running before");
        CombatGame cg;
        GameState &g = cg.g();
        g.begin_stage(1);
        g.combat().paused = paused;
        CombatState before = g.combat();
        const size_t events = cg.f->rec.events.size();
        const int changed = cg.f->rec.changed;
        // The hold returns the pause flag as it was, and the caller must hand that value to
        // release_fight. Releasing with a fixed false would set a fight going that the player had
        // paused.
        const bool was = g.hold_fight();
        EXPECT_EQ(was, paused);
        EXPECT_TRUE(g.combat().paused);
        EXPECT_FALSE(g.is_in_combat());
        g.release_fight(was);
        EXPECT_EQ(g.combat(), before);
        EXPECT_EQ(cg.f->rec.events.size(), events) << "no toast for a fight the player is not watching";
        EXPECT_EQ(cg.f->rec.changed, changed);
    }
}

TEST(StagePause, InCombatOnlyInALiveFightOutsideTheArena) {
    struct Row {
        const char *phase;
        bool paused;
        const char *mode; // nullptr: no mode key
        bool expected;
    };
    const std::vector<Row> rows = {
        {"fighting", false, "field", true},
        {"fighting", false, nullptr, true},
        {"fighting", false, "boss", true},
        {"fighting", true, "field", false},
        {"fighting", false, "arena", false},
        {"idle", false, "field", false},
        {"won", false, "field", false},
        {"failed", false, "field", false},
        {"reward_pending", false, "field", false},
    };
    CombatGame cg;
    GameState &g = cg.g();
    for (const Row &row : rows) {
        put_phase(g.combat(), row.phase);
        g.combat().paused = row.paused;
        // The one game is shared by all rows, so the mode must be reset here too; otherwise the
        // row without a mode would inherit the one before it.
        if (row.mode)
            g.combat().mode = mode_from(row.mode);
        else
            g.combat().mode = CombatState{}.mode; // as a fresh record has it
        EXPECT_EQ(g.is_in_combat(), row.expected)
            << row.phase << " " << row.paused << " " << (row.mode ? row.mode : "-");
    }
}
