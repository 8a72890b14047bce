// The battle snapshot of a fight laid out by hand: every key of its record with the value the view
// reads, the enemy additions and the telegraph fields with their fallbacks, and a record from
// another producer read back with the defaults of what it leaves out.

#include "combat/battle_snapshot.h"
#include "support/combat_content.h"

#include <gtest/gtest.h>

#include <functional>

using namespace test_support;

namespace {

// The combat catalogue with a boss that has a second phase and one that has none.
void phase_bosses(fixture::Root &root) {
    // Each new boss starts as a copy of the first one, so it has the fields a boss row needs and
    // differs only in what is set here. The front is read again after each append, because growing
    // the list may move its elements.
    List &bosses = root.doc("data/bosses.json")["bosses"].as_array();
    Dict two = bosses.front().as_object();
    two["id"] = "boss_two";
    two["phase_two_interval_multiplier"] = 0.75;
    two["phase_two_health_fraction"] = 0.4;
    bosses.emplace_back(two);
    // No health fraction is set for this boss; the enemy additions test expects a half to be used
    // for it.
    Dict half = bosses.front().as_object();
    half["id"] = "boss_half";
    half["phase_two_interval_multiplier"] = 0.8;
    bosses.emplace_back(half);
    Dict one = bosses.front().as_object();
    one["id"] = "boss_one";
    // A multiplier of 1 leaves the attack interval unchanged, and the snapshot treats that as
    // having no second phase.
    one["phase_two_interval_multiplier"] = 1.0;
    bosses.emplace_back(one);
}

// Health defaults to 50 of 100, so a test that sets hp alone can read it as a percentage. The type
// is left for the caller to set.
Enemy enemy(const char *uid, const char *id, double hp = 50.0, double max_hp = 100.0) {
    Enemy e;
    e.uid = uid;
    e.id = id;
    e.hp = hp;
    e.max_hp = max_hp;
    e.position = {240.0, 160.0};
    return e;
}

} // namespace

TEST(BattleSnapshot, EveryKeyOfTheRecordFromAFightLaidOutByHand) {
    CombatGame cg(phase_bosses);
    GameState &g = cg.g();
    CombatState &c = g.combat();
    // The fight is started before the fields are set by hand, so nothing it initialises can
    // overwrite them. It also gives the record's "phase" of fighting, which is separate from the
    // "encounter_phase" that enter sets on the next line.
    c.start_fight();
    c.enter(EncounterPhase::Travel);
    c.stage = 3;
    c.hero_hp = 80.0;
    c.hero_max_hp = 120.0;
    c.focus = 40.0;
    c.hero_action = HeroAction::Move;
    c.hero_position = {130.0, 160.0};
    c.shield = 5.0;
    c.camera_offset = {42.0, 0.0};
    c.route_distance = 42.0;
    c.travel_progress = 0.25;
    c.terminal_kind = TerminalKind::Boss;
    c.minion = Dict{{"hp", 10.0}, {"max_hp", 20.0}, {"time", 3.0}};
    c.enemies = {enemy("e1", "enemy_01"), enemy("e2", "enemy_02")};
    // Only two settings are touched. The record is also expected to show screen_shake,
    // damage_numbers and abbreviate_large_numbers as true, which are not set here.
    json::rec_mut(g.state(), "settings")["low_effects"] = true;
    json::rec_mut(g.state(), "settings")["vibration"] = true;

    // The scene carries what the caller knows about the screen, such as rectangles and the region
    // shown, while build takes the fight itself from the game state.
    SnapshotScene scene;
    scene.terminal_visual = "guardian";
    scene.region_id = "region_02";
    scene.hero_buffs = {"attack"};
    scene.arena_rect = SnapshotRect{0, 100, 720, 900};
    scene.reference_arena_rect = SnapshotRect{0, 100, 720, 480};
    scene.boss_hud_rect = SnapshotRect{0, 100, 568, 104};
    scene.boss_time_remaining = 17;
    const Dict record = to_json(battle_snapshot::build(g, scene));

    // Rectangles are written as nested position and size records, not as four numbers in a list; a
    // list in their place is read back as no rectangle.
    auto rect = [](double x, double y, double w, double h) {
        return Value(Dict{{"position", Dict{{"x", x}, {"y", y}}}, {"size", Dict{{"x", w}, {"y", h}}}});
    };
    struct Row {
        const char *key;
        Value want;
    };
    // Keys that nothing above sets are listed too, so a changed default fails here. The
    // boss_telegraph is empty because no attack is winding up, and travel is active because the
    // encounter phase is Travel.
    const Row rows[] = {
        {"phase", "fighting"},
        {"stage", 3},
        {"terminal_visual", "guardian"},
        {"region_id", "region_02"},
        {"fallback_region_id", Value(json::text(*cg.data->stage(3), "region_id"))},
        {"epic_boss", false},
        {"stage_visual_envelope", Dict{{"roster", List{}}, {"boss_space", false}}},
        {"boss_telegraph", Dict{}},
        {"low_effects", true},
        {"screen_shake", true},
        {"vibration", true},
        {"hero_buffs", List{"attack"}},
        {"damage_numbers", true},
        {"abbreviate_large_numbers", true},
        {"camera_offset", Dict{{"x", 42.0}, {"y", 0.0}}},
        {"route_distance", 42.0},
        {"encounter_phase", "travel"},
        {"terminal_kind", "boss"},
        {"fill_viewport", true},
        {"environment_only", false},
        {"arena_rect", rect(0, 100, 720, 900)},
        {"reference_arena_rect", rect(0, 100, 720, 480)},
        {"boss_hud_rect", rect(0, 100, 568, 104)},
        {"epic_hud_bottom", 0.0},
        {"epic_band_top", 0.0},
        {"boss_time_remaining", 17},
        {"custom_encounter_hud", true},
        {"hide_player_resource_bars", false},
        {"travel", Dict{{"active", true}, {"progress", 0.25}}},
        {"minion", Dict{{"hp", 10.0}, {"max_hp", 20.0}, {"time", 3.0}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        const Value *got = record.if_contains(row.key);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, row.want) << json::print(*got).text;
    }
    // The hero comes from the game state's own description of it.
    const Dict &hero = json::rec(record, "hero");
    const Dict described = g.hero_snapshot();
    // Checked in one direction: whatever the game state describes must be in the record unchanged,
    // while the record's hero may hold further keys.
    for (const auto &[key, value] : described) {
        SCOPED_TRACE(std::string(key));
        ASSERT_TRUE(hero.contains(key));
        EXPECT_EQ(hero.at(key), value);
    }
    EXPECT_EQ(json::num(hero, "hp"), 80.0);
    // The fight's focus is written under the key "mana", so the 40 set above comes back here.
    EXPECT_EQ(json::num(hero, "mana"), 40.0);
    EXPECT_EQ(json::text(hero, "action"), "move");
    // Enemies in their order, as the fight keeps them.
    const List &enemies = json::list(record, "enemies");
    ASSERT_EQ(enemies.size(), 2u);
    EXPECT_EQ(json::text(enemies[0].as_object(), "uid"), "e1");
    EXPECT_EQ(json::text(enemies[1].as_object(), "uid"), "e2");
    EXPECT_EQ(json::rec(enemies[1].as_object(), "position"), (Dict{{"x", 240.0}, {"y", 160.0}}));
    // A stage the content has no row for shows the first region.
    c.stage = 0;
    // Because c refers to the game's own combat state, the new stage is seen by this second build.
    // The region set in the scene does not affect the fallback.
    EXPECT_EQ(battle_snapshot::build(g, scene).fallback_region_id, "region_01");
}

TEST(BattleSnapshot, EnemyAdditionsAndTheirFallbacks) {
    CombatGame cg(phase_bosses);
    const ContentDB *db = cg.data.get();
    struct Row {
        const char *name;
        // Applied to a plain enemy_01 with 50 of 100 health, so each row states only how it
        // differs.
        std::function<void(Enemy &)> make;
        std::string type;
        bool region_boss;
        // No value means that the record must leave the key out, not write a zero or null.
        std::optional<int64_t> boss_phase;
    };
    const Row rows[] = {
        {"its own type", [](Enemy &e) { e.type = EnemyKind::Tank; }, "tank", false, std::nullopt},
        {"the role of its definition", [](Enemy &e) { e.id = "enemy_02"; }, "fast", false, std::nullopt},
        {"no definition", [](Enemy &e) { e.id = "nobody"; }, "normal", false, std::nullopt},
        {"a region boss by its terminal kind", [](Enemy &e) { e.terminal_kind = TerminalKind::RegionBoss; },
         "normal", true, std::nullopt},
        {"its own region boss flag", [](Enemy &e) { e.region_boss = true; }, "normal", true, std::nullopt},
        {"a boss without a second phase",
         [](Enemy &e) {
             e.id = "boss_one";
             e.boss = true;
             e.type = EnemyKind::Boss;
             // With 1 of 100 health this boss is under whatever fraction might apply, so the
             // missing phase is due to its multiplier of 1.
             e.hp = 1.0;
         },
         "boss", false, std::nullopt},
        {"a boss above its phase-two health",
         [](Enemy &e) {
             e.id = "boss_two";
             e.boss = true;
             e.type = EnemyKind::Boss;
             // Exactly 40 of 100 equals the fraction of 0.4 and still counts as phase one; 39 is
             // the first whole value in phase two.
             e.hp = 40.0;
         },
         "boss", false, 1},
        {"a boss below its phase-two health",
         [](Enemy &e) {
             e.id = "boss_two";
             e.boss = true;
             e.type = EnemyKind::Boss;
             e.hp = 39.0;
         },
         "boss", false, 2},
        {"the phase-two fraction a half when missing",
         [](Enemy &e) {
             e.id = "boss_half";
             e.boss = true;
             e.type = EnemyKind::Boss;
             // Just under the assumed half: 49 / 100 = 0.49.
             e.hp = 49.0;
         },
         "boss", false, 2},
        {"a second-phase id on no boss", [](Enemy &e) { e.id = "boss_two"; }, "normal", false, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Enemy e = enemy("e1", "enemy_01", 50.0, 100.0);
        // With no type of its own the enemy takes the role from its definition, and "normal" when
        // there is no definition.
        e.type = EnemyKind::None;
        // Runs after the type is cleared, so a row that sets a type keeps it.
        row.make(e);
        const SnapshotEnemy entry = battle_snapshot::enemy_entry(db, e);
        EXPECT_EQ(text_of(entry.enemy.type), row.type);
        EXPECT_EQ(entry.enemy.region_boss, row.region_boss);
        EXPECT_EQ(entry.boss_phase, row.boss_phase);
        const Dict record = to_json(entry);
        EXPECT_EQ(json::text(record, "type"), row.type);
        EXPECT_EQ(json::flag(record, "region_boss"), row.region_boss);
        // Presence of the key is compared, since reading a missing number would hide the
        // difference.
        EXPECT_EQ(record.contains("boss_phase"), row.boss_phase.has_value());
        EXPECT_EQ(json::flag(record, "boss"), e.boss);
    }
}

// Progress is 1 - remaining / duration, with the duration taken as at least 0.1. So 0.5 left of
// 2.0 gives 0.75, and 0.05 left of 0 gives 1 - 0.05 / 0.1 = 0.5. It is not held at zero: 1.5 left
// of 1.0 gives -0.5.
TEST(BattleSnapshot, TelegraphLabelAndProgress) {
    struct Row {
        const char *name;
        std::string label;
        double duration, remaining;
        std::string want_label;
        double want_progress;
    };
    const Row rows[] = {
        {"its own label", "Bell Collapse", 2.0, 0.5, "Bell Collapse", 0.75},
        {"no label", "", 2.0, 2.0, "INCOMING ATTACK", 0.0},
        {"longer than its wind-up", "", 1.0, 1.5, "INCOMING ATTACK", -0.5},
        {"a wind-up too short to divide by", "", 0.0, 0.05, "INCOMING ATTACK", 0.5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BossTelegraph t;
        // Without this flag the result would be an empty telegraph, as the last check shows.
        t.active = true;
        t.label = row.label;
        t.duration = row.duration;
        t.remaining = row.remaining;
        t.pattern_id = "p1";
        const BossTelegraph shown = battle_snapshot::telegraph_of(t);
        EXPECT_TRUE(shown.active);
        EXPECT_EQ(shown.label, row.want_label);
        EXPECT_NEAR(shown.progress, row.want_progress, 1e-9);
        EXPECT_EQ(shown.pattern_id, "p1");
    }
    // No attack winding up: an empty record.
    EXPECT_EQ(to_json(battle_snapshot::telegraph_of(BossTelegraph{})), Dict{});
}

// Reading must accept a record with missing or misshapen parts. Most of the cases concern the
// difference between a value that is absent and one that is present but zero.
TEST(BattleSnapshot, ARecordFromAnotherProducerTakesTheDefaults) {
    const BattleSnapshot empty = battle_snapshot_from(Dict{});
    EXPECT_EQ(empty, BattleSnapshot{});
    EXPECT_FALSE(empty.camera_offset);
    EXPECT_FALSE(empty.arena_rect);
    // These two flags default to true, so a reader that treated missing flags as false would
    // switch them off.
    EXPECT_TRUE(empty.damage_numbers);
    EXPECT_TRUE(empty.screen_shake);
    EXPECT_FALSE(empty.hero.position);

    struct Row {
        const char *name;
        Dict record;
        std::function<void(const BattleSnapshot &)> check;
    };
    const Row rows[] = {
        {"a camera offset as a bare number", Dict{{"camera_offset", 12}},
         [](const BattleSnapshot &s) {
             // A bare number still counts as an offset being given, but its 12 is not used as x:
             // the point is zero. A hero position of the wrong kind is instead left absent.
             ASSERT_TRUE(s.camera_offset);
             EXPECT_EQ(*s.camera_offset, (Point{0.0, 0.0}));
         }},
        {"a camera offset as a pair", Dict{{"camera_offset", List{30, 1}}},
         [](const BattleSnapshot &s) {
             EXPECT_EQ(*s.camera_offset, (Point{30.0, 1.0}));
         }},
        {"a hero position as a list", Dict{{"hero", Dict{{"position", List{100, 150, 9}}}}},
         [](const BattleSnapshot &s) {
             // The first two entries are x and y; the extra 9 is ignored.
             EXPECT_EQ(*s.hero.position, (Point{100.0, 150.0}));
         }},
        {"a hero position as text", Dict{{"hero", Dict{{"position", "here"}}}},
         [](const BattleSnapshot &s) { EXPECT_FALSE(s.hero.position); }},
        {"an arena that is no rectangle", Dict{{"arena_rect", List{0, 0, 10, 10}}},
         [](const BattleSnapshot &s) { EXPECT_FALSE(s.arena_rect); }},
        {"an enemy that is no record, and one without a position or region flag",
         Dict{{"enemies", List{"junk", Dict{{"uid", "e4"}, {"boss", true}}}}},
         [](const BattleSnapshot &s) {
             // The junk entry keeps its place instead of being dropped, so indexes still match the
             // source list, and its record flag tells it apart.
             ASSERT_EQ(s.enemies.size(), 2u);
             EXPECT_FALSE(s.enemies[0].record);
             EXPECT_TRUE(s.enemies[1].record);
             EXPECT_FALSE(s.enemies[1].has_position);
             EXPECT_FALSE(s.enemies[1].has_region_boss);
             EXPECT_TRUE(s.enemies[1].enemy.boss);
         }},
        {"an encounter phase", Dict{{"encounter_phase", "terminal"}},
         [](const BattleSnapshot &s) { EXPECT_EQ(s.encounter_phase, EncounterPhase::Terminal); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // An ASSERT that fails inside a check returns from that lambda only, so the remaining rows
        // still run.
        row.check(battle_snapshot_from(row.record));
    }
}

// The trip through to_json and battle_snapshot_from must lose nothing. A field added to the
// snapshot needs handling in both, and is tested here only if the fight or scene below gives it a
// value other than its default.
TEST(BattleSnapshot, ABuiltSnapshotReadsBackFromItsRecord) {
    CombatGame cg(phase_bosses);
    GameState &g = cg.g();
    g.combat().start_fight();
    g.combat().enter(EncounterPhase::Terminal);
    // 30 of 100 is under boss_two's 0.4, so the entry carries phase two through the trip.
    Enemy boss = enemy("e9", "boss_two", 30.0, 100.0);
    boss.boss = true;
    boss.type = EnemyKind::Boss;
    g.combat().enemies = {enemy("e1", "enemy_03"), boss};
    g.combat().boss_telegraph.active = true;
    g.combat().boss_telegraph.duration = 2.0;
    g.combat().boss_telegraph.remaining = 1.0;
    SnapshotScene scene;
    // Four different numbers, so swapped coordinates or sides would show in the comparison.
    scene.arena_rect = SnapshotRect{1, 2, 3, 4};
    scene.stage_visual_envelope.roster.push_back({"enemy_03", "tank", false, "guardian", ""});
    scene.stage_visual_envelope.boss_space = true;
    const BattleSnapshot built = battle_snapshot::build(g, scene);
    EXPECT_EQ(battle_snapshot_from(to_json(built)), built);
}
