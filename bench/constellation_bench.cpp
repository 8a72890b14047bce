// The firmament: one reward's gain over a sky with every node engraved, reading four due forges, the
// board's build, and whole frames with the board up, fully redrawn on the software renderer at 720 by
// 1280.
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "mantles/constellation.h"
#include "screens/mantles/constellation_ui.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace cs = constellation;

// Every node engraved with a matching star, and a forge due in every nebula.
Dict full_sky(const ContentDB &db) {
    // Starts from the module's own empty record and replaces three parts of it, so the other
    // fields keep their default form.
    Dict r = cs::empty();
    Dict slots, crafted, work;
    for (const cs::Node &n : cs::doc(&db).nodes) {
        const std::string id = n.element + "_" + n.size;
        slots[std::to_string(n.index)] = id;
        // Counts how many nodes use each star, so that the crafted stock covers the engraved
        // slots: three nodes sharing an element and size leave that star at 3.
        crafted[id] = json::whole(crafted, id) + 1;
    }
    // An end time of 0 lies before the time the settling benchmark passes in, so these forges
    // count as finished.
    for (std::string_view e : cs::ELEMENTS)
        work[e] = Dict{{"star", std::string(e) + "_s"}, {"until", 0}};
    r["slots"] = slots;
    r["crafted"] = crafted;
    r["work"] = work;
    return Dict{{"constellation", r}};
}

// The last gain is kept outside the loop and reported as a counter, which shows whether the sky
// had any effect on the reward.
void BM_GainPerReward(benchmark::State &state) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ContentDB db(pack);
    const Dict saved = full_sky(db);
    double g = 0.0;
    for (auto _ : state) {
        g = cs::gain(&db, saved, "stage", "gold");
        benchmark::DoNotOptimize(g);
    }
    state.counters["gain"] = g;
}
BENCHMARK(BM_GainPerReward)->Unit(benchmark::kNanosecond);

void BM_SettleFourForges(benchmark::State &state) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ContentDB db(pack);
    // The saved record is const and the settled one is a new value, so each iteration finds the
    // same forges still due.
    const Dict saved = full_sky(db);
    for (auto _ : state) {
        Dict settled = cs::settled(&db, saved, 1'700'000'000);
        benchmark::DoNotOptimize(settled);
    }
}
BENCHMARK(BM_SettleFourForges)->Unit(benchmark::kMicrosecond);

// One running game shared by the three benchmarks below, built on first use. Whatever one of them
// changes stays for the next, so each puts back the sky or closes the board before it returns.
HeadlessGame &board_run() {
    static std::unique_ptr<HeadlessGame> run = [] {
        auto made = headless_game::fighting_on("constellation_board", 1);
        GameState &game = *made->shell.screen()->game();
        // The awakening and the memory tree with nodes 1 to 30 are written once, while the run is
        // being made, so they hold for every benchmark that uses it.
        game.state().rec_mut("seal_mantles")["awakening"] = 15;
        Dict nodes;
        for (int n = 1; n <= 30; ++n)
            nodes[std::to_string(n)] = 1;
        game.state()["memory_tree"] =
            Dict{{"version", 1}, {"spent", 0},     {"nodes", nodes},
                 {"breaks", 0},  {"work", Dict{}}, {"ads", Dict{{"day", -1}, {"used", 0}}}};
        return made;
    }();
    return *run;
}

// The same sky in a running game, asked as the stage, kill and chest rewards ask it.
void BM_GainPerRewardInGame(benchmark::State &state) {
    HeadlessGame &run = board_run();
    GameState &game = *run.shell.screen()->game();
    const Dict sky = full_sky(*game.data());
    // `full_sky` returns a whole save with the sky nested inside; only the inner record belongs
    // under the key of the running game.
    game.state()[cs::KEY] = json::rec(sky, cs::KEY);
    double g = 0.0;
    for (auto _ : state) {
        g = cs::gain(game, "stage", "gold");
        benchmark::DoNotOptimize(g);
    }
    state.counters["gain"] = g;
    // Removes the engraved sky again, so the board benchmarks that follow do not draw it.
    game.state().edit().erase(cs::KEY);
}
BENCHMARK(BM_GainPerRewardInGame)->Unit(benchmark::kNanosecond);

void BM_BoardBuild(benchmark::State &state) {
    HeadlessGame &run = board_run();
    MainScreen &host = *run.shell.screen();
    for (auto _ : state) {
        constellation_ui::show(host);
        // Layout is run here explicitly so that its cost falls inside the timed part instead of in
        // the untimed frame below.
        if (UiContext *ui = host.ui())
            ui->run_layout();
        state.PauseTiming();
        // Closing the board and stepping one frame happen off the clock, so the next iteration
        // opens it afresh and not on top of the last one.
        host._close_modal();
        run.app.frame(FIXED_STEP);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BoardBuild)->Unit(benchmark::kMillisecond);

void BM_BoardFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = board_run();
    MainScreen &host = *run.shell.screen();
    constellation_ui::show(host);
    // Eight frames pass with the board up before measuring, which keeps the cost of its first
    // frames out of the result.
    for (int i = 0; i < 8; ++i)
        run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_BoardFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
