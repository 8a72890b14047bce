// The summon reveal's frame with eleven cards at the moment the most effects show at once, and the
// grid reveal's frame with eleven cells all bursting, each drawn whole on the software renderer at
// 720 by 1280 over the game screen. Both are opened again, untimed, before their moment passes.
#include "engine/app.h"
#include "engine/containers.h"
#include "screens/shop/gacha_reveal.h"
#include "shell/main_screen.h"
#include "skills/skill_rarity.h"
#include "ui/summon_reveal.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

namespace ss = summon_schedule;

// Mythics and Legendaries with an Epic last; `plain`: eleven Commons, for the frame without effects.
std::vector<summon_reveal::Row> busy_rows(bool plain = false) {
    std::vector<summon_reveal::Row> rows(11);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].rarity = plain ? "Common" : i == 10 ? "Epic" : (i % 2 ? "Legendary" : "Mythic");
    return rows;
}

int effects_at(const ss::Schedule &schedule, double t) {
    int n = 0;
    for (const ss::CardTimes &card : schedule.cards) {
        const ss::CardLook l = ss::look(card, t, false);
        n += l.rays.visible + l.flare.visible + l.beam.visible + l.streaks.visible + l.halo.visible +
             l.sparkles.visible + (l.flash > 0);
    }
    return n;
}

// The time, on a 1/60 s grid, at which the deal shows the most effect pictures.
double busiest(const ss::Schedule &schedule) {
    double best = 0;
    int most = -1;
    for (double t = 0; t < schedule.finish; t += FIXED_STEP)
        if (const int n = effects_at(schedule, t); n > most) {
            most = n;
            best = t;
        }
    return best;
}

summon_reveal::SummonReveal &open_busy(HeadlessGame &run, double at, bool plain) {
    summon_reveal::Options options;
    options.sound = [](std::string_view) {};
    options.skip = true;
    summon_reveal::open(*run.shell.screen(), busy_rows(plain), options);
    summon_reveal::SummonReveal *reveal = summon_reveal::find(*run.shell.screen());
    run.app.frame(FIXED_STEP);
    reveal->advance(at - reveal->elapsed());
    return *reveal;
}

void BM_SummonRevealFrameElevenCardsBusiest(benchmark::State &state) {
    HeadlessGame &run = headless_game::started("summon_reveal");
    std::vector<int> tiers;
    for (const summon_reveal::Row &row : busy_rows())
        tiers.push_back(skill_rarity::tier(row.rarity));
    const ss::Schedule schedule = ss::normal(tiers);
    const bool plain = state.range(0) == 1;
    const double at = busiest(schedule);
    open_busy(run, at, plain);
    run.app.painter().set_full_redraws(true);
    int64_t n = 0;
    for (auto _ : state) {
        run.app.frame(FIXED_STEP);
        if (++n % 4 == 0) {
            state.PauseTiming();
            open_busy(run, at, plain);
            state.ResumeTiming();
        }
    }
    run.app.painter().set_full_redraws(false);
    state.counters["effects"] = double(effects_at(schedule, at));
    state.SetLabel(plain ? "eleven Commons landed" : "at " + std::to_string(at) + " s");
}
// 0: every effect at its busiest; 1: the same frame with eleven Commons, no effects.
BENCHMARK(BM_SummonRevealFrameElevenCardsBusiest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

gacha_reveal::GachaReveal &open_grid(HeadlessGame &run) {
    VBoxContainer *box = run.shell.screen()->_modal("RESULTS");
    auto *grid = box->add(std::make_unique<gacha_reveal::GachaReveal>());
    grid->set_h_size_flags(EXPAND_FILL);
    grid->configure(std::vector<gacha_reveal::Row>(11, gacha_reveal::Row{"Ash Blade", "Immortal", "", ""}),
                    false);
    // Every cell bursting: the last has started and the first has not ended.
    while (grid->elapsed() < gacha_reveal::cell_start(10, false) + 0.05)
        run.app.frame(FIXED_STEP);
    return *grid;
}

void BM_GachaRevealFrameElevenBursts(benchmark::State &state) {
    HeadlessGame &run = headless_game::started("gacha_reveal");
    open_grid(run);
    run.app.painter().set_full_redraws(true);
    int64_t n = 0;
    for (auto _ : state) {
        run.app.frame(FIXED_STEP);
        if (++n % 4 == 0) {
            state.PauseTiming();
            open_grid(run);
            state.ResumeTiming();
        }
    }
    run.app.painter().set_full_redraws(false);
}
BENCHMARK(BM_GachaRevealFrameElevenBursts)->Unit(benchmark::kMillisecond);

} // namespace
