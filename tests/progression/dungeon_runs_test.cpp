// Dungeon runs from their entry in a field fight to their settlement, over the shipped catalogue and
// tables on a hand-driven server clock.

#include "base/big_number.h"
#include "combat/combat_state.h"
#include "combat/dungeon_run.h"
#include "combat/enemy.h"
#include "equipment/equipment_collection.h"
#include "growth/drill_ledger.h"
#include "growth/promotion.h"
#include "relics/runes.h"
#include "shop/ad_bonus.h"
#include "shop/dungeon_keys.h"
#include "skills/skill_mods.h"
#include "support/game_fixture.h"
#include "trials/dungeons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

using test_support::GameFixture;
using Op = FaultyFileSystem::Op;

namespace {

constexpr double RUN_DAY = 86'400.0;
// Monday 00:00 UTC of a week well after the epoch; `style` weeks later has that rift style.
constexpr double RUN_MONDAY = 345'600.0 + 604'800.0 * 2800.0;

// A new level 40 game already standing in a field fight on stage 1, the only place a daily dungeon
// can be entered from. The default time is an hour into a Thursday, UTC. The tests reach straight
// into the run, the saved record and the captured events through it, and build a new one per case
// so that nothing carries over.
struct DungeonRunGame {
    explicit DungeonRunGame(double at = RUN_MONDAY + 3.0 * RUN_DAY + 3600.0) {
        // The clock takes milliseconds while the constants here are seconds. It is set before the
        // game is made, so the game sees the chosen day and week from its start.
        f.clock.set_unix_ms(at * 1000.0);
        game = f.make();
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        // Stage 200 is past every unlock stage these tests meet, such as 25 for Hollow Cave and 40
        // for the World Boss. Cases about locks lower it again.
        game->state()["highest_stage"] = 200;
        game->state()["level"] = 40;
        EXPECT_TRUE(json::flag(game->begin_stage(1), "ok"));
        // Drops whatever the set-up itself recorded, so event counts in the tests start from zero.
        f.rec = {};
    }
    GameState &g() { return *game; }
    CombatState &c() { return game->combat(); }
    DungeonRun &run() { return game->combat().dungeon; }
    Dict &record() { return json::rec_mut(game->state(), dungeons::KEY); }
    // Opens a dungeon to the given depth in the saved record. The record is taken through the
    // view, changed as a copy and written back whole. Mourning Rift keeps its depth in a field of
    // its own, the others share the levels table.
    void set_depth(std::string_view id, int64_t depth) {
        Dict r = dungeons::view(game->state());
        if (id == "mourning_rift")
            r["rift_level"] = depth;
        else
            json::rec_mut(r, "levels")[id] = depth;
        game->state()[dungeons::KEY] = std::move(r);
    }
    // Marks entries as already spent. The count is stored next to its day, so it has to carry the
    // game's own today to stand for the current one.
    void use_today(std::string_view id, int64_t used) {
        Dict r = dungeons::view(game->state());
        json::rec_mut(r, "entries")[id] = Dict{{"day", dungeons::today(*game)}, {"used", used}};
        game->state()[dungeons::KEY] = std::move(r);
    }
    Dict enter(std::string_view id, int64_t mult = 1, std::string_view reward = "", int64_t depth = 0) {
        return dungeons::enter(*game, id, mult, false, reward, depth);
    }
    // Returns copies of the payloads sent under one name, in the order they were recorded, so a
    // caller can hold them while further ticks add more.
    std::vector<Dict> events(std::string_view kind) const {
        std::vector<Dict> out;
        for (const auto &[k, payload] : f.rec.combat)
            if (k == kind)
                out.push_back(payload);
        return out;
    }
    // The latest settlement, or an empty record while none has been sent, which lets a loop tick
    // until it is no longer empty. World boss and guild boss settlements go out under other names
    // and do not show up here.
    Dict last_result() const {
        const std::vector<Dict> all = events("dungeon_result");
        return all.empty() ? Dict{} : all.back();
    }
    // Finds the terminal enemy, or null when there is none. The pointer goes into the live enemy
    // list, so fetch it again after a call that may replace the enemies.
    Enemy *boss() {
        for (Enemy &e : game->combat().enemies)
            if (e.terminal)
                return &e;
        return nullptr;
    }
    double best(std::string_view id) { return json::num(json::rec(record(), "best"), id); }
    // Declared before the game on purpose: members are destroyed in reverse order, so the game
    // goes first and the fixture that made it outlives it.
    GameFixture f;
    std::unique_ptr<GameState> game;
};

std::string run_message(const Dict &result) {
    return json::text(result, "message");
}

} // namespace

TEST(DungeonEnter, RefusalsInOrderChangeNothing) {
    struct Case {
        const char *what;
        std::function<void(DungeonRunGame &)> setup;
        std::string id;
        int64_t mult;
        std::string reward;
        std::string message;
    };
    // Most rows break one rule, so the message names the check that refused. The locked cave
    // breaks three at once, with stage 10, X9 and a reward it does not offer, and must still
    // answer with the lock, which fixes that check ahead of the other two.
    const Case cases[] = {
        {"no such dungeon", {}, "no_such", 1, "", "Unknown dungeon."},
        {"the world boss", {}, "world_boss", 1, "", "Open the World Boss from its window."},
        {"a locked dungeon, even with a bad reward",
         [](DungeonRunGame &r) { r.g().state()["highest_stage"] = 10; }, "hollow_cave", 9, "cubes",
         "Clear Stage 25 to open Hollow Cave."},
        {"a reward anywhere but the ember",
         {},
         "mourning_rift",
         1,
         "wyrm_cinder",
         "That reward is not offered here."},
        {"an ember reward it does not offer",
         {},
         "unslain_ember",
         1,
         "cubes",
         "That reward is not offered here."},
        {"below X1", {}, "mourning_rift", 0, "", "X0 is not offered here."},
        {"above the highest", {}, "mourning_rift", 4, "", "X4 is not offered here."},
        {"above X1 where only X1 is offered", {}, "hollow_cave", 2, "", "X2 is not offered here."},
        {"no entries left", [](DungeonRunGame &r) { r.use_today("unslain_ember", 2); }, "unslain_ember", 1,
         "", "No entries left today."},
        {"fewer entries than the multiplier", [](DungeonRunGame &r) { r.use_today("unslain_ember", 1); },
         "unslain_ember", 2, "", "X2 needs 2 drills."},
        {"outside a field fight", [](DungeonRunGame &r) { test_support::put_phase(r.c(), "won"); },
         "hollow_cave", 1, "", "Enter from a field stage."},
        {"during a boss fight", [](DungeonRunGame &r) { r.c().mode = FightMode::Boss; }, "hollow_cave", 1, "",
         "Enter from a field stage."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DungeonRunGame r;
        if (c.setup)
            c.setup(r);
        // Taken after the set-up, so the comparison below covers only what the refused entry did.
        const Dict state = r.g().state();
        const FightMode mode = r.c().mode;
        const Dict result = r.enter(c.id, c.mult, c.reward);
        EXPECT_FALSE(json::flag(result, "ok"));
        EXPECT_EQ(run_message(result), c.message);
        EXPECT_EQ(r.g().state(), state);
        EXPECT_EQ(r.c().mode, mode);
        EXPECT_TRUE(r.events("dungeon_start").empty());
    }
    // Another dungeon in progress is no field fight.
    DungeonRunGame r;
    ASSERT_TRUE(json::flag(r.enter("hollow_cave"), "ok"));
    EXPECT_EQ(run_message(r.enter("unslain_ember")), "Enter from a field stage.");
}

// Two entries a day are free and one is already used, so X2 takes the last free one and a single
// candle: used goes from 1 to 2, keys becomes 1, and the violet candles drop from 2 to 1.
TEST(DungeonEnter, SpendsTheFreeEntriesBeforeCandlesAndSavesThem) {
    DungeonRunGame r;
    r.use_today("mourning_rift", 1);
    dungeon_keys::add(r.g().state(), "violet", 2);
    const Dict result = r.enter("mourning_rift", 2);
    ASSERT_TRUE(json::flag(result, "ok")) << run_message(result);
    EXPECT_EQ(run_message(result), "Mourning Rift opens.");
    const Dict &entry = json::rec(json::rec(r.record(), "entries"), "mourning_rift");
    EXPECT_EQ(json::whole(entry, "used"), 2);
    EXPECT_EQ(json::whole(entry, "keys"), 1);
    EXPECT_EQ(dungeon_keys::count(r.g().state(), "violet"), 1);
    EXPECT_EQ(json::whole(r.record(), "revision"), 1);
    EXPECT_EQ(r.run().mult, 2);
    EXPECT_EQ(r.events("dungeon_start").size(), 1u);
    EXPECT_EQ(json::text(r.events("dungeon_start")[0], "id"), "mourning_rift");
}

TEST(DungeonEnter, AFailedEntrySaveRestoresEveryWalletAndCount) {
    DungeonRunGame r;
    r.use_today("mourning_rift", 1);
    dungeon_keys::add(r.g().state(), "violet", 2);
    const Dict state = r.g().state();
    const size_t enemies = r.c().enemies.size();
    // The save is written to a temporary file and then renamed, so failing that rename makes the
    // save fail at its last step, after the entry and the candle have been taken in memory.
    r.f.faulty.fail_on(Op::Rename, r.g().save_path() + ".tmp");
    const Dict result = r.enter("mourning_rift", 2);
    EXPECT_FALSE(json::flag(result, "ok"));
    EXPECT_EQ(run_message(result), "Entry could not be saved.");
    EXPECT_EQ(r.g().state(), state);
    EXPECT_EQ(dungeon_keys::count(r.g().state(), "violet"), 2);
    // The fight must be untouched too: a run that could not be paid for must not have replaced the
    // field's enemies or announced a start.
    EXPECT_EQ(r.c().mode, FightMode::Field);
    EXPECT_EQ(r.c().enemies.size(), enemies);
    EXPECT_TRUE(r.events("dungeon_start").empty());
}

// Checks what entry builds for three kinds: a full pack of dummies, a first wave of layered
// enemies that deal no damage, and one boss. The exact health and attack figures are those of the
// shipped tables at depth 1.
TEST(DungeonEnter, EachKindTakesOverTheFieldItsOwnWay) {
    {
        DungeonRunGame r;
        ASSERT_TRUE(json::flag(r.enter("hollow_cave"), "ok"));
        EXPECT_EQ(r.c().mode, FightMode::Dungeon);
        EXPECT_EQ(r.run().kind, DungeonKind::Training);
        EXPECT_TRUE(r.c().terminal_started);
        EXPECT_EQ(r.c().encounter_phase(), EncounterPhase::Terminal);
        // The pack is full, each dummy with the depth's health and blows.
        ASSERT_EQ(r.c().enemies.size(), 8u);
        for (const Enemy &e : r.c().enemies) {
            EXPECT_EQ(e.max_hp, 400.0);
            EXPECT_EQ(e.attack, 8.0);
        }
    }
    {
        DungeonRunGame r;
        ASSERT_TRUE(json::flag(r.enter("vigil_grove"), "ok"));
        EXPECT_EQ(r.run().wave, 1);
        ASSERT_EQ(r.c().enemies.size(), 4u);
        for (const Enemy &e : r.c().enemies) {
            EXPECT_EQ(e.layers, 3);
            EXPECT_EQ(e.layers_max, 3);
            EXPECT_EQ(e.max_hp, 900.0);
            EXPECT_EQ(e.attack, 0.0);
        }
    }
    {
        DungeonRunGame r;
        ASSERT_TRUE(json::flag(r.enter("unslain_ember", 1, "wyrm_cinder"), "ok"));
        EXPECT_EQ(r.run().reward, "wyrm_cinder");
        Enemy *boss = r.boss();
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->name, "Ember Wyrm · The Unslain Wyrm");
        EXPECT_EQ(boss->execute_immune, true);
        EXPECT_EQ(boss->hp_ratio_immune, true);
        EXPECT_EQ(boss->spirit_hp_cut_immune, true);
        // The run keeps its own copy of the boss's full health, which the settlement later divides
        // the damage by to get the share dealt.
        EXPECT_EQ(r.run().boss_hp, boss->max_hp);
        EXPECT_EQ(boss->max_hp, promotion::stage_base(r.g(), 4).health * 2.0);
        EXPECT_EQ(r.events("terminal_enter").size(), 1u);
    }
    {
        DungeonRunGame r;
        ASSERT_TRUE(json::flag(r.enter("unslain_ember"), "ok"));
        EXPECT_EQ(r.run().reward, "wyrmheart_ash") << "the catalogue's reward when none is picked";
    }
}

TEST(DungeonEnter, TheMentorStrikesAtTheHealthTheRunsStatsGive) {
    DungeonRunGame r;
    // A stale maximum from before the entry's recalculation must not size the mentor's blow.
    r.c().hero_max_hp = 1.0;
    r.c().hero_hp = 1.0;
    ASSERT_TRUE(json::flag(r.enter("drill_yard"), "ok"));
    // Guards the check on the blow below: if entry had left the maximum at 1, the mentor's attack
    // would match the stale value and the comparison would prove nothing.
    ASSERT_GT(r.c().hero_max_hp, 1.0);
    EXPECT_EQ(r.c().hero_hp, r.c().hero_max_hp);
    ASSERT_EQ(r.c().enemies.size(), 1u);
    const Enemy &mentor = r.c().enemies.front();
    EXPECT_TRUE(mentor.ledger.value_or(false));
    EXPECT_DOUBLE_EQ(mentor.attack,
                     r.c().hero_max_hp * drill_ledger::ladder_of(r.g().data().get()).mentor_hit_fraction);
}

// Starts a minute into three successive weeks and asks the game which style each one has, so the
// checks depend on the style and not on which week comes first. Style 2 starts the boss on earth,
// and only style 1 gives it a shield, of the boss's own element.
TEST(DungeonEnter, TheRiftStyleOfTheWeekSetsTheBossElementAndShield) {
    for (int64_t week = 0; week < 3; ++week) {
        DungeonRunGame r(RUN_MONDAY + double(week) * 7.0 * RUN_DAY + 60.0);
        const int64_t style = dungeons::rift_style(r.g());
        SCOPED_TRACE(style);
        ASSERT_TRUE(json::flag(r.enter("unslain_ember"), "ok"));
        Enemy *boss = r.boss();
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(r.run().style, style);
        if (style == 2)
            EXPECT_EQ(boss->affinity_element, element_from("earth"));
        EXPECT_EQ(boss->rift_shield.has_value(), style == 1);
        if (style == 1)
            EXPECT_EQ(*boss->rift_shield, boss->affinity_element);
    }
}

// The run's counters are written by hand after a real entry, so the settlement is checked on exact
// numbers without fighting for them. The depth opens only when the kills reach a full pack of 8
// and the run was at the deepest open depth: 9 kills at depth 1 open 2, 7 kills do not, and 9
// kills at depth 2 with 5 open leave it at 5.
TEST(DungeonFinish, TheCavePaysPerHitAtTheSavedDepthAndOpensTheNextOne) {
    struct Case {
        const char *what;
        int64_t open, picked, hits, kills, mult;
        int64_t depth_after;
    };
    const Case cases[] = {
        {"a full pack opens the next depth", 1, 1, 120, 9, 1, 2},
        {"short of a pack the depth stays", 1, 1, 120, 7, 1, 1},
        {"at the last row the depth stays", 80, 80, 120, 9, 1, 80},
        {"a lower pick pays per hit as the deepest, and opens nothing above it", 5, 2, 50, 9, 1, 5},
        {"the multiplier does not scale the cave", 1, 1, 120, 9, 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DungeonRunGame r;
        r.set_depth("hollow_cave", c.open);
        ASSERT_TRUE(json::flag(r.enter("hollow_cave", 1, "", c.picked), "ok"));
        EXPECT_EQ(r.run().level, c.picked);
        r.run().hits = c.hits;
        r.run().kills = c.kills;
        // Set after entry because the cave refuses anything above X1 at the door. The X3 row shows
        // that the settlement ignores the multiplier here.
        r.run().mult = c.mult;
        dungeons::finish(r.g(), false);
        const Dict result = r.last_result();
        // The rate is read from the row of the deepest open depth, not the picked one. With 5 open
        // and 2 picked, 50 hits pay 50 times the rate of row 5, while the message still names
        // depth 2.
        const double per_hit = dungeons::table_row(dungeons::tables(r.g().data().get()), "cave", c.open)[0];
        const double xp = double(c.hits) * per_hit;
        EXPECT_EQ(json::num(json::rec(result, "reward"), "xp"), xp);
        EXPECT_EQ(run_message(result), "Hollow Cave " + std::to_string(c.picked) + ": " +
                                           std::to_string(c.hits) + " hits · +" + BigNumber::short_text(xp) +
                                           " EXP");
        EXPECT_EQ(dungeons::level_of(r.g().state(), "hollow_cave"), c.depth_after);
        EXPECT_EQ(r.best("hollow_cave"), double(c.hits));
        // Element stones are earned per hit, whatever the depth, and land in the bag.
        const List &stones = json::list(json::rec(result, "reward"), "stones");
        // Whole division: hits short of the next full stone earn nothing.
        EXPECT_EQ(int64_t(stones.size()), c.hits / skill_mods::content(r.g()).cave_hits_per_stone);
        const Dict mods = skill_mods::view(r.g().state());
        const Dict &bag = json::rec(mods, "bag");
        int64_t held = 0;
        for (const auto &kv : bag)
            held += json::whole(kv.value());
        // The bag of a new game is empty, so its total must equal the stones in the result; the
        // loop after it checks that each named stone is really there.
        EXPECT_EQ(held, int64_t(stones.size()));
        for (const Value &key : stones)
            EXPECT_GT(json::whole(bag, key.get_string()), 0) << key.get_string();
    }
}

// Mantles collected during a run stay on the run until it settles. Two of the same mantle give two
// copies but only one discovery, so the collection must not list a duplicate twice.
TEST(DungeonFinish, CaveMantleDropsAreGrantedAtTheEnd) {
    DungeonRunGame r;
    ASSERT_TRUE(json::flag(r.enter("hollow_cave"), "ok"));
    const std::string mantle = json::text(dungeons::cave_class_drop(r.g().data().get(), 1), "mantle");
    ASSERT_FALSE(mantle.empty());
    r.run().hits = 10;
    r.run().mantles[mantle] = 2;
    dungeons::finish(r.g(), false);
    const Dict result = r.last_result();
    EXPECT_TRUE(run_message(result).ends_with(" · +2 Mantle")) << run_message(result);
    EXPECT_EQ(json::whole(json::rec(json::rec(result, "reward"), "mantles"), mantle), 2);
    const Dict &mantles = json::rec(r.g().state(), "seal_mantles");
    EXPECT_EQ(json::whole(json::rec(mantles, "copies"), mantle), 2);
    EXPECT_EQ(json::list(mantles, "discovered").size(), 1u);
}

TEST(DungeonFinish, TheGrovePaysItsLayersWithTheClearBonusOnlyWhenCleansed) {
    struct Case {
        const char *what;
        bool success;
        int64_t wave, layers;
        std::string message;
        int64_t depth_after;
        double best;
    };
    // At X3 the stopped run pays 300 for 30 layers, 10 a layer, and the cleansed one 1440 for 120,
    // 12 a layer, so cleansing is worth a fifth more. The best score is the depth plus the share
    // of layers broken: 30 of 120 at depth 1 gives 1.25, all of them gives 2.
    const Case cases[] = {
        {"cleansed at wave 10 of 10", true, 10, 120, "Vigil Grove cleansed · +1440 Lantern Oil", 2, 2.0},
        {"stopped in wave 4 of 10", false, 4, 30, "Vigil Grove 3/10 waves · +300 Lantern Oil", 1, 1.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DungeonRunGame r;
        ASSERT_TRUE(json::flag(r.enter("vigil_grove"), "ok"));
        r.run().wave = c.wave;
        r.run().layers_broken = c.layers;
        // The run was entered at X1; the settlement reads the multiplier from the run, so changing
        // it here is enough.
        r.run().mult = 3;
        dungeons::finish(r.g(), c.success);
        const Dict result = r.last_result();
        EXPECT_EQ(run_message(result), c.message);
        EXPECT_EQ(json::whole(json::rec(result, "reward"), "layers"), c.layers);
        EXPECT_EQ(dungeons::level_of(r.g().state(), "vigil_grove"), c.depth_after);
        EXPECT_DOUBLE_EQ(r.best("vigil_grove"), c.best);
    }
}

// Every run here is settled as not won and still pays. With 500 dealt of a line of 1000 the share
// is 0.5, and each line is worth 4 splinters: 12.5 lines give 50, 4.5 lines give 18, and X2
// doubles 50 to 100. The next depth opens on the lines broken, at 12 but not at 4.
TEST(DungeonFinish, TheRiftPaysItsLinesAndTheShareOfTheNextWhateverTheOutcome) {
    struct Case {
        int64_t lines, mult;
        std::string message;
        int64_t depth_after;
    };
    const Case cases[] = {
        {12, 1, "Mourning Rift · 12 lines · +50 Soul Splinters", 2},
        {12, 2, "Mourning Rift · 12 lines x2 · +100 Soul Splinters", 2},
        {4, 1, "Mourning Rift · 4 lines · +18 Soul Splinters", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        DungeonRunGame r;
        dungeon_keys::add(r.g().state(), "violet", 5);
        ASSERT_TRUE(json::flag(r.enter("mourning_rift", c.mult), "ok"));
        r.run().lines = c.lines;
        r.run().boss_hp = 1000.0;
        r.run().line_dealt = 500.0;
        // The wallet is read after entry, so the difference below is the settlement's payment
        // alone. The reward calls the splinters cubes.
        const int64_t cubes = equipment_collection::soul_splinters(r.g().state());
        dungeons::finish(r.g(), false);
        const Dict result = r.last_result();
        EXPECT_EQ(run_message(result), c.message);
        EXPECT_EQ(json::num(json::rec(result, "reward"), "fraction"), 0.5);
        EXPECT_EQ(dungeons::level_of(r.g().state(), "mourning_rift"), c.depth_after);
        EXPECT_EQ(equipment_collection::soul_splinters(r.g().state()) - cubes,
                  json::whole(json::rec(result, "reward"), "cubes"));
        // The best score is depth plus lines plus the share of the next line, 1 + 12 + 0.5 = 13.5
        // in the first case. The multiplier is left out, so the X2 run scores the same.
        EXPECT_DOUBLE_EQ(r.best("mourning_rift"), 1.0 + double(c.lines) + 0.5);
    }
}

TEST(DungeonFinish, TheEmberPaysTheShareDealtAndTheClearBonusOnlyWhenSealed) {
    struct Case {
        const char *what;
        bool success;
        double damage;
        std::string message;
        int64_t depth_after;
    };
    // The full share is worth 20 ash at depth 1, and sealing adds 5 to make 25. A share of 0.37
    // gives 7.4, which is paid as 7.
    const Case cases[] = {
        {"sealed", true, 1000.0, "Unslain Ember sealed · +25 Wyrmheart Ash", 2},
        {"failed at 37%", false, 370.0, "Unslain Ember 37% · +7 Wyrmheart Ash", 1},
        // 20 × 0.125 is 2.5: halves round away from zero.
        {"a half rounds up", false, 125.0, "Unslain Ember 12% · +3 Wyrmheart Ash", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DungeonRunGame r;
        ASSERT_TRUE(json::flag(r.enter("unslain_ember"), "ok"));
        r.run().boss_hp = 1000.0;
        r.run().damage = c.damage;
        dungeons::finish(r.g(), c.success);
        const Dict result = r.last_result();
        EXPECT_EQ(run_message(result), c.message);
        EXPECT_EQ(dungeons::level_of(r.g().state(), "unslain_ember"), c.depth_after);
        EXPECT_TRUE(json::flag(result, "success") == c.success);
    }
    // The reward picked at entry has to last until the settlement, where it replaces the default
    // ash in the message.
    DungeonRunGame r;
    ASSERT_TRUE(json::flag(r.enter("unslain_ember", 1, "wyrm_cinder"), "ok"));
    dungeons::finish(r.g(), true);
    EXPECT_TRUE(run_message(r.last_result()).ends_with(" Wyrm Cinder")) << run_message(r.last_result());
}

TEST(DungeonFinish, AFailedSettlementSendsAnEmptyUnsavedRewardAndNothingToDouble) {
    DungeonRunGame r;
    ASSERT_TRUE(json::flag(r.enter("unslain_ember"), "ok"));
    // Taken after entry, so the spent entry is part of it: a failed settlement withdraws the
    // reward and the new depth but does not give the entry back.
    const Dict state = r.g().state();
    r.f.faulty.fail_on(Op::Rename, r.g().save_path() + ".tmp");
    dungeons::finish(r.g(), true);
    const Dict result = r.last_result();
    EXPECT_EQ(run_message(result), "The dungeon reward could not be saved.");
    EXPECT_TRUE(json::rec(result, "reward").empty());
    // The default for a missing field is true, so this passes only when the result says outright
    // that it was not saved.
    EXPECT_FALSE(json::flag(result, "saved", true));
    EXPECT_EQ(r.g().state(), state);
    // With saving working again, the refused doubling below comes from the empty reward and not
    // from another failed save.
    r.f.faulty.clear();
    EXPECT_FALSE(json::flag(ad_bonus::x2_claim(r.g(), "dungeon", json::rec(result, "reward")), "ok"));
}

TEST(DungeonFinish, TheFieldStageBeginsAgainTwoSecondsAfterTheResult) {
    DungeonRunGame r;
    ASSERT_TRUE(json::flag(r.enter("unslain_ember"), "ok"));
    dungeons::finish(r.g(), true);
    EXPECT_EQ(r.c().phase(), FightPhase::Won);
    EXPECT_EQ(r.c().encounter_phase(), EncounterPhase::Complete);
    // Fifty ticks at 30 a second are about 1.67 seconds, short of the two. The twenty below bring
    // it to about 2.33, past them.
    for (int i = 0; i < 50; ++i)
        r.g().tick(1.0 / 30.0);
    EXPECT_EQ(r.c().mode, FightMode::Dungeon) << "still the run before the two seconds are up";
    for (int i = 0; i < 20; ++i)
        r.g().tick(1.0 / 30.0);
    EXPECT_EQ(r.c().mode, FightMode::Field);
    EXPECT_EQ(r.c().stage, 1);
    EXPECT_EQ(r.c().phase(), FightPhase::Fighting);
    EXPECT_TRUE(r.run().empty());
}

// Ten seconds are played first so that there is something to lose. Leaving goes through
// stop_combat and not the settlement, so no result is sent, the depth stays at 1, and one of the
// two free entries remains spent.
TEST(DungeonFinish, LeavingARunPaysNothingAndKeepsTheEntrySpent) {
    DungeonRunGame r;
    ASSERT_TRUE(json::flag(r.enter("hollow_cave"), "ok"));
    for (int i = 0; i < 30 * 10; ++i)
        r.g().tick(1.0 / 30.0);
    // Read just before leaving, so the comparison isolates what stop_combat itself might pay.
    const double xp = json::num(r.g().state(), "xp");
    const Dict left = r.g().stop_combat();
    EXPECT_EQ(run_message(left), "Returned to the field. No boss reward.");
    EXPECT_EQ(r.c().mode, FightMode::Field);
    EXPECT_EQ(json::num(r.g().state(), "xp"), xp);
    EXPECT_EQ(dungeons::free_left(r.g(), "hollow_cave"), 1);
    EXPECT_EQ(dungeons::level_of(r.g().state(), "hollow_cave"), 1);
    EXPECT_TRUE(r.events("dungeon_result").empty());
}

TEST(DungeonRun, ACaveRunPlaysUntilTheTimeLimitAndSettles) {
    DungeonRunGame r;
    json::rec_mut(r.g().state(), "training")["attack"] = 50;
    // The attack level was written straight into the saved state; the hero's stats follow it only
    // once they are recalculated.
    r.g().recalculate();
    ASSERT_TRUE(json::flag(r.enter("hollow_cave"), "ok"));
    Dict result;
    // Up to 50 seconds of ticks, as a ceiling that keeps a run that never settles from hanging the
    // test. The loop stops on the tick that sends the result, while the run's counters can still
    // be read; they are cleared when the field stage begins again.
    for (int i = 0; i < 30 * 50 && result.empty(); ++i) {
        r.g().tick(1.0 / 30.0);
        result = r.last_result();
    }
    ASSERT_FALSE(result.empty());
    EXPECT_GT(r.run().hits, 0);
    EXPECT_TRUE(
        run_message(result).starts_with("Hollow Cave 1: " + std::to_string(r.run().hits) + " hits · +"))
        << run_message(result);
    // The pack never ran empty while the run was on.
    EXPECT_EQ(r.run().kills, int64_t(r.run().counted.size()));
}

TEST(DungeonRift, ABlowPastTheLineBreaksAsManyLinesAsItCoversEachGivingTime) {
    DungeonRunGame r;
    ASSERT_TRUE(json::flag(r.enter("mourning_rift"), "ok"));
    Enemy *boss = r.boss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(r.run().lines, 0);
    EXPECT_EQ(boss->max_hp, dungeons::rift_line_hp(r.g(), 1, 0));
    const double l1 = dungeons::rift_line_hp(r.g(), 1, 1);
    const double l2 = dungeons::rift_line_hp(r.g(), 1, 2);
    const double l3 = dungeons::rift_line_hp(r.g(), 1, 3);
    ASSERT_LT(l1, l2);
    r.c().terminal_elapsed = 50.0;
    const double struck = boss->hp;
    // The blow empties the line and spills past the next two and into the third.
    const double spill = l1 + l2 + l3 / 2.0;
    boss->hp = 0.0;
    // The third argument is the health really taken and the fourth the whole blow. Their
    // difference is kept as the overflow, and no line is broken until before_remove spends it, so
    // the two calls must come in this order.
    dungeons::on_damage(r.g(), *boss, struck, struck + spill);
    EXPECT_EQ(r.run().line_overflow, spill);
    dungeons::before_remove(r.g());
    // Fetched again, since breaking lines may have put another boss in the list.
    boss = r.boss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(r.run().lines, 3);
    EXPECT_EQ(r.events("rift_line").size(), 3u);
    EXPECT_EQ(json::whole(r.events("rift_line").back(), "lines"), 3);
    // Each broken line gives back 12 seconds, so three take the elapsed time from 50 down to 14.
    EXPECT_EQ(r.c().terminal_elapsed, 50.0 - 3 * 12.0);
    EXPECT_EQ(boss->max_hp, l3);
    EXPECT_DOUBLE_EQ(boss->hp, l3 - l3 / 2.0);
    EXPECT_DOUBLE_EQ(r.run().line_dealt, l3 / 2.0);
    EXPECT_DOUBLE_EQ(r.run().damage, struck + spill);
    EXPECT_EQ(r.run().kills, 0) << "a line run never kills its boss";
}

TEST(DungeonRift, TheBossShiftsEveryFiveSecondsAndUsesItsElementsSkill) {
    // Week 0 of the calendar above: find the week with style 0.
    double at = RUN_MONDAY + 60.0;
    // Asks for the style week by week instead of relying on which week has it, so the test holds
    // wherever the cycle starts.
    while (dungeons::rift_style(int64_t(at)) != 0)
        at += 7.0 * RUN_DAY;
    DungeonRunGame r(at);
    ASSERT_TRUE(json::flag(r.enter("mourning_rift"), "ok"));
    std::set<std::string> seen;
    for (int shift = 0; shift < 40; ++shift) {
        Enemy *boss = r.boss();
        ASSERT_NE(boss, nullptr);
        // Sets up a state in which each skill leaves a mark: half health for the recovery to fill,
        // no dodge for the waves to set, and a dealt amount for the recovery to clear. The hero is
        // healed each round so that a hit shows and does not add up to a defeat.
        boss->hp = boss->max_hp / 2.0;
        boss->dodge_all.reset();
        r.run().line_dealt = 7.0;
        r.c().hero_hp = r.c().hero_max_hp;
        const Element before = boss->affinity_element;
        const size_t shifts = r.events("action").size();
        dungeons::tick(r.g(), 4.9);
        ASSERT_EQ(r.events("action").size(), shifts) << "not before five seconds";
        dungeons::tick(r.g(), 0.1);
        const std::vector<Dict> actions = r.events("action");
        // Each shift sends exactly two actions, the change of element first and then the skill,
        // and the skill already belongs to the new element.
        ASSERT_EQ(actions.size(), shifts + 2);
        EXPECT_EQ(json::text(actions[shifts], "action"), "element_shift");
        const Dict &skill = actions[shifts + 1];
        EXPECT_EQ(json::text(skill, "action"), "rift_skill");
        const std::string element = json::text(skill, "element");
        boss = r.boss();
        EXPECT_NE(boss->affinity_element, before);
        EXPECT_EQ(boss->affinity_element, element_from(element));
        SCOPED_TRACE(element);
        seen.insert(element);
        if (element == "fire") {
            EXPECT_EQ(json::text(skill, "skill"), "Pillar of Fire");
            EXPECT_LT(r.c().hero_hp, r.c().hero_max_hp);
        } else if (element == "water") {
            EXPECT_EQ(json::text(skill, "skill"), "Dancing Waves");
            EXPECT_EQ(boss->dodge_all, 2.0);
        } else if (element == "wind") {
            EXPECT_EQ(json::text(skill, "skill"), "Skyfall Rush");
            EXPECT_LT(r.c().hero_hp, r.c().hero_max_hp);
        } else {
            EXPECT_EQ(json::text(skill, "skill"), "Whole Recovery");
            EXPECT_EQ(boss->hp, boss->max_hp);
            // The recovery refills the line, so the damage counted towards it has to go back to
            // zero as well; otherwise the settlement would pay a share of a line that is whole
            // again.
            EXPECT_EQ(r.run().line_dealt, 0.0);
        }
    }
    // Forty shifts give every element many chances to come up. Four distinct ones also mean that
    // the last branch stood for a single element.
    EXPECT_EQ(seen.size(), 4u);
}

TEST(DungeonRift, WeathersTurnEveryTwentyFiveSecondsInTheirOrder) {
    double at = RUN_MONDAY + 60.0;
    while (dungeons::rift_style(int64_t(at)) != 2)
        at += 7.0 * RUN_DAY;
    DungeonRunGame r(at);
    ASSERT_TRUE(json::flag(r.enter("mourning_rift"), "ok"));
    std::vector<std::string> elements;
    // Five turns of 25 seconds, one more than there are weathers, so the fifth shows the order
    // starting over with fire. All actions are collected, so any other action sent in this style
    // would break the comparison.
    for (int i = 0; i < 5; ++i) {
        r.c().hero_hp = r.c().hero_max_hp;
        dungeons::tick(r.g(), 24.0);
        dungeons::tick(r.g(), 1.0);
    }
    for (const Dict &a : r.events("action"))
        elements.push_back(json::text(a, "element"));
    EXPECT_EQ(elements, (std::vector<std::string>{"fire", "wind", "water", "earth", "fire"}));
    EXPECT_FALSE(r.boss()->rift_shield) << "only style 1 carries a shield";
}

TEST(DungeonWorldBoss, EntryRefusesWhatTheServerMayNotAskFor) {
    struct Case {
        const char *what;
        std::string attempt, boss;
        int64_t stage;
        std::string message;
    };
    // Each row spoils one argument or the stage and leaves the rest valid. Boss ids are matched
    // exactly, so capitals and path characters are refused like an id that does not exist.
    const Case cases[] = {
        {"a boss not in the content", "a1", "boss_nope", 200, "Unknown dungeon."},
        {"a boss id that could name a path", "a1", "../boss_unslain_wyrm", 200, "Unknown dungeon."},
        {"a boss id in capitals", "a1", "BOSS_UNSLAIN_WYRM", 200, "Unknown dungeon."},
        {"no attempt", "", "boss_unslain_wyrm", 200, "Open the World Boss from its window."},
        {"below the stage", "a1", "boss_unslain_wyrm", 10, "Clear Stage 40 to open World Boss."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DungeonRunGame r;
        r.g().state()["highest_stage"] = c.stage;
        const Dict state = r.g().state();
        const Dict result = dungeons::enter_world_boss(r.g(), c.attempt, "w1", c.boss);
        EXPECT_EQ(run_message(result), c.message);
        EXPECT_EQ(r.c().mode, FightMode::Field);
        EXPECT_EQ(r.g().state(), state);
    }
}

TEST(DungeonWorldBoss, BarsGrowUnderOneBlowAndTheRoundLimitHolds) {
    DungeonRunGame r;
    const Dict state = r.g().state();
    const Dict entered = dungeons::enter_world_boss(r.g(), "a1", "w7", "boss_unslain_wyrm", false);
    ASSERT_TRUE(json::flag(entered, "ok")) << run_message(entered);
    EXPECT_EQ(run_message(entered), "World Boss opens.");
    // The attempt is handed in by the caller, so the run leaves the saved state alone from entry
    // to settlement.
    EXPECT_EQ(r.g().state(), state) << "no entry or candle is spent";
    Enemy *boss = r.boss();
    ASSERT_NE(boss, nullptr);
    const double bar0 = r.run().bar0;
    EXPECT_EQ(boss->max_hp, bar0);
    EXPECT_DOUBLE_EQ(bar0, promotion::stage_base(r.g(), 200).health * 50.0 * dungeons::WB_FIRST_BAR);

    // One blow of bar 0, bar 1 and half of bar 2.
    const double b1 = dungeons::world_boss_bar_hp(r.run(), 1);
    const double b2 = dungeons::world_boss_bar_hp(r.run(), 2);
    EXPECT_DOUBLE_EQ(b1, bar0 * 1.1);
    boss->hp = 0.0;
    // Unlike the rift, the whole blow is worked off inside this one call: bars 0 and 1 go, and bar
    // 2 is left at half. The boss stays the same enemy and only its health changes, so the pointer
    // is still good.
    dungeons::on_damage(r.g(), *boss, bar0, bar0 + b1 + b2 / 2.0);
    EXPECT_EQ(r.run().bars, 2);
    EXPECT_EQ(boss->max_hp, b2);
    EXPECT_DOUBLE_EQ(boss->hp, b2 / 2.0);
    EXPECT_DOUBLE_EQ(r.run().damage, bar0 + b1 + b2 / 2.0);

    // A blow no bar can hold stops at the round limit with the bar at full health.
    r.run().bar0 = 1.0;
    r.run().bars = 0;
    boss->hp = 0.0;
    dungeons::on_damage(r.g(), *boss, 1.0, 1e300);
    EXPECT_EQ(r.run().bars, dungeons::WB_BAR_ROUNDS);
    EXPECT_EQ(boss->hp, dungeons::world_boss_bar_hp(r.run(), dungeons::WB_BAR_ROUNDS));
    EXPECT_LE(r.run().damage, 1e300);

    const Dict attempt = dungeons::boss_attempt(r.g());
    EXPECT_EQ(json::text(attempt, "attempt"), "a1");
    EXPECT_EQ(json::text(attempt, "week"), "w7");
    // One hit for each of the two on_damage calls, however many bars a blow went through.
    EXPECT_EQ(json::whole(attempt, "hits"), 2);
    dungeons::finish(r.g(), false);
    EXPECT_TRUE(dungeons::boss_attempt(r.g()).empty()) << "settled once";
    ASSERT_EQ(r.events("world_boss_result").size(), 1u);
    EXPECT_EQ(json::text(r.events("world_boss_result")[0], "attempt"), "a1");
    EXPECT_TRUE(r.events("dungeon_result").empty());
    EXPECT_EQ(r.g().state(), state) << "a world boss run changes nothing saved";
}

// Leaving a boss attack settles it, where leaving a daily dungeon sends no result. The last
// argument of the entry marks a guild attack, which is reported under its own event name.
TEST(DungeonWorldBoss, LeavingReportsTheDamageSoFar) {
    DungeonRunGame r;
    ASSERT_TRUE(json::flag(dungeons::enter_world_boss(r.g(), "a1", "w7", "boss_unslain_wyrm", true), "ok"));
    EXPECT_TRUE(json::flag(dungeons::boss_attempt(r.g()), "guild"));
    EXPECT_EQ(run_message(r.g().stop_combat()), "Your damage so far counts. The attack is used.");
    EXPECT_EQ(r.events("guild_boss_result").size(), 1u);
    EXPECT_TRUE(dungeons::boss_attempt(r.g()).empty());
}

// Once runes are open, a daily dungeon run's settlement carries its rune drop and tells it after the
// reward; the weekly dungeon's first run of the week adds its rune, lost or won.
TEST(DungeonFinish, ARunShowsItsRuneDropInTheResult) {
    DungeonRunGame r;
    r.g().state()["promotion"] = Dict{{"rank", runes::opening_rank(r.g().data().get())}, {"revision", 0}};
    const std::string weekly = runes::doc(r.g()).drops.weekly.dungeon;
    // The lines and boss health written below only mean something for the rift, so the test stops
    // here if the catalogue names another weekly dungeon.
    ASSERT_EQ(weekly, "mourning_rift");
    dungeon_keys::add(r.g().state(), "violet", 5);
    ASSERT_TRUE(json::flag(r.enter(weekly), "ok"));
    r.run().lines = 4;
    r.run().boss_hp = 1000.0;
    dungeons::finish(r.g(), false);
    const Dict result = r.last_result();
    const Dict drop = json::rec(json::rec(result, "reward"), "rune_drop");
    ASSERT_EQ(json::list(drop, "runes").size(), 1u);
    const std::string text = runes::drop_text(r.g(), drop);
    EXPECT_TRUE(run_message(result).ends_with(" · " + text)) << run_message(result);
    // The run is settled as not won, so the salt is the failed run's amount plus the weekly bonus.
    // The new game held none, so the wallet must equal the drop.
    EXPECT_EQ(json::whole(drop, "salt"),
              runes::doc(r.g()).drops.dungeon.salt_fail + runes::doc(r.g()).drops.weekly.salt);
    EXPECT_EQ(runes::salt(json::rec(r.g().state(), runes::KEY)), json::whole(drop, "salt"));
}
