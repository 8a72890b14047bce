// One frame of the settings window right after the language changed: every automatically
// translated text of the open window is shown anew.

#include "headless_game.h"
#include "ui/i18n_ui.h"

namespace {

void BM_SettingsFrameAfterLanguageSwitch(benchmark::State &state) {
    dummy_video();
    HeadlessGame run(headless_game::new_game_save("settings_language"));
    run.app.start();
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    run.shell.screen()->_show_settings();
    run.app.frame(FIXED_STEP);
    I18nUi *language = run.app.tree().service<I18nUi>();
    bool german = false;
    for (auto _ : state) {
        german = !german;
        language->apply(german ? "de" : "en", false);
        run.app.frame(FIXED_STEP);
    }
}
BENCHMARK(BM_SettingsFrameAfterLanguageSwitch)->Unit(benchmark::kMillisecond);

} // namespace
