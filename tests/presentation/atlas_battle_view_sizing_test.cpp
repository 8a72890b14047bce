// How the atlas view sizes and places its actors, on small manifests written in each test: the
// arena body scale and its cache, draw sizes with the boss grandeur and the compact cap, the top
// extent, the epic boss fit and lane shift, front clearances, summon slots, the bar anchor and the
// HUD tracking rule.

#include "atlas_fixture.h"

#include <gtest/gtest.h>

using namespace atlas_test;

namespace {

constexpr Vec2 TALL_VIEW{960.0f, 1600.0f}; // fill layout at scale 3

BattleSnapshot arena_fight(std::vector<SnapshotEnemy> enemies, SnapshotRect arena) {
    BattleSnapshot s = fight(std::move(enemies), true);
    s.arena_rect = arena;
    return s;
}

VisualEnvelope::Entry roster_entry(const std::string &visual, bool is_boss = false,
                                   std::string type = "normal") {
    VisualEnvelope::Entry e;
    e.id = "enemy_01";
    e.type = is_boss ? "boss" : type;
    e.boss = is_boss;
    e.visual_id = visual;
    return e;
}

} // namespace

TEST(AtlasSizing, ArenaBodyScaleCases) {
    // The skeleton's foot stands 150 cell pixels below its cell top.
    const Dict actors = Dict{{"skeleton", actor({24, 150})}};
    const SnapshotRect arena{0, 200, 960, 300}; // ground line at world y 144, top at 200 / 3
    const double top = 200.0 / 3.0;
    struct Row {
        const char *name;
        std::function<BattleSnapshot()> snapshot;
        Vec2 size;
        double scale;
        double available;
    };
    const std::vector<Row> rows = {
        {"a letterboxed view has no arena", [] { return fight({}); }, Vec2(320, 200), 1.0, 0.0},
        {"an environment-only snapshot",
         [&] {
             BattleSnapshot s = arena_fight({}, arena);
             s.environment_only = true;
             return s;
         },
         TALL_VIEW, 1.0, 0.0},
        // Without a roster every table actor counts as a boss: the boss skeleton is the tallest.
        {"no roster: every actor as a boss, 60 reserved", [&] { return arena_fight({}, arena); }, TALL_VIEW,
         (144 - top - 60) / (150 * 0.95), 144 - top - 60 + 36},
        {"a roster without a boss reserves 18",
         [&] {
             BattleSnapshot s = arena_fight({}, arena);
             s.stage_visual_envelope.roster = {roster_entry("skeleton")};
             s.stage_visual_envelope.boss_space = false;
             return s;
         },
         TALL_VIEW, (144 - top - 18) / (150 * 0.73), 144 - top - 18 + 18 * 0.6},
        {"a roster with a boss reserves 60",
         [&] {
             BattleSnapshot s = arena_fight({}, arena);
             s.stage_visual_envelope.roster = {roster_entry("skeleton")};
             s.stage_visual_envelope.boss_space = true;
             return s;
         },
         TALL_VIEW, (144 - top - 60) / (150 * 0.73), 144 - top - 60 + 36},
        {"the reference rectangle measures instead of the arena",
         [&] {
             BattleSnapshot s = arena_fight({}, arena);
             s.reference_arena_rect = SnapshotRect{0, 100, 960, 400}; // ground at 137
             return s;
         },
         TALL_VIEW, (137 - 100.0 / 3.0 - 60) / (150 * 0.95), 137 - 100.0 / 3.0 - 60 + 36},
        {"a roomy arena caps at 1",
         [&] {
             BattleSnapshot s = arena_fight({}, SnapshotRect{0, 0, 960, 1500});
             s.stage_visual_envelope.roster = {roster_entry("hound")};
             return s;
         },
         TALL_VIEW, 1.0, 390 - 18 + 18 * 0.6},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Stage stage(row.size, row.snapshot(), nullptr, actors);
        EXPECT_NEAR(stage.view->_arena_body_scale(), row.scale, 1e-9);
        EXPECT_NEAR(stage.view->arena_available(), row.available, 1e-9);
    }
}

TEST(AtlasSizing, ArenaBodyScaleIsComputedOncePerSnapshotAndFrame) {
    Stage stage(TALL_VIEW, arena_fight({}, SnapshotRect{0, 200, 960, 300}));
    Atlas &v = *stage.view;
    const double first = v._arena_body_scale();
    const int made = v.arena_scale_computations();
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(v._arena_body_scale(), first);
    EXPECT_EQ(v.arena_scale_computations(), made);
    // A new snapshot is a new key even when it holds the same record.
    v.set_snapshot(arena_fight({}, SnapshotRect{0, 200, 960, 300}));
    v._arena_body_scale();
    EXPECT_EQ(v.arena_scale_computations(), made + 1);
    // So is the next frame.
    stage.tree.step(1.0 / 60.0);
    v._arena_body_scale();
    v._arena_body_scale();
    EXPECT_EQ(v.arena_scale_computations(), made + 2);
}

TEST(AtlasSizing, DrawSizesBossGrandeurAndCompactCap) {
    // A sprite whose highest frame reaches 200 cell pixels above its feet.
    Dict tall = actor({24, 210}, std::vector<double>{0, 10, 48, 210});
    const Dict actors = Dict{{"tall", tall}};
    Stage stage(Vec2(320, 200), fight({}), nullptr, actors); // no arena: the arena body scale is 1
    Atlas &v = *stage.view;
    Enemy ordinary;
    Enemy big;
    big.boss = true;
    Enemy enlarged;
    enlarged.display_scale = 1.3;
    struct Row {
        const char *name;
        std::string actor;
        const Enemy *enemy;
        double size;
    };
    const std::vector<Row> rows = {
        {"an ordinary skeleton", "skeleton", &ordinary, 0.73},
        {"a boss skeleton has its own base", "skeleton", &big, 0.95 * 1.45},
        {"a boss guardian", "guardian", &big, 0.9 * 1.45},
        {"a boss acolyte", "acolyte", &big, 0.9 * 1.45},
        {"the bell devourer keeps its table scale", "bell_devourer", &big, 0.79 * 1.45},
        {"a display scale enlarges", "skeleton", &enlarged, 0.73 * 1.3},
        {"a name outside the tables", "nobody", &ordinary, 1.0},
        {"an uncapped tall sprite", "tall", &ordinary, 1.0},
    };
    for (const Row &row : rows)
        EXPECT_NEAR(v._actor_size(row.actor, *row.enemy), row.size, 1e-9) << row.name;
    EXPECT_DOUBLE_EQ(v._body_height("nobody", ordinary), 56.0);
    EXPECT_DOUBLE_EQ(v._body_height("hound", ordinary), 57.0 * 0.93);
    EXPECT_DOUBLE_EQ(v._actor_top("tall"), 200.0);
    EXPECT_DOUBLE_EQ(v._actor_top("skeleton"), 58.0); // no manifest entry: the default pivot
    v.compact_arena = true;
    EXPECT_DOUBLE_EQ(v._actor_size("tall", ordinary), 0.75);
    EXPECT_DOUBLE_EQ(v._actor_size("skeleton", ordinary), 0.73);
}

TEST(AtlasSizing, TopExtentOfARoster) {
    const Dict actors =
        Dict{{"tall", actor({24, 210}, std::vector<double>{0, 10, 48, 210})}, {"skeleton", actor({24, 150})}};
    Stage stage(Vec2(320, 200), fight({}), nullptr, actors);
    Atlas &v = *stage.view;
    struct Row {
        const char *name;
        std::vector<VisualEnvelope::Entry> roster;
        double extent;
    };
    const std::vector<Row> rows = {
        {"an empty roster", {}, 87.0},
        {"a tall sprite is capped at 150", {roster_entry("tall")}, 150.0},
        {"the skeleton's top times its size", {roster_entry("skeleton")}, 150 * 0.73},
        // Without a sheet of its own a fast enemy is drawn as the hound.
        {"a small actor leaves the floor", {roster_entry("runner", false, "fast")}, 87.0},
    };
    for (const Row &row : rows) {
        VisualEnvelope envelope;
        envelope.roster = row.roster;
        EXPECT_NEAR(v.stage_sprite_top_extent(envelope), row.extent, 1e-9) << row.name;
    }
    // Measuring leaves the ordinary sizes alone.
    EXPECT_DOUBLE_EQ(v._actor_size("tall", Enemy{}), 1.0);
}

TEST(AtlasSizing, EpicBossFitFloorAndLaneShift) {
    Dict giant = actor({64, 120});
    giant["epic_draw_px"] = 3.0;
    const Dict actors = Dict{{"wb_fire", giant}};
    // Arena of 1200 view pixels: the ground line lies at 936 before any shift.
    auto epic = [](double hud_bottom, double band_top) {
        BattleSnapshot s = arena_fight({boss("b", "wb_fire")}, SnapshotRect{0, 0, 960, 1200});
        s.epic_boss = true;
        s.epic_hud_bottom = hud_bottom;
        s.epic_band_top = band_top;
        return s;
    };
    struct Row {
        const char *name;
        double hud_bottom;
        double band_top;
        double fit;
        double shift;
    };
    const std::vector<Row> rows = {
        // 3 screen pixels per cell pixel at view scale 3: one world unit.
        {"no HUD bars: the whole fixed size", 0, 0, 1.0, 0},
        // The ground drops by 53 to the band (1096), still too close to the bars: the fit floors.
        {"the fit never falls below 0.4", 1000, 1100, 0.4, 53},
        // The band sits above the ground line: the ground rises by whole world units.
        {"a band above the ground raises it", 300, 700, (696.0 - 310.0) / 702.0, -80},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Stage stage(TALL_VIEW, epic(row.hud_bottom, row.band_top), nullptr, actors);
        Atlas &v = *stage.view;
        EXPECT_NEAR(v.epic_fit(), row.fit, 1e-9);
        EXPECT_DOUBLE_EQ(v.epic_applied(), row.shift);
        EXPECT_FLOAT_EQ(v.lane_offset(), float(156 + row.shift));
        Enemy b;
        b.boss = true;
        b.visual_id = "wb_fire";
        EXPECT_NEAR(v._actor_size("wb_fire", b), row.fit, 1e-9);
        EXPECT_NEAR(v._epic_fixed_size("wb_fire", true), 1.0, 1e-9);
        // Taking the same snapshot again changes nothing.
        v.set_snapshot(epic(row.hud_bottom, row.band_top));
        EXPECT_DOUBLE_EQ(v.epic_applied(), row.shift);
    }
}

TEST(AtlasSizing, FrontClearanceByFrontage) {
    // The skeleton's visible body reaches 64 cell pixels in front of its feet.
    const Dict actors =
        Dict{{"skeleton", actor({24, 58}, std::vector<double>{-40, 0, 40, 58})}, {"hound", actor({24, 58})}};
    Stage stage(Vec2(320, 200), fight({}), nullptr, actors);
    Atlas &v = *stage.view;
    auto probe = [](double frontage, bool is_boss = false, bool terminal = false,
                    std::string visual = "skeleton") {
        Enemy e;
        e.visual_id = visual;
        e.contact_frontage = frontage;
        e.boss = is_boss;
        e.terminal = terminal;
        return e;
    };
    const double reach = 64 * 0.73;
    struct Row {
        const char *name;
        Enemy enemy;
        double clearance;
    };
    const std::vector<Row> rows = {
        {"a frontage of 29 is pushed clear of the hero", probe(29), reach + 22 + 4 - 58 * 300.0 / 340.0},
        {"a frontage of 60 needs nothing", probe(60), 0.0},
        {"bosses stand by their own rule", probe(29, true), 0.0},
        {"terminal enemies too", probe(29, false, true), 0.0},
        {"without idle bounds the body adds nothing", probe(29, false, false, "hound"), 0.0},
    };
    for (const Row &row : rows)
        EXPECT_NEAR(v._front_clearance(row.enemy), row.clearance, 1e-4) << row.name;
}

TEST(AtlasSizing, SummonsTakeFreeSlotsAndTheRestWaitFarAway) {
    auto summon = [](const std::string &uid, double x, double hp = 10.0) {
        SnapshotEnemy e = view_probe::foe(uid, x, 160.0, hp);
        e.enemy.summoned = true;
        return e;
    };
    // Hero at 114: two slots of 41.2 fit between its front and the HUD edge.
    BattleSnapshot s = fight({summon("s1", 200), summon("s2", 210), summon("s3", 220)});
    s.hero.position = Point{130.0, 160.0};
    Stage stage(Vec2(320, 200), s);
    Atlas &v = *stage.view;
    auto x_of = [&v](const std::string &key) { return v._render_position(key, Vec2()).x; };
    EXPECT_LT(x_of("enemy:s1"), 400.0f);
    EXPECT_LT(x_of("enemy:s2"), 400.0f);
    EXPECT_GT(x_of("enemy:s3"), 4000.0f);
    EXPECT_EQ(v.summon_slot("enemy:s1"), 0);
    EXPECT_EQ(v.summon_slot("enemy:s2"), 1);
    EXPECT_EQ(v.summon_slot("enemy:s3"), -1);
    // The first falls: the waiting summon takes its slot, the second keeps its own.
    s.enemies[0].enemy.hp = 0.0;
    v.set_snapshot(s);
    EXPECT_LT(x_of("enemy:s3"), 400.0f);
    EXPECT_EQ(v.summon_slot("enemy:s3"), 0);
    EXPECT_EQ(v.summon_slot("enemy:s2"), 1);
    EXPECT_EQ(v.summon_slot("enemy:s1"), -2);
}

TEST(AtlasSizing, LocalBarAnchorAndHudTracking) {
    const Dict actors = Dict{{"skeleton", actor({24, 58}, std::vector<double>{-40, 0, 40, 58})}};
    Stage stage(Vec2(320, 200), fight({}), nullptr, actors);
    Atlas &v = *stage.view;
    Enemy plain;
    EXPECT_EQ(v._enemy_bar_offset("hound", plain), Vec2(-11, 6)); // no bounds: under the foot
    // The visible body is centred 24 cell pixels behind the foot: 17.5 world units, rounded.
    EXPECT_EQ(v._enemy_bar_offset("skeleton", plain), Vec2(-11 - 18, 6));

    auto terminal = [](const std::string &uid, double hp = 10.0) {
        SnapshotEnemy e = view_probe::foe(uid, 200, 160, hp);
        e.enemy.terminal = true;
        return e;
    };
    SnapshotEnemy big = boss("b", "skeleton");
    SnapshotEnemy suppressed = enemy("q", "skeleton");
    suppressed.suppress_local_hp = true;
    struct Row {
        const char *name;
        std::vector<SnapshotEnemy> enemies;
        EncounterPhase phase;
        bool tracked;
    };
    const std::vector<Row> rows = {
        {"a boss", {big}, EncounterPhase::Wave, true},
        {"a suppressed bar", {suppressed}, EncounterPhase::Wave, true},
        {"an ordinary enemy", {enemy("e", "skeleton")}, EncounterPhase::Terminal, false},
        {"the only terminal enemy in the terminal phase",
         {terminal("t1"), terminal("t2", 0.0)},
         EncounterPhase::Terminal,
         true},
        {"two terminal enemies alive", {terminal("t1"), terminal("t2")}, EncounterPhase::Terminal, false},
        {"a terminal enemy outside the phase", {terminal("t1")}, EncounterPhase::Wave, false},
    };
    for (const Row &row : rows) {
        BattleSnapshot s = fight(row.enemies);
        s.encounter_phase = row.phase;
        v.set_snapshot(s);
        EXPECT_EQ(v._hud_tracked(v.snapshot().enemies[0]), row.tracked) << row.name;
    }
}

TEST(AtlasSizing, StageOffsetsStandBossesAtTheArenaShareAndAreShared) {
    // Hero at 79; an ordinary stop 51.2 in front of it; the stand point at 0.72 of the arena: 230.4.
    SnapshotEnemy big = boss("b", "skeleton", 120);
    SnapshotEnemy first = enemy("g1", "skeleton", 130);
    first.enemy.display_scale = 1.3;
    SnapshotEnemy second = enemy("g2", "skeleton", 140);
    second.enemy.display_scale = 1.3;
    second.enemy.contact_frontage = 60; // alone it would stand 27 units nearer
    BattleSnapshot s = arena_fight({big, first, second}, SnapshotRect{0, 200, 960, 1000});
    Stage stage(TALL_VIEW, s);
    Atlas &v = *stage.view;
    const double stop = 79 + 58 * 300.0 / 340.0;
    EXPECT_NEAR(v._stage_offset("enemy:b", big.enemy), 230.4 - stop, 1e-4);
    EXPECT_NEAR(v._stage_offset("enemy:g1", first.enemy), 230.4 - stop, 1e-4);
    EXPECT_NEAR(v._stage_offset("enemy:g2", second.enemy), 230.4 - stop, 1e-4);
    EXPECT_DOUBLE_EQ(v._stage_offset("enemy:e", enemy("e", "skeleton").enemy), 0.0);
    // Kept through a new layout of a wider arena; worked out again once its enemy has left.
    v.set_size(Vec2(990, 1600));
    s.arena_rect = SnapshotRect{0, 200, 990, 1000};
    v.set_snapshot(s);
    EXPECT_NEAR(v._stage_offset("enemy:b", big.enemy), 230.4 - stop, 1e-4);
    s.enemies = {first, second};
    v.set_snapshot(s);
    s.enemies = {big};
    v.set_snapshot(s);
    EXPECT_NEAR(v._stage_offset("enemy:b", big.enemy), 990 * 0.72 / 3 - stop, 1e-4);
}
