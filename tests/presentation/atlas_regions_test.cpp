// The atlas view's side regions. A temporary pack holds pictures drawn here and the fixture
// profiles: the scene's zoom and placement on the ground line, its dark fill, bottom tail and
// mirrored tiles, the depth planes' periods, front placement and top fade, the single ground line,
// the fallbacks (no first scene, an unknown region, a missing plane, hostile rows), scrolling
// without repaints, and the read-out. Then the shipped profiles against the build's packaged root,
// and the fight drawn headless with artgen's art, probed where the scene meets the feet.

#include "view_probe.h"

#include "artgen_scenes.h"
#include "pack_fixture.h"
#include "presentation/atlas_battle_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using presentation_test::PackFolder;
using view_probe::Painted;
using AV = AtlasBattleView;

// Drives the atlas view's side regions through a subclass that opens its protected state, over
// small pictures packed for each test. RegionPack writes the pictures and profiles and builds the
// cache; a stage then holds a tree, a view and a snapshot. Tests either write the lane or camera
// fields and call _update_environment_offsets, or run frames and render the tree when repaints are
// counted. The pack is declared before the stage that uses its cache, so it outlives it. The last
// tests leave the fixtures for the build's packaged root, down to the pixels of a software
// rendering.
class Regions : public view_probe::ProbeOf<AtlasBattleView> {
public:
    using AtlasBattleView::_region_profiles;
    using BattleView::_camera_mode;
    using BattleView::_lane_offset;
    using BattleView::_visible_world_size;
    using BattleView::_visual_camera_offset;
};
using Stage = view_probe::Stage<Regions>;

constexpr Color SCENE_BODY = Color::bytes(0x50, 0x40, 0x30);
constexpr Color SCENE_GROUND = Color::bytes(0x90, 0x80, 0x20);
constexpr Color PLANE = Color::bytes(0x70, 0x30, 0x60);
constexpr const char *WORLD = "assets/presentation/world/";

// The first scene: 100 by 200, a transparent square at (10, 10) and ground from row 166.
Image first_scene() {
    // Row 166 is also the foot line of the first region's profile, which leaves 34 rows of ground.
    // The hole lies left of the middle, so a mirrored copy can be told from the picture.
    Image img(100, 200, SCENE_BODY);
    img.fill_rect({10, 10, 10, 10}, Color(0, 0, 0, 0));
    img.fill_rect({0, 166, 100, 34}, SCENE_GROUND);
    return img;
}

// A plane picture; `clear_top` rows at the top are transparent.
Image plane(int w, int h, int clear_top = 0) {
    Image img(w, h, PLANE);
    // The cleared rows become the content_top of the plane that loads the picture: 10 for the
    // fixture's front plane.
    if (clear_top > 0)
        img.fill_rect({0, 0, w, clear_top}, Color(0, 0, 0, 0));
    return img;
}

// A file that cannot be opened gives an empty string, not an error, so a wrong path shows only
// further on.
std::string fixture_profiles() {
    std::ifstream in(std::string(DRAVIK_FIXTURES) + "/world_profiles.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A pack with the fixture's pictures and profiles; each may be left out.
struct RegionPack {
    // folder and clock stand before cache because the cache is built on both, and members are
    // destroyed in reverse order.
    PackFolder folder;
    ManualClock clock;
    std::unique_ptr<ResourceCache> cache;
    // Each switch leads to one fallback: without the scene the base backdrops stay, without
    // profiles the built-in region remains, and without the front plane its region keeps two
    // planes.
    explicit RegionPack(bool scene = true, bool profiles = true, bool front_plane = true) {
        if (scene)
            folder.put_image(std::string(WORLD) + "region_01_scene.png", first_scene());
        folder.put_image(std::string(WORLD) + "fixture_02_scene.png", Image(80, 120, SCENE_BODY));
        folder.put_image(std::string(WORLD) + "fixture_back.png", plane(64, 60));
        if (front_plane)
            folder.put_image(std::string(WORLD) + "fixture_front.png", plane(64, 60, 10));
        folder.put_image(std::string(WORLD) + "fixture_sky.png", plane(64, 40));
        if (profiles)
            folder.put(AV::WORLD_PROFILES, fixture_profiles());
        cache = std::make_unique<ResourceCache>(folder.pack(), clock);
    }
};

// Sets no camera offset, so the view stays in fixed mode. following() sets one, and with it camera
// mode, even when the offset is 0.
BattleSnapshot scene(std::string region = "", bool fill = false) {
    BattleSnapshot s;
    s.fill_viewport = fill;
    s.stage = 3;
    s.region_id = std::move(region);
    s.hero.hp = s.hero.max_hp = 100.0;
    s.hero.position = Point{90.0, 160.0};
    return s;
}

BattleSnapshot following(double camera_x, std::string region = "") {
    BattleSnapshot s = scene(std::move(region));
    s.camera_offset = Point{camera_x, 0.0};
    return s;
}

// Cached layers repaint while the tree is rendered, so a test calls this before it reads repaint
// counts. The recording itself is thrown away.
void render(Tree &tree) {
    RecordingBackend rec(Vec2i{2000, 2000});
    rec.begin_frame(BLACK);
    render_canvas(tree.root(), rec);
}

// The calls of one cached layer's picture, in its own units.
Painted picture(CachedBackdrop &layer) {
    layer.update_draw_list();
    RecordingBackend rec(Vec2i{4000, 4000});
    rec.begin_frame(BLACK);
    ReplayState state;
    // Moves the picture to the middle of the 4000-wide target, so that a tile at x -100 is
    // recorded at 1900 and not off the edge. The same shift is taken off again below, from
    // rectangles and vertices alike.
    state.transform = Transform2D::translation(Vec2(2000.0f, 2000.0f));
    replay(layer.draw_list(), state, rec);
    Painted out{rec.calls()};
    for (auto &call : out.calls) {
        call.rect.position -= Vec2(2000.0f, 2000.0f);
        for (Vertex &v : call.vertices)
            v.pos -= Vec2(2000.0f, 2000.0f);
    }
    return out;
}

// A layer's recorded commands, one line each, with the textures named by size: two views make
// textures of their own.
std::string commands(CachedBackdrop &layer) {
    std::string out;
    for (const auto &call : picture(layer).calls) {
        std::string line = call.describe();
        // Cuts from " tex=" up to the next space. When the field ends the line, find gives npos
        // and erase stops at the end of the string.
        const size_t at = line.find(" tex=");
        if (at != std::string::npos)
            line.erase(at, line.find(' ', at + 1) - at);
        out += line + "\n";
    }
    return out;
}

// The pointers lead into p.calls, so p has to outlive the result and stay unchanged.
std::vector<const RecordingBackend::Call *> textures(const Painted &p) {
    std::vector<const RecordingBackend::Call *> out;
    for (const auto &call : p.calls)
        if (call.kind == DrawKind::Texture)
            out.push_back(&call);
    return out;
}

// Compares the channels as bytes, which makes the tolerance a count of 8-bit steps, and leaves
// alpha out.
bool near(Color a, Color b, int tolerance = 2) {
    auto d = [&](float x, float y) {
        return std::abs(int(Color::to_byte(x)) - int(Color::to_byte(y))) <= tolerance;
    };
    return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b);
}

} // namespace

TEST(SceneBackdrop, ZoomAndPlacementOnTheGroundLine) {
    RegionPack pack;
    Stage stage({640, 400}, scene(), pack.cache.get());
    Regions &v = *stage.view;
    ASSERT_TRUE(v.has_side_regions());
    struct Row {
        float lane;
        double ground, zoom, top;
    };
    // At lane 0 the ground is at 156 and the scene keeps zoom 1, with its top cut off at 156 - 166
    // = -10. At lane 60 the ground is at 216, which would leave a gap of 50 above the picture at
    // zoom 1, so it grows by 216 / 166 and starts at 0.
    const Row rows[] = {{0.0f, 156.0, 1.0, -10.0}, {60.0f, 216.0, 216.0 / 166.0, 0.0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.lane);
        v._lane_offset = row.lane;
        // Writing _lane_offset alone changes nothing derived from it. This call recomputes the
        // ground line, zoom and scene width read below.
        v._update_environment_offsets();
        EXPECT_DOUBLE_EQ(v._side_ground_y, row.ground);
        EXPECT_NEAR(v._scene_zoom, row.zoom, 1e-9);
        EXPECT_NEAR(v._scene_width, 100.0 * row.zoom, 1e-9);
        const Painted p = v.paint([&] { v._paint_cached_background(*v._canvas); });
        const auto tiles = textures(p);
        ASSERT_FALSE(tiles.empty());
        // Tile -1 first, then tile 0 at the origin, its top where the painted ground meets the line.
        EXPECT_NEAR(tiles[1]->rect.position.x, 0.0f, 1e-3);
        EXPECT_NEAR(tiles[1]->rect.position.y, row.top, 1e-3);
        EXPECT_NEAR(tiles[1]->rect.position.y + 166.0 * row.zoom, row.ground, 1e-3);
        EXPECT_NEAR(tiles[0]->rect.position.x, -100.0 * row.zoom, 1e-3);
    }
    EXPECT_DOUBLE_EQ(AV::_profile_zoom(AV::RegionProfile{}, 100.0), 1.0);
}

TEST(SceneBackdrop, DarkFillTailAndMirroredTiles) {
    RegionPack pack;
    Stage stage({640, 400}, scene(), pack.cache.get());
    Regions &v = *stage.view;
    v._lane_offset = 0.0f;
    {
        // The dark fill lies under every tile: it shows through the scene's transparent square.
        const Painted p = v.paint([&] { v._paint_cached_background(*v._canvas); });
        ASSERT_FALSE(p.calls.empty());
        // The fill has to be the first call, because later calls paint over earlier ones.
        EXPECT_EQ(p.calls.front().kind, DrawKind::Rect);
        EXPECT_TRUE(p.has(Rect2(-100.0f, 0.0f, 400.0f, 200.0f), AV::SCENE_FILL));
        const AV::RegionProfile &first = *v.current_profile();
        // No picture but the scene and its tail may appear in this layer; a depth plane or base
        // floor here would be a mix-up of modes.
        for (const auto *t : textures(p))
            EXPECT_TRUE(t->texture_id == first.scene->id() ||
                        (first.tail && t->texture_id == first.tail->id()));
    }
    struct Row {
        const char *name;
        double world_scale;
        int tail_rows;
    };
    // The tail stands for 16 world units at either scale: 16 rows at scale 1 and 16 / 0.5 = 32
    // rows at scale 0.5.
    const Row rows[] = {{"authored scale", 1.0, 16}, {"half scale", 0.5, 32}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AV::RegionProfile &first = v._region_profiles["region_01"];
        first.world_scale = row.world_scale;
        // A view far taller than the scene: the tail repeats its last rows down to the bottom.
        v._visible_world_size = Vec2(320.0f, 600.0f);
        const Painted p = v.paint([&] { v._paint_cached_background(*v._canvas); });
        int tails = 0;
        for (const auto *t : textures(p))
            if (t->texture_id == v.current_profile()->tail->id()) {
                EXPECT_EQ(t->source.size.y, float(row.tail_rows));
                ++tails;
            }
        EXPECT_GT(tails, 0);
        // The tail is the scene's last rows.
        EXPECT_EQ(v.current_profile()->tail_rows, row.tail_rows);
    }
    // Both changes are undone, since the mirrored case below counts on tiles 100 wide and a view
    // 200 high.
    v._region_profiles["region_01"].world_scale = 1.0;
    v._visible_world_size = Vec2(320.0f, 200.0f);

    // Mirrored repeats: tile -1 is a mirror image and the scene scrolls with two tiles' period.
    v._region_profiles["region_01"].mirror_repeat = true;
    const Painted p = v.paint([&] { v._paint_cached_background(*v._canvas); });
    const auto tiles = textures(p);
    ASSERT_GE(tiles.size(), 3u);
    const uint64_t mirror = v.current_profile()->scene_mirror->id();
    // Tiles are painted from -1 on, so entries 0 and 2 are the odd tiles -1 and 1, and entry 1 is
    // tile 0.
    EXPECT_EQ(tiles[0]->texture_id, mirror);
    EXPECT_NE(tiles[1]->texture_id, mirror);
    EXPECT_EQ(tiles[2]->texture_id, mirror);
    EXPECT_NEAR(tiles[0]->rect.position.x, -100.0f, 1e-3);
    // The flipped copy holds the picture's left column on its right.
    const Image *flipped = v.current_profile()->scene_mirror->image();
    ASSERT_TRUE(flipped);
    // Column 10 of a picture 100 wide lands at 99 - 10 = 89. Row 12 runs through the transparent
    // square, so the same column in the flipped copy must differ from the original.
    EXPECT_EQ(flipped->get_pixel(89, 12), first_scene().get_pixel(10, 12));
    EXPECT_NE(flipped->get_pixel(10, 12), first_scene().get_pixel(10, 12));
    // The first snapshot starts camera mode at 0 and the second moves the target. Writing
    // _visual_camera_offset then puts the camera there without running the frames of its approach.
    v.set_snapshot(following(0.0));
    v.set_snapshot(following(300.0));
    v._visual_camera_offset = Vec2(300.0f, 0.0f);
    v._update_environment_offsets();
    // 300 simulation units are 264.7 world units; the period is 200.
    EXPECT_DOUBLE_EQ(v._side_floor_offset, 64.0);
    EXPECT_EQ(v.backdrop()->position(), v.origin() - Vec2(64.0f, 0.0f) * float(v.scale()));
}

TEST(SceneBackdrop, TileTransformFlipsOddTilesAboutTheirFarEdge) {
    struct Row {
        int index;
        bool mirrored;
        float origin_x;
        float scale_x;
    };
    // A mirrored odd tile is flipped about its far edge: index 1 starts at 200 and runs back to
    // 100. Index -1 matters because -1 % 2 is -1 in C++, so a parity check against 1 would miss
    // it. Unmirrored tiles simply start at index * 100.
    const Row rows[] = {{0, true, 0.0f, 1.0f},      {1, true, 200.0f, -1.0f}, {-1, true, 0.0f, -1.0f},
                        {-1, false, -100.0f, 1.0f}, {3, false, 300.0f, 1.0f}, {2, true, 200.0f, 1.0f}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.index) + (row.mirrored ? " mirrored" : ""));
        DrawList list;
        Canvas canvas(list);
        AV::_scene_tile_transform(canvas, row.index, 100.0, row.mirrored);
        EXPECT_FLOAT_EQ(canvas.transform().origin.x, row.origin_x);
        EXPECT_FLOAT_EQ(canvas.transform().x.x, row.scale_x);
    }
}

TEST(DepthPlanes, PeriodsFrontPlacementAndTopFade) {
    RegionPack pack;
    Stage stage({640, 400}, scene("region_02"), pack.cache.get());
    Regions &v = *stage.view;
    const AV::RegionProfile *profile = v.current_profile();
    ASSERT_TRUE(profile);
    ASSERT_EQ(profile->region_id, "region_02");
    // Planes are addressed by position from here on: 0 is the back, 1 the front and 2 the sky, and
    // the depth nodes follow the same order.
    ASSERT_EQ(profile->planes.size(), 3u);
    const AV::DepthPlane &back = profile->planes[0];
    const AV::DepthPlane &front = profile->planes[1];
    const AV::DepthPlane &sky = profile->planes[2];
    ASSERT_EQ(v.depth_nodes().size(), 3u);
    // The planes take the place of the single scene, so its layer is hidden. The back plane goes
    // behind the view's own drawing and the front plane does not, which lets it cover the lane's
    // edge.
    EXPECT_FALSE(v.backdrop()->is_visible());
    EXPECT_TRUE(v.depth_nodes()[0]->draws_behind_parent());
    EXPECT_FALSE(v.depth_nodes()[1]->draws_behind_parent());

    // The front plane of the Part's example: content top 10, zoom 1, height 60, ground 156 and the
    // walk surface ending at 200 put its top at 148, its first opaque row 2 below the ground.
    EXPECT_EQ(front.content_top, 10.0);
    EXPECT_EQ(v._walk_surface_bottom(), 200.0);
    // The lowest of three candidate tops wins: content 2 below the ground gives 156 + 2 - 10 =
    // 148, a bottom at the walk surface gives 200 - 60 = 140, and a bottom 26 below the ground
    // gives 182 - 60 = 122.
    EXPECT_EQ(v.front_plane_top(front, 1.0, 60.0, 156.0), 148.0);
    // A lower walk surface pulls it down; its bottom reaches at least 26 below the ground.
    v._visible_world_size = Vec2(320.0f, 300.0f);
    // The surface now ends at 300, so its candidate, 300 - 60 = 240, overtakes 148.
    EXPECT_EQ(v.front_plane_top(front, 1.0, 60.0, 156.0), 240.0);
    v._visible_world_size = Vec2(320.0f, 200.0f);

    // The sky plane reaches the top of the world.
    EXPECT_NEAR(v._plane_zoom(sky, *profile), 156.0 / 40.0, 1e-9);
    EXPECT_EQ(v._plane_zoom(back, *profile), 1.0);

    // The top fade: only the back plane, whose top row is opaque, gets it, baked into its texture.
    EXPECT_TRUE(back.top_fade);
    EXPECT_FALSE(front.top_fade);
    EXPECT_FALSE(sky.top_fade);
    ASSERT_TRUE(back.texture && !back.texture->path().empty());
    const Image opaque_top = plane(64, 60);
    // Returns a new picture, so opaque_top stays unfaded for the cases below. Alpha climbs from
    // near 0 in row 0 to full by row 10.
    const Image faded = AV::_top_faded(opaque_top);
    EXPECT_LT(faded.get_pixel(5, 0).a, 0.01f);
    EXPECT_GT(faded.get_pixel(5, 5).a, faded.get_pixel(5, 2).a);
    EXPECT_FLOAT_EQ(faded.get_pixel(5, 10).a, 1.0f);
    struct Kind {
        const char *name;
        void (*set)(AV::DepthPlane &);
        bool fades;
    };
    // One field is changed at a time, on a default plane with the same opaque picture, so each of
    // the four is shown to rule the fade out by itself.
    const Kind kinds[] = {
        {"back", [](AV::DepthPlane &) {}, true},
        {"sky_fill", [](AV::DepthPlane &p) { p.sky_fill = true; }, false},
        {"front", [](AV::DepthPlane &p) { p.front = true; }, false},
        {"fill_color", [](AV::DepthPlane &p) { p.fill_color = BLACK; }, false},
        {"fill_below", [](AV::DepthPlane &p) { p.fill_below = true; }, false},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        AV::DepthPlane p;
        k.set(p);
        EXPECT_EQ(AV::_plane_needs_top_fade(p, &opaque_top), k.fades);
    }
    // A top row opaque over a tenth or less of its width stays unfaded.
    Image sparse = plane(64, 20, 1);
    sparse.set_pixel(0, 0, PLANE);
    EXPECT_FALSE(AV::_plane_needs_top_fade(AV::DepthPlane{}, &sparse));
    EXPECT_EQ(AV::_opaque_top(&sparse), 0.0);
    EXPECT_EQ(AV::_opaque_top(nullptr), 0.0);
    EXPECT_EQ(AV::_opaque_top(&faded), 0.0);
    const Image clear(8, 8);
    // With no opaque row the answer is the picture's height, here 8, whereas a null picture gives
    // 0.
    EXPECT_EQ(AV::_opaque_top(&clear), 8.0);

    // The half-speed plane scrolls half as fast; its period is two trimmed tiles, mirrored or not.
    v.set_snapshot(following(0.0, "region_02"));
    v.set_snapshot(following(500.0, "region_02"));
    v._visual_camera_offset = Vec2(500.0f, 0.0f);
    v._update_environment_offsets();
    // 500 simulation units are about 441.2 world units. The half-speed plane moves by 220.6 mod
    // 128, floored to 92, and the full-speed one by 441.2 mod 128, floored to 57.
    const double distance = 500.0 * AV::POSITION_X_SCALE;
    const float s = float(v.scale());
    EXPECT_EQ(v.depth_nodes()[0]->position(),
              v.origin() - Vec2(float(std::floor(std::fmod(distance * 0.5, 128.0))), 0.0f) * s);
    EXPECT_EQ(v.depth_nodes()[1]->position(),
              v.origin() - Vec2(float(std::floor(std::fmod(distance, 128.0))), 0.0f) * s);
    // Two periods wider than the view, so a shift left of up to one period cannot bare the right
    // edge.
    EXPECT_EQ(v.depth_nodes()[0]->size(), Vec2(2.0f * 128.0f + 320.0f, 200.0f));
}

TEST(DepthPlanes, PainterFillsAndTiles) {
    RegionPack pack;
    Stage stage({640, 400}, scene("region_02"), pack.cache.get());
    Regions &v = *stage.view;
    AV::RegionProfile &profile = v._region_profiles["region_02"];
    AV::DepthPlane &front = profile.planes[1];
    // Gives the front plane both fills, in the view's own profile, so that a single paint reaches
    // the sky above it and the colour below.
    front.sky_fill = true;
    front.fill_color = Color::bytes(0x11, 0x22, 0x33);
    front.fill_below = true;
    const Painted p = v.paint([&] { v._paint_depth_plane(*v._canvas, 1); });
    // The plane is zoomed so its top would reach the world's top, then the front rule puts it 148
    // down again: the gap above is the sky colour, and the space from 4 below the ground the fill.
    const double zoom = v._plane_zoom(front, profile);
    const double width = 64.0 * zoom, height = 60.0 * zoom;
    const double top = v.front_plane_top(front, zoom, height, 156.0);
    // Enough tiles for the view and two periods of two tiles, plus one spare. At zoom 1 that would
    // be 576 / 64 = 9, plus 1.
    const int count = int(std::ceil((320.0 + 4.0 * width) / width)) + 1;
    // Fills are grown to whole units, so they land on whole pixels.
    const float span = float(std::ceil(width * count));
    // Reaches one unit past the plane's top, so no gap opens between the fill and the picture.
    EXPECT_TRUE(p.has(Rect2(0.0f, 0.0f, span, float(std::ceil(top + 1.0))), AV::DEFAULT_SKY_COLOR));
    EXPECT_TRUE(p.has(Rect2(0.0f, 160.0f, span, 200.0f), Color::bytes(0x11, 0x22, 0x33)));
    const auto tiles = textures(p);
    ASSERT_GE(tiles.size(), size_t(count));
    // Alternate tiles mirrored, whatever the profile says.
    EXPECT_EQ(tiles[0]->texture_id, front.texture->id());
    EXPECT_EQ(tiles[1]->texture_id, front.mirror->id());
    EXPECT_NEAR(tiles[0]->rect.position.y, top, 1e-3);
    // Out of range: nothing.
    EXPECT_TRUE(v.paint([&] { v._paint_depth_plane(*v._canvas, 7); }).calls.empty());
}

TEST(GroundLine, EverySimulationPointLandsOnIt) {
    RegionPack pack;
    Stage stage({640, 400}, scene(), pack.cache.get());
    Regions &v = *stage.view;
    // The two points are 120 apart in y and still share a line: the mapping ignores the
    // simulation's y.
    const Vec2 a = v._map_position(Point{90.0, 60.0});
    const Vec2 b = v._map_position(Point{220.0, 180.0});
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.y, 156.0f);
    // x is scaled by 300 / 340 and moved by 59, so 0 gives 59 and 340 gives 359.
    EXPECT_EQ(v._map_position(Point{0.0, 0.0}), Vec2(59.0f, 156.0f));
    EXPECT_EQ(v._map_position(Point{340.0, 160.0}).x, 359.0f);
    // The hero's fixed-mode clamp still holds on x.
    SnapshotHero hero;
    hero.position = Point{0.0, 10.0};
    EXPECT_EQ(v._hero_position(hero), Vec2(59.0f, 156.0f));
    // Unclamped, 400 would map to 400 * 300 / 340 + 59 = 411.9; the clamp holds it at 266.
    hero.position = Point{400.0, 10.0};
    EXPECT_EQ(v._hero_position(hero).x, 266.0f);
    // Takes effect without _update_environment_offsets, because the mapping reads the lane offset
    // itself.
    v._lane_offset = 30.0f;
    EXPECT_EQ(v._map_position(Point{0.0, 0.0}).y, 186.0f);
    EXPECT_EQ(v._camera_neutral_position(Point{34.0, 99.0}),
              Vec2(float(34.0 * 300.0 / 340.0 + 59.0), 156.0f));
    // In camera mode the camera is taken off x only.
    v.set_snapshot(following(340.0));
    EXPECT_EQ(v._map_position(Point{340.0, 5.0}), Vec2(59.0f, 186.0f));
}

TEST(SideRegionFallbacks, NoFirstSceneKeepsTheBaseBackdrops) {
    RegionPack pack(false);
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "fill" : "letterboxed");
        view_probe::Stage<> base({640, 960}, following(120.0), pack.cache.get());
        Stage atlas({640, 960}, following(120.0), pack.cache.get());
        for (auto *view : {static_cast<BattleView *>(base.view), static_cast<BattleView *>(atlas.view)}) {
            BattleSnapshot s = following(120.0);
            s.fill_viewport = fill;
            view->set_snapshot(std::move(s));
            view->_frame(1.0 / 60.0);
        }
        render(base.tree);
        render(atlas.tree);
        EXPECT_FALSE(atlas.view->has_side_regions());
        EXPECT_TRUE(atlas.view->_side_regions.empty());
        EXPECT_TRUE(atlas.view->depth_nodes().empty());
        const BattleView &b = *base.view;
        const BattleView &a = *atlas.view;
        EXPECT_EQ(commands(*b.backdrop()), commands(*a.backdrop()));
        EXPECT_EQ(commands(*b.floor_backdrop()), commands(*a.floor_backdrop()));
        EXPECT_EQ(commands(*b.decor_backdrop()), commands(*a.decor_backdrop()));
        // Two empty layers would compare equal as well, so one of them has to hold something.
        EXPECT_FALSE(commands(*a.backdrop()).empty());
        EXPECT_EQ(b.floor_backdrop()->is_visible(), a.floor_backdrop()->is_visible());
        EXPECT_EQ(b.backdrop()->position(), a.backdrop()->position());
        EXPECT_EQ(b._map_position(Point{90.0, 60.0}), a._map_position(Point{90.0, 60.0}));
        EXPECT_EQ(b._camera_neutral_position(Point{90.0, 60.0}),
                  a._camera_neutral_position(Point{90.0, 60.0}));
        EXPECT_EQ(json::text(atlas.view->debug_scene_state(), "mode"), "base_backdrops");
    }
}

TEST(SideRegionFallbacks, UnknownRegionMissingPlaneAndNoProfiles) {
    {
        // A region id the profiles do not list shows the first region.
        RegionPack pack;
        Stage stage({640, 400}, scene("region_77"), pack.cache.get());
        ASSERT_TRUE(stage.view->current_profile());
        EXPECT_EQ(stage.view->current_profile()->region_id, "region_01");
        // The requested id is kept as asked; the fallback changes which profile is shown, not the
        // request.
        EXPECT_EQ(stage.view->_side_region, "region_77");
        EXPECT_TRUE(stage.view->backdrop()->is_visible());
        // The unpublished profile is not loaded.
        EXPECT_FALSE(stage.view->region_profiles().contains("region_03"));
        EXPECT_EQ(stage.view->region_profiles().size(), 2u);
    }
    {
        // A missing plane file leaves out only that plane.
        RegionPack pack(true, true, false);
        Stage stage({640, 400}, scene("region_02"), pack.cache.get());
        const AV::RegionProfile *p = stage.view->current_profile();
        ASSERT_TRUE(p);
        ASSERT_EQ(p->planes.size(), 2u);
        // The remaining planes close up: the sky moves from index 2 to index 1, so an index is not
        // tied to a file.
        EXPECT_EQ(p->planes[0].file, std::string(WORLD) + "fixture_back.png");
        EXPECT_EQ(p->planes[1].file, std::string(WORLD) + "fixture_sky.png");
    }
    {
        // Without the profiles document only the built-in first region is known.
        RegionPack pack(true, false);
        Stage stage({640, 400}, scene("region_02"), pack.cache.get());
        EXPECT_EQ(stage.view->region_profiles().size(), 1u);
        EXPECT_EQ(stage.view->current_profile()->region_id, "region_01");
        EXPECT_EQ(stage.view->current_profile()->foot_y, 166.0);
        EXPECT_TRUE(stage.view->_uses_baked_scene());
        EXPECT_FALSE(stage.view->floor_backdrop()->is_visible());
    }
}

TEST(SideRegionFallbacks, HostileProfileRowsAreSkipped) {
    auto exists = [](const std::string &path) { return path.find("missing") == std::string::npos; };
    auto row = [](std::string id) {
        // Builds a row that passes as it stands. The spoiled rows below change one field, so a
        // rejection can be traced to that field.
        return Dict{{"region_id", id},
                    {"published", true},
                    {"file", "assets/world/" + id + ".png"},
                    {"foot_y", 166.0},
                    {"world_scale", 1.0}};
    };
    Dict nan_foot = row("nan_foot");
    nan_foot["foot_y"] = std::nan("");
    Dict inf_scale = row("inf_scale");
    inf_scale["world_scale"] = INFINITY;
    Dict zero_scale = row("zero_scale");
    zero_scale["world_scale"] = 0.0;
    Dict text_foot = row("text_foot");
    text_foot["foot_y"] = "166";
    Dict climbing = row("climbing");
    climbing["file"] = "../outside.png";
    Dict absolute = row("absolute");
    absolute["file"] = "/etc/scene.png";
    Dict missing = row("missing");
    Dict unpublished = row("unpublished");
    unpublished["published"] = false;
    Dict layered = row("layered");
    // The fifth entry alone survives. Its negative trim and zero tail are raised to 0 and 1, while
    // a speed that is not a number or a foot line of -3 drops the whole plane.
    layered["layers"] = List{
        Dict{{"file", "assets/world/a.png"}, {"speed", std::nan("")}},
        Dict{{"file", "../b.png"}},
        Dict{{"file", "assets/world/missing_c.png"}},
        Dict{{"file", "assets/world/d.png"}, {"foot_y", -3.0}},
        Dict{{"file", "assets/world/e.png"}, {"trim_x", -4.0}, {"tail_px", 0}, {"speed", 0.5}},
        "not a record",
    };
    const Dict doc{{"regions", List{nan_foot, inf_scale, zero_scale, text_foot, climbing, absolute, missing,
                                    unpublished, layered, row("plain"), 42}}};
    std::vector<std::string> skipped;
    const auto profiles = AV::read_world_profiles(doc, exists, &skipped);
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].region_id, "layered");
    EXPECT_EQ(profiles[1].region_id, "plain");
    EXPECT_TRUE(profiles[1].lazy);
    ASSERT_EQ(profiles[0].layers.size(), 1u);
    EXPECT_EQ(profiles[0].layers[0].file, "assets/world/e.png");
    EXPECT_EQ(profiles[0].layers[0].trim_x, 0.0);
    EXPECT_EQ(profiles[0].layers[0].tail_px, 1);
    EXPECT_EQ(profiles[0].layers[0].speed, 0.5);
    // Nine rows: the eight spoiled, missing or unpublished ones and the bare 42. Five layers: all
    // of the six inside layered except e.png.
    EXPECT_EQ(skipped.size(), 9u + 5u);
}

TEST(SideRegionScroll, ScrollingMovesLayersWithoutRepaintsAndARegionChangeRepaintsOnce) {
    RegionPack pack;
    Stage stage({640, 960}, following(0.0), pack.cache.get());
    Regions &v = *stage.view;
    render(stage.tree);
    const int scene_paints = v.backdrop()->repaints();
    const int scene_draws = v.scene_background_draws();
    EXPECT_GT(scene_paints, 0);
    const Vec2 before = v.backdrop()->position();
    v.set_snapshot(following(500.0));
    // Two seconds in steps of a sixtieth, enough for the camera to come within 0.01 of 500.
    // Rendering in each step gives a needless repaint the chance to show in the counters.
    for (int i = 0; i < 120; ++i) {
        v._frame(1.0 / 60.0);
        render(stage.tree);
    }
    EXPECT_NEAR(v.visual_camera_offset().x, 500.0f, 0.01f);
    EXPECT_NE(v.backdrop()->position(), before);
    EXPECT_EQ(v.backdrop()->repaints(), scene_paints);
    EXPECT_EQ(v.scene_background_draws(), scene_draws);

    // To a region of planes: each plane paints once, then scrolls without painting.
    v.set_snapshot(following(500.0, "region_02"));
    render(stage.tree);
    ASSERT_EQ(v.depth_nodes().size(), 3u);
    std::vector<int> plane_paints;
    std::vector<Vec2> plane_at;
    for (CachedBackdrop *node : v.depth_nodes()) {
        EXPECT_EQ(node->repaints(), 1);
        plane_paints.push_back(node->repaints());
        plane_at.push_back(node->position());
    }
    v.set_snapshot(following(1000.0, "region_02"));
    for (int i = 0; i < 120; ++i) {
        v._frame(1.0 / 60.0);
        render(stage.tree);
    }
    for (size_t i = 0; i < v.depth_nodes().size(); ++i) {
        EXPECT_EQ(v.depth_nodes()[i]->repaints(), plane_paints[i]);
        EXPECT_NE(v.depth_nodes()[i]->position(), plane_at[i]) << i;
    }
    // And back: the scene repaints once, the planes hide.
    v.set_snapshot(following(1000.0));
    render(stage.tree);
    v._frame(1.0 / 60.0);
    render(stage.tree);
    // Two renders have run since the return to the scene, yet one paint is added: the second finds
    // the layer up to date.
    EXPECT_EQ(v.backdrop()->repaints(), scene_paints + 1);
    EXPECT_TRUE(v.backdrop()->is_visible());
    for (CachedBackdrop *node : v.depth_nodes())
        EXPECT_FALSE(node->is_visible());
}

TEST(SideRegionReadout, DebugSceneState) {
    RegionPack pack;
    Stage stage({640, 960}, following(0.0), pack.cache.get());
    Regions &v = *stage.view;
    v.set_snapshot(following(200.0));
    v._visual_camera_offset = Vec2(200.0f, 0.0f);
    v._update_environment_offsets();
    const Dict state = v.debug_scene_state();
    EXPECT_EQ(json::text(state, "mode"), "single_authored_side_scene");
    EXPECT_EQ(json::text(state, "source"), std::string(WORLD) + "region_01_scene.png");
    EXPECT_EQ(json::text(state, "region_id"), "region_01");
    // Counts loaded profiles, not shown ones: region_02 is included while region_01 is on screen.
    EXPECT_EQ(json::whole(state, "loaded_regions"), 2);
    EXPECT_FALSE(json::flag(state, "mirror_repeat"));
    EXPECT_EQ(json::whole(state, "baked_scene_count"), 1);
    EXPECT_EQ(json::whole(state, "independent_parallax_planes"), 0);
    EXPECT_TRUE(json::flag(state, "floor_and_decor_hidden"));
    EXPECT_DOUBLE_EQ(json::num(state, "camera_x"), 200.0);
    EXPECT_DOUBLE_EQ(json::num(state, "ground_y"), 156.0);
    // 200 units become 176.47 world units; modulo the unmirrored period of 100 and floored, that
    // is 76. camera_x above stays in simulation units.
    EXPECT_DOUBLE_EQ(json::num(state, "scroll_px"),
                     std::floor(std::fmod(200.0 * AV::POSITION_X_SCALE, 100.0)));
    EXPECT_TRUE(json::flag(state, "same_foot_y"));
}

TEST(ShippedWorldProfiles, EveryNamedFileIsInThePackagedRoot) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const std::optional<std::string> text = pack.read_text(AV::WORLD_PROFILES);
    ASSERT_TRUE(text);
    const json::Parsed doc = json::parse_object(*text);
    ASSERT_TRUE(doc.ok());
    int named = 0;
    for (const Value &v : json::list(doc.value.get_object(), "regions")) {
        const Dict &row = v.get_object();
        EXPECT_TRUE(pack.exists(json::text(row, "file"))) << json::text(row, "file");
        EXPECT_FALSE(json::text(row, "source_sha256").empty());
        ++named;
        for (const Value &l : json::list(row, "layers")) {
            EXPECT_TRUE(pack.exists(json::text(l.get_object(), "file")))
                << json::text(l.get_object(), "file");
            ++named;
        }
    }
    // Two region pictures and the three layers of the second region. The number has to change
    // together with the document.
    EXPECT_EQ(named, 5);
    std::vector<std::string> skipped;
    // The view's own reader has to accept the document whole. A row it skips would raise no error
    // in play: its region would just show the first one.
    const auto profiles = AV::read_world_profiles(
        doc.value.get_object(), [&](const std::string &p) { return pack.exists(p); }, &skipped);
    EXPECT_TRUE(skipped.empty());
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].foot_y, 166.0);
    EXPECT_TRUE(profiles[1].mirror_repeat);
    EXPECT_EQ(profiles[1].layers.size(), 3u);
}

namespace {

// The fight drawn whole on the software renderer over the build's packaged root, saved as a PNG.
struct Shot {
    // The order matters: cache is built from files and clock, and stage, declared after them, is
    // destroyed before them.
    PackFileSystem files{DRAVIK_PACK_DIR};
    ManualClock clock;
    ResourceCache cache{files, clock};
    std::unique_ptr<Stage> stage;
    Image image;
    Shot(Vec2i size, const std::string &region, std::optional<SnapshotRect> arena, const std::string &name) {
        BattleSnapshot s = scene(region, true);
        s.arena_rect = arena;
        s.enemies.push_back(view_probe::foe("a", 200.0));
        s.enemies.push_back(view_probe::foe("b", 240.0));
        stage = std::make_unique<Stage>(Vec2(float(size.x), float(size.y)), s, &cache);
        stage->view->set_snapshot(s);
        for (int i = 0; i < 10; ++i)
            stage->view->_frame(1.0 / 60.0);
        auto backend = SdlRenderBackend::software(size.x, size.y);
        // Not fatal, because a fatal gtest assertion cannot be used in a constructor. After the
        // early return the image stays empty, and the caller's check of its width stops that row.
        EXPECT_TRUE(backend);
        if (!backend)
            return;
        backend->set_pictures(false);
        backend->begin_frame(BLACK);
        render_canvas(stage->tree.root(), *backend);
        backend->end_frame();
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "dravik_battle_view";
        std::filesystem::create_directories(dir);
        backend->save_png((dir / (name + ".png")).string());
        // Taken while the backend still exists. A failed read leaves an empty image, which the
        // same width check catches.
        image = backend->read_pixels().value_or(Image());
    }
    Regions &view() { return *stage->view; }
    Color at(Vec2 world) {
        // Samples the middle of a world unit, away from the edges where neighbouring colours meet:
        // at scale 2, world (6, 2) reads the pixel (13, 5) from the view's origin.
        const float s = float(view().scale());
        const Vec2 p = view().origin() + (world.floor() + Vec2(0.5f, 0.5f)) * s;
        return image.get_pixel(int(p.x), int(p.y));
    }
};

} // namespace

TEST(RegionScenePictures, TheGroundMeetsTheFeetWithArtgensArt) {
    struct Row {
        const char *name;
        Vec2i size;
        const char *region;
        std::optional<SnapshotRect> arena;
    };
    // Both regions appear in a tall window with an arena rectangle and in a wide one without, so
    // the ground has to meet the feet under different layouts.
    const Row rows[] = {
        {"regions_1080x1920_region_01", {1080, 1920}, "region_01", SnapshotRect{0, 96, 1080, 1400}},
        {"regions_1080x1920_region_02", {1080, 1920}, "region_02", SnapshotRect{0, 96, 1080, 1400}},
        {"regions_1000x700_region_01", {1000, 700}, "region_01", std::nullopt},
        {"regions_1000x700_region_02", {1000, 700}, "region_02", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Shot shot(row.size, row.region, row.arena, row.name);
        Regions &v = shot.view();
        ASSERT_TRUE(v.has_side_regions());
        ASSERT_EQ(shot.image.width(), row.size.x);
        // The drawn foot and the scene's ground line come from separate calls and have to agree,
        // since the pixel probes below start from the foot.
        const Vec2 foot = v._render_position("hero", v._hero_position(v.snapshot().hero));
        EXPECT_EQ(foot.y, float(v._side_ground_y));
        // One unit below the feet line, beside the figures, lies the painted ground band.
        const bool mire = std::string(row.region) == "region_02";
        const Color band = mire ? artgen_scenes::MIRE_GROUND : artgen_scenes::GROUND_BAND;
        // Probes at x 6, near the left edge, keep clear of the figures. Band colour one unit below
        // the line and none two units above it pin down where the painted ground begins.
        EXPECT_TRUE(near(shot.at({6.0f, foot.y + 1.0f}), band)) << "ground band";
        EXPECT_FALSE(near(shot.at({6.0f, foot.y - 2.0f}), band)) << "above the ground";
        if (mire) {
            // The front plane covers the lane's bottom edge, and the sky plane shows above it all.
            const Color edge = shot.at({6.0f, float(v._walk_surface_bottom()) - 1.0f});
            EXPECT_TRUE(near(edge, artgen_scenes::MIRE_MUD, 12)) << "front plane at the lane edge";
            EXPECT_TRUE(near(shot.at({6.0f, 2.0f}), artgen_scenes::MIRE_SKY_TOP, 3)) << "sky";
        }
    }
}
