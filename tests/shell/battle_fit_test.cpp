// Where the fight shows and how the battle page fits a screen, on headless games of two phone
// sizes: the arena rectangles of the snapshot, the fit pass (the strip by route, the compact arena,
// AUTO and QUIT at the arena's edges, the header's touch targets) and its scheduler, and the enemy
// the encounter gauges show, a wave run's bar among it.

#include "engine/tree.h"
#include "game/game_state.h"
#include "presentation/atlas_battle_view.h"
#include "shell/main_screen.h"
#include "sized_run.h"
#include "support/screen_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using sized_run::Phone;

constexpr Vec2i PHONES[] = {{720, 1280}, {1080, 1920}};

Rect2 canvas(const Control &c) {
    return Rect2(c.global_position(), c.size());
}

std::string text_of(Vec2i size) {
    return std::to_string(size.x) + "x" + std::to_string(size.y);
}

TEST(ArenaRects, TheBattlePageShowsTheFightWhereArenaAndHostOverlap) {
    for (Vec2i phone : PHONES) {
        SCOPED_TRACE(text_of(phone));
        Phone run(phone);
        MainScreen &screen = run.screen();
        auto *arena = run.find("CombatArena");
        auto *host = run.find("FixedBattleHost");
        ASSERT_TRUE(arena && host);
        // A host shorter than the arena: only the overlap is the fight's.
        host->set_size({host->size().x, arena->size().y - 200});
        ASSERT_GT(arena->size().y, host->size().y);
        const Rect2 got = screen._combat_arena_rect();
        Rect2 want = canvas(*arena).intersection(canvas(*host));
        want.position -= screen.battle_view()->global_position();
        EXPECT_EQ(got.position, want.position);
        EXPECT_EQ(got.size, want.size);
        EXPECT_LT(got.size.y, arena->size().y);
        // On the battle page the reference rectangle is the arena rectangle.
        EXPECT_EQ(screen._combat_reference_arena_rect().size, got.size);

        // The boss panel's rectangle: the arena's corner, 152 less than its width, 104 tall; a
        // narrow arena leaves it without width.
        Rect2 boss = screen._combat_boss_hud_rect();
        EXPECT_FLOAT_EQ(boss.size.x, arena->size().x - 152);
        EXPECT_FLOAT_EQ(boss.size.y, 104);
        arena->set_size({140, arena->size().y});
        boss = screen._combat_boss_hud_rect();
        EXPECT_FLOAT_EQ(boss.size.x, 0);
    }
}

TEST(ArenaRects, TheStripRemembersHowTallTheFightLookedOnTheBattlePage) {
    Phone run({720, 1280});
    MainScreen &screen = run.screen();
    const float viewport = run.tree().platform().view_size().y;
    EXPECT_DOUBLE_EQ(screen.context_body_height_fraction(), 0.38);
    // An empty battle arena when leaving keeps the fraction.
    const Vec2 arena_size = run.find("CombatArena")->size();
    run.find("CombatArena")->set_size({0, 0});
    screen._navigate(1);
    run.frames(2);
    EXPECT_DOUBLE_EQ(screen.context_body_height_fraction(), 0.38);
    Rect2 strip = canvas(*run.find("PersistentBattleContext"));
    strip.position -= screen.battle_view()->global_position();
    Rect2 reference = screen._combat_reference_arena_rect();
    EXPECT_EQ(reference.position, strip.position);
    EXPECT_FLOAT_EQ(reference.size.x, strip.size.x);
    EXPECT_NEAR(reference.size.y, viewport * 0.38f, 0.01);
    EXPECT_FLOAT_EQ(screen._combat_arena_rect().size.y, strip.size.y);

    // Back on the battle page and away again: the gear page's fight is as tall as the battle's.
    screen._navigate(0);
    run.frames(2);
    // The page comes back from the cache as it was parked.
    run.find("CombatArena")->set_size(arena_size);
    const float battle_height = screen._combat_arena_rect().size.y;
    ASSERT_GT(battle_height, 0);
    screen._navigate(1);
    run.frames(2);
    EXPECT_NEAR(screen.context_body_height_fraction(), battle_height / viewport, 1e-6);
    EXPECT_NEAR(screen._combat_reference_arena_rect().size.y, battle_height, 0.01);
    // Off the battle page there is no boss panel and no epic band.
    EXPECT_TRUE(screen._combat_boss_hud_rect().empty());
    EXPECT_EQ(screen._combat_epic_hud_bottom(), 0.0);
    EXPECT_EQ(screen._combat_epic_band_top(), 0.0);
}

TEST(ArenaRects, NoEpicFieldsInAFieldFightAndTheBossClockNeverNegative) {
    Phone run({720, 1280});
    MainScreen &screen = run.screen();
    GameState &game = run.game();
    EXPECT_EQ(screen._combat_epic_hud_bottom(), 0.0);
    EXPECT_EQ(screen._combat_epic_band_top(), 0.0);

    const double limit = game.stage_boss_time_limit();
    ASSERT_GT(limit, 1.0);
    struct Row {
        double elapsed;
        int64_t left;
    };
    for (Row row :
         {Row{limit - 0.8, 1}, Row{limit, 0}, Row{limit + 5, 0}, Row{0, int64_t(std::ceil(limit))}}) {
        SCOPED_TRACE(row.elapsed);
        game.combat().terminal_elapsed = row.elapsed;
        EXPECT_EQ(screen._boss_time_remaining(), row.left);
    }
}

TEST(BattleFit, AutoAndQuitSitAtTheArenaEdgesAtEveryScale) {
    struct Row {
        Vec2i phone;
        float target; // 48 screen pixels in canvas units
    };
    // The canvas is 720 units wide: 360 pixels make 48 pixels 96 units.
    for (Row row : {Row{{720, 1280}, 48}, Row{{1080, 1920}, 32}, Row{{360, 640}, 96}}) {
        SCOPED_TRACE(text_of(row.phone));
        Phone run(row.phone);
        MainScreen &screen = run.screen();
        EXPECT_FLOAT_EQ(screen._touch_target(), row.target);
        auto *arena = run.find("CombatArena");
        auto *host = run.find("FixedBattleHost");
        auto *automatic = run.find("AutoSkills");
        auto *quit = run.find("QuitEncounter");
        ASSERT_TRUE(arena && host && automatic && quit);
        ScreenProbe(screen).snapshot_timer() = 0;
        screen._fit_battle_layout();
        EXPECT_EQ(ScreenProbe(screen).snapshot_timer(), 1.0);
        run.frames(1);

        const float side = automatic->custom_minimum_size().x;
        EXPECT_GE(side, std::max(64.0f, row.target));
        EXPECT_EQ(automatic->custom_minimum_size().y, side);
        const Rect2 shown = canvas(*arena).intersection(canvas(*host));
        const Rect2 a = canvas(*automatic);
        EXPECT_NEAR(a.right(), shown.right() - 6, 0.01);
        EXPECT_NEAR(a.bottom(), shown.bottom() - 6, 0.01);
        EXPECT_GE(a.position.x, shown.position.x);
        EXPECT_GE(a.position.y, shown.position.y);

        EXPECT_GE(quit->custom_minimum_size().x, std::max(88.0f, row.target));
        EXPECT_GE(quit->custom_minimum_size().y, std::max(78.0f, row.target));
        const Sides q = quit->anchor_layout().offsets;
        EXPECT_EQ(q.left, 12);
        EXPECT_EQ(q.top, MainScreen::QUIT_TOP);
        EXPECT_EQ(q.right - q.left, std::max(88.0f, row.target));
        EXPECT_EQ(q.bottom - q.top, std::max(78.0f, row.target));
    }
}

TEST(BattleFit, TheStripIsSizedForEachRoute) {
    Phone run({720, 1280});
    MainScreen &screen = run.screen();
    auto *atlas = dynamic_cast<AtlasBattleView *>(screen.battle_view());
    ASSERT_TRUE(atlas);
    const Vec2 view = run.tree().platform().view_size();
    auto *strip = run.find("PersistentBattleContext");
    struct Row {
        int route;
        double share;
    };
    for (Row row : {Row{1, 0.44}, Row{5, 0.5}, Row{6, 0.5}, Row{7, 0.34}}) {
        SCOPED_TRACE(row.route);
        EXPECT_EQ(MainScreen::page_battle_share(row.route), row.share);
        atlas->compact_arena = true;
        screen._navigate(row.route);
        run.frames(2);
        EXPECT_EQ(strip->custom_minimum_size().y, std::floor(view.y * row.share));
        EXPECT_FALSE(atlas->compact_arena);
    }
    EXPECT_EQ(MainScreen::page_battle_share(0), 0.34);

    // The skills page: down to where the chat strip begins, never below the fight's own minimum.
    screen._navigate(2);
    run.frames(2);
    const double chat = std::round(0.59 * view.y - 84.0 * view.x / 320.0);
    const double want =
        std::max(screen._context_combat_minimum_height(), chat - strip->global_position().y - 6.0);
    EXPECT_NEAR(strip->custom_minimum_size().y, want, 0.01);
    EXPECT_GE(screen._context_combat_minimum_height(), 180.0);
    EXPECT_TRUE(atlas->compact_arena);

    // Expanded: a tenth of the viewport, at least 100, and the compact flag as it was.
    atlas->compact_arena = false;
    screen._toggle_catalogue_expansion();
    run.frames(2);
    EXPECT_EQ(strip->custom_minimum_size().y, std::max(100.0f, view.y * 0.1f));
    EXPECT_FALSE(atlas->compact_arena);
    EXPECT_FLOAT_EQ(run.find("ExpandedPanelBattleDim")->size().y, canvas(*strip).bottom());
}

TEST(BattleFit, TheFightsMinimumHeightHoldsTheHudAndTheTallestSprite) {
    Phone run({720, 1280});
    MainScreen &screen = run.screen();
    auto *atlas = dynamic_cast<AtlasBattleView *>(screen.battle_view());
    ASSERT_TRUE(atlas);
    const double top = std::max(
        87.0, atlas->stage_sprite_top_extent(screen._stage_visual_envelope(run.game().combat().stage)));
    const double scale = std::max(1.0, std::floor(atlas->size().x / 320.0));
    const double body = 220 + top * scale + 16;
    EXPECT_EQ(screen._context_combat_minimum_height(), std::ceil(std::max(body + 40, body / 0.78)));
}

TEST(BattleFit, HeaderTargetsAreAFingerWideAndClearOfTheUnsafeBand) {
    Phone run({360, 640});
    MainScreen &screen = run.screen();
    auto *column = run.find("RootColumn");
    ASSERT_TRUE(column);
    // Nothing to fit without the menu button.
    screen._fit_header_target();
    auto *bar = column->make_child<Control>("HeaderProbe");
    bar->set_custom_minimum_size({0, 60});
    auto *menu = bar->make_child<Button>("HamburgerMenu");
    menu->set_anchors(Sides(0, 0.5f, 0, 0.5f));
    auto *profile = bar->make_child<Button>("PlayerProfileButton");
    profile->set_anchors(Sides(1, 0.5f, 1, 0.5f));
    column->move_child(bar, 0);
    run.frames(2);
    // 48 pixels at half a pixel per unit: 96 units.
    screen._fit_header_target();
    EXPECT_EQ(menu->custom_minimum_size(), Vec2(96, 96));
    EXPECT_EQ(profile->custom_minimum_size(), Vec2(96, 96));
    EXPECT_EQ(profile->anchor_layout().offsets.top, -48);
    // A 200-unit unsafe band pushes the menu down by what its centred top lacks.
    auto *safe = run.find<MarginContainer>("SafeArea");
    safe->set_margins(Sides(0, 200, 0, 0));
    run.frames(2);
    screen._fit_header_target();
    const float centred_top = bar->global_position().y + bar->size().y / 2 - 48;
    EXPECT_NEAR(menu->anchor_layout().offsets.top, -48 + std::max(0.0f, 200 - centred_top), 0.01);
    EXPECT_EQ(profile->anchor_layout().offsets.top, -48);
}

TEST(BattleFitScheduler, RequestsMergeAndAtMostFourRunsAFrame) {
    Phone run({720, 1280});
    MainScreen &screen = run.screen();
    // On the gear page the fit changes nothing once it ran, so only the test asks for runs.
    screen._navigate(1);
    run.frames(3);
    ASSERT_FALSE(screen.battle_fit_pending());

    // Five requests in one frame: one run at its end.
    int before = screen.battle_fit_runs();
    for (int i = 0; i < 5; ++i)
        screen._schedule_battle_fit();
    EXPECT_EQ(screen.battle_fit_runs(), before);
    run.frames(1);
    EXPECT_EQ(screen.battle_fit_runs(), before + 1);
    EXPECT_FALSE(screen.battle_fit_pending());

    // Requests after each run of a frame: four run, the fifth waits for the next frame.
    Tree &tree = run.tree();
    int asked = 0;
    std::function<void()> ask = [&] {
        screen._schedule_battle_fit();
        if (++asked < 5)
            tree.defer(&screen, ask);
    };
    before = screen.battle_fit_runs();
    tree.defer(&screen, ask);
    run.frames(1);
    EXPECT_EQ(screen.battle_fit_runs(), before + MainScreen::BATTLE_FITS_PER_FRAME);
    EXPECT_TRUE(screen.battle_fit_pending());
    run.frames(1);
    EXPECT_EQ(screen.battle_fit_runs(), before + 5);
    EXPECT_FALSE(screen.battle_fit_pending());

    // A request made during a run waits for the next frame: here AUTO's minimum, which every run
    // on the battle page measures, asks again.
    screen._navigate(0);
    run.frames(3);
    auto *automatic = run.find("AutoSkills");
    ASSERT_TRUE(automatic);
    ScopedConnection during = automatic->minimum_size_changed.connect([&] { screen._schedule_battle_fit(); });
    before = screen.battle_fit_runs();
    screen._schedule_battle_fit();
    run.frames(1);
    EXPECT_EQ(screen.battle_fit_runs(), before + 1);
    EXPECT_TRUE(screen.battle_fit_pending());
    run.frames(1);
    EXPECT_EQ(screen.battle_fit_runs(), before + 2);
}

// A fight laid out by hand: the screen's game with the given enemies.
Enemy foe(double hp, double max_hp, std::optional<int64_t> layers = std::nullopt) {
    Enemy e;
    e.uid = "e" + std::to_string(int(hp));
    e.id = "enemy_a";
    e.name = "Ash Hound";
    e.hp = hp;
    e.max_hp = max_hp;
    e.layers = layers;
    return e;
}

TEST(FightTarget, BossesFirstAndAHeldBossShowsSlain) {
    Phone run({720, 1280});
    MainScreen &screen = run.screen();
    CombatState &c = run.game().combat();
    const Dict field{{"mode", "field"}};
    c.mode = FightMode::Field;
    c.enemies = {foe(40, 50)};
    EXPECT_FALSE(screen._fight_target(field));
    Enemy boss = foe(300, 500);
    boss.boss = true;
    boss.held_for_show = true;
    c.enemies = {foe(40, 50), boss};
    auto target = screen._fight_target(field);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->hp, 0.0);
    EXPECT_EQ(target->max_hp, 500);
    // The stage's terminal enemy counts as the target only in a boss cycle.
    Enemy terminal = foe(80, 100);
    terminal.terminal = true;
    c.enemies = {terminal};
    EXPECT_FALSE(screen._fight_target(field));
    target = screen._fight_target(Dict{{"mode", "boss"}});
    ASSERT_TRUE(target);
    EXPECT_EQ(target->hp, 80);
}

TEST(FightTarget, SideRunsPoolTheirEnemiesWithLayers) {
    Phone run({720, 1280});
    MainScreen &screen = run.screen();
    CombatState &c = run.game().combat();
    c.mode = FightMode::Trial;
    c.enemies = {foe(0, 50), foe(30, 50, 3), foe(20, 0)};
    auto target = screen._fight_target(Dict());
    ASSERT_TRUE(target);
    // 30 + 2 layers × 50, and 20 whose maximum is its health.
    EXPECT_EQ(target->hp, 150);
    EXPECT_EQ(target->max_hp, 170);
    EXPECT_EQ(target->uid, "field_pool");
    EXPECT_EQ(target->name, "Ash Hound");
    c.enemies = {foe(0, 50)};
    EXPECT_FALSE(screen._fight_target(Dict()));

    c.mode = FightMode::Dungeon;
    c.dungeon = dungeon_run_from(Dict{{"id", "hollow_cave"}, {"kind", "training"}, {"kills", 12}});
    c.enemies = {foe(10, 10)};
    target = screen._fight_target(Dict());
    ASSERT_TRUE(target);
    EXPECT_EQ(target->caption, "Kills 12");
}

TEST(FightTarget, AWaveRunsBarNeverRisesWithinARun) {
    Phone run({720, 1280});
    MainScreen &screen = run.screen();
    CombatState &c = run.game().combat();
    c.mode = FightMode::Dungeon;
    c.start_fight();
    auto crystal = [](int64_t wave, std::string id = "vigil_grove") {
        return Dict{{"id", std::move(id)}, {"kind", "crystal"}, {"wave", wave}, {"level", 1}};
    };
    struct Step {
        const char *what;
        Dict run;
        double hp;
        double bar;
        bool over = false;
    };
    // Ten waves by default (no catalogue entry says otherwise).
    const Step steps[] = {
        {"half of wave 3", crystal(3), 50, 0.75},
        {"wave 4 at full health", crystal(4), 100, 0.7},
        {"wave 4 part-way", crystal(4), 30, 0.63},
        {"healed within wave 4", crystal(4), 100, 0.63},
        {"a new run starts at wave 1", crystal(1), 100, 1.0},
        {"on into wave 2", crystal(2), 40, 0.84},
        {"another dungeon's run", crystal(2, "other_grove"), 100, 0.9},
        {"the run ends", crystal(2, "other_grove"), 1, 0.801, true},
        {"the same dungeon again, fighting", crystal(2, "other_grove"), 100, 0.9},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        c.dungeon = dungeon_run_from(step.run);
        if (step.over)
            c.end_encounter(true, 2.0);
        else
            c.start_fight();
        c.enemies = {foe(step.hp, 100)};
        const auto target = screen._fight_target(Dict());
        ASSERT_TRUE(target);
        EXPECT_NEAR(target->hp, step.bar, 1e-9);
        EXPECT_EQ(target->max_hp, 1.0);
    }
    c.dungeon = dungeon_run_from(crystal(3));
    c.start_fight();
    c.enemies = {foe(50, 100)};
    EXPECT_EQ(screen._fight_target(Dict())->caption, "WAVE 3/10 · 50");

    // A wanted hunt counts its own waves.
    c.dungeon = dungeon_run_from(Dict{{"id", "wanted_1"}, {"kind", "wanted"}, {"wave", 9}, {"waves", 4}});
    const auto wanted = screen._fight_target(Dict());
    ASSERT_TRUE(wanted);
    EXPECT_NEAR(wanted->hp, 0.125, 1e-9);
    EXPECT_EQ(wanted->caption, "WAVE 4/4 · 50");
}

TEST(FocusNumber, ShortManaTexts) {
    struct Row {
        double value;
        const char *text;
    };
    for (Row row : {Row{0, "0"}, Row{0.05, "<0.1"}, Row{0.1, "0.1"}, Row{12.0, "12"}, Row{12.96, "12.9"},
                    Row{2.5, "2.5"}, Row{-3, "0"}, Row{INFINITY, "0"}, Row{NAN, "0"}}) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(MainScreen::_focus_number(row.value), row.text);
    }
}

TEST(GaugeRow, CentredBesideTheQuitControl) {
    Phone run({720, 1280});
    MainScreen &screen = run.screen();
    auto *arena = run.find("CombatArena");
    auto *gauges = run.find("EncounterGauges");
    auto *quit = run.find("QuitEncounter");
    ASSERT_TRUE(arena && gauges && quit);
    screen._center_gauge_row(gauges, nullptr, arena);
    screen._center_gauge_row(gauges, quit, arena);
    const float margin = arena->global_position().x + quit->anchor_layout().offsets.right + 10;
    const Sides o = gauges->anchor_layout().offsets;
    EXPECT_EQ(gauges->anchor_layout().anchors.left, 0);
    EXPECT_EQ(gauges->anchor_layout().anchors.right, 1);
    EXPECT_FLOAT_EQ(o.left, margin + 44 - arena->global_position().x);
    EXPECT_FLOAT_EQ(o.right, (run.tree().platform().view_size().x - margin) - canvas(*arena).right());
}

} // namespace
