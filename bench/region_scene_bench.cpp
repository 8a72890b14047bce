// The atlas view's region scenes: materialising a region of three depth planes from a fixture pack
// (the fixture profiles over artgen's pictures, read and decoded from files each time), one frame's
// scroll update of a region drawn from planes, the draw of a scene of two planes on the software
// renderer at 1080 by 1920, the first region's authored scene alone at 720 by 1280, and the whole
// battle page of a running game on a second-region stage, redrawn whole on the software renderer at
// 720 by 1280.
#include "base/clock.h"
#include "base/files.h"
#include "engine/app.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "presentation/atlas_battle_view.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"
#include "packed_view.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class Regions : public AtlasBattleView {
public:
    using AtlasBattleView::_region_profiles;
    using AtlasBattleView::_top_fade_answers;
    using BattleView::_visual_camera_offset;
};

// The fixture profiles with artgen's pictures under the fixture's names, in a folder of their own.
const std::string &fixture_pack() {
    static const std::string dir = [] {
        const fs::path root = headless_game::scratch_root() / "region_pack";
        fs::remove_all(root);
        const fs::path world = root / "assets/presentation/world";
        fs::create_directories(world);
        fs::create_directories(root / "data");
        const fs::path art = fs::path(DRAVIK_PACK_DIR) / "assets/presentation/world";
        const std::pair<const char *, const char *> copies[] = {
            {"region_01_scene.png", "region_01_scene.png"},
            {"region_02_scene.png", "fixture_02_scene.png"},
            {"region_02_back.png", "fixture_back.png"},
            {"region_02_front.png", "fixture_front.png"},
            {"region_02_sky.png", "fixture_sky.png"}};
        for (const auto &[from, to] : copies)
            fs::copy_file(art / from, world / to, fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(DRAVIK_SOURCE_DIR) / "tests/fixtures/world_profiles.json",
                      root / "data/world_profiles.json", fs::copy_options::overwrite_existing);
        return root.string();
    }();
    return dir;
}

// A view filling a phone's canvas over a pack, on a region of its choice.
struct RegionScene : PackedView<Regions> {
    RegionScene(const std::string &root, Vec2i pixels, const std::string &region) : PackedView(root) {
        open(pixels).set_snapshot(snapshot(region, 0.0));
    }
    static BattleSnapshot snapshot(const std::string &region, double camera) {
        BattleSnapshot s;
        s.fill_viewport = true;
        s.stage = 21;
        s.region_id = region;
        s.environment_only = true;
        s.camera_offset = Point{camera, 0.0};
        s.arena_rect = SnapshotRect{0, 64, 720, 1000};
        return s;
    }
};

void BM_MaterialiseRegionWithThreePlanes(benchmark::State &state) {
    RegionScene s(fixture_pack(), {720, 1280}, "region_01");
    AtlasBattleView::RegionProfile &profile = s.view->_region_profiles["region_02"];
    for (auto _ : state) {
        state.PauseTiming();
        profile.lazy = true;
        profile.scene.reset();
        profile.scene_mirror.reset();
        profile.planes.clear();
        s.view->_top_fade_answers.clear();
        s.cache.release_unpinned();
        state.ResumeTiming();
        s.view->_materialize_region("region_02");
    }
    state.counters["planes"] = double(profile.planes.size());
}
BENCHMARK(BM_MaterialiseRegionWithThreePlanes)->Unit(benchmark::kMillisecond);

void BM_ScrollUpdateOfAPlaneRegion(benchmark::State &state) {
    RegionScene s(fixture_pack(), {720, 1280}, "region_02");
    float x = 0.0f;
    for (auto _ : state) {
        x += 3.0f;
        s.view->_visual_camera_offset = Vec2(x, 0.0f);
        s.view->_update_environment_offsets();
    }
    state.counters["planes"] = double(s.view->depth_nodes().size());
}
BENCHMARK(BM_ScrollUpdateOfAPlaneRegion)->Unit(benchmark::kMicrosecond);

// The region's scene layers only (the snapshot shows the environment alone), scrolling as they draw.
void BM_DrawSceneOfTwoPlanes1080x1920(benchmark::State &state) {
    dummy_video();
    const Vec2i pixels{1080, 1920};
    auto backend = SdlRenderBackend::software(pixels.x, pixels.y);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    RegionScene s(fixture_pack(), pixels, "region_02");
    // The sky plane is left out: the back plane and the front plane remain.
    AtlasBattleView::RegionProfile &profile = s.view->_region_profiles["region_02"];
    profile.planes.pop_back();
    s.view->_update_environment_offsets();
    const float stretch = float(stretch_scale_for(pixels));
    const Transform2D view = Transform2D::scaling({stretch, stretch});
    double camera = 0.0;
    for (auto _ : state) {
        camera += 2.0;
        s.view->set_snapshot(RegionScene::snapshot("region_02", camera));
        s.view->_frame(1.0 / 60.0);
        backend->begin_frame(BLACK);
        render_canvas(s.tree.root(), *backend, view);
        backend->end_frame();
    }
    state.counters["draw_calls"] = backend->stats().draw_calls;
}
BENCHMARK(BM_DrawSceneOfTwoPlanes1080x1920)->Unit(benchmark::kMillisecond);

// The first region's authored scene alone, at the page's canvas.
void BM_DrawFirstRegionScene720x1280(benchmark::State &state) {
    dummy_video();
    const Vec2i pixels{720, 1280};
    auto backend = SdlRenderBackend::software(pixels.x, pixels.y);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    RegionScene s(DRAVIK_PACK_DIR, pixels, "region_01");
    double camera = 0.0;
    for (auto _ : state) {
        camera += 2.0;
        s.view->set_snapshot(RegionScene::snapshot("region_01", camera));
        s.view->_frame(1.0 / 60.0);
        backend->begin_frame(BLACK);
        render_canvas(s.tree.root(), *backend);
        backend->end_frame();
    }
    state.counters["draw_calls"] = backend->stats().draw_calls;
}
BENCHMARK(BM_DrawFirstRegionScene720x1280)->Unit(benchmark::kMillisecond);

void BM_BattlePageFrameSecondRegion720x1280(benchmark::State &state) {
    // Stage 21, the second region's first stage.
    static const std::unique_ptr<HeadlessGame> fight = headless_game::fighting_on("region_scene", 21);
    HeadlessGame &run = *fight;
    GameState &game = *run.shell.screen()->game();
    run.app.painter().set_full_redraws(true);
    for (auto _ : state) {
        game.combat().hero_hp = game.combat().hero_max_hp;
        run.app.frame(FIXED_STEP);
    }
    run.app.painter().set_full_redraws(false);
    const auto *view = dynamic_cast<const AtlasBattleView *>(run.shell.screen()->battle_view());
    const AtlasBattleView::RegionProfile *profile = view ? view->current_profile() : nullptr;
    state.SetLabel("stage " + std::to_string(game.combat().stage) + ", " +
                   (profile
                        ? profile->region_id + " with " + std::to_string(profile->planes.size()) + " planes"
                        : std::string("no region scene")));
}
BENCHMARK(BM_BattlePageFrameSecondRegion720x1280)->Unit(benchmark::kMillisecond);

} // namespace
