// The toolkit gallery and the screen-wide passes on the game screen, headless on the dummy video
// driver: each gallery page built and drawn whole on the software renderer (720 x 1280), then each
// pass over a laid-out page of 500 controls (rows of a captioned button, an icon, a label and an
// empty button), and the plate's refresh that finds nothing changed. The gallery goes first and the passes
// run a fixed count: every window the game screen opens and closes leaves memory behind, which slows the
// frames measured after it.
#include "debug/toolkit_gallery.h"
#include "engine/canvas_item.h"
#include "engine/image.h"
#include "engine/render_backend.h"
#include "engine/texture.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "shell/shell.h"
#include "ui/full_tile_icon_frame.h"
#include "ui/growth_visual_layout.h"
#include "ui/icon_explain.h"
#include "ui/relic_menu_controls.h"
#include "ui/skills_density_layout.h"
#include "ui/window_kit.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

HeadlessGame &run() {
    return headless_game::started("page_kits");
}

int count_controls(Node &n) {
    int c = dynamic_cast<Control *>(&n) ? 1 : 0;
    for (Node *child : n.children())
        c += count_controls(*child);
    return c;
}

// A window of 100 rows of five controls each, laid out.
VBoxContainer *page_of_500(MainScreen &host) {
    VBoxContainer *box = window_kit::window(host, "PASSES", "PassPage");
    // One picture for every page, as a screen's icons would be.
    static const TextureRef icon = Texture::create(Image(8, 8, WHITE));
    for (int i = 0; i < 100; ++i) {
        auto *row = box->make_child<HBoxContainer>("Row");
        auto *b = row->make_child<Button>("Action", "UPGRADE");
        b->set_custom_minimum_size({120, 48});
        auto *art = row->make_child<TextureRect>("Icon");
        art->set_texture(icon);
        art->set_ignore_texture_size(true);
        art->set_custom_minimum_size({i % 2 ? 96.0f : 48.0f, i % 2 ? 96.0f : 48.0f});
        art->tooltip = "Gold";
        row->add(ui_kit::label(host, "Row text", ui_kit::FONT_SMALL));
        row->make_child<Button>("Empty");
    }
    if (UiContext *ui = box->ui())
        ui->run_layout();
    return box;
}

// A gallery page built, laid out and drawn whole, as its first frame on the software renderer.
void BM_GalleryPage(benchmark::State &state) {
    HeadlessGame &r = run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend)
        return state.SkipWithError("no software renderer");
    const int page = int(state.range(0));
    for (auto _ : state) {
        toolkit_gallery::build_page(host, page);
        tree.step(FIXED_STEP);
        state.PauseTiming();
        host._close_modal();
        tree.flush_frees();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = backend->stats().draw_calls;
}
BENCHMARK(BM_GalleryPage)->DenseRange(1, toolkit_gallery::PAGES)->Unit(benchmark::kMillisecond);

void pass_over_500(benchmark::State &state, const std::function<void(Node &)> &pass) {
    HeadlessGame &r = run();
    MainScreen &host = *r.shell.screen();
    int controls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VBoxContainer *box = page_of_500(host);
        controls = count_controls(*box);
        state.ResumeTiming();
        pass(*box);
        state.PauseTiming();
        host._close_modal();
        r.app.tree().flush_frees();
        state.ResumeTiming();
    }
    state.counters["controls"] = controls;
}

void BM_RelicMenuControlsApply(benchmark::State &state) {
    pass_over_500(state, [](Node &n) { relic_menu_controls::apply_now(n); });
}
BENCHMARK(BM_RelicMenuControlsApply)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_SkillsDensityApply(benchmark::State &state) {
    pass_over_500(state, [](Node &n) {
        if (auto *surface = dynamic_cast<Control *>(&n))
            skills_density_layout::apply(*surface);
    });
}
BENCHMARK(BM_SkillsDensityApply)->Iterations(200)->Unit(benchmark::kMillisecond);

// A plate's refresh when nothing it depends on moved: the signature comparison alone.
void BM_PlateRefreshUnchanged(benchmark::State &state) {
    HeadlessGame &r = run();
    MainScreen &host = *r.shell.screen();
    VBoxContainer *box = page_of_500(host);
    auto *button = box->make_child<Button>("Plated", "UPGRADE");
    auto *plate = button->make_child<growth_visual_layout::CompactVisualPlate>();
    plate->refresh();
    const int before = plate->restyles();
    for (auto _ : state)
        plate->refresh();
    state.counters["restyles"] = plate->restyles() - before;
    host._close_modal();
    r.app.tree().flush_frees();
}
BENCHMARK(BM_PlateRefreshUnchanged)->Unit(benchmark::kMicrosecond);

void BM_FullTileIconFrameInstall(benchmark::State &state) {
    pass_over_500(state, [](Node &n) { full_tile_icon_frame::back_now(n); });
}
BENCHMARK(BM_FullTileIconFrameInstall)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_IconExplainInstall(benchmark::State &state) {
    pass_over_500(state, [](Node &n) { icon_explain::explain_now(n); });
}
BENCHMARK(BM_IconExplainInstall)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
