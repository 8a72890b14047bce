// The guide quests: one counted kill (`bump`, run on every accepted kill and every cast), and the
// battle page's whole frame with the guide tracker up and glowing over its finished task, headless at
// 720 by 1280 (the game's own frame: tick, HUD, the tracker's poll and placement, and a full redraw),
// with the share of timed frames in which the card showed and glowed.
#include "game/saved_state.h"
#include "headless_game.h"
#include "quests/guide_quests.h"
#include "screens/quests/guide_tracker.h"
#include "shell/main_screen.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_GuideBump(benchmark::State &state) {
    SavedState saved(Dict{{"level", 30}});
    guide_quests::bump(saved, "use_skill", 12);
    for (auto _ : state) {
        guide_quests::bump(saved, "kill");
        benchmark::DoNotOptimize(saved);
    }
    state.counters["kills"] = double(guide_quests::counter(saved, "kill"));
}
BENCHMARK(BM_GuideBump)->Unit(benchmark::kNanosecond);

HeadlessGame &guide_run() {
    static std::unique_ptr<HeadlessGame> game = [] {
        dummy_video();
        const std::string dir = headless_game::new_game_save("guide_tracker", [](Dict &s) {
            s["highest_stage"] = 40;
            s["level"] = 30;
            // The first task finished, so the card glows.
            s[guide_quests::KEY] = Dict{{"version", 1},
                                        {"revision", 0},
                                        {"step", 0},
                                        {"base", 0},
                                        {"counters", Dict{{"kill", 1000}}}};
        });
        auto g = std::make_unique<HeadlessGame>(dir);
        g->app.start();
        for (int i = 0; i < 30; ++i)
            g->app.frame(FIXED_STEP);
        return g;
    }();
    return *game;
}

void BM_BattlePageFrameWithGuideTracker(benchmark::State &state) {
    HeadlessGame &run = guide_run();
    const auto *tracker =
        dynamic_cast<const GuideTracker *>(run.shell.screen()->find(GuideTracker::NODE_NAME));
    // Field frames only: a stage boss takes the HUD over, and the card with it.
    run.app.painter().set_full_redraws(true);
    int64_t shown = 0, frames = 0;
    for (auto _ : state) {
        run.app.frame(FIXED_STEP);
        ++frames;
        shown += tracker && tracker->is_visible_in_tree() && tracker->pulse_step() >= 0 ? 1 : 0;
    }
    run.app.painter().set_full_redraws(false);
    state.counters["glowing_share"] = frames ? double(shown) / double(frames) : 0.0;
}
BENCHMARK(BM_BattlePageFrameWithGuideTracker)->Unit(benchmark::kMillisecond);

} // namespace
