// The backdrop planes: the procedural floor's pixels, the mirrored textures, which planes show, how
// they scroll without repainting (with and without the background art of a fixture root), the
// adaptive background of a tall view, the sky's cache and the one-unit floor plane.

#include "view_probe.h"

#include <gtest/gtest.h>

#include <set>

using view_probe::Pack;
using view_probe::Painted;
using Stage = view_probe::Stage<>;

namespace {

using BV = BattleView;

bool near(Color a, Color b) {
    return Painted::near(a, b);
}

BattleSnapshot following(double camera_x, bool fill = true) {
    BattleSnapshot s;
    s.fill_viewport = fill;
    s.camera_offset = Point{camera_x, 0.0};
    s.stage = 3;
    return s;
}

// Draws the view's tree once, as a frame would, so the planes that are shown paint.
void render(Tree &tree) {
    RecordingBackend rec(Vec2i{1200, 2000});
    rec.begin_frame(BLACK);
    render_canvas(tree.root(), rec);
}

struct Repaints {
    int main, floor, decor, ambient;
    bool operator==(const Repaints &) const = default;
};
Repaints repaints(const BattleView &v) {
    return {v.backdrop()->repaints(), v.floor_backdrop()->repaints(), v.decor_backdrop()->repaints(),
            v.ambient_backdrop()->repaints()};
}

} // namespace

TEST(ProceduralFloor, BrickCoursesMortarAndMoss) {
    const Image floor = BV::_procedural_floor_image();
    ASSERT_EQ(floor.width(), 192);
    ASSERT_EQ(floor.height(), 96);
    struct Row {
        int x, y;
        Color color;
    };
    const Row rows[] = {
        {0, 0, BV::MORTAR},
        {0, 12, BV::MORTAR}, // a course line
        {0, 13, BV::STONE_LIGHT.darkened(0.2f)},
        // Course 1 is odd: its joints lie at x = 16, 48, 80 ...
        {16, 13, BV::MORTAR},
        {32, 13, BV::STONE_LIGHT.darkened(0.2f)},
        {32, 5, BV::MORTAR},
        {17, 6, BV::MOSS.darkened(0.2f)}, // 5 x + 13 y = 163
        {3, 5, BV::STONE.lightened(0.012f)},
        {4, 5, BV::STONE.lightened(0.012f * 3)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
        EXPECT_TRUE(near(floor.get_pixel(row.x, row.y), row.color));
    }
}

TEST(ProceduralFloor, MirroredTexturesRepeatWithoutASeam) {
    Image strip(3, 2);
    strip.set_pixel(0, 0, BV::FIRE);
    strip.set_pixel(2, 1, BV::ICE);
    const Image wide = BV::_mirrored_image(strip);
    ASSERT_EQ(wide.width(), 6);
    EXPECT_EQ(wide.get_pixel(0, 0), wide.get_pixel(5, 0));
    EXPECT_EQ(wide.get_pixel(2, 1), wide.get_pixel(3, 1));
    const Image tall = BV::_vertically_mirrored_image(strip);
    ASSERT_EQ(tall.height(), 4);
    EXPECT_EQ(tall.get_pixel(0, 0), tall.get_pixel(0, 3));

    // Without the art the view keeps the floor in its three forms.
    Stage stage({640, 960}, view_probe::fill_layout());
    const BattleView &v = *stage.view;
    EXPECT_FALSE(v._uses_baked_scene());
    ASSERT_TRUE(v.floor_texture() && v.extended_floor_texture() && v.expanded_floor_texture());
    EXPECT_EQ(v.floor_texture()->size(), Vec2(384, 96));
    EXPECT_EQ(v.extended_floor_texture()->size(), Vec2(384, 192));
    EXPECT_EQ(v.expanded_floor_texture()->size(), Vec2(384, 96));
    EXPECT_FALSE(v.far_texture());
}

TEST(BackdropPlanes, WhichPlanesShow) {
    Pack art("battle_view/art");
    struct Row {
        const char *name;
        bool art;
        BattleSnapshot snapshot;
        bool ground; // floor and decor
    };
    const Row rows[] = {
        {"procedural, fill", false, view_probe::fill_layout(), true},
        {"procedural, letterboxed", false, BattleSnapshot{}, false},
        {"procedural, letterboxed camera", false, following(0.0, false), true},
        {"art, fill", true, view_probe::fill_layout(), false},
        {"art, letterboxed camera", true, following(0.0, false), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Stage stage({640, 960}, row.snapshot, row.art ? &art.cache : nullptr);
        const BattleView &v = *stage.view;
        EXPECT_EQ(v._uses_baked_scene(), row.art);
        EXPECT_TRUE(v.backdrop()->is_visible());
        EXPECT_TRUE(v.ambient_backdrop()->is_visible());
        EXPECT_EQ(v.floor_backdrop()->is_visible(), row.ground);
        EXPECT_EQ(v.decor_backdrop()->is_visible(), row.ground);
        // The four planes sit behind the view's own picture, in their order.
        ASSERT_GE(v.children().size(), 4u);
        EXPECT_EQ(v.children()[0], v.backdrop());
        EXPECT_EQ(v.children()[3], v.ambient_backdrop());
        EXPECT_TRUE(v.decor_backdrop()->draws_behind_parent());
    }
    // Leaving camera mode hides them again in a letterboxed view.
    Stage stage({640, 400}, following(0.0, false));
    EXPECT_TRUE(stage.view->floor_backdrop()->is_visible());
    stage.view->set_snapshot(BattleSnapshot{});
    EXPECT_FALSE(stage.view->floor_backdrop()->is_visible());
}

TEST(BackdropPlanes, ScrollingMovesPlanesWithoutRepainting) {
    // Without the art, in camera mode: the floor scrolls with the ground, the decor at 0.35 of its
    // speed, the main plane not at all. Camera x 500 is 441.18 units travelled.
    Stage stage({640, 960}, following(0.0));
    BattleView &v = *stage.view;
    render(stage.tree);
    const Repaints first = repaints(v);
    EXPECT_EQ(first, (Repaints{1, 1, 1, 1}));
    v.set_snapshot(following(500.0));
    for (int i = 0; i < 120; ++i)
        v._frame(1.0 / 60.0);
    ASSERT_EQ(v.visual_camera_offset(), Vec2(500, 0));
    render(stage.tree);
    EXPECT_EQ(repaints(v), first);
    const float s = float(v.scale()), lane = v.lane_offset();
    EXPECT_EQ(v.backdrop()->position(), Vec2(0, 0));
    EXPECT_EQ(v.floor_backdrop()->position(), Vec2(-57, 104 + lane) * s);
    EXPECT_EQ(v.decor_backdrop()->position(), Vec2(-154, lane) * s);

    // A layout change repaints the main, floor and ambient planes; the decor only when its size
    // changes.
    v.set_size({640, 962});
    render(stage.tree);
    EXPECT_EQ(repaints(v), (Repaints{2, 2, 2, 2}));
    v.set_size({642, 962});
    render(stage.tree);
    EXPECT_EQ(repaints(v), (Repaints{3, 3, 2, 3}));
    // A hidden plane is not painted.
    Stage fixed({640, 400}, BattleSnapshot{});
    render(fixed.tree);
    EXPECT_EQ(repaints(*fixed.view), (Repaints{1, 0, 0, 1}));
}

TEST(BackdropPlanes, TheArtScrollsTheMainPlaneByItsAdaptiveScene) {
    // A source of aspect 1.6 in a visible world of 360 by 640: height 640, width 1024, crop 163
    // (16 % of 1024 is 163.84, less than 1024 - 360); the far texture is two scene widths.
    Pack art("battle_view/art");
    Stage stage({1080, 1920}, following(0.0), &art.cache);
    BattleView &v = *stage.view;
    ASSERT_EQ(v.visible_world_size(), Vec2(360, 640));
    ASSERT_TRUE(v.adaptive_far_texture());
    EXPECT_EQ(v.adaptive_far_texture()->size(), Vec2(2048, 640));
    EXPECT_EQ(v.adaptive_crop_x(), 163.0f);
    EXPECT_EQ(v.adaptive_cache_keys(), std::vector<std::string>{"640:163"});
    EXPECT_EQ(v.backdrop()->size(), Vec2(2 * 2048 + 360, 640));
    EXPECT_EQ(v.backdrop()->position(), Vec2(-163 * 3, 0));
    v.set_snapshot(following(500.0));
    for (int i = 0; i < 120; ++i)
        v._frame(1.0 / 60.0);
    render(stage.tree);
    EXPECT_EQ(v.backdrop()->position(), Vec2(-(441 + 163) * 3, 0));
    EXPECT_EQ(v.backdrop()->repaints(), 1);
    // The scene is drawn upright at the background scene y, with its reflection below it.
    Painted painted;
    {
        DrawList list;
        Canvas canvas(list);
        v._paint_cached_background(canvas);
        RecordingBackend rec(Vec2i{8000, 2000});
        rec.begin_frame(BLACK);
        ReplayState state;
        state.transform = Transform2D::make(Vec2(3000, 0), 0.0f, Vec2(1, 1));
        replay(list, state, rec);
        painted.calls = rec.calls();
    }
    // The scene fills the view's height: three upright copies, no reflection.
    EXPECT_EQ(painted.count(DrawKind::Texture), 3);
    EXPECT_TRUE(painted.calls.front().kind == DrawKind::Rect &&
                near(painted.calls.front().color, BV::BACKGROUND_FILL));
    // An arena lowers the lane 39 units below where the scene would stand: its reflection fills
    // the band above it.
    BattleSnapshot arena = following(0.0);
    arena.arena_rect = SnapshotRect{0, 0, 1080, 1920};
    v.set_snapshot(arena);
    ASSERT_EQ(v.background_scene_y(), 39.0f);
    {
        DrawList list;
        Canvas canvas(list);
        v._paint_cached_background(canvas);
        RecordingBackend rec(Vec2i{8000, 2000});
        rec.begin_frame(BLACK);
        ReplayState state;
        state.transform = Transform2D::make(Vec2(3000, 0), 0.0f, Vec2(1, 1));
        replay(list, state, rec);
        painted.calls = rec.calls();
    }
    int upside_down = 0;
    for (const auto &call : painted.calls)
        upside_down += call.kind == DrawKind::Texture && call.source.size.y < 0 && call.rect.bottom() == 39;
    EXPECT_EQ(painted.count(DrawKind::Texture), 6);
    EXPECT_EQ(upside_down, 3);

    // Letterboxed without a camera the baked scene stands at the origin, 320 by 200.
    Stage baked({1000, 700}, BattleSnapshot{}, &art.cache);
    ASSERT_TRUE(baked.view->background_texture());
    EXPECT_EQ(baked.view->background_texture()->size(), Vec2(320, 200));
    EXPECT_EQ(baked.view->far_texture()->size(), Vec2(640, 200));
    EXPECT_EQ(baked.view->backdrop()->position(), Vec2(20, 50));
}

TEST(BackdropPlanes, SkyTexturesAreCachedByHeight) {
    // Fill layout at scale 2: a view 960, 1000, 1100 and 1200 high puts the lane 189, 204, 240 and
    // 276 units down.
    Stage stage({640, 960}, view_probe::fill_layout());
    BattleView &v = *stage.view;
    EXPECT_EQ(v.sky_cache_heights(), std::vector<int>{189});
    ASSERT_TRUE(v.sky_texture());
    EXPECT_EQ(v.sky_texture()->size(), Vec2(640, 189));
    for (float h : {1000.0f, 1100.0f, 1200.0f})
        v.set_size({640, h});
    // The fourth height evicts the first made.
    EXPECT_EQ(v.sky_cache_heights(), (std::vector<int>{204, 240, 276}));
    EXPECT_EQ(v.atmosphere_textures_made(), 4);
    // A cached height is reused, not made again.
    v.set_size({640, 1000});
    EXPECT_EQ(v.atmosphere_textures_made(), 4);
    EXPECT_EQ(v.sky_texture()->size(), Vec2(640, 204));

    // The gradient runs from the top colour down to 70 % of the way to the bottom one, lightened
    // by the clouds; the noise makes the rows uneven.
    const Image sky = v._atmosphere_image(50);
    auto between = [](Color got, Color base) {
        const Color top = base.lightened(0.18f);
        auto in = [](float v, float lo, float hi) { return v >= lo - 0.01f && v <= hi + 0.01f; };
        return in(got.r, base.r, top.r) && in(got.g, base.g, top.g) && in(got.b, base.b, top.b);
    };
    std::set<uint32_t> seen;
    for (int x = 0; x < 320; x += 7) {
        EXPECT_TRUE(between(sky.get_pixel(x, 0), BV::SKY_TOP));
        EXPECT_TRUE(between(sky.get_pixel(x, 49), BV::SKY_TOP.blended(BV::SKY_BOTTOM, 0.7f)));
        seen.insert(sky.get_rgba(x, 0));
    }
    EXPECT_GT(seen.size(), 3u);
}

TEST(BackdropPlanes, ShortViewsKeepAOneUnitFloor) {
    // A visible height of 100 with no lane offset leaves nothing below the floor's top (a host
    // that sizes the view below its minimum).
    Stage stage({640, 400}, view_probe::fill_layout());
    stage.view->set_custom_minimum_size({0, 0});
    stage.view->set_size({640, 200});
    ASSERT_EQ(stage.view->visible_world_size(), Vec2(320, 100));
    EXPECT_EQ(stage.view->lane_offset(), 0.0f);
    EXPECT_EQ(stage.view->floor_backdrop()->size(), Vec2(3 * 384, 1));
    // A letterboxed view keeps 96 units of floor.
    Stage boxed({640, 400}, following(0.0, false));
    EXPECT_EQ(boxed.view->floor_backdrop()->size(), Vec2(3 * 384, 96));
}

TEST(BackdropPlanes, TheFloorPlaneHidesWhatLiesUnderIt) {
    // Without the art in fill layout: the sky above the lane, the scene shifted down by the lane
    // and, where the floor plane covers it, nothing of the scene below the floor's top is drawn.
    Stage stage({640, 960}, view_probe::fill_layout());
    BattleView &v = *stage.view;
    render(stage.tree);
    const DrawList &main = v.backdrop()->draw_list();
    const float lane = v.lane_offset();
    bool top_band = false, sky = false, flagstone_below = false;
    for (const DrawCommand &c : main.commands) {
        top_band |= c.rect == Rect2(0, lane, 320, 5) && c.color == BV::TOP_BAND;
        sky |= c.kind == DrawKind::Texture && c.rect.top() == 0 && c.rect.bottom() == lane;
    }
    RecordingBackend rec(Vec2i{640, 960});
    rec.begin_frame(BLACK);
    ReplayState state;
    state.transform = Transform2D::make(Vec2(), 0.0f, Vec2(2, 2));
    replay(main, state, rec);
    for (const RecordingBackend::Call &call : rec.calls())
        flagstone_below |= call.rect.top() >= (104 + lane) * 2;
    EXPECT_TRUE(top_band);
    EXPECT_TRUE(sky);
    EXPECT_FALSE(flagstone_below);
    // The floor plane: its texture, then its edge.
    const DrawList &floor = v.floor_backdrop()->draw_list();
    ASSERT_FALSE(floor.commands.empty());
    EXPECT_EQ(floor.commands.back().rect, Rect2(-384, 0, 1152, 2));
    EXPECT_EQ(floor.commands.back().color, BV::FLOOR_EDGE);
    // The ambient strip lies along the bottom 15 units, in view units.
    const DrawList &ambient = v.ambient_backdrop()->draw_list();
    ASSERT_EQ(ambient.commands.size(), 1u);
    EXPECT_EQ(ambient.commands[0].rect, Rect2(0, 960 - 30, 640, 30));
}
