// The sealed mine over a world game on a manual clock: what the lobby is shown, an attempt from
// entry to claim with every refusal on the way, the day the seal closes on, an attempt cut off by
// the app closing, and failed saves that leave the world and the record as they were.

#include "adventure/sealed_mine.h"
#include "adventure/sealed_mine_trial.h"
#include "save/game_saver.h"
#include "spirits/bound_lanterns.h"

#include "combat/combat_state.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "save/validation.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace test_support;
namespace sm = sealed_mine;

// Counted in whole days from the Unix epoch, as set_day turns it into milliseconds. A fixed day
// keeps the tests independent of the real date.
constexpr int64_t DAY = 20'000;
// The step passed to each tick of the trial; the 3600 ticks that win() allows add up to 120.
constexpr double STEP = 1.0 / 30.0;

// The test catalogue (twenty stages; its mine area n has a `box_cube` of 5n) with the shipped hero
// balance, so the hero has health and strikes.
fixture::Root &vault_root() {
    // Built once and shared by the vaults that name no root of their own, so a test must not
    // change it. A test that needs different content builds its own root and passes it in.
    static fixture::Root &root = fixture::kept_root([](fixture::Root &r) {
        game_content(r);
        r.files["data/balance.json"] = shipped_document("data/balance.json");
        r.write();
    });
    return root;
}

// Keys are printed in sorted order, so two states with the same content give the same text
// whatever order their entries were written in.
std::string vault_canonical(const GameState &game) {
    return json::print_sorted(game.state().view()).text;
}

// A character who has first cleared stages 1 to 5, on day `DAY` at 01:00 UTC.
struct Vault {
    explicit Vault(fixture::Root &root = vault_root()) : f(nullptr, &root.pack()) {
        // The clock is set before the game is made, so that new_game already runs on the chosen
        // day.
        set_day(DAY);
        game = f.make();
        EXPECT_TRUE(json::flag(game->new_game(), "ok"));
        game->state()["highest_stage"] = 5;
        game->state()["first_clears"] = List{1, 2, 3, 4, 5};
        // Waits for the save begun by the new game, so that a fault injected later hits the save
        // under test and not this one.
        game->saver().wait_for_save();
    }
    void set_day(int64_t day, double hour = 1.0) {
        // Turns days and hours into milliseconds. Day 20'000 at hour 1 gives (1'728'000'000 +
        // 3'600) * 1000 = 1'728'003'600'000.
        f.clock.set_unix_ms((double(day) * 86'400.0 + hour * 3'600.0) * 1000.0);
    }
    // Returns a copy. Before the first entry there is no record, and then the revision reads as 0
    // and the status as an empty text.
    Dict record() const { return json::rec(game->state().view(), sm::KEY); }
    int64_t revision() const { return json::whole(record(), "revision"); }
    std::string status() const { return json::text(record(), "status"); }
    int64_t cubes() const {
        return json::whole(json::rec(game->state().view(), EquipmentCollection::KEY), "cubes");
    }
    Dict view() const { return mine.snapshot(*game); }
    // Passes the revision that is saved now, so an entry is not refused as stale. Tests of a wrong
    // revision call the mine directly.
    Dict begin() { return mine.begin(*game, revision()); }
    // Plays the held run to its end with one-hit strikes.
    void win() {
        // Needs a run that is held, so begin must have succeeded before this is called.
        SealedMineTrial &t = *mine.trial();
        t.set_debug_one_hit(true);
        // The bound on the ticks turns a fight that does not end into a failed assertion instead
        // of a test that hangs.
        for (int i = 0; i < 3600 && t.terminal_result().empty(); ++i)
            t.tick(STEP);
        // A failed assertion leaves this function but not the test that called it, so the caller
        // goes on to its own checks.
        ASSERT_EQ(t.terminal_result(), "won");
    }
    void fail_saves(bool on = true) {
        // The fault is placed on the temporary file that a save writes, so the game saved earlier
        // stays readable on disk after a failed commit.
        const std::string tmp = std::string(GameState::SAVE_FILE_NAME) + ".tmp";
        if (on)
            f.faulty.fail_on(FaultyFileSystem::Op::Write, tmp);
        else
            f.faulty.clear();
    }
    std::string last_event() const { return f.rec.events.empty() ? "" : f.rec.events.back(); }

    // The order of the members matters. They are destroyed from last to first, so the mines and
    // the game go before the fixture that holds their clock and files.
    GameFixture f;
    std::unique_ptr<GameState> game;
    SealedMine mine;
    // Another screen's instance, holding no sandbox.
    SealedMine other;
};

TEST(SealedMineView, TheSealOpensAfterStageFiveAndFightsOnTheFurthestStage) {
    struct Case {
        const char *what;
        std::function<void(Dict &)> edit;
        bool unlocked;
        // Area n has a box_cube of 5n and the reward is a quarter of it, rounded down: stage 5
        // gives 25 / 4 = 6 and stage 12 gives 60 / 4 = 15. The table ends at area 12, so stages 17
        // and 20 also pay 15.
        int64_t stage, reward;
    } cases[] = {
        {"stage 5 cleared", [](Dict &) {}, true, 5, 6},
        {"stage 5 never first-cleared",
         [](Dict &s) {
             s["first_clears"] = List{1, 2, 3, 4};
         },
         false, 5, 6},
        {"a clear saved as a real", [](Dict &s) { s["first_clears"] = List{5.0}; }, true, 5, 6},
        {"no best stage saved", [](Dict &s) { s.erase("highest_stage"); }, true, 5, 6},
        {"a best stage below 5", [](Dict &s) { s["highest_stage"] = 3; }, true, 5, 6},
        {"the last area row", [](Dict &s) { s["highest_stage"] = 12; }, true, 12, 15},
        {"past the area table", [](Dict &s) { s["highest_stage"] = 17; }, true, 17, 15},
        {"past the content", [](Dict &s) { s["highest_stage"] = 999; }, true, 20, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Vault v;
        Dict state = v.game->state().view();
        c.edit(state);
        v.game->state() = state;
        const Dict view = v.view();
        ASSERT_TRUE(json::flag(view, "ok"));
        EXPECT_EQ(json::flag(view, "unlocked"), c.unlocked);
        EXPECT_EQ(json::whole(view, "stage"), c.stage);
        EXPECT_EQ(json::whole(view, "reward_iron"), c.reward);
        // No record is saved at this point, so the view has to supply the state of a fresh one by
        // itself.
        EXPECT_EQ(json::text(view, "status"), "ready");
        EXPECT_EQ(json::text(view, "last_outcome"), "none");
        EXPECT_FALSE(json::flag(view, "new_day"));
        // A refused entry on a locked seal must come before anything is created, so neither a
        // sandbox nor a record may appear.
        if (!c.unlocked) {
            EXPECT_EQ(json::text(v.begin(), "message"),
                      "Defeat the Stage 5 boss before entering this trial.");
            EXPECT_FALSE(v.mine.trial());
            EXPECT_FALSE(v.game->state().contains(sm::KEY));
        }
    }
}

TEST(SealedMineView, TheRewardIsAQuarterOfTheAreasBoxCubeAndNeverBelowFour) {
    Vault v;
    const ContentDB *db = v.game->data().get();
    // Area n has a box_cube of 5n: row 1 gives 1, below the floor of 4.
    for (auto [stage, reward] : {std::pair{-3, 4}, {1, 4}, {4, 5}, {8, 10}, {12, 15}, {40, 15}}) {
        // Stage 4 gives 20 / 4 = 5 and stage 8 gives 40 / 4 = 10. Stages outside the table are
        // held to its ends: -3 pays the floor of 4, and 40 pays the 15 of the last row.
        SCOPED_TRACE(stage);
        EXPECT_EQ(sm::daily_reward(db, stage), reward);
    }
    EXPECT_EQ(sm::daily_reward(nullptr, 12), sm::REWARD_IRON) << "without the area table every stage pays 4";
}

TEST(SealedMineView, AnUnreadableRecordRefusesEveryOperation) {
    Vault v;
    v.game->state()[sm::KEY] = Dict{{"version", 2}};
    // Taken so that the end of the test can show that no operation repaired or overwrote the
    // unreadable record.
    const std::string before = vault_canonical(*v.game);
    // The whole view is compared, so an unreadable record must yield these two entries and no
    // status or reward that a caller might act on.
    EXPECT_EQ(v.view(), (Dict{{"ok", false}, {"message", sm::UNREADABLE}}));
    // The operations answer with their ordinary refusals; the message about the unreadable record
    // belongs to the view.
    EXPECT_EQ(json::text(v.mine.begin(*v.game, 0), "message"), sm::LOCKED);
    EXPECT_EQ(json::text(v.mine.recover_interrupted(*v.game, 0), "message"), sm::NO_INTERRUPTED);
    EXPECT_EQ(json::text(v.mine.claim(*v.game, 0), "message"), sm::NO_REWARD);
    EXPECT_EQ(vault_canonical(*v.game), before);
}

// One attempt after another on one day, each step's message and what the record shows after it.
TEST(SealedMineAttempts, EachStepAnswersItsMessageAndMovesTheRecord) {
    Vault v;
    GameState &g = *v.game;
    SealedMine &m = v.mine;
    // The steps run in order on one vault. Each passes the revision that the step before it left,
    // so a step cannot be moved or removed without renumbering those after it.
    struct Step {
        const char *what;
        std::function<Dict()> act;
        bool ok;
        std::string message;
        // The saved record after the step ("" status: still absent).
        std::string status, outcome;
        // What the record holds after the step. A refused step repeats the values of the one
        // before it, because a refusal must not move the record.
        int64_t attempts, revision, reward, completed;
        bool running;
    };
    // Ends the run as a loss without playing it; the win below is fought through instead. Both
    // then settle, which is what moves the record.
    const auto fight_lost = [&] {
        m.trial()->finish_stage(false, "");
        return m.settle(g);
    };
    const auto fight_won = [&] {
        v.win();
        return m.settle(g);
    };
    // Successful steps raise the revision by one: entry 1, leaving 2, entry 3, loss 4, entry 5,
    // win 6, claim 7. The reward of 6 is fixed on entry, cleared by leaving or losing and kept
    // through win and claim. The won run is 3, the number of the third attempt.
    const Step steps[] = {
        {"settling with no run", [&] { return m.settle(g); }, false, sm::NO_RESULT, "", "", 0, 0, 0, 0,
         false},
        {"leaving with no run", [&] { return m.abandon(g); }, false, sm::NO_RUN, "", "", 0, 0, 0, 0, false},
        {"claiming with nothing won", [&] { return m.claim(g, 0); }, false, sm::NO_REWARD, "", "", 0, 0, 0, 0,
         false},
        {"recovering with nothing cut off", [&] { return m.recover_interrupted(g, 0); }, false,
         sm::NO_INTERRUPTED, "", "", 0, 0, 0, 0, false},
        {"entering with a revision from the future", [&] { return m.begin(g, 1); }, false, sm::FINISH_FIRST,
         "", "", 0, 0, 0, 0, false},
        {"the first entry", [&] { return m.begin(g, 0); }, true, sm::ENTERED, "active", "none", 1, 1, 6, 0,
         true},
        {"entering while a run is held", [&] { return m.begin(g, 1); }, false, sm::LOCKED, "active", "none",
         1, 1, 6, 0, true},
        {"settling a fight still going", [&] { return m.settle(g); }, false, sm::IN_PROGRESS, "active",
         "none", 1, 1, 6, 0, true},
        {"recovering while the run is held", [&] { return m.recover_interrupted(g, 1); }, false,
         sm::NO_INTERRUPTED, "active", "none", 1, 1, 6, 0, true},
        {"leaving the fight", [&] { return m.abandon(g); }, true, sm::CLOSED, "ready", "abandoned", 1, 2, 0,
         0, false},
        {"settling a second time", [&] { return m.settle(g); }, false, sm::NO_RESULT, "ready", "abandoned", 1,
         2, 0, 0, false},
        {"entering again at once", [&] { return m.begin(g, 2); }, true, sm::ENTERED, "active", "abandoned", 2,
         3, 6, 0, true},
        {"a lost fight", fight_lost, true, sm::CLOSED, "ready", "failed", 2, 4, 0, 0, false},
        {"a third entry", [&] { return m.begin(g, 4); }, true, sm::ENTERED, "active", "failed", 3, 5, 6, 0,
         true},
        {"a won fight", fight_won, true, sm::WON, "claimable", "won", 3, 6, 6, 3, false},
        {"entering with the reward waiting", [&] { return m.begin(g, 6); }, false, sm::LOCKED, "claimable",
         "won", 3, 6, 6, 3, false},
        {"claiming with an older revision", [&] { return m.claim(g, 5); }, false, sm::NO_REWARD, "claimable",
         "won", 3, 6, 6, 3, false},
        {"the claim", [&] { return m.claim(g, 6); }, true,
         "Recovered 6 Soul Splinters. The seal reopens tomorrow.", "claimed", "won", 3, 7, 6, 3, false},
        {"entering on the day of the claim", [&] { return m.begin(g, 7); }, false, sm::LOCKED, "claimed",
         "won", 3, 7, 6, 3, false},
        {"claiming twice", [&] { return m.claim(g, 7); }, false, sm::NO_REWARD, "claimed", "won", 3, 7, 6, 3,
         false},
    };
    // Read before the first entry, as it is the state the world's fight has to return to whenever
    // no run is held.
    const bool world_paused = g.combat().paused;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // The splinters are counted before the step, so the difference further down is what this
        // step alone paid.
        const int64_t cubes = v.cubes();
        const size_t told = v.f.rec.events.size();
        const Dict r = s.act();
        EXPECT_EQ(json::flag(r, "ok"), s.ok);
        EXPECT_EQ(json::text(r, "message"), s.message);
        EXPECT_EQ(v.f.rec.events.size(), told + 1) << "every answer is told as a notice";
        EXPECT_EQ(v.last_event(), s.message);
        const Dict rec = v.record();
        EXPECT_EQ(json::text(rec, "status"), s.status);
        // Until the first entry no record exists, so there are no fields to compare.
        if (s.status.empty())
            continue;
        EXPECT_EQ(json::text(rec, "last_outcome"), s.outcome);
        EXPECT_EQ(json::whole(rec, "attempts"), s.attempts);
        EXPECT_EQ(json::whole(rec, "revision"), s.revision);
        EXPECT_EQ(json::whole(rec, "reward_iron"), s.reward);
        EXPECT_EQ(json::whole(rec, "completed_run"), s.completed);
        EXPECT_EQ(bool(m.trial()), s.running);
        EXPECT_EQ(g.combat().paused, s.running || world_paused) << "the world's fight waits for the run";
        if (s.running)
            EXPECT_EQ(m.trial()->run_id(), s.attempts) << "the sandbox carries the attempt's number";
        // The claim is the step that pays, and it pays 6. Winning merely makes the reward
        // claimable.
        EXPECT_EQ(v.cubes() - cubes, std::string(s.what) == "the claim" ? 6 : 0);
        // The state left by each step goes through the full save check, so the mine cannot write a
        // record that a later load would refuse.
        SaveCheck check;
        check.data = g.data().get();
        check.game = &g;
        Dict whole = g.state().view();
        EXPECT_TRUE(save::_valid_state(whole, check)) << check.reason;
    }
    EXPECT_EQ(json::whole(v.record(), "day"), DAY);
    const Dict view = v.view();
    EXPECT_EQ(json::text(view, "status"), "claimed");
    EXPECT_EQ(json::whole(view, "reward_iron"), 6);
}

TEST(SealedMineAttempts, RefusalsBeforeTheSandboxChangeNothing) {
    struct Case {
        const char *what;
        std::function<void(Vault &)> setup;
        std::string message;
    } cases[] = {
        {"a stage reward pending on the world",
         [](Vault &v) { put_phase(v.game->combat(), "reward_pending"); }, sm::FINISH_FIRST},
        {"attempts at their bound",
         [](Vault &v) {
             // With the attempts at LIMIT the next entry would push the counter over it.
             Dict r = sealed_mine_schema::empty();
             r["attempts"] = sm::LIMIT;
             v.game->state()[sm::KEY] = r;
         },
         sm::AT_LIMIT},
        {"a revision with no room for a run",
         [](Vault &v) {
             // A full run takes three steps of the revision: entry, settlement and claim. From
             // LIMIT - 2 the claim would land on LIMIT + 1, so the entry is refused at the start
             // rather than leaving a reward that cannot be claimed.
             Dict r = sealed_mine_schema::empty();
             r["revision"] = sm::LIMIT - 2;
             v.game->state()[sm::KEY] = r;
         },
         sm::AT_LIMIT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Vault v;
        c.setup(v);
        // Taken after the setup, so that the comparison covers what the refused entry did and
        // nothing else.
        const std::string before = vault_canonical(*v.game);
        EXPECT_EQ(json::text(v.begin(), "message"), c.message);
        EXPECT_EQ(vault_canonical(*v.game), before);
        EXPECT_FALSE(v.mine.trial());
    }
}

TEST(SealedMineAttempts, AStageThatWillNotOpenStartsNoRun) {
    // Uses a root of its own, because the edit to the stage table would otherwise reach the tests
    // that share the common one.
    fixture::Root root;
    game_content(root);
    root.files["data/balance.json"] = shipped_document("data/balance.json");
    // Index 4 is stage 5, which is made to require a clear of stage 4.
    root.doc("data/stages.json")["stages"].as_array()[4].as_object()["unlock_rule"] =
        Dict{{"requires_clear", ContentDB::stage_id(4)}};
    root.write();
    Vault v(root);
    // The clear of stage 5 satisfies the seal, while the missing clear of stage 4 keeps the stage
    // itself shut. The entry thus gets past the lock and fails later, when the sandbox opens the
    // stage.
    v.game->state()["first_clears"] = List{5};
    const std::string before = vault_canonical(*v.game);
    EXPECT_EQ(json::text(v.begin(), "message"), "The trial could not begin. Your road is unchanged.");
    EXPECT_EQ(vault_canonical(*v.game), before);
    EXPECT_FALSE(v.mine.trial());
    // A start that fails must also let the world's fight go on, or the road would stand still with
    // no run to finish.
    EXPECT_FALSE(v.game->combat().paused);
}

TEST(SealedMineDays, TheClaimDecidesTheDayTheSealReopens) {
    // A claim one day after the win keeps the day of the win, so the seal is open again at once. A
    // claim three days after it writes the day of the claim, so the seal stays shut until the next
    // day.
    struct Case {
        const char *what;
        int64_t claim_day;
        int64_t saved_day;
        // The shown status on the claim's day and on the next.
        const char *on_claim_day, *next_day;
    } cases[] = {
        {"claimed on the day of the win", DAY, DAY, "claimed", "ready"},
        {"claimed the next day", DAY + 1, DAY, "ready", "ready"},
        {"claimed days later", DAY + 3, DAY + 3, "claimed", "ready"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Vault v;
        // Half an hour before the day ends, so the claim at 00:15 on the next day comes just 45
        // minutes after the win. What counts is the day number, not the hours passed.
        v.set_day(DAY, 23.5);
        ASSERT_TRUE(json::flag(v.begin(), "ok"));
        v.win();
        ASSERT_TRUE(json::flag(v.mine.settle(*v.game), "ok"));
        EXPECT_EQ(json::whole(v.record(), "day"), DAY) << "a win writes its own day";
        v.set_day(c.claim_day, 0.25);
        ASSERT_TRUE(json::flag(v.mine.claim(*v.game, v.revision()), "ok"));
        EXPECT_EQ(json::whole(v.record(), "day"), c.saved_day);
        EXPECT_EQ(json::text(v.view(), "status"), c.on_claim_day);
        // Midnight exactly is the first moment of the new day, so this also tests the boundary.
        v.set_day(c.claim_day + 1, 0.0);
        const Dict next = v.view();
        EXPECT_EQ(json::text(next, "status"), c.next_day);
        EXPECT_EQ(json::text(next, "last_outcome"), "none") << "a new day forgets yesterday's win";
        EXPECT_TRUE(json::flag(next, "new_day"));
        EXPECT_EQ(v.status(), "claimed") << "the view changes nothing saved";
        // The next entry starts the day afresh.
        ASSERT_TRUE(json::flag(v.begin(), "ok"));
        EXPECT_EQ(json::text(v.record(), "last_outcome"), "none");
        EXPECT_EQ(json::whole(v.record(), "completed_run"), 0);
    }
}

TEST(SealedMineDays, AFullWalletStaysFullAndTheClaimStillCloses) {
    Vault v;
    ASSERT_TRUE(json::flag(v.begin(), "ok"));
    v.win();
    ASSERT_TRUE(json::flag(v.mine.settle(*v.game), "ok"));
    // The equipment record must exist before the next line reaches into it to set the splinters.
    v.game->part<EquipmentCollection>().ensure(v.game->state());
    // Leaves room for 2 while the reward is 6. The wallet stops at the cap, the other 4 are lost,
    // and the claim must still close so that it cannot be repeated.
    v.game->state()[EquipmentCollection::KEY].as_object()["cubes"] = GameState::CURRENCY_CAP - 2;
    const Dict claimed = v.mine.claim(*v.game, v.revision());
    ASSERT_TRUE(json::flag(claimed, "ok")) << json::text(claimed, "message");
    EXPECT_EQ(v.cubes(), GameState::CURRENCY_CAP);
    EXPECT_EQ(v.status(), "claimed");
}

TEST(SealedMineLanterns, TheCooldownSpentInTheVaultStaysSpentAndTheRecordStaysValid) {
    Vault v;
    // An older save whose founding lantern is equipped, read as the game reads it.
    const std::string lantern = v.game->part<BoundLanterns>().founding_id();
    Dict old = v.game->state().view();
    old["bound_lanterns"] = Dict{{"version", 1},
                                 {"owned", List{lantern}},
                                 {"equipped", lantern},
                                 {"cooldown_remaining", 0.0},
                                 {"revision", 0}};
    // The old record has no table of cooldowns for single lanterns. Reading it through the part's
    // own conversion gives the current form, which the code below relies on.
    v.game->state()["bound_lanterns"] = v.game->part<BoundLanterns>()._saved(old);
    ASSERT_TRUE(json::flag(v.begin(), "ok"));
    // The lantern fired in the vault.
    Dict fired = json::rec(v.mine.trial()->state().view(), "bound_lanterns");
    // The time left is stored twice, in the older field and in the lantern's own entry. Both are
    // set alike, as the sandbox's state would otherwise contradict itself.
    fired["cooldown_remaining"] = 42.5;
    json::rec_mut(fired, "cooldowns")[lantern] = 42.5;
    v.mine.trial()->state()["bound_lanterns"] = fired;
    // Ends the run as a loss, which shows that the cooldown returns to the world even when no
    // reward does.
    v.mine.trial()->finish_stage(false, "");
    ASSERT_TRUE(json::flag(v.mine.settle(*v.game), "ok"));
    const Dict lanterns = json::rec(v.game->state().view(), "bound_lanterns");
    EXPECT_EQ(json::num(lanterns, "cooldown_remaining"), 42.5);
    EXPECT_EQ(json::num(json::rec(lanterns, "cooldowns"), lantern), 42.5)
        << "the legacy field and the lantern's own entry agree";
    SaveCheck check;
    check.data = v.game->data().get();
    check.game = v.game.get();
    Dict whole = v.game->state().view();
    EXPECT_TRUE(save::_valid_state(whole, check)) << check.reason;
}

TEST(SealedMineSaves, AFailedCommitLeavesTheRecordAndTheWorldAsTheyWere) {
    struct Case {
        const char *what;
        std::function<void(Vault &)> setup;
        std::function<Dict(Vault &)> act;
        std::string message;
    } cases[] = {
        {"an entry", [](Vault &) {}, [](Vault &v) { return v.begin(); }, sm::ENTRY_NOT_SAVED},
        {"a recovery",
         [](Vault &v) {
             // Plays one lost run before the one to be recovered, so the record carries an earlier
             // outcome and a second attempt. A rollback to a fresh record would then show up as a
             // difference.
             ASSERT_TRUE(json::flag(v.begin(), "ok"));
             v.mine.trial()->finish_stage(false, "");
             ASSERT_TRUE(json::flag(v.mine.settle(*v.game), "ok"));
             ASSERT_TRUE(json::flag(v.begin(), "ok"));
         },
         [](Vault &v) { return v.other.recover_interrupted(*v.game, v.revision()); }, sm::RECOVERY_NOT_SAVED},
        {"a claim",
         [](Vault &v) {
             ASSERT_TRUE(json::flag(v.begin(), "ok"));
             v.win();
             ASSERT_TRUE(json::flag(v.mine.settle(*v.game), "ok"));
         },
         [](Vault &v) { return v.mine.claim(*v.game, v.revision()); }, sm::REWARD_NOT_SAVED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Vault v;
        c.setup(v);
        // Taken after the setup and before the fault, so it holds the state that the failed commit
        // has to restore.
        const std::string before = vault_canonical(*v.game);
        const bool paused = v.game->combat().paused;
        // Switched on after the setup, whose own saves have to succeed.
        v.fail_saves();
        const Dict r = c.act(v);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.message);
        EXPECT_EQ(vault_canonical(*v.game), before);
        EXPECT_EQ(v.game->combat().paused, paused);
        EXPECT_EQ(bool(v.mine.trial()), std::string(c.what) == "a recovery")
            << "only the running run is held";
    }
}

TEST(SealedMineSaves, AFailedSettlementKeepsTheFinishedRunUntilARetrySavesIt) {
    for (const bool paused_before : {false, true}) {
        SCOPED_TRACE(paused_before ? "the world was paused" : "the world was running");
        Vault v;
        // The mine pauses the world during a run. It must give back the pause found on entry, so
        // both starting states are tried.
        v.game->combat().paused = paused_before;
        ASSERT_TRUE(json::flag(v.begin(), "ok"));
        v.win();
        v.fail_saves();
        // Failing twice shows that an unsaved settlement does not use up the result: the won run
        // is still held and can be settled again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Dict r = v.mine.settle(*v.game);
            EXPECT_EQ(json::text(r, "message"), sm::RESULT_NOT_SAVED);
            EXPECT_EQ(v.last_event(), sm::RESULT_NOT_SAVED);
            EXPECT_EQ(v.status(), "active");
            ASSERT_TRUE(v.mine.trial());
            EXPECT_EQ(v.mine.trial()->terminal_result(), "won");
            EXPECT_TRUE(v.game->combat().paused) << "the world stays held";
        }
        v.fail_saves(false);
        EXPECT_EQ(json::text(v.mine.settle(*v.game), "message"), sm::WON);
        EXPECT_EQ(v.status(), "claimable");
        EXPECT_FALSE(v.mine.trial());
        EXPECT_EQ(v.game->combat().paused, paused_before);
    }
}

TEST(SealedMineSaves, AnAttemptCutOffByTheAppClosingIsRecoveredAfterARestartWithoutReward) {
    Vault v;
    ASSERT_TRUE(json::flag(v.begin(), "ok"));
    v.win();
    // The result never reaches the disk, then the app is ended.
    v.fail_saves();
    // The failed settlement leaves the entry as the last state on disk, which is what a restart
    // will find.
    ASSERT_FALSE(json::flag(v.mine.settle(*v.game), "ok"));
    v.fail_saves(false);
    // Read while the old game still exists. After the reset below, the helpers that read through
    // v.game can no longer be used.
    const int64_t cubes = v.cubes();
    v.game.reset();

    // Made from the same fixture, so the new game sees the files that the old one left behind.
    auto after = v.f.make();
    ASSERT_TRUE(json::flag(after->load_game(), "ok"));
    SealedMine fresh;
    const Dict view = fresh.snapshot(*after);
    EXPECT_EQ(json::text(view, "status"), "active") << "the entry was on disk before the fight began";
    EXPECT_EQ(json::whole(view, "reward_iron"), 6);
    // The won fight lived in the old instance alone, so the new one has no result to settle, and
    // the win cannot be claimed after the restart.
    EXPECT_EQ(json::text(fresh.settle(*after), "message"), sm::NO_RESULT);
    // A recovery must name the current revision, like an entry or a claim; one step behind is
    // refused.
    EXPECT_EQ(json::text(fresh.recover_interrupted(*after, json::whole(view, "revision") - 1), "message"),
              sm::NO_INTERRUPTED);
    const Dict r = fresh.recover_interrupted(*after, json::whole(view, "revision"));
    EXPECT_EQ(json::text(r, "message"), sm::RECOVERED);
    const Dict rec = json::rec(after->state().view(), sm::KEY);
    EXPECT_EQ(json::text(rec, "status"), "ready");
    EXPECT_EQ(json::text(rec, "last_outcome"), "interrupted");
    EXPECT_EQ(json::whole(rec, "reward_iron"), 0);
    EXPECT_EQ(json::whole(rec, "completed_run"), 0);
    // Equal to the count before the restart: the recovered run pays nothing although its fight had
    // been won.
    EXPECT_EQ(json::whole(json::rec(after->state().view(), EquipmentCollection::KEY), "cubes"), cubes);
    EXPECT_FALSE(after->combat().paused);
    EXPECT_EQ(json::text(fresh.snapshot(*after), "status"), "ready") << "entry is free again at once";
}

} // namespace
