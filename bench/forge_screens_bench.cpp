// The forge screens up over the fight on the developer scenes' forge state, headless on the dummy video
// driver over the shipped content: whole frames fully redrawn on the software renderer at 720 by 1280
// of the soul forge, the engraving board (and the board with every cell covered) and the exchange.

#include "debug/forge_scene.h"
#include "equipment/engraving.h"
#include "game/game_state.h"
#include "screens/equipment/engraving_ui.h"
#include "screens/equipment/essence_ui.h"
#include "screens/equipment/soul_forge_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

// One game serves every benchmark here: the first call builds and seeds it, later calls return the
// same one. Whatever a benchmark writes to its state is therefore still there for those that run
// after it.
HeadlessGame &forge_run() {
    static std::unique_ptr<HeadlessGame> run = [] {
        auto made = headless_game::fighting_on("forge_screens", 1);
        forge_scene::seed(*made->shell.screen()->game());
        return made;
    }();
    return *run;
}

// Runs `open`, draws three frames outside the measurement, looks the window up by `name`,
// measures, then closes it. `open` runs again on every call, so it must be repeatable on a state
// it has already changed.
void forge_frames(benchmark::State &state, const std::function<void(MainScreen &)> &open, const char *name) {
    HeadlessGame &run = forge_run();
    MainScreen &host = *run.shell.screen();
    open(host);
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    // There is no return here, so the close below still runs and the shared game isn't left with a
    // window up.
    if (!host.find(name))
        state.SkipWithError("the window did not open");
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    // The extra frame lets the game run once without the window before the next benchmark opens
    // its own.
    host._close_modal();
    run.app.frame(FIXED_STEP);
}

void BM_SoulForgeFrame720x1280(benchmark::State &state) {
    forge_frames(
        state, [](MainScreen &host) { soul_forge_ui::show(host); }, soul_forge_ui::NAME);
}
BENCHMARK(BM_SoulForgeFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_EngravingFrame720x1280(benchmark::State &state) {
    forge_frames(
        state, [](MainScreen &host) { engraving_ui::show(host); }, engraving_ui::NAME);
}
BENCHMARK(BM_EngravingFrame720x1280)->Unit(benchmark::kMillisecond);

// The largest board of the content, owned, in hand and covered by one-cell gems.
void BM_EngravingFullBoardFrame720x1280(benchmark::State &state) {
    forge_frames(
        state,
        [](MainScreen &host) {
            GameState &game = *host.game();
            const engraving::Rules &rules = engraving::rules(game);
            std::string widest;
            size_t cells = 0;
            // The strict comparison keeps the first board met when two have equally many cells.
            for (const auto &[id, board] : rules.boards)
                if (board.cells.size() > cells) {
                    cells = board.cells.size();
                    widest = id;
                }
            Dict &souls = json::rec_mut(game.state().edit(), "soul_weapons");
            json::rec_mut(souls, "owned")[widest] = 1;
            souls["equipped"] = widest;
            // The edits below go into this local record and reach the game only when it is stored
            // under `engraving::KEY`.
            Dict e = engraving::view(game.state());
            Dict &pieces = json::rec_mut(e, "pieces");
            List placed;
            // Numbering restarts at 100 on each call, so a repeat overwrites the same gems instead
            // of adding more. The first cell gets gem_101 with rarity 1, the fifth gem_105 with
            // rarity 0.
            int64_t n = 100;
            for (const engraving::Cell &c : rules.board(widest)->cells) {
                const std::string uid = "gem_" + std::to_string(++n);
                pieces[uid] = Dict{{"shape", "shard"}, {"rarity", n % 5}, {"level", 1}};
                placed.emplace_back(Dict{{"uid", uid}, {"x", c.first}, {"y", c.second}, {"rot", 0}});
            }
            json::rec_mut(e, "boards")[widest] = placed;
            // The last number handed out: nine cells would leave 109.
            e["seq"] = n;
            game.state().edit()[engraving::KEY] = e;
            // A zero-based index of the last owned board, 2 when three are owned. It is counted
            // after the widest board was added to the owned ones.
            host.set_meta(engraving_ui::BOARD_MARK, Value(int64_t(engraving::owned_boards(game).size()) - 1));
            engraving_ui::show(host);
        },
        engraving_ui::NAME);
}
BENCHMARK(BM_EngravingFullBoardFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_EssenceExchangeFrame720x1280(benchmark::State &state) {
    forge_frames(
        state, [](MainScreen &host) { essence_ui::exchange(host, "essence_grave"); },
        essence_ui::EXCHANGE_NAME);
}
BENCHMARK(BM_EssenceExchangeFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_EssenceScreenFrame720x1280(benchmark::State &state) {
    forge_frames(
        state, [](MainScreen &host) { essence_ui::show(host); }, essence_ui::NAME);
}
BENCHMARK(BM_EssenceScreenFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
