// A cinder mine run from quote to payout: the entry spends Ash Candles and saves a seeded run, each
// death is paid and saved before the fight moves on, a leave forfeits the boxes, a recovery keeps
// them, and the payout applies the blessings frozen at entry or changes nothing at all.

#include "adventure/cinder_mine_runtime.h"

#include "adventure/adventure_schema.h"
#include "adventure/cinder_mine_schema.h"
#include "base/digest.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "save/game_saver.h"
#include "save/validation.h"
#include "shop/dungeon_keys.h"
#include "support/analytics_recorder.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace test_support;
namespace cmr = cinder_mine_runtime;
namespace cms = cinder_mine_schema;
using Death = CinderMineTrial::Death;

// The test catalogue (its twelve mine areas: area n pays 10n gold, 3n xp and n cubes a kill, a 5.5 %
// stone chance; every fifth is a boss area) with the shipped hero balance.
fixture::Root &mine_root() {
    // The static reference builds the root on first use and shares it between the tests. A test
    // that needs other content must make a root of its own, as the stage five test at the end
    // does.
    static fixture::Root &root = fixture::kept_root([](fixture::Root &r) {
        game_content(r);
        r.files["data/balance.json"] = shipped_document("data/balance.json");
        r.write();
    });
    return root;
}

// Sorted keys make two states with the same content print the same, whatever order their entries
// were added in.
std::string mine_canonical(const GameState &game) {
    return json::print_sorted(game.state().view()).text;
}

// A character with five Ash Candles and the profile "hero-42".
struct MineWorld {
    // The order counts: the profile id and the candles are in the state before the runtime is
    // made, and the pending save is waited for so that a fault armed later meets only the test's
    // own saves.
    MineWorld() : f(nullptr, &mine_root().pack()) {
        game = f.make();
        EXPECT_TRUE(json::flag(game->new_game(), "ok"));
        // The profile may not be an object yet, and the id can only be written into one. The id
        // feeds the run's seed, so a fixed one makes the draws of a run repeatable.
        Value &profile = game->state()["player_profile"];
        if (!profile.is_object())
            profile = Dict{};
        profile.as_object()["local_profile_id"] = "hero-42";
        dungeon_keys::add(game->state(), "glow", 5);
        game->saver().wait_for_save();
        rt = std::make_unique<CinderMineRuntime>(*game);
    }
    // The views from here to pending return copies, so changing one does not touch the game;
    // edit_record is the way to write.
    Dict record() const { return adventure_schema::view(game->state().view()); }
    Dict mine() const { return json::rec(record(), "mine"); }
    Dict active() const { return json::rec(mine(), "active"); }
    Dict pending() const { return json::rec(mine(), "pending"); }
    int64_t revision() const { return json::whole(record(), "revision"); }
    // Creates an empty record on first use, then returns the live one. Tests use it to put the
    // record in a state that would take many runs to reach.
    Dict &edit_record() {
        if (!game->state().contains("adventure"))
            game->state()["adventure"] = adventure_schema::empty();
        return game->state()["adventure"].as_object();
    }
    // Quotes and enters in one go, so the quote is current when begin checks it. With the defaults
    // it is area 1 for one candle.
    Dict begin(int64_t area = 1, int64_t count = 1) {
        return rt->begin(*game, rt->quote(*game, area, count));
    }
    // The fault stays until it is switched off, so a retry fails as well. Switching it off clears
    // every fault set on the file system.
    void fail_saves(bool on = true) {
        const std::string tmp = std::string(GameState::SAVE_FILE_NAME) + ".tmp";
        if (on)
            f.faulty.fail_on(FaultyFileSystem::Op::Write, tmp);
        else
            f.faulty.clear();
    }
    std::string last_event() const { return f.rec.events.empty() ? "" : f.rec.events.back(); }

    // The runtime is declared last and so destroyed first, while the game it was made from and the
    // fixture still exist.
    GameFixture f;
    std::unique_ptr<GameState> game;
    std::unique_ptr<CinderMineRuntime> rt;
    // An entry quoted before the record moved on.
    Dict held_quote;
};

const cms::AreaTable &fixture_areas(const GameState &game) {
    return cms::areas(game.data().get());
}

// A catalogue run record as an entry makes it, at `rng`.
Dict run_at(int64_t area, int64_t count, int64_t rng, std::string_view element = "galestone") {
    // The element is given here instead of being drawn from the seed, so the stone a case expects
    // does not depend on its rng. The empty reward follows the V3 rule, the same one the death
    // test uses for its expected sums.
    return Dict{{"area", area},
                {"count", count},
                {"rng", rng},
                {"rolls", 0},
                {"seen", List{}},
                {"boxes", List{}},
                {"kills", 0},
                {"kill_stones", Dict{}},
                {"element", element},
                {"elapsed", 0.0},
                {"reward", cms::reward_empty_for(cms::RULE_V3)}};
}

TEST(CinderMineSeed, TheSeedIsTheProfilesDigestReadAsANumber) {
    // Worked out apart from the game: the first 12 hex digits of SHA-256 over the profile id, the
    // domain and the run id, mod 2,147,483,646, plus 1.
    struct Case {
        // The head is kept apart from the seed so that a failure tells which half went wrong: the
        // text that is hashed, or the arithmetic on the digits.
        const char *profile;
        int64_t run;
        const char *head;
        int64_t seed;
    } cases[] = {{"hero-42", 7, "1b0c4245d4d4", 1'111'900'421}, {"local", 1, "a47f6b7dcfcc", 1'803'575'753}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.profile);
        const std::string text =
            std::string(c.profile) + std::string(cmr::SEED_DOMAIN) + std::to_string(c.run);
        EXPECT_EQ(digest::sha256_hex(text).substr(0, 12), c.head);
        EXPECT_EQ(cmr::seed_of(c.profile, c.run), c.seed);
        EXPECT_EQ(cms::element_stone(c.seed), "tidestone") << "seed mod 4 is 1";
    }

    MineWorld w;
    // The next run takes seq + 1 = 7, which makes it the first case above and lets the same seed
    // be expected from a real entry.
    w.edit_record()["seq"] = 6;
    ASSERT_TRUE(json::flag(w.begin(), "ok"));
    const Dict a = w.active();
    EXPECT_EQ(json::whole(a, "id"), 7);
    EXPECT_EQ(json::whole(a, "seed"), 1'111'900'421);
    // The generator starts at the seed itself, with nothing drawn on entry.
    EXPECT_EQ(json::whole(a, "rng"), 1'111'900'421);
    EXPECT_EQ(json::text(a, "element"), "tidestone");
    CinderMineTrial &t = *w.rt->trial();
    // The loop walks a copy of the queue, so whatever spawning does to the real one cannot disturb
    // it.
    for (const SpawnEntry &e : std::deque<SpawnEntry>(t.fight().spawn_queue()))
        t.spawn_enemy(e.id, e.elite);
    ASSERT_FALSE(t.combat().enemies.empty());
    EXPECT_EQ(t.combat().enemies.back().affinity_element, Element::Water) << "tidestone foes are water";
}

TEST(CinderMineSeed, TheGeneratorStepsByHandAndItsCountStopsAtItsBound) {
    // A fine draw is the new generator value mod 10,000 and a plain draw is mod 100: 48,271 gives
    // 8,271, 182,605,794 gives 94 and 1,291,394,886 gives 86.
    Dict run{{"rng", 1}, {"rolls", 0}};
    // 1 × 48,271 = 48,271; × 48,271 = 2,330,089,441 mod 2^31 − 1 = 182,605,794; then 1,291,394,886.
    EXPECT_EQ(cmr::draw_fine(run), 8'271);
    EXPECT_EQ(cmr::draw(run), 94);
    EXPECT_EQ(cmr::draw(run), 86);
    EXPECT_EQ(json::whole(run, "rng"), 1'291'394'886);
    EXPECT_EQ(json::whole(run, "rolls"), 3);
    // At the bound the count stands still but the generator still moves on, so the draw gives a
    // new number, 637.
    run["rolls"] = cmr::ROLLS_BOUND;
    EXPECT_EQ(cmr::draw_fine(run), 637);
    EXPECT_EQ(json::whole(run, "rolls"), cmr::ROLLS_BOUND);
}

TEST(CinderMineDeaths, EachDeathDrawsStoneThenBoxChanceThenBoxRoll) {
    MineWorld w;
    const cms::AreaTable &t = fixture_areas(*w.game);
    // Each rng is picked so that its draws lead to one branch. The rolls column counts the draws:
    // one for the stone, one for the box chance and one more for a box's content. A terminal kill
    // leaves out the chance, so it needs two.
    struct Case {
        const char *what;
        int64_t rng;
        Death death;
        int64_t rolls, kills, stones;
        std::optional<int64_t> box_roll;
    } cases[] = {
        // From 1: 8,271 is no stone (below 550 would be), 94 no box.
        {"an ordinary kill", 1, {"e4", false, 2.5}, 2, 1, 0, std::nullopt},
        // From 52: 92 is a stone, 0 a box, 15 its roll.
        {"a kill with a stone and a box", 52, {"e4", false, 2.5}, 3, 1, 1, 15},
        // From 34: 1,214 no stone, 2 a box, 84 its roll.
        {"a kill with a box only", 34, {"e4", false, 2.5}, 3, 1, 0, 84},
        // From 23: 233 a stone; a terminal kill skips the chance, so 15 is the roll.
        {"a terminal kill", 23, {"e9", true, 2.5}, 2, 1, 1, 15},
        {"the area's clear", 23, {"area_clear", true, 2.5}, 0, 0, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The count of 2 doubles the pay, which shows below in every sum.
        Dict run = run_at(1, 2, c.rng);
        ASSERT_TRUE(cmr::apply_death(t, run, c.death));
        // The same token marks the death as seen and names its box. The prefix is part of it, so
        // one uid could be entered once as a normal and once as a terminal death.
        const std::string token = (c.death.terminal ? "terminal:" : "normal:") + c.death.uid;
        EXPECT_EQ(json::list(run, "seen"), (List{Value(token)}));
        EXPECT_EQ(json::num(run, "elapsed"), 2.5);
        EXPECT_EQ(json::whole(run, "rolls"), c.rolls);
        // The area's clear is marked as seen and moves the elapsed time, but it is no kill: it
        // draws nothing and pays nothing.
        EXPECT_EQ(json::whole(run, "kills"), c.kills);
        EXPECT_EQ(json::whole(json::rec(run, "kill_stones"), "galestone"), c.stones);
        Dict expected = cms::reward_empty_for(cms::RULE_V3);
        // Adds to what is already there, because a box can hold the same stone that the kill
        // itself paid.
        auto add = [&](std::string_view key, double n) { expected[key] = json::num(expected, key) + n; };
        // Area 1 pays 10 gold, 3 xp and 1 cube a kill, so a run of count 2 pays 20, 6 and 2, and a
        // stone drop gives two stones.
        add("gold", 20.0 * double(c.kills));
        add("xp", 6.0 * double(c.kills));
        add("cubes", 2.0 * double(c.kills));
        add("galestone", 2.0 * double(c.stones));
        const List &boxes = json::list(run, "boxes");
        ASSERT_EQ(boxes.size(), c.box_roll ? 1u : 0u);
        if (c.box_roll) {
            // The box's content is looked up with the expected roll, area 1, count 2 and the run's
            // element, so the case only has to state the roll.
            const cms::BoxUnit u = cms::unit_v3(t, *c.box_roll, 1, 2, "galestone");
            add(u.kind, u.amount);
            const Dict &box = boxes[0].get_object();
            EXPECT_EQ(json::text(box, "uid"), token);
            const Dict &unit = json::list(box, "units")[0].get_object();
            EXPECT_EQ(json::whole(unit, "roll"), *c.box_roll);
            EXPECT_EQ(json::text(unit, "kind"), u.kind);
            EXPECT_EQ(json::text(unit, "tier"), u.tier);
        }
        for (const auto &[key, value] : expected)
            EXPECT_EQ(json::num(json::rec(run, "reward"), key), value.to_number<double>()) << key;
        // The second call is compared on the whole run: a repeated death may not pay, draw a
        // number or move the elapsed time.
        const Dict once = run;
        EXPECT_FALSE(cmr::apply_death(t, run, c.death)) << "the same death twice applies once";
        EXPECT_EQ(run, once);
    }
}

TEST(CinderMineRun, AnEntrySpendsCandlesAndPausesTheWorldsFight) {
    MineWorld w;
    // Yesterday's oath runs reserved two candles; today starts afresh.
    w.edit_record()["day"] = w.rt->day() - 1;
    w.edit_record()["glow_spent"] = 2;
    // Area 2 with a count of 2 costs two candles, so 3 of the 5 remain below.
    const Dict q = w.rt->quote(*w.game, 2, 2);
    EXPECT_EQ(json::text(q, "content"), "cinder_area_2_stage5_v3");
    EXPECT_EQ(json::whole(q, "id"), 1);
    const Dict opened = w.rt->begin(*w.game, q);
    ASSERT_TRUE(json::flag(opened, "ok"));
    EXPECT_EQ(json::text(opened, "message"), "Mine entry saved.");
    EXPECT_EQ(dungeon_keys::count(w.game->state().view(), "glow"), 3);
    EXPECT_EQ(json::whole(w.record(), "day"), w.rt->day());
    EXPECT_EQ(json::whole(w.record(), "glow_spent"), 0) << "mine entries are no part of the daily spend";
    EXPECT_EQ(json::whole(w.record(), "seq"), 1);
    EXPECT_EQ(json::whole(w.mine(), "last_area"), 2);
    // Factors of 1 mean that no blessing was running. They are stored with the run because the
    // payout reads them from there.
    EXPECT_EQ(json::rec(w.active(), "scroll"), (Dict{{"gold", 1.0}, {"xp", 1.0}, {"cube", 1.0}}));
    // The mine has its own fight, and the world's stands still until the run is settled.
    EXPECT_TRUE(w.game->combat().paused);
    ASSERT_TRUE(w.rt->trial());
    EXPECT_EQ(w.rt->trial()->run_id(), 1);
    EXPECT_TRUE(w.rt->quote(*w.game, 1, 1).empty()) << "no second entry while one runs";
}

TEST(CinderMineRun, AFailedCheckpointHoldsTheFightUntilTheDeathIsSaved) {
    MineWorld w;
    ASSERT_TRUE(json::flag(w.begin(), "ok"));
    CinderMineTrial &t = *w.rt->trial();
    // The death is put in the queue by hand, so the test does not have to fight for it. A tick
    // saves the queued deaths first and moves the fight only after that has worked.
    t.death_queue().push_back(Death{"e1", false, 0.0});
    const std::string before = mine_canonical(*w.game);
    w.fail_saves();
    const Dict held = w.rt->tick(*w.game, 0.1);
    EXPECT_FALSE(json::flag(held, "ok"));
    EXPECT_EQ(json::text(held, "message"), "Box save held. Retry before combat continues.");
    EXPECT_EQ(w.rt->last_error(), cmr::BOX_HELD);
    EXPECT_EQ(t.active_seconds(), 0.0) << "the fight did not move";
    // The death stays queued, so the next tick can try the same one again without any help from
    // the caller.
    EXPECT_EQ(t.death_queue().size(), 1u);
    EXPECT_EQ(mine_canonical(*w.game), before);

    w.fail_saves(false);
    // Both counters are read after the failed attempt, so only the successful checkpoint is
    // measured.
    const int changed = w.f.rec.changed;
    const size_t events = w.f.rec.events.size();
    const Dict saved = w.rt->tick(*w.game, 0.1);
    EXPECT_EQ(saved, (Dict{{"ok", true}, {"message", ""}}));
    EXPECT_EQ(w.f.rec.changed, changed) << "a checkpoint tells no one";
    EXPECT_EQ(w.f.rec.events.size(), events);
    EXPECT_TRUE(w.rt->last_error().empty());
    // The retry moves the fight by its own 0.1 s alone; the time of the held tick is not made up.
    EXPECT_DOUBLE_EQ(t.active_seconds(), 0.1);
    EXPECT_EQ(json::list(w.active(), "seen"), (List{"normal:e1"}));
    EXPECT_EQ(json::whole(w.active(), "kills"), 1);
}

// Plays the run out through the runtime, every kill a checkpoint.
void play_through(MineWorld &w) {
    // An assertion that fails in here ends only this helper and not the test that called it, so
    // the caller goes on to its own checks.
    CinderMineTrial &t = *w.rt->trial();
    t.set_debug_one_hit(true);
    // The loop is bounded at 80 seconds of fight, so a run that does not end cannot hang the test.
    for (int i = 0; i < 30 * 80 && t.ended_by().empty(); ++i) {
        // The hero is healed before each step, so the run cannot end by his death.
        t.combat().hero_hp = t.combat().hero_max_hp;
        ASSERT_TRUE(json::flag(w.rt->tick(*w.game, 1.0 / 30.0), "ok"));
    }
}

TEST(CinderMineRun, SettlingAWinKeepsTheBoxesAndALeaveForfeitsThem) {
    // Area 3 is played in each case. A win raises the best clear from 0 to 3 but leaves a 7 alone,
    // and a leave does not touch it.
    struct Case {
        const char *what;
        bool leave;
        int64_t highest_before, highest_after;
        const char *message;
        const char *outcome;
    } cases[] = {
        {"a win", false, 0, 3, "Mine result saved; claim collected boxes.", "won"},
        {"a win below the best clear", false, 7, 7, "Mine result saved; claim collected boxes.", "won"},
        {"a leave", true, 0, 0, "Left the Mine. Boxes and the Ash Candle are forfeited.", "abandoned"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MineWorld w;
        // The earlier best has to be in the record before the entry, since the entry builds on the
        // record it finds.
        if (c.highest_before > 0) {
            Dict mine = cms::empty();
            mine["highest_clear"] = c.highest_before;
            w.edit_record()["mine"] = mine;
        }
        ASSERT_TRUE(json::flag(w.begin(3, 1), "ok"));
        CinderMineTrial &t = *w.rt->trial();
        // Two kills, the second a box.
        t.death_queue().push_back(Death{"e1", false, 1.0});
        // A terminal kill gives its box without a chance draw, so one box is certain; the
        // assertion below also holds that the first kill gave none.
        t.death_queue().push_back(Death{"e2", true, 2.0});
        ASSERT_TRUE(json::flag(w.rt->checkpoint(*w.game), "ok"));
        ASSERT_EQ(json::list(w.active(), "boxes").size(), 1u);
        // Settling before the fight has ended is refused, and the run goes on as if nothing had
        // been asked.
        EXPECT_EQ(json::text(w.rt->settle(*w.game), "message"), "Mine is still active.");
        if (c.leave)
            t.abandon();
        else
            play_through(w);
        const Dict settled = w.rt->settle(*w.game);
        EXPECT_EQ(json::text(settled, "message"), c.message);
        EXPECT_FALSE(w.rt->trial());
        EXPECT_FALSE(w.game->combat().paused) << "the world's pause flag is back";
        const Dict p = w.pending();
        EXPECT_EQ(json::text(p, "outcome"), c.outcome);
        EXPECT_TRUE(w.active().empty());
        EXPECT_EQ(json::whole(w.mine(), "highest_clear"), c.highest_after);
        const int64_t kills = json::whole(p, "kills");
        const Dict &reward = json::rec(p, "reward");
        // Area 3 pays 3 × 3 = 9 xp a kill. This holds for a leave as well, which loses the boxes
        // but not what the kills paid.
        EXPECT_EQ(json::num(reward, "xp"), 9.0 * double(kills)) << "per-kill pay stays";
        if (c.leave) {
            EXPECT_EQ(kills, 2);
            EXPECT_TRUE(json::list(p, "boxes").empty());
            // Two kills at 30 gold each make 60, so nothing from the lost box is left in the
            // reward.
            EXPECT_EQ(json::num(reward, "gold"), 60.0);
        } else {
            // The win plays on after the checkpoint and may collect more, so only a lower bound
            // can be given.
            EXPECT_GE(json::list(p, "boxes").size(), 1u);
        }
        SaveCheck check;
        check.data = w.game->data().get();
        check.game = w.game.get();
        EXPECT_TRUE(adventure_schema::valid(w.game->state().view(), check));
    }
}

TEST(CinderMineRun, ARecoveredRunKeepsItsBoxesAndItsClaimPassesTheSaveCheck) {
    MineWorld w;
    ASSERT_TRUE(json::flag(w.begin(1, 2), "ok"));
    // Ten terminal kills, ten boxes, some of them diamonds.
    for (int i = 0; i < 10; ++i)
        w.rt->trial()->death_queue().push_back(Death{"e" + std::to_string(i), true, 1.5});
    // The boxes are saved here, before the runtime is replaced; the recovery below can only keep
    // what a checkpoint has written.
    ASSERT_TRUE(json::flag(w.rt->checkpoint(*w.game), "ok"));
    const Dict cut_off = w.active();
    const int64_t diamonds = json::whole(json::rec(cut_off, "reward"), "diamond");
    // The payout event below names diamonds, so a run without any would make that check empty.
    ASSERT_GT(diamonds, 0);

    // A restart: the battle is gone, the run is saved.
    CinderMineRuntime after(*w.game);
    // A revision that is no longer current is refused with the same words as a missing run, and
    // the right one still works afterwards.
    EXPECT_EQ(json::text(after.recover(*w.game, w.revision() - 1), "message"),
              "No interrupted Mine entry exists.");
    const Dict recovered = after.recover(*w.game, w.revision());
    EXPECT_EQ(json::text(recovered, "message"), "Saved boxes recovered. Spent Ash Candle is not refunded.");
    Dict expected = cut_off;
    // Apart from this outcome, the pending record must equal the active one field by field: boxes,
    // reward and generator state are carried over unchanged.
    expected["outcome"] = "interrupted";
    EXPECT_EQ(w.pending(), expected);
    // An interrupted run does not count as a clear.
    EXPECT_EQ(json::whole(w.mine(), "highest_clear"), 0);

    const double gold = json::num(w.game->state().view(), "gold");
    const Dict &reward = json::rec(cut_off, "reward");
    // The recorder starts after the recovery, so it hears only what the claim tells.
    AnalyticsRecorder told(*w.game);
    w.fail_saves();
    EXPECT_FALSE(json::flag(after.claim(*w.game, w.revision()), "ok"));
    EXPECT_TRUE(told.events.empty()) << "nothing is told of a payout that was not saved";
    w.fail_saves(false);
    const Dict claimed = after.claim(*w.game, w.revision());
    // Only the failed claim came before, so the single event also shows that the retry paid the
    // diamonds once.
    EXPECT_EQ(told.events,
              (std::vector<std::string>{"earn diamond " + std::to_string(diamonds) + " cinder_mine"}));
    EXPECT_EQ(json::whole(json::rec(w.game->state().view(), "wallets"), "diamond"), diamonds);
    ASSERT_TRUE(json::flag(claimed, "ok")) << json::text(claimed, "message");
    EXPECT_EQ(json::text(claimed, "message"), "Collected " + cmr::reward_text(reward) + ".");
    EXPECT_EQ(json::num(w.game->state().view(), "gold"), gold + json::num(reward, "gold"));
    EXPECT_TRUE(w.pending().empty());
    // The run's id is kept as the claimed one after the pending record has gone.
    EXPECT_EQ(json::whole(w.mine(), "claimed_run"), 1);
    Dict whole = w.game->state().view();
    SaveCheck check;
    check.data = w.game->data().get();
    check.game = w.game.get();
    EXPECT_TRUE(save::_valid_state(whole, check)) << check.reason;
}

TEST(CinderMineClaim, BlessingsFrozenAtEntryAndTheConstellationScaleGoldXpAndCubes) {
    const Dict reward{{"gold", 101}, {"xp", 33}, {"cubes", 7}, {"tidestone", 4}, {"diamond", 2}};
    const Dict none{{"gold", 0.0}, {"xp", 0.0}, {"cube", 0.0}};
    struct Case {
        const char *what;
        // The scroll holds factors and the gains hold shares added to 1, so a gain of 0.25 means ×
        // 1.25. An empty scroll counts as a factor of 1, and stones and diamonds are not scaled.
        Dict scroll, gains, expected;
    } cases[] = {
        {"as saved", Dict{}, none, reward},
        {"gold blessed", Dict{{"gold", 3.0}, {"xp", 1.0}, {"cube", 1.0}}, none,
         Dict{{"gold", 303}, {"xp", 33}, {"cubes", 7}, {"tidestone", 4}, {"diamond", 2}}},
        // 101 × 3 = 303, × 1.1 = 333.3 -> 333; 33 × 1.25 = 41.25 -> 41; 7 × 3 × 1.5 = 31.5 -> 31.
        {"blessed and starred", Dict{{"gold", 3.0}, {"xp", 1.0}, {"cube", 3.0}},
         Dict{{"gold", 0.1}, {"xp", 0.25}, {"cube", 0.5}},
         Dict{{"gold", 333}, {"xp", 41}, {"cubes", 31}, {"tidestone", 4}, {"diamond", 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Rounding down comes once, after both factors. Rounding the cubes after the gain would
        // turn 7 × 1.5 into 10 and the result into 30 instead of 31.
        EXPECT_EQ(cmr::scaled_reward(reward, c.scroll, c.gains), c.expected);
    }

    // Through a run: a blessing running at entry pays even after it has expired.
    MineWorld w;
    // The blessing's end is set by the fixture's server clock, 60 seconds ahead at entry and one
    // second in the past at the claim.
    const double now = w.f.server.unix();
    w.game->state()["ad_items"] =
        Dict{{"version", 1}, {"used", Dict{}}, {"until", Dict{{"gold", now + 60.0}}}};
    ASSERT_TRUE(json::flag(w.begin(), "ok"));
    w.rt->trial()->death_queue().push_back(Death{"e1", false, 1.0});
    // Leaving gives up any box, so the gold that is paid comes from the one kill alone.
    w.rt->trial()->abandon();
    ASSERT_TRUE(json::flag(w.rt->settle(*w.game), "ok"));
    w.game->state()["ad_items"] =
        Dict{{"version", 1}, {"used", Dict{}}, {"until", Dict{{"gold", now - 1.0}}}};
    const double gold = json::num(w.game->state().view(), "gold");
    ASSERT_TRUE(json::flag(w.rt->claim(*w.game, w.revision()), "ok"));
    EXPECT_EQ(json::num(w.game->state().view(), "gold"), gold + 30.0)
        << "10 gold a kill, blessed three times";
}

TEST(CinderMineClaim, ARewardThatWouldPassAnyCapWaitsWhole) {
    struct Case {
        const char *what;
        // Fills the wallet the reward pays into.
        std::function<void(GameState &, const Dict &reward)> fill;
    } cases[] = {
        {"Soul Splinters",
         [](GameState &g, const Dict &) {
             // The collection record has to exist before its cubes can be set to the cap.
             g.part<EquipmentCollection>().ensure(g.state());
             g.state()["equipment_collection"].as_object()["cubes"] = GameState::CURRENCY_CAP;
         }},
        {"a box's wallet",
         [](GameState &g, const Dict &reward) {
             // Only wallets this reward pays into are filled. Gold, xp and cubes would still fit,
             // so a claim that paid item by item would show up as a changed state.
             Value &wallets = g.state()["wallets"];
             for (std::string_view key :
                  {"cinderstone", "tidestone", "galestone", "barrowstone", "hollow_jade", "diamond"})
                 if (json::num(reward, key) > 0.0)
                     wallets.as_object()[key] = cms::LIMIT;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MineWorld w;
        ASSERT_TRUE(json::flag(w.begin(), "ok"));
        // Ten terminal kills: ten boxes, some of them stones, jade or diamonds.
        for (int i = 0; i < 10; ++i)
            w.rt->trial()->death_queue().push_back(Death{"e" + std::to_string(i), true, 1.0});
        // Leaving ends the fight but does not take the boxes yet; that happens on settling, which
        // this test does not call. The checkpoint therefore still saves them.
        w.rt->trial()->abandon();
        ASSERT_TRUE(json::flag(w.rt->checkpoint(*w.game), "ok"));
        const Dict reward = json::rec(w.active(), "reward");
        // Without at least one of these the wallet case would fill nothing and the claim would go
        // through.
        ASSERT_GT(json::num(reward, "tidestone") + json::num(reward, "cinderstone") +
                      json::num(reward, "galestone") + json::num(reward, "barrowstone") +
                      json::num(reward, "hollow_jade") + json::num(reward, "diamond"),
                  0.0);
        // Recovered, so the boxes stay in the reward.
        CinderMineRuntime after(*w.game);
        // The runtime that owned the battle is dropped, and the run is taken up by one that knows
        // it only from the saved record.
        w.rt.reset();
        ASSERT_TRUE(json::flag(after.recover(*w.game, w.revision()), "ok"));
        c.fill(*w.game, reward);
        const std::string before = mine_canonical(*w.game);
        EXPECT_EQ(json::text(after.claim(*w.game, w.revision()), "message"),
                  "Make room for the whole Mine reward.");
        EXPECT_EQ(mine_canonical(*w.game), before) << "nothing is paid, not even what would fit";
        EXPECT_FALSE(w.pending().empty());
    }
}

TEST(CinderMineClaim, TheRewardTextNamesOnlyWhatIsThere) {
    // Gold, XP and cubes are named even at zero, and fractions are cut off, 12.7 to 12. The four
    // stones are added into one number, 2 + 3 = 5, and jade or diamonds at zero are left out.
    struct Case {
        Dict reward;
        const char *text;
    } cases[] = {
        {Dict{}, "Gold 0 / XP 0 / cubes 0"},
        {Dict{{"gold", 12.7}, {"xp", 3}, {"cubes", 1}}, "Gold 12 / XP 3 / cubes 1"},
        {Dict{{"gold", 1},
              {"xp", 2},
              {"cubes", 3},
              {"cinderstone", 2},
              {"barrowstone", 3},
              {"hollow_jade", 0}},
         "Gold 1 / XP 2 / cubes 3 / stones 5"},
        {Dict{{"gold", 1}, {"xp", 2}, {"cubes", 3}, {"tidestone", 1}, {"hollow_jade", 4}, {"diamond", 6}},
         "Gold 1 / XP 2 / cubes 3 / stones 1 / jade 4 / diamonds 6"},
        {Dict{{"diamond", 1}}, "Gold 0 / XP 0 / cubes 0 / diamonds 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cmr::reward_text(c.reward), c.text);
}

// Every refusal of the runtime, each reached the way a player or a failing disk would reach it, leaves
// the saved state as it was.
TEST(CinderMineFailures, EveryRefusalNamesItsCauseAndChangesNothing) {
    struct Case {
        const char *message;
        // What the player did before the refused step, and the step itself.
        std::function<void(MineWorld &)> setup;
        std::function<Dict(MineWorld &)> act;
        // A view tells no one; an operation tells its refusal.
        bool told = true;
    };
    // The setups build on one another: entered has a run under way, left has one that is over but
    // not settled, and settled has a reward waiting to be claimed.
    const auto nothing = [](MineWorld &) {};
    const auto entered = [](MineWorld &w) { EXPECT_TRUE(json::flag(w.begin(), "ok")); };
    const auto left = [](MineWorld &w) {
        EXPECT_TRUE(json::flag(w.begin(), "ok"));
        w.rt->trial()->abandon();
    };
    // The single kill matters: it pays a cube, which the full-wallet row needs so that the reward
    // no longer fits.
    const auto settled = [](MineWorld &w) {
        EXPECT_TRUE(json::flag(w.begin(), "ok"));
        w.rt->trial()->death_queue().push_back(Death{"e1", false, 1.0});
        w.rt->trial()->abandon();
        EXPECT_TRUE(json::flag(w.rt->settle(*w.game), "ok"));
    };
    const Case cases[] = {
        {"Mine record or rules cannot be read.", nothing,
         [](MineWorld &w) {
             // Rules that differ from the content's in one number leave the runtime unconfigured.
             // It then gives an empty quote, and the reason can be read from its snapshot.
             cms::MineRules other = cms::rules(w.game->data().get());
             other.pity = 6;
             CinderMineRuntime unconfigured(*w.game, {}, &other);
             EXPECT_FALSE(unconfigured.configured());
             EXPECT_TRUE(unconfigured.quote(*w.game, 1, 1).empty());
             return unconfigured.snapshot(*w.game);
         },
         false},
        {"Review a published Mine area and entry.", nothing,
         [](MineWorld &w) {
             // The quote is genuine but for its count. Five candles would cover an entry of 4, so
             // the refusal is about the quote and not the price.
             Dict q = w.rt->quote(*w.game, 1, 1);
             q["count"] = 4;
             return w.rt->begin(*w.game, q);
         }},
        {"Review the current Mine entry.",
         [](MineWorld &w) {
             // The quote is taken first and the record moves on after it, so begin meets a quote
             // for an older revision.
             w.held_quote = w.rt->quote(*w.game, 1, 1);
             w.edit_record()["revision"] = w.revision() + 1;
         },
         [](MineWorld &w) { return w.rt->begin(*w.game, w.held_quote); }},
        {"Mine record limit reached.", [](MineWorld &w) { w.edit_record()["revision"] = cms::LIMIT - 999; },
         [](MineWorld &w) { return w.begin(); }},
        {"Not enough Ash Candles.", [](MineWorld &w) { dungeon_keys::add(w.game->state(), "glow", -3); },
         [](MineWorld &w) { return w.begin(1, 3); }},
        {"Entry save failed. No Ash Candle spent.", [](MineWorld &w) { w.fail_saves(); },
         [](MineWorld &w) { return w.begin(); }},
        {"No Mine checkpoint owner.", nothing, [](MineWorld &w) { return w.rt->checkpoint(*w.game); }},
        {"No active Mine encounter.", nothing, [](MineWorld &w) { return w.rt->tick(*w.game, 0.1); }},
        {"Mine is still active.", entered, [](MineWorld &w) { return w.rt->settle(*w.game); }},
        {"Mine result save held. Retry the same result.",
         [&](MineWorld &w) {
             // The fault is armed only after the entry, which needs a save of its own to succeed.
             left(w);
             w.fail_saves();
         },
         [](MineWorld &w) { return w.rt->settle(*w.game); }},
        {"No interrupted Mine entry exists.", entered,
         [](MineWorld &w) { return w.rt->recover(*w.game, w.revision()); }},
        {"Mine recovery save held.",
         [&](MineWorld &w) {
             // Replacing the runtime throws the battle away while the saved run stays active,
             // which is what makes it an interrupted one. In the row before, the first runtime
             // still owns its battle, so there is nothing to recover.
             entered(w);
             w.rt = std::make_unique<CinderMineRuntime>(*w.game);
             w.fail_saves();
         },
         [](MineWorld &w) { return w.rt->recover(*w.game, w.revision()); }},
        {"No Mine reward is pending.", nothing,
         [](MineWorld &w) { return w.rt->claim(*w.game, w.revision()); }},
        {"Make room for the whole Mine reward.",
         [&](MineWorld &w) {
             settled(w);
             // As in the cap test, the record is made first and its cubes then set to the cap.
             w.game->part<EquipmentCollection>().ensure(w.game->state());
             w.game->state()["equipment_collection"].as_object()["cubes"] = GameState::CURRENCY_CAP;
         },
         [](MineWorld &w) { return w.rt->claim(*w.game, w.revision()); }},
        {"Mine reward save failed; nothing was paid.",
         [&](MineWorld &w) {
             settled(w);
             w.fail_saves();
         },
         [](MineWorld &w) { return w.rt->claim(*w.game, w.revision()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        MineWorld w;
        // The setup runs before the state is printed, so its own edits are part of the state that
        // must stay the same.
        c.setup(w);
        const std::string before = mine_canonical(*w.game);
        const Dict result = c.act(w);
        EXPECT_FALSE(json::flag(result, "ok"));
        EXPECT_EQ(json::text(result, "message"), c.message);
        // Only the last event is compared, because a setup may have caused events of its own.
        if (c.told)
            EXPECT_EQ(w.last_event(), c.message) << "the refusal is told";
        EXPECT_EQ(mine_canonical(*w.game), before);
    }
}

TEST(CinderMineFailures, AStageFiveThatWillNotOpenStartsNoBattleAndSpendsNothing) {
    // The test changes a stage rule, so it needs its own root; the shared one would carry the
    // change into other tests.
    fixture::Root root;
    game_content(root);
    root.files["data/balance.json"] = shipped_document("data/balance.json");
    // Index 4 is stage five. Its rule now asks for a clear of stage four, which a new game does
    // not have.
    root.doc("data/stages.json")["stages"].as_array()[4].as_object()["unlock_rule"] =
        Dict{{"requires_clear", ContentDB::stage_id(4)}};
    root.write();
    GameFixture f(nullptr, &root.pack());
    auto game = f.make();
    ASSERT_TRUE(json::flag(game->new_game(), "ok"));
    dungeon_keys::add(game->state(), "glow", 2);
    CinderMineRuntime rt(*game);
    const std::string before = mine_canonical(*game);
    // The quote is still given; the refusal comes when begin tries to open the battle. The candles
    // are part of the printed state, so the comparison below also shows that none was spent.
    const Dict opened = rt.begin(*game, rt.quote(*game, 1, 1));
    EXPECT_EQ(json::text(opened, "message"), "Mine battle could not start.");
    EXPECT_EQ(mine_canonical(*game), before);
    // A battle that did not start must not leave a trial behind.
    EXPECT_FALSE(rt.trial());
}

} // namespace
