// The tutorials on the game screen: the battle page's whole frame over a boss fight with the
// tutorial overlay up (message box, dims, the pulsing frame and the bobbing hand on the first skill
// slot), beside the same frame without it, and one scan of the director's rules over the shipped
// catalogue.
#include "game/game_state.h"
#include "headless_game.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "screens/tutorial/tutorial_overlay.h"
#include "shell/main_screen.h"
#include "tutorial/tutorial_director.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

HeadlessGame &tutorial_fight() {
    static const std::string dir = headless_game::new_game_save("tutorial");
    static std::unique_ptr<HeadlessGame> run = headless_game::in_boss_fight(dir);
    headless_game::keep_boss(*run);
    return *run;
}

TutorialOverlay &tutorial_overlay(HeadlessGame &run) {
    MainScreen &host = *run.shell.screen();
    static TutorialOverlay *overlay = host.add(std::make_unique<TutorialOverlay>(host));
    return *overlay;
}

void BM_BattlePageFrameWithTutorialOverlay(benchmark::State &state) {
    HeadlessGame &run = tutorial_fight();
    MainScreen &host = *run.shell.screen();
    TutorialOverlay &overlay = tutorial_overlay(run);
    const bool shown = state.range(0) != 0;
    if (shown) {
        overlay.show_message(
            TutorialOverlay::Message{"Skills", "Tap the glowing slot to cast your skill.", "", "", "", true});
        const Control *slot = dynamic_cast<const Control *>(host.find("SkillSlot1"));
        overlay.set_target(slot ? slot->global_rect() : Rect2(40, 1100, 120, 120), true, true);
    }
    // The runner places the target every frame; an unmoved one costs no layout.
    const Rect2 target = overlay.has_target() ? overlay.target_rect().grown(-8) : Rect2();
    headless_game::page_frames(state, run, [&] {
        if (shown)
            overlay.set_target(target, true, true);
    });
    state.SetLabel(shown ? "overlay and hand" : "no overlay");
    overlay.hide_all();
}
BENCHMARK(BM_BattlePageFrameWithTutorialOverlay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct QuietListener : tutorial_director::Listener {
    void begin(const tutorial_catalog::Tutorial &, int64_t, bool) override {}
    void ended(bool) override {}
    void show_offer(const tutorial_catalog::Tutorial &) override {}
    void hide_offer() override {}
    void ask_opt_in() override {}
    void save() override {}
    void analytics(std::string_view, std::string_view, int64_t) override {}
};

// Every call reaches the poll time, so each one scans: the seen gates, each tutorial's trigger and
// requirements over the state and the screen.
void BM_TutorialDirectorScan(benchmark::State &state) {
    HeadlessGame &run = tutorial_fight();
    MainScreen &host = *run.shell.screen();
    host.set_meta(TutorialDirector::ALLOW_HEADLESS, true);
    TutorialDirector *screen = TutorialDirector::ensure(host);
    if (!screen)
        return state.SkipWithError("no director");
    QuietListener listener;
    tutorial_director::Director director(screen->catalog(), listener);
    GameState &game = *host.game();
    Dict &record = game.tutorial_record();
    record["asked"] = true;
    double now = 0;
    for (auto _ : state) {
        // Held quiet, so the scan is all that runs.
        director.set_quiet(1e9);
        now += tutorial_director::POLL;
        director.frame(tutorial_director::POLL, now, 1'800'000'000, &game.state().view(), &record, *screen,
                       screen->gates(), game.state().replacements());
        // What the scan queued goes again, so every scan judges every trigger.
        record["queue"] = List{};
    }
    state.counters["tutorials"] = double(screen->catalog().all().size());
}
BENCHMARK(BM_TutorialDirectorScan)->Unit(benchmark::kMicrosecond);

} // namespace
