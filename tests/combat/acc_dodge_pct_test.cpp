/*
 * Checks the short texts that tell a player what an accuracy or dodge bonus is worth in hit or
 * dodge chance. Each test builds a fresh Hero, whose binding points at the game without keeping it
 * alive, then compares suffix, gain, reference_stage and pct_text with numbers worked out by hand.
 * The stage matters because the enemy's rating grows with it, so the same bonus is worth less at
 * stage 100 than at stage 1.
 */
#include "combat/acc_dodge_pct.h"

#include "combat/combat_state.h"
#include "game/game_state.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <memory>

using namespace test_support;

namespace {

// A hero with accuracy 100 and dodge 100 who has reached stage 100 (stage accuracy 420, stage
// evasion 3.6), held by a host's binding as the main screen holds its game.
struct Hero {
    // The game is made from f in the initializer list, so f has to stay declared above game:
    // members are built in declaration order.
    Hero() : game(f.make()) {
        game->new_game("female", "class_muhurcu");
        game->state()["highest_stage"] = 100;
        HeroStats stats;
        stats.accuracy = 100.0;
        stats.dodge = 100.0;
        GameProbe(*game).stats() = stats;
        host.bind(game);
    }
    GameFixture f;
    std::shared_ptr<GameState> game;
    acc_dodge_pct::Binding host;
};

TEST(ChanceTexts, SuffixesOfOwnedNotOwnedAndLoweringBonuses) {
    struct Row {
        const char *what;
        const char *stat;
        double flat;
        // How much of flat the hero's total already holds: -1 means the whole bonus, 0 none of it.
        // The text compares the total without the bonus to the total with it. With 20 of 50 owned,
        // dodge goes from 80 to 130: 0.35 x 130 / 550 - 0.35 x 80 / 500 = 2.67%.
        double in_total;
        double accuracy;
        double dodge;
        const char *text;
    };
    const Row rows[] = {
        // 0.35 x 100 / 520 - 0.35 x 50 / 470.
        {"an owned dodge bonus", "dodge", 50, -1, 100, 100, " (+3.01%)"},
        {"the same under its other name", "evasion", 50, -1, 100, 100, " (+3.01%)"},
        {"a bonus not owned adds on top", "dodge", 50, 0, 100, 100, " (+2.48%)"},
        {"a part owned counts from the rest", "dodge", 50, 20, 100, 100, " (+2.67%)"},
        {"an owned accuracy bonus", "accuracy", 50, -1, 100, 100, " (+3.24%)"},
        {"the same under its short name", "acc", 50, -1, 100, 100, " (+3.24%)"},
        {"dodge already past its cap", "dodge", 50, -1, 100, 1e6, " (+0%)"},
        {"accuracy already at the miss floor", "accuracy", 50, -1, 1e6, 100, " (+0%)"},
        {"a preview that lowers the rating", "dodge", -30, 0, 100, 100, " (-1.73%)"},
        {"a stat of no kind", "crit_chance", 10, -1, 100, 100, ""},
    };
    // The accuracy rows follow 100 / 103.6 - 50 / 53.6 = 3.24%, using the stage's evasion of 3.6.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        Hero h;
        GameProbe(*h.game).stats()->accuracy = r.accuracy;
        GameProbe(*h.game).stats()->dodge = r.dodge;
        EXPECT_EQ(acc_dodge_pct::suffix(h.host, r.stat, r.flat, r.in_total), r.text);
        // The overload taking a game pointer must agree with the one going through the binding.
        EXPECT_EQ(acc_dodge_pct::suffix(r.stat, r.flat, r.in_total, h.game.get()), r.text);
    }
    Hero h;
    // An unknown stat gains zero yet has an empty suffix, whereas a capped stat gains zero and
    // still shows " (+0%)".
    EXPECT_EQ(acc_dodge_pct::gain(h.host, "crit_chance", 10), 0.0);
}

TEST(ChanceTexts, TheReferenceStage) {
    Hero h;
    EXPECT_EQ(acc_dodge_pct::reference_stage(h.host), 100);
    h.game->state()["highest_stage"] = 0;
    // A stored best stage of 0 is raised to 1.
    EXPECT_EQ(acc_dodge_pct::reference_stage(h.host), 1);
    // 0.35 x 100 / 401.2 - 0.35 x 50 / 351.2 at stage 1.
    EXPECT_EQ(acc_dodge_pct::suffix(h.host, "dodge", 50), " (+3.74%)");
    // A save without the key: the fight's stage stands in.
    h.game->state().erase("highest_stage");
    h.game->combat().stage = 40;
    EXPECT_EQ(acc_dodge_pct::reference_stage(h.host), 40);
    h.game->combat().stage = 0;
    EXPECT_EQ(acc_dodge_pct::reference_stage(h.host), 1);
    EXPECT_EQ(acc_dodge_pct::reference_stage(static_cast<const GameState *>(nullptr)), 1);
}

TEST(ChanceTexts, WithoutAGameThereIsNoText) {
    acc_dodge_pct::Binding nobody;
    EXPECT_EQ(acc_dodge_pct::suffix(nobody, "dodge", 50), "");
    EXPECT_EQ(acc_dodge_pct::gain(nobody, "dodge", 50), 0.0);
    EXPECT_EQ(acc_dodge_pct::reference_stage(nobody), 1);
}

TEST(ChanceTexts, PercentTexts) {
    const std::pair<double, const char *> rows[] = {
        {0.0125, "+1.25%"},   {0.05, "+5%"},         {0.101, "+10.1%"}, {0.1, "+10%"},  {-0.003, "-0.3%"},
        {0.00004, "+<0.01%"}, {-0.00004, "-<0.01%"}, {0.0, "+0%"},      {1e-13, "+0%"}, {-0.0999999, "-10%"},
    };
    for (const auto &[p, text] : rows) {
        SCOPED_TRACE(p);
        EXPECT_EQ(acc_dodge_pct::pct_text(p), text);
    }
}

// The texts answer for the game their host bound: a preview made from it afterwards, with another
// best stage and another hero, changes nothing while it lives or once it is freed; the main game
// gone, the texts are empty.
TEST(ChanceTexts, APreviewNeverTakesThePlayersPlace) {
    Hero h;
    {
        std::unique_ptr<GameState> preview = h.game->make_preview();
        preview->state()["highest_stage"] = 7;
        GameProbe(*preview).stats() = HeroStats{};
        EXPECT_EQ(acc_dodge_pct::reference_stage(h.host), 100);
        EXPECT_EQ(acc_dodge_pct::suffix(h.host, "dodge", 50), " (+3.01%)");
    }
    EXPECT_EQ(acc_dodge_pct::reference_stage(h.host), 100);
    EXPECT_EQ(acc_dodge_pct::suffix(h.host, "dodge", 50), " (+3.01%)");

    // The binding must notice that the last owner let go, and not keep the game alive itself.
    h.game.reset();
    EXPECT_EQ(h.host.game(), nullptr);
    EXPECT_EQ(acc_dodge_pct::reference_stage(h.host), 1);
    EXPECT_EQ(acc_dodge_pct::suffix(h.host, "dodge", 50), "");
}

} // namespace
