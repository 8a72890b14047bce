// Boss attacks across the background: what the pause keeps, which combat event the return hands
// back, and that a settled attempt is neither kept nor handed back.

#include "trials/boss_resume.h"

#include "cloud/competitive_client.h"
#include "cloud/competitive_fixture.h"
#include "cloud/guild_client.h"
#include "cloud/social_rules.h"
#include "combat/combat_state.h"
#include "combat/dungeon_run.h"
#include "support/game_fixture.h"
#include "trials/dungeons.h"

#include <gtest/gtest.h>

using namespace competitive_test;
using test_support::GameFixture;

namespace {

// Runs a fight up to a chosen moment, pauses it, and checks both what reaches the player's files
// and what can be replayed after the stage restarts. BossFight supplies the game and its event
// recorder, while Server and Player supply the social side that on_pause writes through. The order
// matters: open_result has to be read while the fight still stands, because restarting the stage
// empties it, and deliver then emits the saved copy into the new stage.
const std::string RESUME_WEEK = social_rules::istanbul_week(NOW);

// The clock is set before the game is made, so the game starts at NOW, the moment RESUME_WEEK is
// worked out from. Each test builds its own, so no attempt or event carries over.
struct BossFight {
    GameFixture f;
    std::unique_ptr<GameState> game;
    BossFight() {
        f.clock.set_unix_ms(double(NOW) * 1000.0);
        game = f.make();
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        game->state()["highest_stage"] = 200;
        game->state()["level"] = 40;
        EXPECT_TRUE(json::flag(game->begin_stage(1), "ok"));
    }
    // An attack under way with `damage` dealt so far.
    void attack(bool guild, double damage) {
        const Dict entered =
            dungeons::enter_world_boss(*game, "wbresume01", RESUME_WEEK, "boss_unslain_wyrm", guild);
        ASSERT_TRUE(json::flag(entered, "ok")) << json::text(entered, "message");
        // Two bars broken and the third in play: room for the damage below.
        game->combat().dungeon.bars = 2;
        // Damage is written straight into the run without any hits being played, so the kept
        // amount can be compared exactly.
        game->combat().dungeon.damage = damage;
        // Clearing the recorder drops whatever entering the boss emitted, so later counts cover
        // only the pause, the finish and the delivery.
        f.rec = {};
    }
    // Copies out the payloads of one event kind in the order they were recorded; an empty list
    // means it was not emitted since the last clear.
    std::vector<Dict> events(std::string_view kind) const {
        std::vector<Dict> out;
        for (const auto &[k, payload] : f.rec.combat)
            if (k == kind)
                out.push_back(payload);
        return out;
    }
};

} // namespace

TEST(BossResume, APausedWorldBossAttackKeepsItsDamageAndComesBackAsItsResult) {
    Server s;
    Player p(s);
    BossFight b;
    b.attack(false, 12000.0);

    boss_resume::on_pause(*b.game, p.social());
    const std::vector<competitive_client::PendingFinish> kept = competitive_client::pending(p.files);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], (competitive_client::PendingFinish{"p1", "wbresume01", RESUME_WEEK, 12000.0}));
    EXPECT_TRUE(p.mock->calls("worldBossHit").empty()) << "nothing is sent on pause";

    const boss_resume::OpenFight open = boss_resume::open_result(*b.game);
    EXPECT_EQ(open.event, "world_boss_result");
    EXPECT_EQ(json::num(open.payload, "damage"), 12000.0);
    // The reload and the restarted stage throw the fight away; the result comes back after them.
    EXPECT_TRUE(json::flag(b.game->begin_stage(1), "ok"));
    // With the attack gone there is nothing to read any more, which is why `open` was taken before
    // begin_stage.
    EXPECT_TRUE(boss_resume::open_result(*b.game).empty());
    boss_resume::deliver(*b.game, open);
    const std::vector<Dict> results = b.events("world_boss_result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(json::text(results[0], "attempt"), "wbresume01");
    EXPECT_EQ(json::num(results[0], "damage"), 12000.0);
}

TEST(BossResume, AGuildAttackGoesToTheGuildFile) {
    Server s;
    Player p(s);
    BossFight b;
    b.attack(true, 800.0);
    boss_resume::on_pause(*b.game, p.social());
    // The two kinds of attack are kept in separate lists, so a guild attempt must not show up
    // among the world boss ones.
    EXPECT_TRUE(competitive_client::pending(p.files).empty());
    guild_client::PendingFinishes guild{p.files};
    ASSERT_EQ(guild.pending().size(), 1u);
    EXPECT_EQ(guild.pending()[0].damage, 800.0);
    EXPECT_EQ(guild.pending()[0].uid, "p1");
    const boss_resume::OpenFight open = boss_resume::open_result(*b.game);
    boss_resume::deliver(*b.game, open);
    EXPECT_EQ(b.events("guild_boss_result").size(), 1u);
    EXPECT_TRUE(b.events("world_boss_result").empty());
}

TEST(BossResume, ASettledAttemptOrTheFieldKeepsAndDeliversNothing) {
    Server s;
    Player p(s);
    BossFight b;
    boss_resume::on_pause(*b.game, p.social());
    EXPECT_TRUE(boss_resume::open_result(*b.game).empty()) << "the field fight ends with the reload";

    b.attack(false, 500.0);
    // finish emits the result itself and settles the attempt, so from here both on_pause and
    // open_result must treat the fight as closed.
    dungeons::finish(*b.game, true);
    ASSERT_EQ(b.events("world_boss_result").size(), 1u) << "settled at the fight's end";
    boss_resume::on_pause(*b.game, p.social());
    EXPECT_TRUE(competitive_client::pending(p.files).empty());
    const boss_resume::OpenFight open = boss_resume::open_result(*b.game);
    EXPECT_TRUE(open.empty());
    // Delivering an empty OpenFight must be harmless, since a caller may pass on whatever
    // open_result gave.
    boss_resume::deliver(*b.game, open);
    EXPECT_EQ(b.events("world_boss_result").size(), 1u) << "never emitted twice";
}

TEST(BossResume, KeptDamageIsHeldToWhatTheBarsCouldHold) {
    Server s;
    Player p(s);
    BossFight b;
    b.attack(false, 1e300);
    boss_resume::on_pause(*b.game, p.social());
    const DungeonRun &run = b.game->combat().dungeon;
    // The ceiling is computed from the run's own bars and bar health. The pending record holds it
    // rounded down to a whole number, while most_damage returns it unrounded, hence the floor in
    // one check only.
    const double most = competitive_client::bars_hold(run.bars, dungeons::world_boss_bar_hp(run, run.bars));
    ASSERT_EQ(competitive_client::pending(p.files).size(), 1u);
    EXPECT_EQ(competitive_client::pending(p.files)[0].damage, std::floor(most));
    EXPECT_EQ(boss_resume::most_damage(*b.game), most);
}

TEST(BossResume, ADuelKeepsNothingOnPauseAndItsHeldResultComesBackAsTheArenaResult) {
    Server s;
    Player p(s);
    BossFight b;
    b.game->combat().mode = FightMode::Arena;
    b.f.rec = {};
    boss_resume::on_pause(*b.game, p.social());
    EXPECT_TRUE(competitive_client::pending(p.files).empty()) << "the server settled the duel already";
    // The arena mode without a playback holds no result: the duel ends with the reload.
    EXPECT_TRUE(boss_resume::open_result(*b.game).empty());

    for (const bool won : {true, false}) {
        b.f.rec = {};
        // The held result is built by hand here. Its `won` field comes out as `success` in the
        // arena_result event, so both outcomes are tried.
        boss_resume::deliver(*b.game,
                             boss_resume::OpenFight{"arena_result", Dict{{"won", won}, {"points", 130}}});
        const std::vector<Dict> results = b.events("arena_result");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(json::flag(results[0], "success"), won);
        EXPECT_TRUE(b.events("world_boss_result").empty());
    }
}
