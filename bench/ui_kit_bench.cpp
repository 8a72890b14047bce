// The widget kit's text fitting on the packaged font: one fit of a caption, and the refit of a
// screen's watched labels after a language switch.
#include "base/files.h"
#include "engine/font.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "ui/ui_kit.h"
#include "word_strings.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// 10,000 captions of 6 to 30 characters made of short words.
const std::vector<std::string> &captions() {
    static const std::vector<std::string> out = word_strings(11, 10000, 6, 30);
    return out;
}

struct Screen {
    PackFileSystem pack{DRAVIK_PACK_DIR};
    std::shared_ptr<FontLibrary> fonts = FontLibrary::create(std::make_unique<TtfFontBackend>(pack));
    TranslationService translations;
    Tree tree;
    UiContext ui{tree, fonts.get(), nullptr, &translations};
    Connection language_link = notify_tree_on_language_change(translations, tree);
    FontRef font = fonts->default_font();
    ~Screen() { language_link.disconnect(); }
};

void BM_FitFontDejaVu(benchmark::State &state) {
    Screen s;
    if (!s.font) {
        state.SkipWithError("no packaged font");
        return;
    }
    auto *label = s.tree.root().make_child<Label>("Caption");
    label->set_font(s.font);
    const auto &texts = captions();
    size_t i = 0;
    int64_t layouts = ui_kit::layouts_done(s.tree);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui_kit::fit_font(*label, texts[i], 160, 26, 10));
        i = (i + 1) % texts.size();
    }
    state.counters["layouts_per_fit"] =
        double(ui_kit::layouts_done(s.tree) - layouts) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_FitFontDejaVu)->Unit(benchmark::kMicrosecond);

// 200 labels fitted with `fit_font`; each iteration switches the language and steps one frame, in
// which every watcher refits its label once.
void BM_RefitWatchedLabelsAfterLanguageSwitch(benchmark::State &state) {
    Screen s;
    if (!s.font) {
        state.SkipWithError("no packaged font");
        return;
    }
    auto german = std::make_shared<MapCatalogue>("de");
    const auto &texts = captions();
    auto *root = s.tree.root().make_child<Control>("Screen");
    for (int i = 0; i < 200; ++i) {
        const std::string &t = texts[size_t(i)];
        german->add(t, t + " und mehr");
        auto *label = root->make_child<Label>("Caption", t);
        label->set_font(s.font);
        ui_kit::fit_font(*label, t, 160, 26, 10);
    }
    s.translations.add_catalogue(german);
    s.tree.step(0);
    bool german_now = false;
    int64_t layouts = ui_kit::layouts_done(s.tree);
    for (auto _ : state) {
        german_now = !german_now;
        s.translations.set_locale(german_now ? "de" : "en");
        s.tree.step(1.0 / 60);
    }
    state.counters["layouts_per_fit"] = double(ui_kit::layouts_done(s.tree) - layouts) /
                                        double(std::max<int64_t>(1, state.iterations()) * 200);
}
BENCHMARK(BM_RefitWatchedLabelsAfterLanguageSwitch)->Unit(benchmark::kMillisecond);

} // namespace
