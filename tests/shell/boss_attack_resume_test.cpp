// A world boss attack that the app's trip to the background interrupts, on a headless game screen:
// the pause keeps its closing with the damage so far, and the return hands its result back once,
// after the reload; a stage reward waiting to be saved holds everything back.

#include "base/files.h"
#include "cloud/cloud_sync.h"
#include "cloud/competitive_client.h"
#include "cloud/social_rules.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "trials/dungeons.h"

#include <gtest/gtest.h>

namespace {

using namespace game_run;

void resume_notify(GameRun &run, Notice notice) {
    run.app().tree().notify(notice);
    run.frames(1);
}

// Opens an attack with `damage` dealt; counts the boss results the game emits from then on.
struct Attack {
    GameRun &run;
    int results = 0;
    double damage_seen = -1.0;
    ScopedConnection link;
    Attack(GameRun &r, double damage) : run(r) {
        run.game().state()["highest_stage"] = 200;
        // An attempt of the server's current week, which the pending file keeps.
        const std::string week = social_rules::istanbul_week(run.screen().cloud_sync()->social().now_s());
        const Dict entered = dungeons::enter_world_boss(run.game(), "wbshell001", week, "boss_unslain_wyrm");
        EXPECT_TRUE(json::flag(entered, "ok")) << json::text(entered, "message");
        // Two bars broken and the third in play: room for the damage.
        run.game().combat().dungeon.bars = 2;
        run.game().combat().dungeon.damage = damage;
        link = run.game().combat_event().connect([this](const CombatEvent &e) {
            if (const auto *r = std::get_if<WorldBossResultEvent>(&e)) {
                ++results;
                damage_seen = r->damage;
            }
        });
    }
};

} // namespace

TEST(BossAttackResume, ThePauseKeepsTheDamageAndTheReturnHandsTheResultBack) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    Attack attack(run, 12000.0);
    resume_notify(run, Notice::AppPaused);
    ASSERT_TRUE(run.screen().suspended());
    RealFileSystem disk(data.str());
    const std::vector<competitive_client::PendingFinish> kept = competitive_client::pending(disk);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].attempt, "wbshell001");
    EXPECT_EQ(kept[0].damage, 12000.0);
    EXPECT_EQ(attack.results, 0);

    resume_notify(run, Notice::AppResumed);
    EXPECT_FALSE(run.screen().suspended());
    EXPECT_EQ(attack.results, 1);
    EXPECT_EQ(attack.damage_seen, 12000.0);
    EXPECT_EQ(run.game().combat().mode, FightMode::Field) << "the stage restarted before the result";
}

TEST(BossAttackResume, AWaitingStageRewardDeliversNothing) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    Attack attack(run, 300.0);
    run.game().combat().hold_reward(true);
    resume_notify(run, Notice::AppPaused);
    resume_notify(run, Notice::AppResumed);
    EXPECT_EQ(attack.results, 0);
}
