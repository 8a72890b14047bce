// The relic windows up over the fight, headless on the dummy video driver over the shipped content
// with the developer scenes' state (four Wyrmblood pages, a lit awakening step, oil in the font):
// whole frames fully redrawn on the software renderer at 720 by 1280 for the Wyrmblood page and
// choice, the awakening, the Vigil Font and the spirit evolution window; and one Quick Evolution of
// twelve spirits, each step its own commit, over a spirit table with growth switched on.
#include "debug/relic_scenes.h"
#include "game/game_state.h"
#include "screens/growth/wyrmblood_awakening_ui.h"
#include "screens/growth/wyrmblood_ui.h"
#include "screens/spirits/spirit_evolution_ui.h"
#include "screens/trials/vigil_font_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"
#include "spirits/bound_lanterns.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

HeadlessGame &relic_run() {
    static std::unique_ptr<HeadlessGame> run = headless_game::fighting_on("relic_windows", 1);
    return *run;
}

void window_frames(benchmark::State &state, bool choice, const char *name,
                   const std::function<void(ScreenHost &)> &open) {
    HeadlessGame &run = relic_run();
    MainScreen &host = *run.shell.screen();
    relic_scenes::seed(*host.game(), choice);
    open(host);
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    if (!host.find(name))
        state.SkipWithError("the window did not open");
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}

void BM_WyrmbloodFrame720x1280(benchmark::State &state) {
    window_frames(state, false, wyrmblood_ui::NAME, wyrmblood_ui::show);
}
BENCHMARK(BM_WyrmbloodFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_WyrmbloodChoiceFrame720x1280(benchmark::State &state) {
    window_frames(state, true, wyrmblood_ui::NAME, wyrmblood_ui::show);
}
BENCHMARK(BM_WyrmbloodChoiceFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_AwakeningFrame720x1280(benchmark::State &state) {
    window_frames(state, false, wyrmblood_awakening_ui::NAME, wyrmblood_awakening_ui::show);
}
BENCHMARK(BM_AwakeningFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_VigilFontFrame720x1280(benchmark::State &state) {
    window_frames(state, false, vigil_font_ui::NAME, vigil_font_ui::show);
}
BENCHMARK(BM_VigilFontFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_SpiritEvolutionFrame720x1280(benchmark::State &state) {
    window_frames(state, false, spirit_evolution_ui::NAME, spirit_evolution_ui::show);
}
BENCHMARK(BM_SpiritEvolutionFrame720x1280)->Unit(benchmark::kMillisecond);

// The shipped spirit table with growth on and each rarity step one copy of the current grade.
void growth_on(BoundLanterns &lanterns) {
    Dict doc = lanterns.content();
    doc["growth_enabled"] = true;
    int64_t value = 1;
    for (Value &recipe : json::rec_mut(doc, "progression")["rarity_recipes"].as_array()) {
        recipe.as_object()["requires"] = Dict{};
        recipe.as_object()["light_shards"] = 0;
        recipe.as_object()["same_identity_spares"] = value;
        value *= 4;
    }
    const Value document = doc;
    lanterns.configure(&document, bound_lanterns::DATA_PATH);
}

// Twelve owned spirits at Common, each with one Common copy: one evolution apiece.
Dict twelve_ready(const BoundLanterns &lanterns, const Dict &state) {
    Dict instances, copies;
    List owned;
    for (const auto &entry : lanterns.definitions()) {
        const std::string id(entry.key());
        if (id == lanterns.founding_id() || owned.size() >= 12)
            continue;
        instances[id] = lanterns._record(id);
        copies[id] = List{1, 0, 0, 0, 0};
        owned.emplace_back(id);
    }
    Dict raw{{"version", 2},
             {"revision", 0},
             {"owned", owned},
             {"instances", instances},
             {"slots", List{"", "", ""}},
             {"cooldowns", Dict{}},
             {"equipped", ""},
             {"cooldown_remaining", 0.0}};
    Dict with = state;
    with["bound_lanterns"] = raw;
    Dict saved = lanterns._saved(with);
    saved["copies"] = copies;
    return saved;
}

void BM_QuickEvolutionTwelveSpirits(benchmark::State &state) {
    HeadlessGame &run = relic_run();
    GameState &game = *run.shell.screen()->game();
    BoundLanterns &lanterns = game.part<BoundLanterns>();
    const Dict before = lanterns.content();
    growth_on(lanterns);
    const Dict ready = twelve_ready(lanterns, game.state());
    int64_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game.state()["bound_lanterns"] = ready;
        state.ResumeTiming();
        made = spirit_evolution_ui::quick(game, 90).count;
        benchmark::DoNotOptimize(made);
    }
    if (made != 12)
        state.SkipWithError("twelve evolutions were not made");
    state.counters["evolutions"] = double(made);
    const Value restore = before;
    lanterns.configure(&restore, bound_lanterns::DATA_PATH);
}
BENCHMARK(BM_QuickEvolutionTwelveSpirits)->Unit(benchmark::kMillisecond);

} // namespace
