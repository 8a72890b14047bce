// The running game over the shipped documents and artgen's art, whose frames carry tabs that tell
// the frame: a first-region field stage shows the belfry's patches and lantern over the scene and
// the stage's listed prop, and a cinder moth hit sent through the game's combat events burns on its
// enemy.

#include "artgen_ambient.h"
#include "combat/combat_events.h"
#include "draw_test_util.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/belfry_ambient_layer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_run;

namespace {

// Whether the pixel is the tab of one of the first `frames` frames.
bool tab_of_some_frame(Color c, int frames, int tolerance = 5) {
    for (int k = 0; k < frames; ++k)
        if (draw_test::close_bytes(c, artgen_ambient::frame_tab(k), tolerance))
            return true;
    return false;
}

Color pixel(const Image &shot, Vec2 at) {
    const int x = int(std::floor(at.x)), y = int(std::floor(at.y));
    if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height())
        return Color(0, 0, 0, 0);
    return shot.get_pixel(x, y);
}

Dict shipped(const std::string &path) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const json::Parsed doc = json::parse_object(pack.read_text(path).value_or(""));
    return doc.ok() && doc.value.is_object() ? doc.value.get_object() : Dict{};
}

Vec2 pair_of(const Dict &d, std::string_view key) {
    const List &l = json::list(d, key);
    return l.size() == 2
               ? Vec2(float(json::number_of(l[0]).value_or(0)), float(json::number_of(l[1]).value_or(0)))
               : Vec2();
}

// How many of the layer's tile copies of a scene-pixel point land on a pixel `accept` takes.
template <class Accept>
int probe_tiles(const Image &shot, const AtlasBattleView &view, const BelfryAmbientLayer &layer,
                Vec2 scene_px, Accept accept) {
    const double zoom = view._scene_zoom;
    const double top = view._side_ground_y - 166.0 * zoom;
    int hits = 0;
    for (int i = -1; i <= 8; ++i) {
        const Vec2 local(float(i * view._scene_width + scene_px.x * zoom), float(top + scene_px.y * zoom));
        hits += accept(pixel(shot, layer.global_transform().apply(local)));
    }
    return hits;
}

} // namespace

TEST(AmbientShots, AFirstRegionFieldStageShowsPatchesLanternAndItsProp) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    // A fixed fight: a lucky early kill moves the camera and puts a damage number over the probes.
    run.game().rng().set_state(20270101);
    run.frames(60);
    auto *view = dynamic_cast<AtlasBattleView *>(run.screen().battle_view());
    ASSERT_TRUE(view);
    ASSERT_EQ(view->_side_region, "region_01");
    ASSERT_TRUE(view->belfry_ambient);
    const BelfryAmbientLayer &layer = *view->belfry_ambient;
    ASSERT_TRUE(layer.loaded());
    ASSERT_TRUE(layer.is_visible_in_tree());
    const int64_t stage = view->snapshot().stage;
    const Image shot = run.shot("ambient_region_01_field");
    ASSERT_GT(shot.width(), 0);

    // The middle of a patch: its frame's warm colour over the grey scene, at the patch opacity (the
    // low one when the game runs with low effects).
    const Dict patches = shipped(BelfryAmbientLayer::AMBIENT);
    int patch_hits = 0;
    for (const Value &v : json::list(patches, "source_rects")) {
        const List &r = v.get_array();
        const Vec2 middle(float((r[0].to_number<double>() + r[2].to_number<double>()) / 2),
                          float((r[1].to_number<double>() + r[3].to_number<double>()) / 2));
        patch_hits += probe_tiles(shot, *view, layer, middle, [](Color c) {
            return c.r > 0.5f && c.r > c.g + 0.15f && c.r > c.b + 0.15f;
        });
    }
    EXPECT_GT(patch_hits, 0) << "patches";

    // The lantern's tab: the top-left corner of its frame, fully opaque.
    const Dict lantern = shipped(BelfryAmbientLayer::LANTERN);
    const double ls = json::num(lantern, "uniform_source_scale");
    const float tab = float(artgen_ambient::tab_side(192, 192));
    const Vec2 lantern_tab = pair_of(lantern, "source_anchor") - pair_of(lantern, "raw_pivot") * float(ls) +
                             Vec2(tab, tab) * float(ls / 2);
    EXPECT_GT(probe_tiles(shot, *view, layer, lantern_tab, [](Color c) { return tab_of_some_frame(c, 9); }),
              0)
        << "lantern";

    // Each prop listed for this stage shows its tab.
    int listed = 0;
    const Dict objects = shipped(BelfryAmbientLayer::OBJECTS);
    for (const Value &v : json::list(objects, "items")) {
        const Dict &item = v.get_object();
        bool here = false;
        for (const Value &s : json::list(item, "stages"))
            here = here || json::whole(s) == stage;
        if (!here)
            continue;
        ++listed;
        const double s = json::num(item, "uniform_source_scale");
        const float prop_tab = float(artgen_ambient::tab_side(128, 128));
        const Vec2 corner = pair_of(item, "source_anchor") - pair_of(item, "raw_pivot") * float(s);
        const int frames = int(pair_of(item, "atlas_size").x / 128);
        // A few points across the tab: a damage number or a passing enemy may cover one of them.
        int seen = 0;
        for (const Vec2 share : {Vec2(0.5f, 0.5f), Vec2(0.25f, 0.25f), Vec2(0.75f, 0.25f), Vec2(0.25f, 0.75f),
                                 Vec2(0.75f, 0.75f)})
            seen += probe_tiles(shot, *view, layer, corner + share * (prop_tab * float(s)),
                                [&](Color c) { return tab_of_some_frame(c, frames); });
        EXPECT_GT(seen, 0) << json::text(item, "id");
    }
    EXPECT_GT(listed, 0) << "the first stage lists a prop";
}

TEST(AmbientShots, ACinderMothHitBurnsOnItsEnemy) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    run.game().rng().set_state(20270101);
    run.frames(90);
    auto *view = dynamic_cast<AtlasBattleView *>(run.screen().battle_view());
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->cindermoth_proc.ready);
    GameState &game = run.game();
    ASSERT_FALSE(game.combat().enemies.empty());
    const Enemy &target = game.combat().enemies.back();
    combat_events::SpiritCut cut;
    cut.amount = 9.0;
    cut.target_uid = target.uid;
    cut.position = target.position;
    cut.element = "fire";
    cut.spirit_id = CindermothProcView::SPIRIT_ID;
    cut.role = "burn";
    cut.plan_uid = "plan_shot_1";
    game.combat().paused = true; // the burn holds its first frame for the picture
    game.emit_combat(combat_events::spirit_hit(cut));
    run.frames(2);
    ASSERT_EQ(view->cindermoth_proc.bindings().size(), 1u);
    const Image shot = run.shot("ambient_cindermoth_burn");
    ASSERT_GT(shot.width(), 0);

    // The frame tab in the top-left corner of the burn's frame, drawn at the normal opacity.
    const CindermothProcView::Binding &b = view->cindermoth_proc.bindings()[0];
    const CindermothProcView::Config &config = *view->cindermoth_proc.config();
    const float s = float(view->scale());
    const double arena = view->_arena_body_scale();
    Vec2 foot = b.target;
    for (const SnapshotEnemy &e : view->snapshot().enemies)
        if (e.record && e.enemy.uid == b.target_uid)
            foot = view->_render_position("enemy:" + b.target_uid, view->_map_position(e.enemy.position));
    const double height = b.body_height * arena;
    const Vec2 anchor =
        view->origin() + foot * s - Vec2(0.0f, float(height * config.anchor_height_ratio * s));
    const float factor = float(config.uniform_world_scale * arena * s);
    const Rect2 &frame = config.rects[size_t(view->cindermoth_proc.frame_at(0.0))];
    const float tab = float(artgen_ambient::tab_side(int(frame.size.x), int(frame.size.y)));
    const Vec2 at = anchor - config.pivot * factor + Vec2(tab, tab) * (factor / 2);
    const Color got = pixel(shot, view->global_transform().apply(at));
    EXPECT_TRUE(draw_test::near_color(got, artgen_ambient::frame_tab(0), 20))
        << "burn tab at " << at.x << "," << at.y << ": " << got.r << " " << got.g << " " << got.b;
}

TEST(AmbientShots, TheLayersClockStandsWhileTheAppIsInTheBackground) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    run.frames(10);
    auto *view = dynamic_cast<AtlasBattleView *>(run.screen().battle_view());
    ASSERT_TRUE(view && view->belfry_ambient);
    const BelfryAmbientLayer &layer = *view->belfry_ambient;
    const double before = layer.age();
    EXPECT_GT(before, 0.0);
    run.app().tree().notify(Notice::AppPaused);
    ASSERT_TRUE(run.screen().suspended());
    view->_frame(0.05);
    run.frames(5);
    EXPECT_DOUBLE_EQ(layer.age(), before);
    run.app().tree().notify(Notice::AppResumed);
    run.frames(5);
    EXPECT_GT(layer.age(), before);
}
