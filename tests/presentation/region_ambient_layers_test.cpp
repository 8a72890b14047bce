// The region ambient layers over a pack drawn here: the belfry's patches and lantern in every
// fight and its props only in field and boss fights on their stages, the size checks that switch
// off the whole layer, the lantern or one prop, the mire objects' stage, region, fight and scene
// checks, mirrored odd tiles, the clock's cap and stops, the low-effects opacity of the patches
// alone, the placement copied from the backdrop with the arena clip, and redraws that come from a
// frame change and never from scrolling.

#include "packed_fight.h"

#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "presentation/belfry_ambient_layer.h"
#include "presentation/mire_ambient_objects_layer.h"
#include "support/combat_content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace atlas_test;
using presentation_test::PackFolder;
using Belfry = BelfryAmbientLayer;
using Mire = MireAmbientObjectsLayer;

namespace {

constexpr const char *MIRE_SCENE = "assets/presentation/world/mire_fixture.png";
// The sizes below must differ from one another and from the two Belfry atlas sizes, because
// textures_of picks out an element's draws by the size of its texture. Two pictures of one size
// would be counted together.
constexpr const char *DIR = "assets/presentation/ambient/";
const Vec2 PROP_ATLAS{256, 128};
const Vec2 CANDLE_ATLAS{384, 128};
const Vec2 BUBBLE_ATLAS{64, 16};
const Vec2 REED_ATLAS{120, 30};

// Builds the two-number list in which the documents hold sizes, anchors and pivots.
List pair(double a, double b) {
    return numbers({a, b});
}

// What the pack holds; each test changes what it checks.
struct PackSetup {
    // Goes into both region profiles as mirror_repeat, so one switch serves the belfry and the
    // mire.
    bool mirror = false;
    // The profile's hash of the scene picture. It equals the source_scene_sha256 that write_pack
    // puts in the props document, so changing it here makes the two disagree while the picture
    // itself stays the same. mire_sha does the same for the mire objects.
    std::string profile_sha = "sha-belfry";
    std::string mire_sha = "sha-mire";
    Vec2 patch_atlas = Belfry::PATCH_ATLAS;
    Vec2 lantern_atlas = Belfry::LANTERN_ATLAS;
    Vec2 bell_atlas = PROP_ATLAS;
    // Numbers as written; the props' frame rate is left out unless given.
    Value patch_alpha = 0.8;
    // The numbers are Values rather than doubles so that a test can put a text or a list in their
    // place and have it written to the document as it is.
    Value lantern_fps = 3;
    // Empty means that the key is missing from the document, which is a different case from a key
    // with a bad value.
    std::optional<Value> props_fps;
    Value bell_scale = 0.25;
};

Dict profiles(const PackSetup &s) {
    return Dict{{"regions", List{Dict{{"region_id", "region_01"},
                                      {"published", true},
                                      {"file", AtlasBattleView::FIRST_REGION_SCENE},
                                      {"foot_y", 166},
                                      {"world_scale", 1},
                                      {"mirror_repeat", s.mirror},
                                      {"source_sha256", s.profile_sha}},
                                 Dict{{"region_id", "region_02"},
                                      {"published", true},
                                      {"file", MIRE_SCENE},
                                      {"foot_y", 166},
                                      {"world_scale", 1},
                                      {"mirror_repeat", s.mirror},
                                      {"source_sha256", s.mire_sha}}}}};
}

// One row of the props document. The picture's top left is anchor minus pivot times scale: the
// bell at (30, 166) with pivot (64, 120) and scale 0.25 starts at (14, 136) in scene pixels, and
// its 128-pixel cell covers 32. The row names no cell, since the belfry layer works without one
// here.
Dict prop(const char *id, const char *file, Vec2 atlas, List stages, Vec2 anchor) {
    return Dict{{"id", id},
                {"texture", std::string(DIR) + file},
                {"atlas_size", pair(atlas.x, atlas.y)},
                {"stages", std::move(stages)},
                {"source_anchor", pair(anchor.x, anchor.y)},
                {"raw_pivot", pair(64, 120)},
                {"uniform_source_scale", 0.25},
                {"fps", 4},
                {"frame_count", 2}};
}

// Has to run before the view is opened, because the view is built over what the folder holds at
// that moment. Only the fields of PackSetup vary; the rest is fixed, so a test's expected numbers
// can be read from here.
void write_pack(PackFolder &folder, const PackSetup &s) {
    folder.put_image(AtlasBattleView::FIRST_REGION_SCENE, Image(100, 200, Color::bytes(0x40, 0x40, 0x40)));
    folder.put_image(MIRE_SCENE, Image(100, 200, Color::bytes(0x30, 0x40, 0x30)));
    folder.put(AtlasBattleView::WORLD_PROFILES, json::print(Value(profiles(s))).text);
    auto picture = [&](const std::string &file, Vec2 size) {
        folder.put_image(std::string(DIR) + file, Image(int(size.x), int(size.y), WHITE));
    };
    // The first three pictures take their size from the setup while the documents and the layer's
    // constants keep the usual size. That is how a test makes a picture and its expected size
    // disagree.
    picture("patches.png", s.patch_atlas);
    picture("lantern.png", s.lantern_atlas);
    picture("bell.png", s.bell_atlas);
    picture("candles.png", CANDLE_ATLAS);
    picture("bubbles.png", BUBBLE_ATLAS);
    picture("reeds.png", REED_ATLAS);
    const std::string scene = AtlasBattleView::FIRST_REGION_SCENE;
    // Each source rect is left, top, right, bottom, not position and size: {10, 20, 30, 30} is a
    // patch 20 wide and 10 high, as the placement test expects. The second one is likewise 20 by
    // 20.
    folder.put(
        Belfry::AMBIENT,
        json::print(Value(Dict{{"enabled", true},
                               {"texture", std::string(DIR) + "patches.png"},
                               {"scene", scene},
                               {"fps", 10},
                               {"frame_count", 17},
                               {"alpha", s.patch_alpha},
                               {"low_alpha", 0.3},
                               {"source_rects", List{numbers({10, 20, 30, 30}), numbers({50, 60, 70, 80})}}}))
            .text);
    // With pivot (96, 10) and scale 0.125 a 192-pixel lantern cell becomes 24 scene pixels wide,
    // and its left edge lies at 40 - 12 = 28, its top at 50 - 1.25 = 48.75.
    folder.put(Belfry::LANTERN, json::print(Value(Dict{{"enabled", true},
                                                       {"texture", std::string(DIR) + "lantern.png"},
                                                       {"source_scene", scene},
                                                       {"source_anchor", pair(40, 50)},
                                                       {"raw_pivot", pair(96, 10)},
                                                       {"uniform_source_scale", 0.125},
                                                       {"fps", s.lantern_fps},
                                                       {"frame_count", 9}}))
                                    .text);
    // The hash here is a fixed text and does not follow the setup, so a changed profile_sha no
    // longer matches it. The stage lists overlap on 3 alone: stage 4 has the bell, stage 9 the
    // candles, and stage 5 neither.
    Dict props{{"enabled", true},
               {"source_scene", scene},
               {"source_scene_sha256", "sha-belfry"},
               {"items", List{prop("bell", "bell.png", PROP_ATLAS, List{3, 4}, {30, 166}),
                              prop("candles", "candles.png", CANDLE_ATLAS, List{3, 9}, {70, 166})}}};
    if (s.props_fps)
        props["fps"] = *s.props_fps;
    // Replaces the 0.25 that prop() wrote, in the first row alone. A broken value is therefore
    // reported under items[0], and the candles' row stays valid beside it.
    props["items"].as_array()[0].as_object()["uniform_source_scale"] = s.bell_scale;
    folder.put(Belfry::OBJECTS, json::print(Value(props)).text);
    // Unlike the props, these rows carry their own cell, since the two objects differ: four frames
    // of 16 pixels make the 64-wide bubbles atlas, and four of 30 make the 120-wide reeds atlas.
    auto object = [&](const char *id, const char *file, Vec2 atlas, Vec2 cell) {
        return Dict{{"id", id},
                    {"texture", std::string(DIR) + file},
                    {"atlas_size", pair(atlas.x, atlas.y)},
                    {"source_anchor", pair(50, 166)},
                    {"raw_pivot", pair(8, 14)},
                    {"uniform_source_scale", 1.0},
                    {"cell", pair(cell.x, cell.y)},
                    {"fps", 8},
                    {"frame_count", 4}};
    };
    // The stage list stands on the document and holds for both objects, where the belfry's props
    // have one list per row.
    folder.put(Mire::PATH,
               json::print(Value(Dict{{"enabled", true},
                                      {"source_scene", MIRE_SCENE},
                                      {"source_scene_sha256", "sha-mire"},
                                      {"stages", List{21, 22}},
                                      {"items", List{object("bubbles", "bubbles.png", BUBBLE_ATLAS, {16, 16}),
                                                     object("reeds", "reeds.png", REED_ATLAS, {30, 30})}}}))
                   .text);
}

// A snapshot for one region and stage. The fight mode is not among these fields: the tests set it
// on the game, which the view has as its world.
BattleSnapshot shown(const std::string &region, int64_t stage, bool low = false, double camera_x = 0.0) {
    BattleSnapshot s = fight({}, true);
    s.region_id = region;
    s.stage = stage;
    s.low_effects = low;
    s.camera_offset = Point{camera_x, 0.0};
    return s;
}

// A view that has already run a frame over a freshly written pack. The order matters: the pack is
// written before open() builds the cache and the view, and the mode is set before the first frame.
// open() hands over the world only after the view exists, so the closing show() gives the layers a
// frame with snapshot and world both in place.
struct AmbientScene : PackedFight {
    explicit AmbientScene(const PackSetup &setup = {}, const std::string &region = "region_01",
                          int64_t stage_number = 3, FightMode mode = FightMode::Field) {
        write_pack(folder, setup);
        game().combat().mode = mode;
        open(Vec2(320, 200), shown(region, stage_number));
        show(region, stage_number);
    }
    Belfry &belfry() { return *view().belfry_ambient; }
    Mire &mire() { return *view().mire_ambient_objects; }
    // Besides changing the snapshot this runs a frame of 1/60 s, so the ambient clock moves on
    // with each call unless combat is paused.
    void show(const std::string &region, int64_t stage_number, bool low = false, double camera_x = 0.0) {
        view().set_snapshot(shown(region, stage_number, low, camera_x));
        view()._frame(1.0 / 60.0);
    }
};

// The texture commands of a layer's picture, recorded now if it asked to redraw.
std::vector<const DrawCommand *> textures_of(CanvasItem &layer, Vec2 atlas) {
    // Without this the commands of an earlier picture would be read. The returned pointers lead
    // into the layer's own draw list, so use them before the layer records again.
    layer.update_draw_list();
    std::vector<const DrawCommand *> out;
    for (const DrawCommand &cmd : layer.draw_list().commands)
        if (cmd.kind == DrawKind::Texture && cmd.texture && cmd.texture->size() == atlas)
            out.push_back(&cmd);
    return out;
}

// The tolerance is needed because the expected values are worked out in doubles and then narrowed
// to float, in steps that may round differently from the layer's.
void expect_near(const Rect2 &got, const Rect2 &want) {
    EXPECT_NEAR(got.position.x, want.position.x, 1e-3);
    EXPECT_NEAR(got.position.y, want.position.y, 1e-3);
    EXPECT_NEAR(got.size.x, want.size.x, 1e-3);
    EXPECT_NEAR(got.size.y, want.size.y, 1e-3);
}

// Whether a texture command runs its picture right to left (a mirrored tile).
bool mirrored(const CanvasItem &layer, const DrawCommand &cmd) {
    // Compares the texture coordinate at the leftmost corner with the one at the rightmost: in an
    // upright tile u grows to the right, in a flipped one it falls. Of corners with equal x the
    // first is kept. A command without vertices counts as not mirrored.
    const Vertex *left = nullptr, *right = nullptr;
    for (uint32_t i = 0; i < cmd.vertex_count; ++i) {
        const Vertex &v = layer.draw_list().vertices[cmd.first_vertex + i];
        if (!left || v.pos.x < left->pos.x)
            left = &v;
        if (!right || v.pos.x > right->pos.x)
            right = &v;
    }
    return left && right && left->uv.x > right->uv.x;
}

// Tiles drawn: -1 to ceil(visible width / tile width) + 2.
size_t tiles_of(AtlasBattleView &v) {
    // Both ends are included, which makes ceil + 2 + 1 + 1 tiles. A view 2.5 tiles wide rounds up
    // to 3, so the tiles run from -1 to 5, seven in number.
    return size_t(std::ceil(double(v.visible_world_size().x) / v._scene_width)) + 4;
}

} // namespace

// The dungeon and trial rows use stage 3, which lists both props, and the arena row uses stage 9,
// which lists the candles. An empty result there can come from the mode alone, while the field row
// on stage 5 tests the stage lists.
TEST(BelfryLayer, PatchesAndLanternAlwaysPropsOnlyInFieldAndBossFightsOnTheirStages) {
    struct Row {
        const char *name;
        FightMode mode;
        int64_t stage;
        std::vector<std::string> props;
    };
    const Row rows[] = {
        {"field, both listed", FightMode::Field, 3, {"bell", "candles"}},
        {"boss, one listed", FightMode::Boss, 4, {"bell"}},
        {"field, none listed", FightMode::Field, 5, {}},
        {"dungeon", FightMode::Dungeon, 3, {}},
        {"trial", FightMode::Trial, 3, {}},
        {"arena", FightMode::Arena, 9, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AmbientScene scene({}, "region_01", row.stage, row.mode);
        const size_t TILES = tiles_of(scene.view());
        Belfry &b = scene.belfry();
        ASSERT_TRUE(b.loaded());
        ASSERT_TRUE(b.lantern_loaded());
        EXPECT_TRUE(b.is_visible());
        EXPECT_EQ(textures_of(b, Belfry::PATCH_ATLAS).size(), 2 * TILES);
        EXPECT_EQ(textures_of(b, Belfry::LANTERN_ATLAS).size(), TILES);
        std::vector<std::string> want;
        // The names are expected tile by tile, bell, candles, bell, candles, and not all bells
        // first. The tests that pick a tile by index lean on the same order. textures_of has
        // recorded the picture by the time props_drawn() is read below.
        for (size_t t = 0; t < TILES; ++t)
            want.insert(want.end(), row.props.begin(), row.props.end());
        EXPECT_EQ(b.props_drawn(), want);
        // The other region's layer stays hidden.
        EXPECT_FALSE(scene.mire().is_visible());
    }
}

TEST(BelfryLayer, ElementsLandOnTheSceneAndTheFirstPatchRunsAhead) {
    AmbientScene scene;
    const size_t TILES = tiles_of(scene.view());
    Belfry &b = scene.belfry();
    Atlas &v = scene.view();
    const double zoom = v._scene_zoom;
    // Row 166 of the scene stands on the ground line, so row 0 lies 166 zoomed pixels above it.
    // Every expected y below starts from here.
    const double top = v._side_ground_y - 166.0 * zoom;
    // Tile 0 is the second drawn (after tile -1): its patches, lantern and first prop.
    const auto patches = textures_of(b, Belfry::PATCH_ATLAS);
    // Two patches per tile, tile -1 first: indexes 0 and 1 belong to tile -1, and 2 and 3 to tile
    // 0. The lantern and the bell have one draw per tile, so their tile 0 is index 1.
    ASSERT_EQ(patches.size(), 2 * TILES);
    const float w = float(v._scene_width);
    expect_near(patches[2]->rect,
                Rect2(float(10 * zoom), float(top + 20 * zoom), float(20 * zoom), float(10 * zoom)));
    EXPECT_NEAR(patches[3]->rect.position.x, 50 * zoom, 1e-3);
    // The same patch in tile -1 lies exactly one tile width further left.
    EXPECT_NEAR(patches[0]->rect.position.x, 10 * zoom - w, 1e-3);
    const int64_t frame = b.frame();
    // The first patch runs eight frames ahead of the second and wraps at 17. At frame 12 it shows
    // (12 + 8) % 17 = 3, which starts at 3 x 128 = 384 in the atlas, while the second shows frame
    // 12 at 1536.
    EXPECT_FLOAT_EQ(patches[2]->source.position.x, 128.0f * float((frame + 8) % 17));
    EXPECT_FLOAT_EQ(patches[3]->source.position.x, 128.0f * float(frame % 17));
    const auto lantern = textures_of(b, Belfry::LANTERN_ATLAS);
    expect_near(lantern[1]->rect,
                Rect2(float((40 - 96 * 0.125) * zoom), float(top + (50 - 10 * 0.125) * zoom),
                      float(192 * 0.125 * zoom), float(192 * 0.125 * zoom)));
    const auto bell = textures_of(b, PROP_ATLAS);
    ASSERT_EQ(bell.size(), TILES);
    expect_near(bell[1]->rect, Rect2(float((30 - 64 * 0.25) * zoom), float(top + (166 - 120 * 0.25) * zoom),
                                     float(128 * 0.25 * zoom), float(128 * 0.25 * zoom)));
}

// Two kinds of trouble are told apart: a picture of the wrong size is no document error and leaves
// `logged` empty, while a wrong value is reported by file and field. The patches carry the layer:
// without them the lantern and props are off too, though their own files are good. A lantern or
// props problem stays with that element.
TEST(BelfryLayer, WrongSizesOrNumbersSwitchOffWhatTheyServe) {
    struct Row {
        const char *name;
        PackSetup setup;
        bool patches;
        bool lantern;
        std::vector<std::string> props;
        // The start-up problem of a broken number.
        std::string logged;
    };
    PackSetup patch, lantern, bell, patch_alpha, lantern_fps, props_fps, bell_scale;
    // Each copy differs from the defaults in one field, so whatever a row loses can be put down to
    // that field.
    patch.patch_atlas = Vec2(2176, 63);
    lantern.lantern_atlas = Vec2(1728, 191);
    bell.bell_atlas = Vec2(256, 127);
    patch_alpha.patch_alpha = "bright";
    lantern_fps.lantern_fps = List{3};
    props_fps.props_fps = "fast";
    bell_scale.bell_scale = "small";
    const Row rows[] = {
        {"the shipped sizes", {}, true, true, {"bell", "candles"}},
        {"a patch atlas one row short", patch, false, false, {}},
        {"a lantern atlas one row short", lantern, true, false, {"bell", "candles"}},
        {"one prop off its size", bell, true, true, {"candles"}},
        {"a patch alpha that is a text",
         patch_alpha,
         false,
         false,
         {},
         "data/presentation/belfry_ambient_v1.json: alpha: not a number"},
        {"a lantern frame rate that is a list",
         lantern_fps,
         true,
         false,
         {"bell", "candles"},
         "data/presentation/belfry_lantern_v1.json: fps: not a number"},
        {"a props frame rate that is a text",
         props_fps,
         true,
         true,
         {},
         "data/presentation/belfry_objects_v1.json: fps: not a number"},
        // A broken row is a broken document: the props are never half read.
        {"one prop's scale that is a text",
         bell_scale,
         true,
         true,
         {},
         "data/presentation/belfry_objects_v1.json: items[0].uniform_source_scale: not a number"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AmbientScene scene(row.setup);
        // Reads the documents again straight from the pack, so the messages are checked apart from
        // what the layer made of them. The whole list is compared, so a second message for the
        // same fault would fail the row too.
        const std::vector<std::string> errors = ambient_scene_documents::load(scene.folder.pack()).errors;
        EXPECT_EQ(errors,
                  row.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.logged});
        const size_t TILES = tiles_of(scene.view());
        Belfry &b = scene.belfry();
        EXPECT_EQ(b.loaded(), row.patches);
        EXPECT_EQ(b.lantern_loaded(), row.lantern);
        EXPECT_EQ(textures_of(b, Belfry::PATCH_ATLAS).empty(), !row.patches);
        EXPECT_EQ(textures_of(b, Belfry::LANTERN_ATLAS).empty(), !row.lantern);
        std::vector<std::string> ids;
        for (const auto &p : b.props())
            ids.push_back(p.id);
        EXPECT_EQ(ids, row.patches ? row.props : std::vector<std::string>{});
        // The scene stands on stage 3, which lists both props, so each prop that was kept is drawn
        // once in each tile.
        EXPECT_EQ(b.props_drawn().size(), row.props.size() * TILES);
    }
}

// Each hidden row departs from the first row in one condition: the stage, the mode, the region or
// the scene's hash. The first-region row keeps the listed stage 21, so the region alone hides the
// layer there.
TEST(MireLayer, ShowsOnlyOnItsStagesInFieldAndBossFightsOfItsScene) {
    struct Row {
        const char *name;
        std::string region;
        int64_t stage;
        FightMode mode;
        PackSetup setup;
        bool shown;
    };
    PackSetup other_scene;
    // Changes the profile's side only; the objects document still says sha-mire.
    other_scene.mire_sha = "sha-repainted";
    const Row rows[] = {
        {"a listed stage", "region_02", 21, FightMode::Field, {}, true},
        {"a boss of a listed stage", "region_02", 22, FightMode::Boss, {}, true},
        {"an unlisted stage", "region_02", 24, FightMode::Field, {}, false},
        {"a dungeon of the region", "region_02", 21, FightMode::Dungeon, {}, false},
        {"the first region", "region_01", 21, FightMode::Field, {}, false},
        {"another scene source", "region_02", 21, FightMode::Field, other_scene, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AmbientScene scene(row.setup, row.region, row.stage, row.mode);
        const size_t TILES = tiles_of(scene.view());
        Mire &m = scene.mire();
        // Loading and showing are separate: the objects are loaded in every row, even where the
        // region, stage, mode or scene hash keeps them hidden.
        ASSERT_TRUE(m.loaded());
        EXPECT_EQ(m.is_visible(), row.shown);
        EXPECT_EQ(m.applies(), row.shown);
        // Records the picture first, so that objects_drawn() speaks of this scene; a hidden layer
        // must list nothing.
        m.update_draw_list();
        EXPECT_EQ(m.objects_drawn().size(), row.shown ? 2 * TILES : 0u);
        // The belfry stays off away from the first region.
        EXPECT_EQ(scene.belfry().is_visible(), row.region == "region_01");
    }
}

// The hash check guards the props alone. The patches and the lantern name their scene by path and
// carry no hash, so they go on drawing when the profile's hash differs.
TEST(BelfryLayer, AnotherSceneSourceHidesThePropsOnly) {
    PackSetup setup;
    setup.profile_sha = "sha-repainted";
    AmbientScene scene(setup);
    const size_t TILES = tiles_of(scene.view());
    Belfry &b = scene.belfry();
    EXPECT_EQ(textures_of(b, Belfry::PATCH_ATLAS).size(), 2 * TILES);
    EXPECT_EQ(textures_of(b, Belfry::LANTERN_ATLAS).size(), TILES);
    EXPECT_TRUE(b.props_drawn().empty());
}

TEST(AmbientLayers, MirrorRepeatFlipsEveryElementOfOddTiles) {
    PackSetup setup;
    setup.mirror = true;
    for (const char *region : {"region_01", "region_02"}) {
        SCOPED_TRACE(region);
        // Stages 3 and 21 are listed ones, so the props and the mire objects take part in the
        // check as well.
        AmbientScene scene(setup, region, std::string(region) == "region_01" ? 3 : 21);
        CanvasItem &layer = std::string(region) == "region_01" ? static_cast<CanvasItem &>(scene.belfry())
                                                               : static_cast<CanvasItem &>(scene.mire());
        layer.update_draw_list();
        const float w = float(scene.view()._scene_width);
        int odd = 0, even = 0;
        for (const DrawCommand &cmd : layer.draw_list().commands) {
            if (cmd.kind != DrawKind::Texture)
                continue;
            // The tile is found from the middle of the draw, since a flipped element changes its
            // place within the tile but stays inside it. floor is needed left of zero: a centre at
            // -0.4 tile widths must give tile -1, where a plain cast would give 0.
            const int tile = int(std::floor(cmd.rect.center().x / w));
            // In C++ -1 % 2 is -1, so the remainder is lifted by 2 before it is taken again: tile
            // -1 gives 1 and counts as odd, and tile -2 gives 0.
            const bool is_odd = ((tile % 2) + 2) % 2 == 1;
            EXPECT_EQ(mirrored(layer, cmd), is_odd) << "tile " << tile;
            (is_odd ? odd : even) += 1;
        }
        // Without these two counts the loop would also pass on a picture with no draws, or with
        // tiles of one kind only.
        EXPECT_GT(odd, 0);
        EXPECT_GT(even, 0);
    }
    // Without mirror_repeat no tile flips.
    AmbientScene plain;
    plain.belfry().update_draw_list();
    for (const DrawCommand &cmd : plain.belfry().draw_list().commands)
        EXPECT_FALSE(mirrored(plain.belfry(), cmd));
}

// From the start age the expected steps are 0.1 for a frame of 0.5 s, then 0.05, then nothing
// while paused, then 0.05 again: 0.1, 0.15, 0.15, 0.2. The time spent paused is not made up for
// afterwards.
TEST(AmbientLayers, TheClockCountsAtMostATenthPerFrameAndStandsWhileCombatIsPaused) {
    AmbientScene scene({}, "region_01", 3);
    AmbientScene mire_scene({}, "region_02", 21);
    for (AmbientScene *s : {&scene, &mire_scene}) {
        AmbientSceneLayer &layer = s == &scene ? static_cast<AmbientSceneLayer &>(s->belfry())
                                               : static_cast<AmbientSceneLayer &>(s->mire());
        SCOPED_TRACE(layer.name());
        // Building the scene has already run a frame, so the age is measured from here and not
        // from zero.
        const double start = layer.age();
        s->view()._frame(0.5);
        EXPECT_NEAR(layer.age(), start + 0.1, 1e-9);
        s->view()._frame(0.05);
        EXPECT_NEAR(layer.age(), start + 0.15, 1e-9);
        s->game().combat().paused = true;
        s->view()._frame(0.05);
        EXPECT_NEAR(layer.age(), start + 0.15, 1e-9);
        s->game().combat().paused = false;
        s->view()._frame(0.05);
        EXPECT_NEAR(layer.age(), start + 0.2, 1e-9);
    }
}

// The patches go from their alpha of 0.8 to the document's low_alpha of 0.3, and the lantern, the
// bell and the bubbles stay at full opacity.
TEST(AmbientLayers, LowEffectsDimThePatchesAlone) {
    AmbientScene scene({}, "region_01", 3);
    scene.show("region_01", 3, true);
    Belfry &b = scene.belfry();
    for (const DrawCommand *cmd : textures_of(b, Belfry::PATCH_ATLAS))
        EXPECT_NEAR(cmd->color.a, 0.3f, 0.01f);
    for (const DrawCommand *cmd : textures_of(b, Belfry::LANTERN_ATLAS))
        EXPECT_FLOAT_EQ(cmd->color.a, 1.0f);
    for (const DrawCommand *cmd : textures_of(b, PROP_ATLAS))
        EXPECT_FLOAT_EQ(cmd->color.a, 1.0f);
    // The setting is followed in both directions: the next snapshot without it must bring the
    // usual alpha back.
    scene.show("region_01", 3, false);
    for (const DrawCommand *cmd : textures_of(b, Belfry::PATCH_ATLAS))
        EXPECT_NEAR(cmd->color.a, 0.8f, 0.01f);

    AmbientScene mire({}, "region_02", 21);
    mire.show("region_02", 21, true);
    for (const DrawCommand *cmd : textures_of(mire.mire(), BUBBLE_ATLAS))
        EXPECT_FLOAT_EQ(cmd->color.a, 1.0f);
}

TEST(AmbientLayers, TheyFollowTheBackdropAndTheArenaClip) {
    AmbientScene scene;
    Atlas &v = scene.view();
    // A camera offset of 500 and an arena below the top edge give the backdrop a position and a
    // clip that a layer left at its defaults would not match by chance.
    BattleSnapshot s = shown("region_01", 3, false, 500.0);
    s.arena_rect = SnapshotRect{0, 20, 320, 150};
    v.set_snapshot(s);
    v._frame(1.0 / 60.0);
    const CachedBackdrop *backdrop = v.backdrop();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(scene.belfry().position(), backdrop->position());
    EXPECT_EQ(scene.belfry().scale(), backdrop->scale());
    EXPECT_EQ(scene.belfry().size(), backdrop->size());
    EXPECT_TRUE(scene.belfry().draws_behind_parent());
    AmbientScene mire({}, "region_02", 21);
    mire.show("region_02", 21, false, 500.0);
    EXPECT_EQ(mire.mire().position(), mire.view().backdrop()->position());
    EXPECT_EQ(mire.mire().scale(), mire.view().backdrop()->scale());
    EXPECT_TRUE(mire.mire().draws_behind_parent());
    Belfry &b = scene.belfry();
    ASSERT_TRUE(v.clip_active());
    EXPECT_TRUE(b.clips_children());
    // The clip, in the layer's units, lands on the arena on screen.
    const Rect2 clip = b.clip_rect();
    // The clip is held in the layer's own units, so it is multiplied by the layer's scale and
    // moved by its position before it is compared with the arena on screen.
    const Vec2 at = b.position() + clip.position * b.scale();
    EXPECT_NEAR(at.x, v.arena_bounds().position.x, 1e-3);
    EXPECT_NEAR(at.y, v.arena_bounds().position.y, 1e-3);
    EXPECT_NEAR(clip.size.y * b.scale().y, v.arena_bounds().size.y, 1e-3);
}

TEST(AmbientLayers, ScrollingMovesThePictureAndAFrameChangeRedrawsOnce) {
    for (const char *region : {"region_01", "region_02"}) {
        SCOPED_TRACE(region);
        const bool first = std::string(region) == "region_01";
        AmbientScene scene({}, region, first ? 3 : 21);
        AmbientSceneLayer &layer = first ? static_cast<AmbientSceneLayer &>(scene.belfry())
                                         : static_cast<AmbientSceneLayer &>(scene.mire());
        Tree &tree = scene.stage->tree;
        // Draws the whole tree as a frame would, so the layer records again only if something
        // asked it to. Calling update_draw_list() on the layer alone would leave out the path
        // through the tree.
        auto render = [&] {
            RecordingBackend rec(Vec2i{320, 200});
            rec.begin_frame(BLACK);
            render_canvas(tree.root(), rec);
        };
        render();
        // Taken after a first render, so that the initial recording is not counted.
        const int redraws = layer.redraws();
        // The camera walks on while the clock stands (paused): the layer moves, unredrawn.
        scene.game().combat().paused = true;
        const Vec2 before = layer.position();
        for (double x = 10.0; x <= 60.0; x += 10.0) {
            // show() runs a frame as well, but the clock stands while combat is paused. The
            // changed camera is then the one thing that could cause a redraw.
            scene.show(region, first ? 3 : 21, false, x);
            render();
        }
        EXPECT_NE(layer.position(), before);
        EXPECT_EQ(layer.redraws(), redraws);
        // The clock runs to the next frame: one redraw.
        scene.game().combat().paused = false;
        // One step counts for at most 0.1 s, which may fall short of the mire rows' 0.125 s per
        // frame at 8 frames a second; two steps make 0.2 s and are sure to cross a frame change.
        // Nothing is rendered between them, so even several frame changes end in a single redraw.
        scene.view()._frame(0.1);
        scene.view()._frame(0.1);
        render();
        EXPECT_EQ(layer.redraws(), redraws + 1);
        render();
        EXPECT_EQ(layer.redraws(), redraws + 1);
    }
}

// The documents' reader: left-out optional fields keep their defaults, a switched-off document is no
// problem, and every wrong value is named by file, row and field with the whole document off.
TEST(AmbientDocuments, WrongValuesAreNamedAndTheDocumentIsOff) {
    namespace docs = ambient_scene_documents;
    // Shared by the reads that must succeed or be quietly off, here and at the end of the test, so
    // any message from one of them shows up in the checks that it is empty.
    std::vector<std::string> errors;
    const std::optional<docs::BelfryLantern> lantern = docs::read_belfry_lantern(
        Dict{{"enabled", true}, {"texture", "a.png"}, {"source_scene", "s.png"}}, "l.json", errors);
    ASSERT_TRUE(lantern);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(lantern->source_scale, 1.0);
    EXPECT_EQ(lantern->frame_count, 1);
    EXPECT_EQ(lantern->anchor, Vec2());
    const std::optional<docs::BelfryPatches> patches = docs::read_belfry_patches(
        Dict{{"enabled", true}, {"texture", "p.png"}, {"scene", "s.png"}, {"alpha", 0.5}}, "p.json", errors);
    ASSERT_TRUE(patches);
    EXPECT_FALSE(patches->low_alpha) << "left out, the low-effects alpha follows the usual one";
    EXPECT_EQ(patches->frame_count, 17);
    EXPECT_FALSE(docs::read_belfry_lantern(Dict{{"enabled", false}}, "l.json", errors));
    EXPECT_FALSE(docs::read_belfry_lantern(Dict{}, "l.json", errors));
    EXPECT_TRUE(errors.empty()) << "a document switched off or without the switch is simply off";

    // A row that is valid as it stands, with one key added or overwritten. The message a case
    // expects can therefore come from that key alone.
    auto item = [](std::string_view key, Value v) {
        Dict row{{"id", "a"}, {"texture", "a.png"}, {"atlas_size", pair(64, 16)}, {"cell", pair(16, 16)}};
        row[key] = std::move(v);
        return row;
    };
    // Supplies the top-level fields the reader is given in these cases, so that only the items
    // decide the outcome.
    auto objects = [](List items) {
        return Dict{{"enabled", true},
                    {"source_scene", "s.png"},
                    {"source_scene_sha256", "x"},
                    {"items", std::move(items)}};
    };
    struct Row {
        const char *what;
        std::function<bool(std::vector<std::string> &)> read;
        std::string logged;
    };
    const Row rows[] = {
        {"a switch that is a text",
         [](auto &e) {
             return docs::read_belfry_lantern(Dict{{"enabled", "yes"}}, "l.json", e).has_value();
         },
         "l.json: enabled: not true or false"},
        {"an alpha above one",
         [](auto &e) {
             // A number beyond the range gets the same words as a value that is no number at all.
             return docs::read_belfry_patches(
                        Dict{{"enabled", true}, {"texture", "p.png"}, {"scene", "s.png"}, {"alpha", 1.5}},
                        "p.json", e)
                 .has_value();
         },
         "p.json: alpha: not a number"},
        {"a source rect of three numbers",
         [](auto &e) {
             return docs::read_belfry_patches(Dict{{"enabled", true},
                                                   {"texture", "p.png"},
                                                   {"scene", "s.png"},
                                                   {"source_rects", List{numbers({1, 2, 3})}}},
                                              "p.json", e)
                 .has_value();
         },
         "p.json: source_rects[0]: not four numbers"},
        {"a texture outside the root",
         [&](auto &e) {
             // The empty Vec2 means that the layer sets no cell of its own, so the rows' cells are
             // read. The 8 is the frame rate used when the document gives none.
             return docs::read_scene_objects(objects(List{item("texture", "../a.png")}), "o.json", Vec2(), 8,
                                             e)
                 .has_value();
         },
         "o.json: items[0].texture: not a path inside the packaged root"},
        {"a stage that is a text",
         [&](auto &e) {
             // One text among the stages refuses the field as a whole, and the message names the
             // list rather than the entry, unlike source_rects[0] above.
             return docs::read_scene_objects(objects(List{item("stages", List{3, "4"})}), "o.json", Vec2(), 8,
                                             e)
                 .has_value();
         },
         "o.json: items[0].stages: not a list of stage numbers"},
        {"half a frame",
         [&](auto &e) {
             return docs::read_scene_objects(objects(List{item("frame_count", 2.5)}), "o.json", Vec2(), 8, e)
                 .has_value();
         },
         "o.json: items[0].frame_count: not a whole number"},
        {"a cell of no width",
         [&](auto &e) {
             return docs::read_scene_objects(objects(List{item("cell", pair(0, 16))}), "o.json", Vec2(), 8, e)
                 .has_value();
         },
         "o.json: items[0].cell: not a pair of sizes"},
        {"an item that is no record",
         [&](auto &e) {
             // The first item is good and the second is the plain number 5: the index in the
             // message counts from 0, and the good item does not save the document.
             return docs::read_scene_objects(objects(List{item("fps", 4), 5}), "o.json", Vec2(), 8, e)
                 .has_value();
         },
         "o.json: items[1]: not a record"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh list for each row, compared whole: every broken document must give exactly one
        // message.
        std::vector<std::string> e;
        EXPECT_FALSE(row.read(e));
        EXPECT_EQ(e, std::vector<std::string>{row.logged});
    }

    // A layer's own cell stands for the rows' and its set rate for a row-less document's.
    const std::optional<docs::SceneObjects> props =
        docs::read_scene_objects(objects(List{item("cell", "unread")}), "o.json", Vec2(128, 128), 6, errors);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->fps, 6.0);
    ASSERT_EQ(props->items.size(), 1u);
    EXPECT_EQ(props->items[0].cell, Vec2(128, 128));
    EXPECT_TRUE(errors.empty());
}
