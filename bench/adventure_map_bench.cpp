// The adventure map: building it on the game screen, a redraw of its board with the procedural land
// and with a terrain picture, its marker layout for 20 markers, and the whole frame with the map up,
// redrawn in full on the software renderer at 720 × 1280. The story map hub: its view signature, a
// reattach of the parked map against a new build, a frame of another page with the map parked
// behind it against one with no map, and a cinder mine run (one step of the mine, and the whole
// frame with the run up).
#include "adventure/cinder_mine_runtime.h"
#include "dummy_video.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "screens/adventure/adventure_map.h"
#include "screens/adventure/adventure_map_board.h"
#include "screens/adventure/adventure_map_layout.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/adventure/cinder_mine_ui.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"
#include "shell/shell.h"
#include "shop/dungeon_keys.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The game up over a save that has opened every dungeon and hunt region.
HeadlessGame &map_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("adventure_map", 200, 40);
    return *game;
}

void BM_AdventureMapBuild(benchmark::State &state) {
    HeadlessGame &r = map_run();
    MainScreen &host = *r.shell.screen();
    for (auto _ : state) {
        AdventureStoryMap *map = AdventureStoryMap::open(host);
        if (UiContext *ui = host.ui())
            ui->run_layout();
        state.PauseTiming();
        if (map)
            map->close();
        r.app.tree().flush_frees();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AdventureMapBuild)->Unit(benchmark::kMillisecond);

void board_redraw(benchmark::State &state, AdventureMapBoard::Art art) {
    AdventureMapBoard board(std::move(art));
    board.set_size(Vec2(696, 1100));
    board.show_story_path = true;
    board.route.assign(adventure_map::ROAD_PX.begin(), adventure_map::ROAD_PX.end());
    board.spurs = {{{300, 292}, {262, 250}}, {{70, 236}, {150, 260}}};
    board.set_view(1.8125f, Vec2(0, 50));
    for (auto _ : state) {
        board.queue_redraw();
        board.update_draw_list();
    }
    state.counters["commands"] = double(board.draw_list().commands.size());
}

void BM_AdventureMapBoardRedrawLand(benchmark::State &state) {
    board_redraw(state, {});
}
BENCHMARK(BM_AdventureMapBoardRedrawLand)->Unit(benchmark::kMillisecond);

// Painting the procedural land's picture, which a board does once per size.
void BM_AdventureMapProceduralLand(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(AdventureMapBoard::procedural_land(Vec2(696, 1100)));
}
BENCHMARK(BM_AdventureMapProceduralLand)->Unit(benchmark::kMillisecond);

void BM_AdventureMapBoardRedrawTerrain(benchmark::State &state) {
    AdventureMapBoard::Art art;
    art.land = Texture::create(Image(384, 640, Color(0.3f, 0.3f, 0.25f, 1)));
    art.ember = Texture::create(Image(10, 14, Color(1, 0.7f, 0.3f, 1)));
    board_redraw(state, std::move(art));
}
BENCHMARK(BM_AdventureMapBoardRedrawTerrain)->Unit(benchmark::kMillisecond);

void BM_AdventureMapLayoutTwentyMarkers(benchmark::State &state) {
    adventure_map_layout::Input in;
    in.board = Vec2(696, 1100);
    in.toggle = Vec2(136, 64);
    in.doors = {{124, 96}, {124, 96}};
    for (int i = 0; i < 20; ++i)
        in.places.push_back(Vec2(float(60 + (i * 53) % 260), float(90 + i * 26)));
    in.road.assign(adventure_map::ROAD_PX.begin(), adventure_map::ROAD_PX.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(adventure_map_layout::_layout_nodes(in));
}
BENCHMARK(BM_AdventureMapLayoutTwentyMarkers)->Unit(benchmark::kMicrosecond);

void BM_AdventureMapFrame(benchmark::State &state) {
    HeadlessGame &r = map_run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend)
        return state.SkipWithError("no software renderer");
    host._navigate(AdventureStoryMap::ROUTE);
    tree.step(FIXED_STEP);
    tree.step(FIXED_STEP);
    for (auto _ : state)
        tree.step(FIXED_STEP);
    state.counters["draw_calls"] = backend->stats().draw_calls;
    host._navigate(0);
}
BENCHMARK(BM_AdventureMapFrame)->Unit(benchmark::kMillisecond);

void BM_StoryMapViewSignature(benchmark::State &state) {
    HeadlessGame &r = map_run();
    MainScreen &host = *r.shell.screen();
    AdventureStoryMap *map = AdventureStoryMap::open(host);
    for (auto _ : state)
        benchmark::DoNotOptimize(map->_view_signature());
    map->close();
    r.app.tree().flush_frees();
}
BENCHMARK(BM_StoryMapViewSignature)->Unit(benchmark::kMicrosecond);

// Parking the map and putting it back unchanged: no build, against `BM_AdventureMapBuild`'s new one.
void BM_StoryMapReattach(benchmark::State &state) {
    HeadlessGame &r = map_run();
    MainScreen &host = *r.shell.screen();
    AdventureStoryMap *map = AdventureStoryMap::open(host);
    if (UiContext *ui = host.ui())
        ui->run_layout();
    for (auto _ : state) {
        state.PauseTiming();
        map->leave();
        state.ResumeTiming();
        AdventureStoryMap::reattach(host);
        if (UiContext *ui = host.ui())
            ui->run_layout();
    }
    state.counters["builds"] = double(map->builds());
    map->close();
    r.app.tree().flush_frees();
}
BENCHMARK(BM_StoryMapReattach)->Unit(benchmark::kMillisecond);

// Frames of the gear page with the story map parked behind it, against the same page with no map
// kept: a parked map costs a frame nothing (no build of the map or the page, no layout).
void parked_map_frames(benchmark::State &state, bool parked) {
    HeadlessGame &r = map_run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    if (AdventureStoryMap::reattach(host))
        if (AdventureStoryMap *kept = AdventureStoryMap::on(host))
            kept->close();
    tree.step(FIXED_STEP);
    if (parked) {
        host._navigate(AdventureStoryMap::ROUTE);
        tree.step(FIXED_STEP);
    }
    host._navigate(1);
    tree.step(FIXED_STEP);
    tree.step(FIXED_STEP);
    auto *atlas = dynamic_cast<AtlasMain *>(&host);
    const int builds = atlas ? atlas->page_builds : 0;
    for (auto _ : state)
        tree.step(FIXED_STEP);
    state.counters["page_builds"] = atlas ? double(atlas->page_builds - builds) : -1.0;
    state.counters["map_parked"] = host.routes().host_mark(AdventureStoryMap::PARKED_MARK) ? 1.0 : 0.0;
    host._navigate(0);
}

void BM_GearPageFrameWithTheMapParked(benchmark::State &state) {
    parked_map_frames(state, true);
}
BENCHMARK(BM_GearPageFrameWithTheMapParked)->Unit(benchmark::kMillisecond);

void BM_GearPageFrameWithoutAMap(benchmark::State &state) {
    parked_map_frames(state, false);
}
BENCHMARK(BM_GearPageFrameWithoutAMap)->Unit(benchmark::kMillisecond);

// A cinder mine run on area 1 started over the map; a short series of frames keeps it running.
AdventureStoryMap *mine_run(HeadlessGame &r) {
    MainScreen &host = *r.shell.screen();
    GameState &game = *host.game();
    dungeon_keys::add(game.state(), "glow", 3);
    host._navigate(AdventureStoryMap::ROUTE);
    AdventureStoryMap *map = AdventureStoryMap::on(host);
    if (!map)
        return nullptr;
    map->mine_ui->begin_series(map->mine_ui->runtime().quote(game, 1, 1));
    return map->mine_ui->active ? map : nullptr;
}

void end_mine_run(HeadlessGame &r, AdventureStoryMap *map) {
    if (map && map->mine_ui->active)
        map->mine_ui->leave();
    // The left run's pending reward is collected, so the next run may enter.
    if (GameState *game = r.shell.screen()->game(); map && game) {
        CinderMineRuntime &mine = map->mine_ui->runtime();
        mine.claim(*game, json::whole(mine.snapshot(*game), "revision"));
    }
    r.shell.screen()->_close_modal();
    r.shell.screen()->_navigate(0);
}

void BM_CinderMineRunStep(benchmark::State &state) {
    HeadlessGame &r = map_run();
    AdventureStoryMap *map = mine_run(r);
    if (!map)
        return state.SkipWithError("no mine run");
    for (auto _ : state)
        map->mine_ui->tick(FIXED_STEP);
    end_mine_run(r, map);
}
BENCHMARK(BM_CinderMineRunStep)->Unit(benchmark::kMicrosecond)->Iterations(120);

void BM_CinderMineRunFrame(benchmark::State &state) {
    HeadlessGame &r = map_run();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend)
        return state.SkipWithError("no software renderer");
    AdventureStoryMap *map = mine_run(r);
    if (!map)
        return state.SkipWithError("no mine run");
    tree.step(FIXED_STEP);
    for (auto _ : state)
        tree.step(FIXED_STEP);
    state.counters["draw_calls"] = backend->stats().draw_calls;
    end_mine_run(r, map);
}
BENCHMARK(BM_CinderMineRunFrame)->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace
