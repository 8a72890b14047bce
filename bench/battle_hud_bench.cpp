// The battle HUD widgets over a running fight, headless on the software renderer at 720 by 1280:
// one boost tray update with six live boosts, one skill dock recompute with five slots, a side HUD
// frame in which nothing changes, and the whole battle page frame (full redraw) with six boosts and
// two spirit chips.
#include "base/clock.h"
#include "base/files.h"
#include "engine/app.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/cloud/battle_side_hud.h"
#include "shell/shell.h"
#include "ui/buff_tray.h"
#include "ui/skill_dock_layout.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A new character on the battle page, with two slotted spirits whose chips show packaged art and
// every advert blessing running.
HeadlessGame &battle() {
    static std::unique_ptr<HeadlessGame> run = [] {
        dummy_video();
        const std::string dir = headless_game::new_game_save("battle_hud");
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        for (int i = 0; i < 3; ++i)
            r->app.frame(FIXED_STEP);
        MainScreen &screen = *r->shell.screen();
        SavedState &state = screen.game()->state();
        const double now = screen.services().server_clock->unix();
        Dict until;
        for (const char *id : {"gold", "xp", "cube", "equip"})
            until[id] = now + 86400;
        state["ad_items"] = Dict{{"until", until}};
        state["bound_lanterns"] = Dict{
            {"version", 2},
            {"slots", List{"u1", "u2", ""}},
            {"instances", Dict{{"u1", Dict{{"id", "lantern_ash"}}}, {"u2", Dict{{"id", "lantern_moth"}}}}}};
        if (auto *hud = dynamic_cast<BattleSideHud *>(screen.find("BattleSideHud")))
            hud->portrait = [](const Dict &) {
                return std::string("assets/presentation/icons/skill_s01.png");
            };
        for (int i = 0; i < 90; ++i)
            r->app.frame(FIXED_STEP);
        return r;
    }();
    return *run;
}

// Six boosts whose countdowns all change from one update to the next.
std::vector<BuffTray::Boost> six_boosts(int64_t n) {
    std::vector<BuffTray::Boost> out;
    for (int i = 0; i < 6; ++i)
        out.push_back({i, double(4000 - (n % 600) - i * 7), i == 5 ? "x2.5" : "x3"});
    return out;
}

void BM_BuffTrayUpdateSixBoosts(benchmark::State &state) {
    HeadlessGame &run = battle();
    auto *tray = dynamic_cast<BuffTray *>(run.shell.screen()->find("BuffTray"));
    if (!tray)
        return state.SkipWithError("no tray");
    tray->set_process(false);
    int64_t n = 0;
    for (auto _ : state)
        tray->present(six_boosts(++n));
    state.SetLabel(tray->is_visible() ? "shown" : "hidden");
    tray->set_process(true);
}
BENCHMARK(BM_BuffTrayUpdateSixBoosts)->Unit(benchmark::kMicrosecond);

void BM_SkillDockRecomputeFiveSlots(benchmark::State &state) {
    HeadlessGame &run = battle();
    MainScreen &screen = *run.shell.screen();
    auto *surface = dynamic_cast<Control *>(screen.find("BattleDockColumn"));
    if (!surface)
        return state.SkipWithError("no dock");
    skill_dock_layout::SkillDockLayout *watcher = skill_dock_layout::install(*surface);
    for (auto _ : state)
        watcher->recompute();
    state.counters["edge"] = watcher->last().edge;
}
BENCHMARK(BM_SkillDockRecomputeFiveSlots)->Unit(benchmark::kMicrosecond);

void BM_SideHudFrameWithoutChange(benchmark::State &state) {
    HeadlessGame &run = battle();
    auto *hud = dynamic_cast<BattleSideHud *>(run.shell.screen()->find("BattleSideHud"));
    if (!hud)
        return state.SkipWithError("no side HUD");
    // Within the half second between placements, as almost every frame is.
    hud->process(0.0);
    for (auto _ : state)
        hud->process(0.0);
    state.SetLabel(hud->is_visible() ? "shown" : "hidden");
}
BENCHMARK(BM_SideHudFrameWithoutChange)->Unit(benchmark::kMicrosecond);

void BM_BattlePageFrameSixBoostsTwoChips(benchmark::State &state) {
    HeadlessGame &run = battle();
    MainScreen &screen = *run.shell.screen();
    auto *tray = dynamic_cast<BuffTray *>(screen.find("BuffTray"));
    if (!tray)
        return state.SkipWithError("no tray");
    tray->set_process(false);
    tray->present(six_boosts(0));
    run.app.painter().set_full_redraws(true);
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
    run.app.painter().set_full_redraws(false);
    auto *row = dynamic_cast<Control *>(screen.find("BattleSpiritRow"));
    state.counters["chips"] = row ? double(row->child_count()) : 0;
    state.counters["tray"] = tray->is_visible() ? 1 : 0;
    tray->set_process(true);
}
BENCHMARK(BM_BattlePageFrameSixBoostsTwoChips)->Unit(benchmark::kMillisecond);

} // namespace
