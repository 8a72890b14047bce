// The battle view's share of a frame, with twelve enemies on the lane: the snapshot built from the
// game state together with the view's per-frame handler, the view taking a snapshot, and one whole
// draw pass on the software renderer at 720 by 1280 and 1080 by 1920 pixels. Then a busy pass (a
// region boss among the enemies, its telegraph winding up and a full load of sparks) recorded and
// on the software renderer, the backdrop planes repainted after a layout change, and the sky made
// for a lane 189 units down. Then the damage numbers: 200 hits in one frame against the twelve
// (the caps cut them down), the readout's draw with twelve live numbers on the recording canvas,
// and the whole battle page of a running game at 720 by 1280, drawn whole, with and without twelve
// live numbers. Last, the sprite-atlas view over a manifest of 20 actors: taking a snapshot of the
// twelve, the arena body scale worked out and cached, and its whole pass on the software renderer.
#include "combat/combat_events.h"
#include "dummy_video.h"
#include "engine/app.h"
#include "engine/font.h"
#include "engine/render_backend.h"
#include "engine/text_draw.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "headless_game.h"
#include "presentation/actor_manifest.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/battle_view.h"
#include "presentation/damage_readout.h"
#include "support/combat_content.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A fight of twelve living enemies spread along the lane; in a busy one the last is the region's
// boss, winding up an attack.
struct Fight {
    test_support::CombatGame game;
    SnapshotScene scene;
    explicit Fight(bool busy = false) {
        GameState &g = game.g();
        g.begin_stage(1);
        g.combat().enemies.clear();
        for (int i = 0; i < 12; ++i) {
            Enemy e;
            e.uid = "e" + std::to_string(i);
            e.id = i % 3 ? "enemy_01" : "enemy_03";
            e.name = "Skeleton";
            e.hp = 50.0 + i;
            e.max_hp = 100.0;
            e.position = {150.0 + 14.0 * i, 160.0};
            e.visual_id = "skeleton";
            g.combat().enemies.push_back(e);
        }
        if (busy) {
            Enemy &boss = g.combat().enemies.back();
            boss.id = "boss_a";
            boss.name = "Bell Warden";
            boss.boss = true;
            boss.region_boss = true;
            boss.terminal = true;
            boss.hp = 25.0;
            g.combat().boss_telegraph.active = true;
            g.combat().boss_telegraph.boss_id = "boss_a";
            g.combat().boss_telegraph.duration = 2.0;
            g.combat().boss_telegraph.remaining = 1.0;
        }
        scene.arena_rect = SnapshotRect{0, 64, 720, 1000};
        scene.reference_arena_rect = scene.arena_rect;
    }
    BattleSnapshot snapshot() { return battle_snapshot::build(game.g(), scene); }
};

// The battle view over the whole canvas of a phone screen, fed with the fight.
template <class View = BattleView> struct SceneOf {
    Tree tree;
    Fight fight;
    View *view = nullptr;
    FixedPlatform platform;
    // `manifest`, when given, is the tree's actor manifest before the view is made.
    explicit SceneOf(Vec2i pixels, bool busy = false, const Dict *manifest = nullptr) : fight(busy) {
        if (manifest)
            actor_manifest::put(tree, *manifest);
        // The screen the canvas is stretched onto, as a running game reports it.
        platform.pixels = pixels;
        platform.view = view_size_for(pixels);
        tree.set_platform(&platform);
        const Vec2 canvas = platform.view;
        view = tree.root().make_child<View>();
        view->set_size(canvas);
        view->set_world(&fight.game.g(), fight.game.data.get());
        view->set_snapshot(fight.snapshot());
        for (int i = 0; i < 30; ++i)
            view->_frame(1.0 / 60.0);
    }
};
using Scene = SceneOf<>;

void BM_SnapshotBuildAndFrameHandler(benchmark::State &state) {
    Scene s({720, 1280});
    for (auto _ : state) {
        BattleSnapshot snapshot = s.fight.snapshot();
        benchmark::DoNotOptimize(snapshot);
        s.view->_frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_SnapshotBuildAndFrameHandler)->Unit(benchmark::kMicrosecond);

void BM_SetSnapshot(benchmark::State &state) {
    Scene s({720, 1280});
    const BattleSnapshot snapshot = s.fight.snapshot();
    for (auto _ : state) {
        BattleSnapshot copy = snapshot;
        s.view->set_snapshot(std::move(copy));
    }
}
BENCHMARK(BM_SetSnapshot)->Unit(benchmark::kMicrosecond);

// A pass as a running game draws it: the view repaints, and the frame is drawn whole.
void BM_DrawPass(benchmark::State &state) {
    dummy_video();
    const Vec2i pixels{int(state.range(0)), int(state.range(1))};
    auto backend = SdlRenderBackend::software(pixels.x, pixels.y);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Scene s(pixels);
    const float stretch = float(stretch_scale_for(pixels));
    const Transform2D view = Transform2D::scaling({stretch, stretch});
    for (auto _ : state) {
        s.view->_frame(1.0 / 60.0);
        s.view->queue_redraw();
        backend->begin_frame(BLACK);
        render_canvas(s.tree.root(), *backend, view);
        backend->end_frame();
    }
    state.counters["draw_calls"] = backend->stats().draw_calls;
}
BENCHMARK(BM_DrawPass)->Args({720, 1280})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// The busy pass, its sparks topped up to the limit before each pass.
void busy_pass(benchmark::State &state, RenderBackend &backend, const Transform2D &view, Scene &s) {
    for (auto _ : state) {
        s.view->_frame(1.0 / 60.0);
        s.view->_add_sparks({180.0f, 300.0f}, BattleView::FIRE, int(BattleView::MAX_SPARKS));
        s.view->queue_redraw();
        backend.begin_frame(BLACK);
        render_canvas(s.tree.root(), backend, view);
        backend.end_frame();
    }
    state.counters["draw_calls"] = backend.stats().draw_calls;
}

void BM_BusyDrawPassRecorded(benchmark::State &state) {
    const Vec2i pixels{1080, 1920};
    Scene s(pixels, true);
    RecordingBackend backend(pixels);
    const float stretch = float(stretch_scale_for(pixels));
    busy_pass(state, backend, Transform2D::scaling({stretch, stretch}), s);
}
BENCHMARK(BM_BusyDrawPassRecorded)->Unit(benchmark::kMillisecond);

void BM_BusyDrawPassSoftware(benchmark::State &state) {
    dummy_video();
    const Vec2i pixels{1080, 1920};
    auto backend = SdlRenderBackend::software(pixels.x, pixels.y);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Scene s(pixels, true);
    const float stretch = float(stretch_scale_for(pixels));
    busy_pass(state, *backend, Transform2D::scaling({stretch, stretch}), s);
}
BENCHMARK(BM_BusyDrawPassSoftware)->Unit(benchmark::kMillisecond);

// A layout change (the view one unit taller or shorter) and the planes it repaints.
void BM_PlaneRepaintAfterLayout(benchmark::State &state) {
    Scene s({720, 1280});
    BattleView &v = *s.view;
    const Vec2 size = v.size();
    bool taller = false;
    for (auto _ : state) {
        taller = !taller;
        v.set_size(size + Vec2(0.0f, taller ? 1.0f : 0.0f));
        for (CachedBackdrop *plane :
             {v.backdrop(), v.floor_backdrop(), v.decor_backdrop(), v.ambient_backdrop()})
            plane->update_draw_list();
    }
}
BENCHMARK(BM_PlaneRepaintAfterLayout)->Unit(benchmark::kMicrosecond);

void BM_AtmosphereTexture189(benchmark::State &state) {
    Scene s({720, 1280});
    for (auto _ : state) {
        TextureRef sky = s.view->_make_atmosphere_texture(189);
        benchmark::DoNotOptimize(sky);
    }
}
BENCHMARK(BM_AtmosphereTexture189)->Unit(benchmark::kMillisecond);

// The scene with the game's fonts, so numbers are measured and drawn.
struct NumberScene {
    PackFileSystem pack{DRAVIK_PACK_DIR};
    std::shared_ptr<FontLibrary> fonts = FontLibrary::create(std::make_unique<TtfFontBackend>(pack));
    TextRenderer text{*fonts};
    TranslationService translations;
    Scene scene;
    UiContext ui{scene.tree, fonts.get(), &text, &translations};
    explicit NumberScene(Vec2i pixels) : scene(pixels) { scene.view->_update_damage_layout(); }
    DamageReadout &readout() { return *scene.view->damage_readout(); }
};

// Twelve numbers, one per enemy, of every element, a few critical, spread over the band.
void fill_numbers(DamageReadout &readout) {
    readout.reset_encounter();
    const Vec2 room = readout.size();
    for (int i = 0; i < 12; ++i) {
        HitEvent hit;
        hit.amount = 1234.0 * (i + 1) * (i + 1);
        hit.target_uid = "e" + std::to_string(i);
        hit.element = DamageReadout::TAGS[size_t(i % 6)];
        hit.is_critical = i % 4 == 0;
        readout.accept_hit(hit, Vec2(room.x * float(i % 4 + 1) / 5.0f, room.y * float(i / 4 + 2) / 5.0f));
    }
}

void BM_TwoHundredHitsOneFrame(benchmark::State &state) {
    NumberScene n({720, 1280});
    BattleView &v = *n.scene.view;
    std::vector<HitEvent> hits;
    for (int i = 0; i < 200; ++i) {
        HitEvent hit;
        hit.amount = 40.0 + i;
        hit.target_uid = "e" + std::to_string(i % 12);
        hit.position = Point{150.0 + 14.0 * (i % 12), 160.0};
        hit.element = i % 3 ? "physical" : "fire";
        hit.is_critical = i % 7 == 0;
        hits.push_back(std::move(hit));
    }
    for (auto _ : state) {
        v.reset_damage_numbers();
        // The frame's one damage layout, which the first hit of a frame runs.
        v._update_damage_layout();
        for (const HitEvent &hit : hits)
            v.show_hit(hit);
    }
    state.counters["numbers"] = double(n.readout().entries().size());
}
BENCHMARK(BM_TwoHundredHitsOneFrame)->Unit(benchmark::kMicrosecond);

void BM_ReadoutDrawTwelveNumbersRecorded(benchmark::State &state) {
    NumberScene n({720, 1280});
    DamageReadout &r = n.readout();
    fill_numbers(r);
    if (r.entries().size() != 12)
        return state.SkipWithError("the twelve numbers were not placed");
    for (auto _ : state) {
        r.queue_redraw();
        r.update_draw_list();
        benchmark::DoNotOptimize(r.draw_list());
    }
}
BENCHMARK(BM_ReadoutDrawTwelveNumbersRecorded)->Unit(benchmark::kMicrosecond);

// The running game's battle page, each frame drawn whole on the software renderer.
void battle_page_frames(benchmark::State &state, bool numbers) {
    dummy_video();
    static const std::string dir = [] {
        std::string d = headless_game::scratch("battle_numbers");
        headless_game::write_save(d, 1);
        return d;
    }();
    HeadlessGame run(dir);
    run.app.start();
    for (int i = 0; i < 90; ++i)
        run.app.frame(FIXED_STEP);
    MainScreen &screen = *run.shell.screen();
    if (!screen.started() || !screen.battle_view())
        return state.SkipWithError("the game did not start");
    run.app.painter().set_full_redraws(true);
    DamageReadout &readout = *screen.battle_view()->damage_readout();
    size_t shown = 0;
    for (auto _ : state) {
        if (numbers) {
            fill_numbers(readout);
            shown = readout.entries().size();
        }
        run.app.frame(FIXED_STEP);
    }
    state.counters["numbers"] = double(shown);
}

void BM_BattlePageFrameSoftware720x1280(benchmark::State &state) {
    battle_page_frames(state, false);
}
BENCHMARK(BM_BattlePageFrameSoftware720x1280)->Unit(benchmark::kMillisecond);

void BM_BattlePageFrameTwelveNumbersSoftware720x1280(benchmark::State &state) {
    battle_page_frames(state, true);
}
BENCHMARK(BM_BattlePageFrameTwelveNumbersSoftware720x1280)->Unit(benchmark::kMillisecond);

// The atlas view over a manifest of 20 actors, each with its six clips of four framed cells, as
// the art generator writes them; a scene's tree keeps it for the benchmark's life.
struct AtlasManifest {
    AtlasManifest() {
        Dict actors;
        const char *names[] = {
            "arel",          "ira",         "skeleton",      "hound",           "guardian",
            "acolyte",       "wraith",      "bell_devourer", "ossuary_marshal", "iron_cantor",
            "mire_reedgill", "mire_fetish", "mire_shaman",   "rime_ghoul",      "frost_sentinel",
            "crypt_scribe",  "gloamtoad",   "stitchgut",     "kilnlord",        "vigil_shard"};
        for (const char *name : names) {
            Dict clips;
            for (const char *clip : {"idle", "move", "attack", "cast", "hurt", "death"}) {
                List frames;
                for (int f = 0; f < 4; ++f)
                    frames.push_back(Dict{{"alpha_bounds", List{4 + f, 6, 44, 58}}});
                clips[clip] = Dict{{"row", 0}, {"count", 4}, {"fps", 8}, {"loop", true}, {"frames", frames}};
            }
            actors[name] = Dict{{"file", std::string("assets/presentation/actors/") + name + ".png"},
                                {"cell", List{48, 64}},
                                {"pivot", List{24, 58}},
                                {"animations", clips}};
        }
        document = Dict{{"actors", actors}};
    }
    Dict document;
};

// Each iteration forgets the arena body scale, so it is worked out again; `walk` also forgets the
// tallest table actor, so all 138 rows are walked as on the first snapshot.
class ColdAtlas : public AtlasBattleView {
public:
    void forget_scale(bool walk) {
        _abs_inputs.reset();
        if (walk)
            _rosterless_tallest.reset();
    }
};

void BM_AtlasSetSnapshot(benchmark::State &state) {
    AtlasManifest manifest;
    SceneOf<AtlasBattleView> s({720, 1280}, false, &manifest.document);
    const BattleSnapshot snapshot = s.fight.snapshot();
    for (auto _ : state) {
        BattleSnapshot copy = snapshot;
        s.view->set_snapshot(std::move(copy));
    }
    state.counters["enemies"] = double(snapshot.enemies.size());
}
BENCHMARK(BM_AtlasSetSnapshot)->Unit(benchmark::kMicrosecond);

// Worked out against all 138 table rows (a stage without a roster: the first snapshot), worked out
// again for a new snapshot, and answered from the cache.
void arena_body_scale(benchmark::State &state, bool walk) {
    AtlasManifest manifest;
    SceneOf<ColdAtlas> s({720, 1280}, false, &manifest.document);
    for (auto _ : state) {
        s.view->forget_scale(walk);
        benchmark::DoNotOptimize(s.view->_arena_body_scale());
    }
}
void BM_ArenaBodyScaleCold(benchmark::State &state) {
    arena_body_scale(state, true);
}
BENCHMARK(BM_ArenaBodyScaleCold)->Unit(benchmark::kMicrosecond);

void BM_ArenaBodyScaleNewSnapshot(benchmark::State &state) {
    arena_body_scale(state, false);
}
BENCHMARK(BM_ArenaBodyScaleNewSnapshot)->Unit(benchmark::kMicrosecond);

void BM_ArenaBodyScaleCached(benchmark::State &state) {
    AtlasManifest manifest;
    SceneOf<AtlasBattleView> s({720, 1280}, false, &manifest.document);
    s.view->_arena_body_scale();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.view->_arena_body_scale());
}
BENCHMARK(BM_ArenaBodyScaleCached)->Unit(benchmark::kMicrosecond);

// The atlas view's pass with the fight of twelve, drawn whole on the software renderer.
void BM_AtlasDrawPass(benchmark::State &state) {
    dummy_video();
    AtlasManifest manifest;
    const Vec2i pixels{720, 1280};
    auto backend = SdlRenderBackend::software(pixels.x, pixels.y);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    SceneOf<AtlasBattleView> s(pixels, false, &manifest.document);
    const float stretch = float(stretch_scale_for(pixels));
    const Transform2D view = Transform2D::scaling({stretch, stretch});
    for (auto _ : state) {
        s.view->_frame(1.0 / 60.0);
        s.view->queue_redraw();
        backend->begin_frame(BLACK);
        render_canvas(s.tree.root(), *backend, view);
        backend->end_frame();
    }
}
BENCHMARK(BM_AtlasDrawPass)->Unit(benchmark::kMillisecond);

} // namespace
