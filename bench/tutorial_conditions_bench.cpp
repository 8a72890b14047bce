// One tutorial condition of ten keys judged over the running battle page, as the director judges a
// shown step every frame: two of its keys each walk the page's widget tree (one finds a skill slot,
// one looks for a name that is nowhere, the longest walk there is).
#include "game/game_state.h"
#include "screens/tutorial/tutorial_conditions_ui.h"
#include "shell/main_screen.h"
#include "tutorial/tutorial_conditions.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

HeadlessGame &battle_page() {
    static const std::string dir = headless_game::new_game_save("tutorial_conditions");
    static std::unique_ptr<HeadlessGame> run = [] {
        dummy_video();
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        for (int i = 0; i < 30; ++i)
            r->app.frame(FIXED_STEP);
        return r;
    }();
    return *run;
}

void BM_HoldsTenKeysWithTwoWidgetWalks(benchmark::State &state) {
    HeadlessGame &run = battle_page();
    MainScreen &host = *run.shell.screen();
    const tutorial_conditions_ui::HostTree view(host);
    const Value condition = json::parse(R"({"page": 0, "over_window": true, "no_window": true,
        "node": "SkillSlot1", "no_node": "NoSuchWidget_*", "min": {"path": "level", "value": 1},
        "has": "level", "mode": ["field", "dungeon"], "tap": false, "all": [{"min": {"path": "highest_stage", "value": 0}}]})")
                                .value;
    const Dict &saved = host.game()->state().view();
    const tutorial_conditions::Context ctx{&view, saved};
    bool held = false;
    for (auto _ : state) {
        held = tutorial_conditions::holds(condition, ctx);
        benchmark::DoNotOptimize(held);
    }
    int nodes = 0;
    const std::function<void(const Node &)> count = [&](const Node &n) {
        ++nodes;
        for (int i = 0; i < n.child_count(); ++i)
            count(*n.child(i));
    };
    count(host);
    state.SetLabel(std::string(held ? "holds" : "fails") + ", " + std::to_string(nodes) + " nodes");
}
BENCHMARK(BM_HoldsTenKeysWithTwoWidgetWalks)->Unit(benchmark::kMicrosecond);

} // namespace
