// The familiars' strike over a game state: what the saved record equips, the strike's refusals, the
// hits it lands on the enemies in reach and the cooldown it leaves.
#include "progression/familiars.h"

#include "combat/combat_state.h"
#include "game/game_state.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

using test_support::GameFixture;

namespace {

Dict familiars_record(std::string_view battle, std::string_view weapon, std::string_view attribute) {
    return Dict{{"version", 1},
                {"equipped", Dict{{"battle", battle}, {"weapon", weapon}, {"attribute", attribute}}},
                {"mastery", Dict{{"battle", Dict{{"level", 4}}}}}};
}

Enemy enemy_at(std::string uid, double x, double hp = 1e9) {
    Enemy e;
    e.uid = std::move(uid);
    e.hp = e.max_hp = hp;
    e.position = Point{x, 160.0};
    return e;
}

struct Striking {
    GameFixture f;
    std::unique_ptr<GameState> game = f.make();
    Striking(std::string_view battle, std::string_view weapon, std::string_view attribute) {
        EXPECT_TRUE(json::flag(game->new_game("female", "class_muhurcu"), "ok"));
        game->state()["familiars"] = familiars_record(battle, weapon, attribute);
        HeroStats stats;
        stats.attack = 100.0;
        GameProbe(*game).stats() = stats;
        CombatState &c = game->combat();
        c.enemies.clear();
        c.hero_position = Point{100.0, 160.0};
    }
    const Dict *strike_event() const {
        for (const auto &[kind, payload] : f.rec.combat)
            if (kind == "familiar_strike")
                return &payload;
        return nullptr;
    }
};

TEST(Familiars, TheSavedSlotsGiveTheEquippedFamiliarsElementAndPlan) {
    struct Row {
        const char *what;
        Dict state;
        std::string battle;
        int64_t battle_level;
        std::string element;
        bool plan;
    };
    const Row rows[] = {
        {"no record", Dict{}, "", -1, "", false},
        {"a battle familiar alone", Dict{{"familiars", familiars_record("wisp", "", "")}}, "wisp", 4, "",
         false},
        {"battle and weapon", Dict{{"familiars", familiars_record("wisp", "blade", "")}}, "wisp", 4, "",
         true},
        {"all three", Dict{{"familiars", familiars_record("wisp", "blade", "fire")}}, "wisp", 4, "fire",
         true},
        {"a record of the wrong shape", Dict{{"familiars", Dict{{"equipped", List{1, 2}}}}}, "", -1, "",
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const familiars::Equipped battle = familiars::equipped(row.state, familiars::BATTLE);
        EXPECT_EQ(battle.id, row.battle);
        EXPECT_EQ(battle.level, row.battle_level);
        EXPECT_EQ(familiars::element(row.state), row.element);
        const familiars::StrikePlan plan = familiars::strike_plan(row.state);
        EXPECT_EQ(!plan.empty(), row.plan);
        if (row.plan) {
            EXPECT_EQ(plan.hits, familiars::doc().hits);
            EXPECT_EQ(plan.percent, familiars::doc().percent);
            EXPECT_EQ(plan.element, row.element);
        }
    }
}

TEST(Familiars, TheHitGapShrinksWithManyHits) {
    EXPECT_DOUBLE_EQ(familiars::hit_gap(1), 0.12);
    EXPECT_DOUBLE_EQ(familiars::hit_gap(10), 0.12);
    EXPECT_DOUBLE_EQ(familiars::hit_gap(30), 0.04);
    EXPECT_DOUBLE_EQ(familiars::hit_gap(0), 0.12);
}

TEST(Familiars, AStrikeIsRefusedWithThePlayersReason) {
    struct Row {
        const char *what;
        std::string weapon;
        double cooldown;
        double enemy_x;
        const char *message;
    };
    const double reach = familiars::doc().range;
    const Row rows[] = {
        {"no weapon familiar", "", 0.0, 150.0, "Equip a battle and a weapon wraithkin."},
        {"cooling down", "blade", 3.0, 150.0, "The wraithkin is gathering power."},
        {"nobody in reach", "blade", 0.0, 100.0 + reach + 1.0, "The enemy is too far away"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Striking s("wisp", row.weapon, "");
        s.game->combat().familiar_cd = row.cooldown;
        s.game->combat().enemies.push_back(enemy_at("e1", row.enemy_x));
        const Dict result = familiars::strike(*s.game);
        EXPECT_FALSE(json::flag(result, "ok"));
        EXPECT_EQ(json::text(result, "message"), row.message);
        EXPECT_EQ(s.strike_event(), nullptr);
        EXPECT_DOUBLE_EQ(s.game->combat().enemies[0].hp, 1e9);
        EXPECT_DOUBLE_EQ(s.game->combat().familiar_cd, row.cooldown);
    }
}

TEST(Familiars, AStrikeHitsTheEnemiesInReachInTurnNearestFirst) {
    Striking s("wisp", "blade", "fire");
    CombatState &c = s.game->combat();
    c.enemies.push_back(enemy_at("far", 100.0 + familiars::doc().range + 50.0));
    c.enemies.push_back(enemy_at("second", 300.0));
    c.enemies.push_back(enemy_at("first", 180.0));
    const Dict result = familiars::strike(*s.game);
    ASSERT_TRUE(json::flag(result, "ok")) << json::text(result, "message");

    EXPECT_DOUBLE_EQ(c.familiar_cd, familiars::doc().cooldown);
    EXPECT_DOUBLE_EQ(s.game->combat().enemies[0].hp, 1e9) << "out of reach";
    const Dict *event = s.strike_event();
    ASSERT_NE(event, nullptr);
    const int64_t hits = familiars::doc().hits;
    EXPECT_EQ(json::whole(*event, "hits"), hits);
    EXPECT_EQ(json::text(*event, "element"), "fire");
    EXPECT_TRUE(json::flag(*event, "combo"));
    const List &points = json::list(*event, "points");
    ASSERT_EQ(int64_t(points.size()), hits);
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(json::text(points[i].as_object(), "uid"), i % 2 == 0 ? "first" : "second") << i;
    const double taken = (1e9 - c.enemies[1].hp) + (1e9 - c.enemies[2].hp);
    EXPECT_NEAR(json::num(*event, "damage"), taken, 1e-3);
    EXPECT_GT(taken, 0.0);
    // Three hits each; the last, on "second", is boosted for a strike with every slot filled.
    EXPECT_NEAR((1e9 - c.enemies[1].hp) / (1e9 - c.enemies[2].hp),
                (2.0 + familiars::doc().combo_factor) / 3.0, 1e-6);
    EXPECT_DOUBLE_EQ(s.game->hit_display_delay(), 0.0) << "the staggering ends with the strike";
}

TEST(Familiars, AStrikeWithoutAnAttributeFamiliarIsPhysicalAndAKilledEnemyPassesItsTurn) {
    Striking s("wisp", "blade", "");
    s.game->combat().enemies.push_back(enemy_at("weak", 150.0, 1.0));
    s.game->combat().enemies.push_back(enemy_at("strong", 200.0));
    ASSERT_TRUE(json::flag(familiars::strike(*s.game), "ok"));
    const Dict *event = s.strike_event();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(json::text(*event, "element"), "physical");
    EXPECT_FALSE(json::flag(*event, "combo"));
    const List &points = json::list(*event, "points");
    ASSERT_EQ(int64_t(points.size()), familiars::doc().hits);
    EXPECT_EQ(json::text(points[0].as_object(), "uid"), "weak");
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_EQ(json::text(points[i].as_object(), "uid"), "strong") << i;
}

TEST(Familiars, TheTickRunsTheCooldownDownToZero) {
    Striking s("wisp", "blade", "");
    s.game->combat().familiar_cd = 1.0;
    familiars::tick(*s.game, 0.4);
    EXPECT_NEAR(s.game->combat().familiar_cd, 0.6, 1e-12);
    familiars::tick(*s.game, 5.0);
    EXPECT_DOUBLE_EQ(s.game->combat().familiar_cd, 0.0);
}

} // namespace
