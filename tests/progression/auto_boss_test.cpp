// The automatic boss challenge's rules on the saved settings and the fight.
#include "trials/auto_boss.h"

#include "combat/combat_state.h"
#include "game/game_state.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using test_support::GameFixture;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Assigns a whole fresh HeroStats, so attack and health are the two fields the caller chooses and
// the others fall back to their defaults. With health 1.0 the hero's power equals the attack
// given, which the threshold rows below use.
void set_power(GameState &game, double attack, double health) {
    HeroStats stats;
    stats.attack = attack;
    stats.health = health;
    GameProbe(game).stats() = stats;
}

TEST(AutoBoss, AFreshStateIsOnAndPowerIsAttackTimesHealth) {
    GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    EXPECT_TRUE(auto_boss::enabled(game->state()));
    set_power(*game, 25.0, 40.0);
    EXPECT_DOUBLE_EQ(auto_boss::power(*game), 1000.0);
}

// The rule has two independent ways out of a loss: enough power or enough time. Both limits are
// inclusive, so the rows sit on each limit and just short of it.
TEST(AutoBoss, RetryWaitsForAStrongerHeroOrTheWait) {
    // The loss holds the power to beat and the time it happened. Power 1000 asks for 1000 * 1.1 =
    // 1100 to try again at once, and time 50 opens a retry at 50 + 90 = 140 whatever the power. So
    // 1099 at 139.9 misses both limits, while power 0 at 140 passes.
    const auto loss = std::optional<auto_boss::Loss>(auto_boss::Loss{1000.0, 50.0});
    struct Row {
        const char *what;
        std::optional<auto_boss::Loss> lost;
        double power, now;
        bool allowed;
    };
    const Row rows[] = {
        {"no loss", std::nullopt, 0.0, 0.0, true},
        {"at once, clearly stronger", loss, 1100.0, 50.0, true},
        {"at once, not quite", loss, 1099.0, 139.9, false},
        {"after the wait at any power", loss, 0.0, 140.0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(auto_boss::retry_allowed(row.lost, row.power, row.now), row.allowed);
    }
}

TEST(AutoBoss, PauseAfterLossKeepsOnlyAFiniteThreshold) {
    struct Row {
        double lost;
        bool threshold;
    };
    // The last two rows reach infinity in different ways. 1e308 * 10.0 has overflowed before the
    // call, while 1.7e308 is still finite and overflows only when multiplied by 1.1, since a
    // double ends near 1.797e308. The product has to be checked as well as the power.
    const Row rows[] = {{1000.0, true}, {0.0, false},          {-5.0, false},
                        {INF, false},   {1e308 * 10.0, false}, {1.7e308, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.lost);
        Dict state{{"settings", Dict{}}};
        auto_boss::pause_after_loss(state, row.lost);
        // The switch goes off in every row. A power that gives no usable threshold still pauses
        // the challenge, but then no stored value can bring it back.
        EXPECT_FALSE(auto_boss::enabled(state));
        const Dict &settings = json::rec(state, "settings");
        EXPECT_EQ(settings.contains(auto_boss::RESUME_KEY), row.threshold);
        if (row.threshold) {
            EXPECT_DOUBLE_EQ(json::num(settings, auto_boss::RESUME_KEY), row.lost * 1.1);
        }
    }
}

TEST(AutoBoss, TryResumeSwitchesOnOnlyAtTheThreshold) {
    GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    // This reference is kept for the whole test, so the calls below must change this dictionary in
    // place and not put another in its stead.
    Dict &settings = game->state()["settings"].as_object();
    struct Row {
        const char *what;
        bool on;
        Value threshold; // null: none stored
        double power;
        // The first is what try_resume returns, the second whether the threshold is still stored
        // afterwards. A threshold is used up by resuming, is dropped when it is not a number, and
        // stays while the hero is too weak.
        bool resumed, kept;
    };
    const Row rows[] = {
        {"already on", true, 1100.0, 5000.0, false, true},
        {"off without a threshold", false, nullptr, 5000.0, false, false},
        {"below the threshold", false, 1100.0, 1099.0, false, true},
        {"at the threshold", false, 1100.0, 1100.0, true, false},
        {"not a number", false, "1100", 5000.0, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        settings["auto_boss"] = row.on;
        // A row can leave its threshold behind, as the first one does with 1100, and the next row
        // expects none to be stored.
        json::erase_stable(settings, auto_boss::RESUME_KEY);
        if (!row.threshold.is_null())
            settings[auto_boss::RESUME_KEY] = row.threshold;
        set_power(*game, row.power, 1.0);
        EXPECT_EQ(auto_boss::try_resume(*game), row.resumed);
        // The return value reports a change from off to on, not the state of the switch: a switch
        // already on returns false at power 5000 and stays on.
        EXPECT_EQ(auto_boss::enabled(game->state()), row.on || row.resumed);
        EXPECT_EQ(settings.contains(auto_boss::RESUME_KEY), row.kept);
    }
    // The player's toggle removes any threshold.
    auto_boss::pause_after_loss(game->state().edit(), 1000.0);
    // The pause just before stores 1000 * 1.1 = 1100, so there is a threshold here for
    // clear_resume to remove.
    auto_boss::clear_resume(game->state().edit());
    EXPECT_FALSE(settings.contains(auto_boss::RESUME_KEY));
}

TEST(AutoBoss, FieldClearedNeedsAFieldFightAndACompletedCycleOfThisStage) {
    GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    ASSERT_TRUE(json::flag(game->begin_stage(1), "ok"));
    struct Row {
        const char *what;
        std::function<void(GameState &)> set;
        bool cleared;
    };
    const auto ledger = [](int64_t stage, int64_t cycle) {
        // The returned setter runs after this call has ended, so it holds stage and cycle by
        // value; references to the parameters would dangle.
        return [=](GameState &g) { g.state()["field_cycle"] = Dict{{"stage", stage}, {"cycle", cycle}}; };
    };
    const Row rows[] = {
        {"one cycle of this stage", ledger(1, 1), true},
        {"cycle 0", ledger(1, 0), false},
        {"a ledger of another stage", ledger(2, 3), false},
        {"no ledger", [](GameState &g) { json::erase_stable(g.state(), "field_cycle"); }, false},
        {"a boss fight",
         [&](GameState &g) {
             // A ledger that would pass is written first, so the fight's mode alone makes the
             // answer false. The idle row below does the same.
             ledger(1, 1)(g);
             g.combat().mode = FightMode::Boss;
         },
         false},
        {"not fighting",
         [&](GameState &g) {
             ledger(1, 1)(g);
             g.fight().idle_combat();
         },
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Starts the field fight anew for each row, because the boss row leaves its mode set and
        // the last one leaves no fight. It comes before the row's setter, so that the ledger and
        // mode under test are the last things written.
        ASSERT_TRUE(json::flag(game->begin_stage(1), "ok"));
        row.set(*game);
        EXPECT_EQ(auto_boss::field_cleared(*game), row.cleared);
    }
}

TEST(AutoBoss, TheSwitchAndThresholdSurviveASaveAndReload) {
    GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    auto_boss::pause_after_loss(game->state().edit(), 1000.0);
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    // A second game from the same fixture reads the file the first one wrote, so the values
    // checked come from the save and not from memory.
    auto again = f.make();
    ASSERT_TRUE(json::flag(again->load_game(false), "ok"));
    EXPECT_FALSE(auto_boss::enabled(again->state()));
    EXPECT_DOUBLE_EQ(json::num(json::rec(again->state(), "settings"), auto_boss::RESUME_KEY), 1100.0);
}

TEST(AutoBoss, ThePlayersSwitchIsSavedAtOnceAndDropsTheThreshold) {
    GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "switched on" : "switched off");
        auto_boss::pause_after_loss(game->state().edit(), 1000.0);
        // The pause has just left the switch off, so it is set to the opposite of the wanted
        // result and the toggle lands on `on`. In the first pass it is set on and toggled off, in
        // the second set off and toggled on.
        auto_boss::set_enabled(game->state().edit(), !on);
        const Dict done = auto_boss::toggle(*game);
        EXPECT_TRUE(json::flag(done, "ok")) << json::text(done, "message");
        EXPECT_EQ(json::flag(done, "on"), on);
        // A fresh game reads the switch from the file: nothing waits for a later save.
        auto again = f.make();
        ASSERT_TRUE(json::flag(again->load_game(false), "ok"));
        EXPECT_EQ(auto_boss::enabled(again->state()), on);
        EXPECT_FALSE(json::rec(again->state(), "settings").contains(auto_boss::RESUME_KEY));
    }
}

TEST(AutoBoss, AFailedSaveKeepsTheSwitchForTheNextSave) {
    GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    // Saving writes a file with this suffix first, so failing that write makes the toggle's own
    // save fail.
    f.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    const Dict done = auto_boss::toggle(*game);
    EXPECT_FALSE(json::flag(done, "ok"));
    EXPECT_FALSE(json::text(done, "message").empty());
    // The result carries the new position of the switch even though ok is false: the flip to off
    // took place and just did not reach the file.
    EXPECT_FALSE(json::flag(done, "on"));
    EXPECT_FALSE(auto_boss::enabled(game->state())) << "the switch stays flipped in memory";
    // With the fault gone an ordinary save succeeds, and the reload below shows that it carried
    // the flipped switch along.
    f.faulty.clear();
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    auto again = f.make();
    ASSERT_TRUE(json::flag(again->load_game(false), "ok"));
    EXPECT_FALSE(auto_boss::enabled(again->state()));
}

// Two rules meet here. After any of these losses the switch is stored explicitly, even if it was
// unset and merely on by default. A lost automatic attempt also turns it off and stores a
// threshold, while losing the player's own challenge leaves its position alone.
TEST(AutoBoss, ALossPinsAnUnsetSwitchAndALostAttemptPausesIt) {
    struct Row {
        const char *what;
        Value stored; // null: the player never set the switch
        bool automatic;
        bool on, threshold;
    };
    const Row rows[] = {
        {"unset, the player's challenge", nullptr, false, true, false},
        {"unset, an automatic attempt", nullptr, true, false, true},
        {"switched off, the player's challenge", false, false, false, false},
        {"switched on, an automatic attempt", true, true, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        GameFixture f;
        auto game = f.make();
        ASSERT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
        Dict &settings = game->state()["settings"].as_object();
        // The key is taken out first so that the unset rows really begin without one, whatever a
        // new game stores.
        json::erase_stable(settings, auto_boss::SWITCH_KEY);
        if (!row.stored.is_null())
            settings[auto_boss::SWITCH_KEY] = row.stored;
        auto_boss::after_loss(*game, 1000.0, row.automatic);
        const Dict &after = json::rec(game->state(), "settings");
        EXPECT_TRUE(after.contains(auto_boss::SWITCH_KEY)) << "the switch is pinned";
        EXPECT_EQ(auto_boss::enabled(game->state()), row.on);
        EXPECT_EQ(after.contains(auto_boss::RESUME_KEY), row.threshold);
    }
}

} // namespace
