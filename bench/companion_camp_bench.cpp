// The companions page of the allies route on the game screen: whole frames with the four companions'
// front strips playing on the camp stage, drawn on the software renderer at 720 × 1280, with every
// companion joined so each figure is drawn in its colours.
#include "companions/witness_support.h"
#include "debug/support_scene.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "screens/companions/oath_companions_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace oc = oath_companions_ui;

HeadlessGame &camp_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("companion_camp", 40, 30);
    return *game;
}

void BM_CampPageFrame720x1280(benchmark::State &state) {
    HeadlessGame &r = camp_run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend || !host.game())
        return state.SkipWithError("no software renderer or no game");
    support_scene::sample(*host.game());
    Dict &saved = host.game()->state().edit();
    Dict record = witness_support::view(saved);
    for (const char *id : {"neral", "sera"})
        json::rec_mut(record, "members")[id] = Dict{{"joined", true}, {"tracks", Dict{}}};
    saved[witness_support::KEY] = record;
    host._navigate(support_scene::COMPANIONS_ROUTE);
    host._rebuild_page();
    tree.step(FIXED_STEP);
    tree.step(FIXED_STEP);
    int strips = 0;
    for (const std::string &id : oc::stage_order())
        if (Node *slot = host.find("CampSlot_" + id))
            if (auto *figure = dynamic_cast<oc::Figure *>(slot->find("CampFigure")))
                strips += figure->source() == oc::Figure::Source::Strip;
    if (strips != 4)
        return state.SkipWithError("the camp does not show four front strips");
    for (auto _ : state)
        tree.step(FIXED_STEP);
    state.counters["draw_calls"] = backend->stats().draw_calls;
}
BENCHMARK(BM_CampPageFrame720x1280)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
