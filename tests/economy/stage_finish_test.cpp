/*
 * Ends fights through finish_stage and checks what is left behind: wallets, stage progress,
 * farming samples, the last_result record and the recorded events. A typical test takes a game
 * from EconomyGame, puts a fight in place with fight(), adjusts the state, finishes the stage and
 * compares. The reward plan and wallet tests skip the fight and call the arithmetic directly. The
 * retry tests make the save's temporary file fail to write, then check that the held victory can
 * be claimed later with the same outcome as a twin game that never failed.
 */
#include "economy_fixture.h"
#include "support/fight_probe.h"
#include "support/game_probe.h"

#include "combat/combat_state.h"
#include "game/catalogue_stage_drops.h"
#include "game/game_economy.h"
#include "save/game_saver.h"
#include "shop/offers.h"

#include <gtest/gtest.h>

using namespace economy_test;
using Op = FaultyFileSystem::Op;

namespace {

// Fills only the uid and the contact flag; the other fields keep their defaults, so a test that
// needs a target or a combo index sets it afterwards.
NormalAction swing(const char *uid, bool contact_fired = false) {
    NormalAction a;
    a.uid = uid;
    a.contact_fired = contact_fired;
    return a;
}

// The path the retry test arms its write fault on. It has to match the name the saver writes to
// first, or the fault never fires and the victory goes through.
const std::string TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";
constexpr const char *PENDING_MESSAGE =
    "Your victory could not be saved. Keep the game open and use Retry Save in Battle.";

// Printing with sorted keys lets two values be compared as plain strings whatever order their keys
// were inserted in, and a failed check shows both records in full.
std::string sorted(const Value &v) {
    return json::print_sorted(v, json::Reals::Canonical).text;
}

// Returns a reference into the live combat state, so it shows whatever the latest finish or retry
// stored there. Take a copy to compare results across two finishes.
const Dict &last_result(const GameState &game) {
    return game.combat().last_result;
}

// Keeps the order of the combat events and drops their payloads, except that loot carries its
// source. An expected list such as loot:tutorial, result therefore proves both where the item came
// from and that it was announced before the result.
std::vector<std::string> kinds(const test_support::Recorded &rec) {
    std::vector<std::string> out;
    for (const auto &[kind, payload] : rec.combat)
        out.push_back(kind == "loot" ? "loot:" + json::text(payload, "source") : kind);
    return out;
}

} // namespace

// The terminal part is the floored share and the wave part is what remains, so the two sum to the
// full reward. For stage 3, 0.25 of 101 gold is 25.25, floored to 25, which leaves 76; 0.25 of 51
// xp is 12.75, floored to 12, which leaves 39.
TEST(StageRewardPlan, SharesSplitTheRewardAndFloorTheTerminalPart) {
    EconomyGame g;
    auto game = g.make();
    struct Case {
        int stage;
        double wave_gold, term_gold, wave_xp, term_xp;
    } cases[] = {
        {1, 8, 2, 4, 1},     // 0.2 of 10 gold and 5 xp
        {3, 76, 25, 39, 12}, // 0.25 of 101 and 51: the wave part keeps the remainder
        {4, 10, 0, 5, 0},    // share 0: all to the waves
        {6, 0, 10, 0, 5},    // share 1: all to the terminal
    };
    for (const Case &c : cases) {
        Dict plan = game->stage_reward_plan(c.stage);
        const Dict &wave = json::rec(plan, "wave_reward");
        const Dict &term = json::rec(plan, "terminal_reward");
        const Dict &total = json::rec(plan, "reward");
        EXPECT_EQ(json::num(wave, "gold"), c.wave_gold) << c.stage;
        EXPECT_EQ(json::num(term, "gold"), c.term_gold) << c.stage;
        EXPECT_EQ(json::num(wave, "xp"), c.wave_xp) << c.stage;
        EXPECT_EQ(json::num(term, "xp"), c.term_xp) << c.stage;
        EXPECT_EQ(json::num(total, "gold"), c.wave_gold + c.term_gold) << c.stage;
        // The default of -1 makes a missing key fail: the parts must hold an explicit zero for Ash
        // Iron.
        for (const Dict *part : {&wave, &term, &total})
            EXPECT_EQ(json::num(*part, "ash_iron", -1), 0.0) << c.stage;
    }
    // The extra loses its Ash Iron, and its item when a boss guards the stage.
    EXPECT_EQ(sorted(json::rec(game->stage_reward_plan(2), "first_clear_extra")),
              R"({"gold":7,"item_id":"item_w2"})");
    EXPECT_EQ(sorted(json::rec(game->stage_reward_plan(10), "first_clear_extra")), R"({"gold":4})");
    // A stage number outside the content gives an empty plan rather than one filled with zeros, so
    // callers can tell "no such stage" from "pays nothing".
    EXPECT_TRUE(game->stage_reward_plan(999).empty());
    EXPECT_TRUE(game->stage_reward_plan(0).empty());
}

// A catalogue stage's gold follows the drop table's factor for the best stage reached, each part
// floored on its own.
TEST(StageRewardPlan, CatalogueStagesTakeTheGoldFactorOfTheBestStage) {
    // The callback edits the content documents before the game is made. The rows of gold_factor
    // pair a best stage with a percentage, and only the entry at index 2, stage 3, is marked as a
    // catalogue stage.
    EconomyGame g(false, [](fixture::Root &root) {
        root.doc(std::string(catalogue_stage_drops::PATH)) =
            Dict{{"stages", 40}, {"gold_factor", List{List{90, 95}, List{100, 50}}}};
        root.doc("data/stages.json")["stages"].as_array()[2].as_object()["catalogue_curve"] =
            Dict{{"gold", 1.0}};
    });
    auto game = g.make();
    struct Case {
        // The factor moves in steps, with no blending between rows. Best 0 is below the first row
        // and keeps 76 and 25. Best 95 takes 95 percent: 72.2 and 23.75 floor to 72 and 23. Best
        // 120 takes 50 percent: 38 and 12.5 give 38 and 12.
        int64_t best;
        double wave_gold, term_gold;
    } cases[] = {{0, 76, 25}, {95, 72, 23}, {120, 38, 12}};
    for (const Case &c : cases) {
        // The plan reads the best stage when it is called, so one game can serve the three rows
        // without being rebuilt.
        game->state()["highest_stage"] = c.best;
        const Dict plan = game->stage_reward_plan(3);
        EXPECT_EQ(json::num(json::rec(plan, "wave_reward"), "gold"), c.wave_gold) << c.best;
        EXPECT_EQ(json::num(json::rec(plan, "terminal_reward"), "gold"), c.term_gold) << c.best;
        // Experience stays at 39 in the three rows: the factor touches gold only.
        EXPECT_EQ(json::num(json::rec(plan, "wave_reward"), "xp"), 39.0) << c.best;
    }
    // A stage outside the catalogue keeps its gold.
    EXPECT_EQ(json::num(json::rec(game->stage_reward_plan(4), "wave_reward"), "gold"), 10.0);
}

TEST(StageFinish, VictoriesPayAnnounceAndSample) {
    // One row describes a victory: how the fight is set up, which events it must raise in which
    // order, and what it must pay. The last field has a default so that rows without further
    // checks can leave it out.
    struct Case {
        const char *name;
        int64_t stage;
        const char *mode;
        std::function<void(GameState &)> before; // after the fight is set up
        std::vector<std::string> events;
        std::vector<std::string> combat;
        double gold, xp;
        size_t samples, inventory_growth;
        bool first;
        std::function<void(GameState &)> after = nullptr; // further checks once the stage is settled
    };
    // Field mode pays both parts and boss mode only the terminal one: stage 1 gives 8 + 2 = 10
    // gold in the field but 2 against the boss. A first clear adds the extra's gold, so stage 2
    // pays 10 + 7 = 17 and stage 10 pays 10 + 4 = 14. Stage 10 still stores a sample in the field,
    // while the region bosses at 20 and 40 store none.
    const std::vector<Case> cases = {
        {"stage 1 gives the tutorial item",
         1,
         "field",
         nullptr,
         {"Your first enchanted item: Ember Charm. Compare it in Equipment.", "Stage 1 cleared · +10 Gold"},
         {"loot:tutorial", "result"},
         10,
         5,
         1,
         1,
         true},
        {"stage 1 in boss mode pays the terminal part, no item, no sample",
         1,
         "boss",
         nullptr,
         {"Stage 1 cleared · +2 Gold"},
         {"result"},
         2,
         1,
         0,
         0,
         true},
        {"stage 1 again gives no second item",
         1,
         "field",
         [](GameState &g) {
             // The list of first clears decides whether the victory counts as a first one, and the
             // tutorial_item flag records that the gift was already handed out. Both are set here
             // to describe a player returning to stage 1.
             g.state()["first_clears"] = List{1};
             g.state()["tutorial_item"] = true;
             g.state()["highest_stage"] = 1;
         },
         {"Stage 1 cleared · +10 Gold"},
         {"result"},
         10,
         5,
         1,
         0,
         false},
        {"farming below the best keeps the best, its offline rates and the stage after it",
         3,
         "field",
         [](GameState &g) {
             // Stages 1 to 10 are cleared with a best of 10, which puts stage 3 well behind the
             // player's front line.
             g.state()["first_clears"] = List{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
             g.state()["tutorial_item"] = true;
             g.state()["highest_stage"] = 10;
         },
         {"Stage 3 cleared · +101 Gold"},
         {"result"},
         101,
         51,
         1,
         0,
         false,
         [](GameState &g) {
             // Winning stage 3 must not pull progress back: offline rates still come from stage
             // 10, stage 11 may be started because it follows the best, and stage 12 stays locked.
             EXPECT_EQ(json::whole(g.offline_rates(), "stage"), 10);
             EXPECT_EQ(FightProbe(g)._stage_start_refusal(11), "");
             EXPECT_EQ(FightProbe(g)._stage_start_refusal(12), "This stage is still locked.");
         }},
        {"a first-clear item and the extra's gold",
         2,
         "field",
         [](GameState &g) { g.state()["tutorial_item"] = true; },
         {"Stage 2 cleared · +17 Gold"},
         {"loot:first_clear", "result"},
         17,
         5,
         1,
         1,
         true},
        {"a boss stage's extra has no item",
         10,
         "field",
         [](GameState &g) { g.state()["tutorial_item"] = true; },
         {"Stage 10 cleared · +14 Gold"},
         {"result"},
         14,
         5,
         1,
         0,
         true},
        {"share 0 in boss mode pays nothing",
         4,
         "boss",
         nullptr,
         {"Stage 4 cleared · +0 Gold"},
         {"result"},
         0,
         0,
         0,
         0,
         true},
        {"share 1 in boss mode pays everything",
         6,
         "boss",
         nullptr,
         {"Stage 6 cleared · +10 Gold"},
         {"result"},
         10,
         5,
         0,
         0,
         true},
        {"a region boss opens the next region and stores no sample",
         20,
         "field",
         nullptr,
         {"Stage 20 cleared · +10 Gold", "Region 2 is open. Stage 21 awaits."},
         {"result"},
         10,
         5,
         0,
         0,
         true},
        {"the last stage completes the route",
         40,
         "field",
         [](GameState &g) { g.state()["highest_stage"] = 39; },
         {"Stage 40 cleared · +10 Gold",
          "Current route complete. More stages are in development; Stage 40 remains available to farm."},
         {"result"},
         10,
         5,
         0,
         0,
         true},
        {"the last stage cleared again says nothing more",
         40,
         "field",
         [](GameState &g) {
             // With stage 40 already cleared and already the best, the route message is not raised
             // again. The row before it starts from a best of 39, which makes the same victory
             // new.
             g.state()["first_clears"] = List{40};
             g.state()["highest_stage"] = 40;
         },
         {"Stage 40 cleared · +10 Gold"},
         {"result"},
         10,
         5,
         0,
         0,
         false},
        {"a build changed mid-fight stores no sample",
         3,
         "field",
         [](GameState &g) { g.economy().set_combat_snapshot_hash(""); },
         {"Stage 3 cleared · +101 Gold"},
         {"result"},
         101,
         51,
         0,
         0,
         true},
        {"gold at the cap stays there",
         5,
         "field",
         [](GameState &g) { g.state()["gold"] = GameState::GOLD_CAP; },
         {"Stage 5 cleared · +0 Gold"},
         {"result"},
         0,
         5,
         1,
         0,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EconomyGame g;
        auto game = g.make();
        // The fight comes first and the row's own changes second, so a row can alter a fight that
        // is already running, such as by emptying its build hash.
        fight(*game, c.stage, c.mode);
        if (c.before)
            c.before(*game);
        // These readings are taken after the row's changes, so the later differences measure the
        // victory alone.
        const size_t owned = json::list(game->state(), "inventory").size();
        const double gold_before = json::num(game->state(), "gold");
        const int64_t best_before = json::whole(game->state(), "highest_stage");
        game->finish_stage(true);
        const Dict &r = last_result(*game);
        EXPECT_EQ(g.f->rec.events, c.events);
        EXPECT_EQ(kinds(g.f->rec), c.combat);
        EXPECT_EQ(text_of(game->combat().phase()), "won");
        EXPECT_EQ(text_of(game->combat().encounter_phase()), "complete");
        EXPECT_EQ(game->combat().restart_timer, 3.0);
        EXPECT_TRUE(json::flag(r, "success"));
        // The result reports the gold the wallet really took in. In the row that starts at the cap
        // this is 0, although the 5 xp are still paid.
        EXPECT_EQ(json::num(r, "gold"), c.gold);
        EXPECT_EQ(json::num(game->state(), "gold"), std::min(GameState::GOLD_CAP, gold_before + c.gold));
        EXPECT_EQ(json::num(r, "xp"), c.xp);
        // Compares the total and not a difference, which relies on a new game starting with no
        // experience.
        EXPECT_EQ(json::num(game->state(), "xp"), c.xp);
        EXPECT_EQ(json::flag(r, "first_clear"), c.first);
        EXPECT_EQ(json::list(game->state(), "samples").size(), c.samples);
        EXPECT_EQ(json::list(game->state(), "inventory").size(), owned + c.inventory_growth);
        EXPECT_EQ(json::flag(r, "scroll_applied"), std::string(c.mode) == "field");
        // The best stage never drops, and it jumps straight to the cleared stage: winning stage 20
        // in a fresh game sets it to 20. Boss mode raises it too.
        EXPECT_EQ(json::whole(game->state(), "highest_stage"), std::max(best_before, c.stage));
        EXPECT_GE(json::whole(game->state(), "personal_best"), c.stage);
        // Boss mode skips the waves, yet their part is still written out with zeros, so readers of
        // the result find the same keys in both modes.
        if (std::string(c.mode) == "boss") {
            EXPECT_EQ(sorted(json::rec(r, "wave_reward")), R"({"ash_iron":0,"gold":0,"xp":0})");
        }
        if (c.after)
            c.after(*game);
        // The result event carries the stage result.
        EXPECT_EQ(sorted(g.f->rec.combat.back().second), sorted(r));
    }
}

// Stage 20 is used because it ends a region: only such a victory fills in the unlocked region
// along with the boss fields.
TEST(StageFinish, VictoryResultRecord) {
    EconomyGame g;
    auto game = g.make();
    fight(*game, 20);
    game->finish_stage(true);
    const Dict &r = last_result(*game);
    EXPECT_EQ(json::whole(r, "stage"), 20);
    EXPECT_EQ(json::text(r, "region_id"), "region_01");
    EXPECT_EQ(json::text(r, "region_name"), "Region 1");
    EXPECT_EQ(json::whole(r, "next_stage"), 21);
    EXPECT_EQ(json::text(r, "unlocked_region_id"), "region_02");
    EXPECT_EQ(json::text(r, "unlocked_region_name"), "Region 2");
    EXPECT_TRUE(json::flag(r, "boss"));
    EXPECT_TRUE(json::flag(r, "region_boss"));
    EXPECT_EQ(json::text(r, "terminal_kind"), "region_boss");
    EXPECT_EQ(json::text(r, "terminal_name"), "Terminal");
    EXPECT_EQ(json::text(r, "boss_id"), "boss_a");
    EXPECT_FALSE(json::flag(r, "content_cap"));
    EXPECT_EQ(json::whole(r, "oath_sigils"), 0);
    EXPECT_TRUE(json::rec(r, "runes").empty());
    // The companions' Hollow Jade for the clear: 2 + 20 / 20.
    EXPECT_EQ(json::whole(json::rec(game->state(), "wallets"), "hollow_jade"), 3);
}

// The steps a victory hands to the features: a first clear counts on the quest board, pays the
// companions' jade and mails the stage's milestone; a repeat clear does none of it, yet both results
// say how many sigils and runes came.
TEST(StageFinish, FirstClearStepsRunOnceAndEveryResultCarriesTheirKeys) {
    // The expected side effects of one clear of stage 2. The jade follows the same formula as for
    // stage 20, with whole division: 2 + 2 / 20 = 2.
    struct Row {
        const char *name;
        bool cleared_before;
        int64_t stage_clears, jade;
        size_t mails;
    };
    const std::vector<Row> rows = {
        {"first clear", false, 1, 2, 1},
        {"repeat clear", true, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EconomyGame g(true);
        auto game = g.make();
        if (row.cleared_before) {
            // Listing stage 2 as cleared is what turns the same fight into a repeat.
            game->state()["first_clears"] = List{1, 2};
            game->state()["highest_stage"] = 2;
        }
        fight(*game, 2);
        game->finish_stage(true);
        // Stops here if the victory was held back. Otherwise the repeat row, which expects zeros,
        // would pass without anything having been settled.
        ASSERT_EQ(text_of(game->combat().phase()), "won");
        const Dict &board = json::rec(json::rec(game->state(), "quest_board"), "counters");
        EXPECT_EQ(json::whole(board, "stage_clears"), row.stage_clears);
        EXPECT_EQ(json::whole(json::rec(game->state(), "wallets"), "hollow_jade"), row.jade);
        EXPECT_EQ(json::list(json::rec(game->state(), "mailbox"), "mails").size(), row.mails);
        const Dict &r = last_result(*game);
        // The default of -1 tells a missing key from a stored zero; the result must carry the key
        // even when no sigil came.
        EXPECT_EQ(json::whole(r, "oath_sigils", -1), 0);
        ASSERT_TRUE(r.contains("runes"));
        EXPECT_TRUE(json::rec(r, "runes").empty());
    }
}

TEST(StageFinish, SixthSampleDropsTheOldest) {
    EconomyGame g;
    auto game = g.make();
    // One game plays six stages in a row, and the fight's length equals the stage number, so a
    // sample can be recognised by its seconds as well as by its stage.
    for (int64_t stage = 1; stage <= 6; ++stage) {
        fight(*game, stage, "field", double(stage));
        game->finish_stage(true);
    }
    const List &samples = json::list(game->state(), "samples");
    // The list holds at most five samples, oldest first: after six victories stage 1 is gone,
    // stage 2 is at the front and stage 6 at the back. The assertion also guards the fixed indexes
    // below.
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_EQ(json::whole(samples[0].as_object(), "stage"), 2);
    EXPECT_EQ(json::whole(samples[4].as_object(), "stage"), 6);
    const Dict &s = samples[4].as_object();
    EXPECT_EQ(json::num(s, "seconds"), 6.0);
    EXPECT_EQ(json::num(s, "gold"), 10.0);
    EXPECT_EQ(json::num(s, "ash_iron", -1), 0.0);
    // The sample stores the hash of the build that won the fight. Nothing is equipped or upgraded
    // during the test, so it still equals the current one.
    EXPECT_EQ(json::text(s, "build_hash"), game->economy().build_hash());
}

TEST(StageFinish, SampleSecondsStayInTheirBounds) {
    // Lengths are held between 1 and 1,000,000 seconds: 0 and 0.25 are both stored as 1, and
    // 5,000,000 is stored as 1,000,000.
    for (double elapsed : {0.0, 0.25, 5e6}) {
        EconomyGame g;
        auto game = g.make();
        fight(*game, 3, "field", elapsed);
        game->finish_stage(true);
        EXPECT_EQ(json::num(json::list(game->state(), "samples")[0].as_object(), "seconds"),
                  std::clamp(elapsed, 1.0, 1'000'000.0));
    }
}

TEST(StageFinish, FieldBonusesMultiplyGoldAndExperience) {
    EconomyGame g;
    auto game = g.make();
    fight(*game, 3);
    // The reader replaces the bonus source after the fight has begun, and recalculate then brings
    // the new multipliers into the stats. The sample checked at the end also shows that such a
    // bonus does not count as a changed build, since a changed build would store none.
    GameProbe(*game).stat_hooks().reader(StatInput::AdvertMultipliers) = [](const GameState &) {
        return Dict{{"gold", 3.0}, {"xp", 2.0}};
    };
    game->recalculate();
    game->finish_stage(true);
    const Dict &r = last_result(*game);
    // Each part is floored on its own: 76 × 3 + 25 × 3, and 39 × 2 + 12 × 2.
    EXPECT_EQ(json::num(r, "gold"), 303.0);
    EXPECT_EQ(json::num(r, "xp"), 102.0);
    // The sample keeps the reward before the bonus.
    EXPECT_EQ(json::num(json::list(game->state(), "samples")[0].as_object(), "gold"), 101.0);
}

TEST(StageFinish, DefeatsRecordTheirCauseAndSaveNothing) {
    // The cause handed to finish_stage and the one kept in the result can differ: no_terminal_kill
    // is stored as unknown. The free text is raised as an event for a challenge that could not
    // start, but not for a boss timeout.
    struct Case {
        int64_t stage;
        const char *mode, *reason, *cause, *stored_cause;
        double hero_hp;
        std::vector<std::string> events, combat;
    } cases[] = {
        {3, "field", "", "hero_death", "hero_death", 0.0, {}, {"death", "result"}},
        {3,
         "field",
         "The challenge could not start.",
         "no_terminal_kill",
         "unknown",
         40.0,
         {"The challenge could not start."},
         {"result"}},
        {10,
         "field",
         "Boss time limit reached. Upgrade your gear and try again.",
         "boss_timeout",
         "boss_timeout",
         40.0,
         {},
         {"result"}},
        {3,
         "boss",
         "Boss time limit reached. Upgrade your gear and try again.",
         "boss_timeout",
         "boss_timeout",
         40.0,
         {},
         {"result"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cause);
        EconomyGame g;
        auto game = g.make();
        fight(*game, c.stage, c.mode);
        game->combat().hero_hp = c.hero_hp;
        // The enemy has more health than its maximum on purpose: 130 of 100 must appear in the
        // snapshot as 100. It is present in every row, yet only stage 10 reports it, so the
        // enemy's own boss flag is not enough to add the boss fields.
        game->combat().enemies = {enemy_from(
            Dict{{"uid", "e9"}, {"id", "boss_a"}, {"boss", true}, {"hp", 130.0}, {"max_hp", 100.0}})};
        // A lost boss fight is counted for the offers that answer it; nothing else changes.
        const auto without_offers = [&] {
            // Works on a copy, so erasing the offers leaves the game's own state untouched.
            Dict state = game->state().view();
            state.erase(offers::KEY);
            return sorted(state);
        };
        const std::string state_before = without_offers();
        // Counting file writes before and after shows that a defeat does not trigger a save.
        const int writes = g.f->faulty.calls(Op::Write);
        game->finish_stage(false, c.reason, c.cause);
        EXPECT_EQ(g.f->rec.events, c.events);
        EXPECT_EQ(kinds(g.f->rec), c.combat);
        EXPECT_EQ(without_offers(), state_before);
        // A boss fight is either a boss stage or a stage played in boss mode. Only those two kinds
        // raise the stuck counter, from 0 to 1.
        const bool boss = c.stage == 10 || std::string_view(c.mode) == "boss";
        EXPECT_EQ(json::whole(json::rec(offers::view(game->state()), "stuck"), "n"), boss ? 1 : 0);
        EXPECT_EQ(g.f->faulty.calls(Op::Write), writes);
        EXPECT_EQ(text_of(game->combat().phase()), "failed");
        // The hero ends in the death pose even when time ran out with 40 health left.
        EXPECT_EQ(game->combat().hero_action, HeroAction::Death);
        // A defeat restarts after 1.5 seconds, half the 3 seconds that follow a victory.
        EXPECT_EQ(game->combat().restart_timer, 1.5);
        const Dict &r = last_result(*game);
        EXPECT_FALSE(json::flag(r, "success"));
        EXPECT_EQ(json::text(r, "failure_cause"), c.stored_cause);
        EXPECT_EQ(json::whole(r, "retry_stage"), c.stage);
        EXPECT_EQ(json::num(r, "gold"), 0.0);
        const Dict &snap = json::rec(r, "attempt_snapshot");
        EXPECT_EQ(json::text(snap, "phase_at_end"), "terminal");
        EXPECT_EQ(json::num(snap, "hero_hp"), c.hero_hp);
        EXPECT_EQ(json::num(snap, "hero_max_hp"), game->hero_stats().health);
        if (c.stage == 10) {
            EXPECT_EQ(json::num(snap, "time_limit_seconds"), 25.0);
            EXPECT_EQ(json::text(snap, "boss_uid"), "e9");
            EXPECT_EQ(json::num(snap, "boss_hp"), 100.0);
        } else {
            EXPECT_FALSE(snap.contains("boss_uid"));
        }
        EXPECT_EQ(sorted(g.f->rec.combat.back().second), sorted(r));
    }
}

TEST(StageFinish, OnlyARunningFightFinishes) {
    EconomyGame g;
    auto game = g.make();
    // A fight already marked as won must ignore both a victory and a defeat. Comparing the whole
    // combat state shows that the call returns before touching anything; without that a second
    // call could pay the reward twice.
    test_support::put_phase(game->combat(), "won");
    const std::string before = sorted(to_json(game->combat()));
    game->finish_stage(true);
    game->finish_stage(false, "x", "hero_death");
    EXPECT_EQ(sorted(to_json(game->combat())), before);
    EXPECT_TRUE(g.f->rec.events.empty());
}

TEST(Wallets, CreditsClampAndIgnoreNaN) {
    EconomyGame g;
    auto game = g.make();
    game->state()["gold"] = 5.0;
    // A debit larger than the balance empties the wallet instead of going negative: 5 - 10 ends at
    // 0.
    game->economy().add_currency(-10.0, -4.0);
    EXPECT_EQ(json::num(game->state(), "gold"), 0.0);
    EXPECT_EQ(json::whole(game->state(), "ash_iron"), 0);
    game->economy().add_currency(INFINITY, INFINITY);
    EXPECT_EQ(json::num(game->state(), "gold"), GameState::GOLD_CAP);
    EXPECT_EQ(json::whole(game->state(), "ash_iron"), GameState::CURRENCY_CAP);
    // NaN has to be dropped before clamping, because comparisons with it are false and it could
    // slip past both bounds. The wallet still sits at the cap from the step before.
    game->economy().add_currency(NAN, NAN);
    EXPECT_EQ(json::num(game->state(), "gold"), GameState::GOLD_CAP);
    game->economy().add_currency(-INFINITY, 2.7);
    EXPECT_EQ(json::num(game->state(), "gold"), 0.0);
    EXPECT_EQ(json::whole(game->state(), "ash_iron"), GameState::CURRENCY_CAP);

    game->economy().add_xp(-5.0);
    EXPECT_EQ(json::num(game->state(), "xp"), 0.0);
    game->economy().add_xp(1e19);
    EXPECT_EQ(json::num(game->state(), "xp"), 1e19); // past 2^63, still exact as a real
    game->economy().add_xp(NAN);
    game->economy().add_xp(INFINITY);
    // Experience shares the gold cap. The level stays at 1 below: crediting experience does not by
    // itself raise it.
    EXPECT_EQ(json::num(game->state(), "xp"), GameState::GOLD_CAP);
    EXPECT_EQ(json::whole(game->state(), "level"), 1);
}

TEST(StageFinish, BigGoldPrintsAllItsDigits) {
    EconomyGame g;
    auto game = g.make();
    fight(*game, 3);
    GameProbe(*game).stat_hooks().reader(StatInput::AdvertMultipliers) = [](const GameState &) {
        return Dict{{"gold", 1e20}, {"xp", 1.0}};
    };
    game->recalculate();
    game->finish_stage(true);
    ASSERT_FALSE(g.f->rec.events.empty());
    // 76 and 25 gold times 1e20 add up to 1.01e22, which is beyond a 64-bit integer. The message
    // must print it from the real value, without an exponent.
    EXPECT_EQ(g.f->rec.events.back(), "Stage 3 cleared · +10100000000000000000000 Gold");
}

namespace {

// A victory on stage 2 that draws a first-clear item with a random level and affixes.
void prepare_draw(GameState &game) {
    // The best stage is 9, but stage 2 is not among the first clears, so winning it still draws
    // the first-clear item. The draw uses up random numbers and an item uid, which is what the
    // retry test needs to watch.
    game.state()["highest_stage"] = 9;
    game.state()["tutorial_item"] = true;
    fight(game, 2);
}

// What a victory may change, captured by value so that later changes to the game do not reach it.
// The combat text is taken as well but not compared after a failed save, because the phase then
// moves to reward_pending.
struct Snapshot {
    std::string state, combat, stats, hash;
    uint64_t rng;
    int64_t uid;
};

// The values are listed in the order the fields are declared; a field added to one place needs the
// same position in the other.
Snapshot take(GameState &game) {
    return {sorted(game.state().view()),
            sorted(to_json(game.combat())),
            sorted(to_json(game.stats())),
            GameProbe(game).combat_snapshot_hash(),
            game.rng().state(),
            GameProbe(game).uid()};
}

} // namespace

TEST(StageFinishRetry, FailedSaveHoldsTheVictoryAndTheRetryMatchesATwin) {
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "sync");
        EconomyGame twin_root(true);
        // The twin shares the seed and the preparation and saves without trouble, so it shows the
        // exact item, mail and random state that the interrupted game must reach in the end.
        auto twin = twin_root.make(99);
        prepare_draw(*twin);
        twin->finish_stage(true);
        ASSERT_EQ(text_of(twin->combat().phase()), "won");

        EconomyGame g(true);
        ASSERT_TRUE(g.data->errors.empty()) << g.data->errors.front();
        auto game = g.make(99);
        game->set_async_transaction_saves(async);
        prepare_draw(*game);
        Snapshot before = take(*game);
        // The fault is armed only after the snapshot, and it stays active until clear(), so the
        // first retry fails as well.
        g.f->faulty.fail_on(Op::Write, TMP);
        game->finish_stage(true);
        // In async mode the failure is known only once the background write has ended. Checking
        // the phase earlier could still find the victory standing.
        if (async)
            game->saver().wait_for_save();
        EXPECT_EQ(text_of(game->combat().phase()), "reward_pending");
        EXPECT_EQ(text_of(game->combat().encounter_phase()), "reward_pending");
        EXPECT_EQ(
            sorted(last_result(*game)),
            R"({"ash_iron":0,"boss":false,"gold":0,"pending_save":true,"stage":2,"success":false,"xp":0})");
        ASSERT_FALSE(g.f->rec.events.empty());
        EXPECT_EQ(g.f->rec.events.back(), PENDING_MESSAGE);
        Snapshot after = take(*game);
        // The failed save must undo everything the victory did, including the random state and the
        // uid counter. If either stayed advanced, the retry would draw a different item or number
        // it differently.
        EXPECT_EQ(after.state, before.state);
        EXPECT_EQ(after.stats, before.stats);
        EXPECT_EQ(after.hash, before.hash);
        EXPECT_EQ(after.rng, before.rng);
        EXPECT_EQ(after.uid, before.uid);

        // Still failing: the victory stays pending.
        g.f->rec = {};
        // The retry gives its final answer straight away, even in the async round, where the test
        // does not wait for the saver.
        Dict again = game->retry_stage_reward();
        EXPECT_FALSE(json::flag(again, "ok"));
        EXPECT_EQ(json::text(again, "message"), "Your victory still could not be saved. Please try again.");
        EXPECT_EQ(text_of(game->combat().phase()), "reward_pending");
        EXPECT_EQ(take(*game).state, before.state);

        g.f->faulty.clear();
        Dict saved = game->retry_stage_reward();
        EXPECT_TRUE(json::flag(saved, "ok"));
        EXPECT_EQ(json::text(saved, "message"), "Victory saved.");
        EXPECT_EQ(text_of(game->combat().phase()), "won");
        EXPECT_EQ(sorted(last_result(*game)), sorted(last_result(*twin)));
        EXPECT_EQ(sorted(json::list(game->state(), "inventory")),
                  sorted(json::list(twin->state(), "inventory")));
        EXPECT_EQ(sorted(json::rec(game->state(), "mailbox")), sorted(json::rec(twin->state(), "mailbox")));
        // Three attempts were made, but only the one that was saved may leave its mail behind.
        EXPECT_EQ(json::list(json::rec(game->state(), "mailbox"), "mails").size(), 1u);
        EXPECT_EQ(game->rng().state(), twin->rng().state());
        EXPECT_EQ(GameProbe(*game).uid(), GameProbe(*twin).uid());
        // The retry must not leave the game forced into synchronous saving once it is done.
        EXPECT_FALSE(GameProbe(*game).transaction_sync());
    }
}

TEST(StageFinishRetry, NothingPendingIsRefused) {
    EconomyGame g;
    auto game = g.make();
    Dict r = game->retry_stage_reward();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "There is no victory waiting to be saved.");
    // The refusal is raised as an event as well as returned, so the player sees it too.
    EXPECT_EQ(g.f->rec.events, std::vector<std::string>{"There is no victory waiting to be saved."});
}

TEST(StageFinishRetry, AsyncVictoryIsAnnouncedAtOnce) {
    EconomyGame g;
    auto game = g.make();
    game->set_async_transaction_saves(true);
    fight(*game, 3);
    game->finish_stage(true);
    // Checked before waiting for the saver: in async mode the victory is announced without waiting
    // for the disk. If the write failed, the phase would fall back to reward_pending, as the test
    // above shows.
    EXPECT_EQ(g.f->rec.events, std::vector<std::string>{"Stage 3 cleared · +101 Gold"});
    game->saver().wait_for_save();
    EXPECT_EQ(text_of(game->combat().phase()), "won");
}

TEST(StageFinish, SideModesSettleTheirOwnEncounter) {
    // Trial, dungeon and advance fights end without stage pay, first clears, messages or a result
    // record. Only a lost trial ends in the failed phase. A lost dungeon counts as won and
    // complete, while a lost advance is won as a phase but failed as an encounter.
    struct Row {
        const char *mode;
        bool success;
        const char *phase;
        double restart;
        const char *encounter; // the encounter phase it ends in; null: left as it was
        bool cancels_swing;
    };
    const std::vector<Row> rows = {
        {"trial", true, "won", 2.5, "complete", true},   {"trial", false, "failed", 2.5, "failed", true},
        {"dungeon", true, "won", 2.0, "complete", true}, {"dungeon", false, "won", 2.0, "complete", true},
        {"advance", true, "won", 2.0, "complete", true}, {"advance", false, "won", 2.0, "failed", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.mode) + (row.success ? " won" : " lost"));
        EconomyGame g;
        auto game = g.make();
        fight(*game, 3, row.mode);
        const std::string encounter_before(text_of(game->combat().encounter_phase()));
        const double gold = json::num(game->state(), "gold");
        game->combat().normal_action = swing("normal_4");
        // Clears what fight() recorded, so the single change notice and the first combat event
        // checked below belong to finish_stage.
        g.f->rec = test_support::Recorded{};
        game->finish_stage(row.success);
        EXPECT_EQ(!g.f->rec.combat.empty() && g.f->rec.combat[0].first == "normal_attack_cancel",
                  row.cancels_swing);
        EXPECT_EQ(text_of(game->combat().phase()), row.phase);
        EXPECT_EQ(game->combat().restart_timer, row.restart);
        EXPECT_EQ(text_of(game->combat().encounter_phase()),
                  row.encounter ? row.encounter : encounter_before);
        // The flag is set for dungeon and advance fights too, not just for trials.
        EXPECT_TRUE(game->combat().trial_done);
        EXPECT_EQ(g.f->rec.changed, 1);
        EXPECT_TRUE(g.f->rec.events.empty());
        EXPECT_EQ(json::num(game->state(), "gold"), gold);
        EXPECT_TRUE(json::list(game->state(), "first_clears").empty());
        EXPECT_TRUE(last_result(*game).empty());
    }
}

TEST(StageFinish, RunningSwingIsCancelledWhenTheStageEnds) {
    EconomyGame g;
    auto game = g.make();
    fight(*game, 3);
    game->combat().normal_action = swing("normal_4", true);
    // The extra fields are set once the action exists, since it is held as an optional value. The
    // cancel event must carry the combo index and the contact flag on to its listeners.
    game->combat().normal_action->target_uid = "e1";
    game->combat().normal_action->combo_index = 2;
    game->combat().normal_action->weapon_type = "sword";
    game->combat().attack_timer = 0.4;
    game->finish_stage(false, "", "hero_death");
    ASSERT_FALSE(g.f->rec.combat.empty());
    EXPECT_EQ(g.f->rec.combat[0].first, "normal_attack_cancel");
    const Dict &p = g.f->rec.combat[0].second;
    EXPECT_EQ(json::text(p, "reason"), "stage_finished");
    EXPECT_EQ(json::text(p, "normal_action_uid"), "normal_4");
    EXPECT_EQ(json::whole(p, "combo_index"), 2);
    EXPECT_TRUE(json::flag(p, "contact_fired"));
    EXPECT_FALSE(game->combat().normal_action);
    // Ending the stage clears the swing but keeps the remaining 0.4 of the attack timer.
    EXPECT_EQ(game->combat().attack_timer, 0.4);
    // A swing lost to its target before contact may start again at once.
    game->combat().normal_action = swing("normal_5");
    game->fight().cancel_normal_action("target_invalid");
    EXPECT_EQ(game->combat().attack_timer, 0.0);
    game->fight().cancel_normal_action("target_invalid"); // nothing runs: no event
    EXPECT_EQ(g.f->rec.combat.back().first, "normal_attack_cancel");
    EXPECT_EQ(json::text(g.f->rec.combat.back().second, "normal_action_uid"), "normal_5");
}

TEST(StageFinish, FirstVictoryOverTheShippedContentSaves) {
    // Runs on the shipped data instead of the small economy fixture, so a content change that
    // breaks the first victory or its save shows up here.
    test_support::GameFixture f;
    auto game = f.make();
    ASSERT_TRUE(game->data()->errors.empty()) << game->data()->errors.front();
    // With synchronous saves the phase is final when finish_stage returns, so it can be checked
    // without waiting.
    game->set_async_transaction_saves(false);
    game->new_game("female", "class_muhurcu");
    // Drops the events raised by starting the new game, because the checks below count on the
    // victory's own messages being first.
    f.rec = {};
    fight(*game, 1);
    game->finish_stage(true);
    EXPECT_EQ(text_of(game->combat().phase()), "won") << game->saver().last_error();
    ASSERT_GE(f.rec.events.size(), 2u);
    EXPECT_EQ(f.rec.events[0], "Your first enchanted item: Chime Talisman. Compare it in Equipment.");
    // Checks only how the message begins, as the gold amount depends on the shipped content.
    EXPECT_EQ(f.rec.events[1].rfind("Stage 1 cleared · +", 0), 0u);
    EXPECT_EQ(json::list(game->state(), "samples").size(), 1u);
    EXPECT_TRUE(game->saver().flush_deferred_save());
}
