// The dungeon lobby on the game screen: building "DungeonWindow" and laying it out, and the whole
// frame with the lobby up, redrawn in full on the software renderer at 720 × 1280.
#include "dummy_video.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "headless_game.h"
#include "screens/trials/dungeons_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The game up over a save that has opened every dungeon.
HeadlessGame &lobby_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("dungeon_lobby", 200, 40);
    return *game;
}

void open_rift(MainScreen &host) {
    dungeons_ui::show(host, "mourning_rift");
}

void BM_DungeonWindowBuild(benchmark::State &state) {
    headless_game::window_builds(state, lobby_run(), open_rift);
}
BENCHMARK(BM_DungeonWindowBuild)->Unit(benchmark::kMillisecond);

void BM_DungeonLobbyFrame(benchmark::State &state) {
    headless_game::window_frames(state, lobby_run(), open_rift);
}
BENCHMARK(BM_DungeonLobbyFrame)->Unit(benchmark::kMillisecond);

} // namespace
