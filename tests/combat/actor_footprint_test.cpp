/*
 * Checks how much ground an actor takes up in a fight, and two small combat factors of the hero. A
 * small hand-made set of tables feeds the width, spacing, reach and art name rules, so their
 * expected numbers don't move with the shipped art. A separate test then confirms that the shipped
 * tables cover the bodies those rules fall back to.
 */
#include "combat/actor_footprint.h"
#include "combat/art_metrics.h"
#include "combat/supplemental_skill_runtime.h"
#include "game/content_db.h"
#include "support/combat_content.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <optional>

using namespace test_support;
namespace af = actor_footprint;

namespace {

// The wraith is left out on purpose of the tests below, which need a visual id that has no entry
// here.
af::Tables test_tables() {
    af::Tables t;
    t.body_heights = {{"skeleton", 85.0}, {"hound", 57.0}, {"kilnlord", 152.0}, {"vigil_shard", 87.0}};
    t.actor_scales = {{"skeleton", 0.73}, {"hound", 0.93}, {"kilnlord", 0.95}, {"vigil_shard", 0.85}};
    t.reach_px = {{"kilnlord", 40.0}};
    return t;
}

} // namespace

// Width is body height x actor scale x 0.68 for a plain actor: 85 x 0.73 x 0.68 = 42.19. A boss is
// 1.45 times wider, and a display scale counts only above 1. Spacing is half the sum of two
// widths, (42.19 + 36.05) / 2 = 39.12, unless the given minimum is larger.
TEST(ActorFootprint, WidthsSpacingAndReach) {
    const af::Tables t = test_tables();
    // Empty tables fall back to height 56 and scale 1, so the hound's width becomes 56 x 0.68 =
    // 38.08.
    const af::Tables unreadable;
    const Enemy unknown_normal = enemy_from(Dict{{"visual_id", "wraith"}, {"type", "normal"}});
    const Enemy hound = enemy_from(Dict{{"visual_id", "hound"}});
    const Enemy kilnlord = enemy_from(Dict{{"visual_id", "kilnlord"}, {"boss", true}});
    const Enemy shard = enemy_from(Dict{{"visual_id", "vigil_shard"}});
    const Enemy leader_big = enemy_from(Dict{{"visual_id", "skeleton"}, {"display_scale", 1.3}});
    const Enemy leader_small = enemy_from(Dict{{"visual_id", "skeleton"}, {"display_scale", 0.8}});
    struct Row {
        const char *name;
        double value;
        double expected;
    };
    const std::vector<Row> rows = {
        {"unknown normal is a skeleton", af::width_world(t, unknown_normal), 42.19},
        {"skeleton next to a hound", af::spacing(t, unknown_normal, hound), 39.12},
        {"a larger minimum wins", af::spacing(t, unknown_normal, hound, 45.0), 45.0},
        {"boss grandeur", af::width_world(t, kilnlord), 142.38},
        {"width override", af::width_world(t, shard), 79.62},
        {"display scale enlarges", af::width_world(t, leader_big), 54.85},
        {"display scale never shrinks", af::width_world(t, leader_small), 42.19},
        {"no foot reach entry", af::front_world(t, hound), 0.0},
        {"foot reach of a boss", af::front_world(t, kilnlord), 40.0 * 0.95 * 1.45 * 340.0 / 300.0},
        {"tables unreadable", af::width_world(unreadable, hound), 38.08},
        {"tables unreadable, no reach", af::front_world(unreadable, kilnlord), 0.0},
    };
    for (const Row &row : rows)
        EXPECT_NEAR(row.value, row.expected, 0.005) << row.name;
}

// A visual id counts only when the tables know it; next come the fallback enemy id, the type and
// then the role. The fallback names are not looked up: "guardian" is returned although these
// tables have no such row.
TEST(ActorFootprint, ArtNameFallsBackByIdThenRole) {
    const af::Tables t = test_tables();
    struct Row {
        Dict enemy;
        const char *art;
    };
    const std::vector<Row> rows = {
        {Dict{{"visual_id", "hound"}, {"fallback_enemy_id", "enemy_04"}}, "hound"},
        {Dict{{"visual_id", "wraith"}, {"fallback_enemy_id", "enemy_02"}}, "hound"},
        {Dict{{"fallback_enemy_id", "enemy_03"}}, "guardian"},
        {Dict{{"fallback_enemy_id", "enemy_04"}}, "acolyte"},
        {Dict{{"fallback_enemy_id", "enemy_09"}}, "skeleton"},
        {Dict{{"type", "fast"}}, "hound"},
        {Dict{{"role", "tank"}}, "guardian"},
        {Dict{{"type", "ranged"}, {"role", "tank"}}, "acolyte"},
        {Dict{{"role", "ranged_caster"}}, "acolyte"},
        {Dict{{"type", "boss"}}, "skeleton"},
        {Dict{}, "skeleton"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(af::art_name(t, enemy_from(row.enemy)), row.art) << json::print(Value(row.enemy)).text;
}

TEST(ActorFootprint, ShippedTablesHoldTheFourBodies) {
    for (const char *name : {"skeleton", "hound", "guardian", "acolyte"}) {
        EXPECT_TRUE(art_metrics::BODY_HEIGHTS().count(name)) << name;
        EXPECT_TRUE(art_metrics::ACTOR_SCALES().count(name)) << name;
    }
    EXPECT_DOUBLE_EQ(art_metrics::BODY_HEIGHTS().at("guardian"), 89.0);
    EXPECT_DOUBLE_EQ(art_metrics::ACTOR_SCALES().at("hound"), 0.93);
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    // The ContentDB is a temporary that ends with this statement, so the returned tables must stay
    // usable without it.
    auto tables = af::tables(ContentDB(shipped));
    for (const char *name : {"skeleton", "hound", "guardian", "acolyte"})
        EXPECT_TRUE(tables->reach_px.count(name)) << name;
}

TEST(SupplementalSkills, WalkingFactorAndAttackSpeedFloor) {
    CombatGame cg;
    GameState &g = cg.g();
    EXPECT_DOUBLE_EQ(supplemental_skill_runtime::move_multiplier(g), 1.0);
    // An attack speed below 0.01 is raised to 0.01, zero and negative values included. The nullopt
    // row leaves the field as a default HeroStats has it.
    const std::vector<std::pair<std::optional<double>, double>> rows = {
        {0.0, 0.01}, {-3.0, 0.01}, {0.004, 0.01}, {2.5, 2.5}, {std::nullopt, 0.01}};
    for (const auto &[stat, expected] : rows) {
        // Stats start afresh for each row; otherwise the last one would still read the 2.5 set
        // before it.
        GameProbe(g).stats() = HeroStats{};
        if (stat)
            GameProbe(g).stats()->attack_speed = *stat;
        EXPECT_DOUBLE_EQ(supplemental_skill_runtime::attack_speed(g), expected);
    }
}
