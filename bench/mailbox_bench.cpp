// The mailbox: the mail button's once-a-second poll (a refresh with nothing due, then `unread`) over
// 500 live mails, and the whole frame with the MAILBOX window up over 50 mails, redrawn in full on the
// software renderer at 720 × 1280.
#include "game/game_state.h"
#include "headless_game.h"
#include "screens/shop/mailbox_ui.h"
#include "shell/main_screen.h"
#include "shop/mailbox.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A fixed time instead of the real clock, so every run polls the same mails at the same moment.
constexpr int64_t BENCH_NOW = 1'700'000'000;

void BM_MailboxPoll(benchmark::State &state) {
    Dict saved{{"level", 1}, {"highest_stage", 40}};
    const mailbox::Settings settings{false, ""};
    // Kinds and amounts vary by index: mail 0 is 100 hollow_jade with 48.0, mail 1 is 101 diamond
    // with 0.0. Every third mail gets 48.0, which makes 167 of the 500.
    for (int i = 0; i < 500; ++i)
        mailbox::send_reward(saved, "Gift",
                             Dict{{"type", i % 2 ? "diamond" : "hollow_jade"}, {"amount", 100 + i}},
                             i % 3 ? 0.0 : 48.0, {}, double(BENCH_NOW));
    // One refresh before the timing takes up whatever the new mails leave to do, so the loop
    // measures the idle poll one second later.
    mailbox::refresh(saved, BENCH_NOW, settings);
    int64_t unread = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mailbox::refresh(saved, BENCH_NOW + 1, settings));
        unread = mailbox::unread(saved, BENCH_NOW + 1);
        benchmark::DoNotOptimize(unread);
    }
    state.counters["mails"] = double(unread);
}
BENCHMARK(BM_MailboxPoll)->Unit(benchmark::kMicrosecond);

// Built on the first call and kept, because the library may enter a benchmark function several
// times; the fifty mails are sent once and do not pile up.
HeadlessGame &mailbox_run() {
    static std::unique_ptr<HeadlessGame> game = [] {
        std::unique_ptr<HeadlessGame> g = headless_game::playing_at("mailbox", 40, 1);
        GameState &game = *g->shell.screen()->game();
        mailbox::settings(game).gifts_enabled = false;
        // Read once so that all the mails share one send time, and taken from the game's own clock
        // because the unread count below uses that clock too.
        const double now = double(mailbox::now(game));
        // Every fifth mail holds ember_key, ten in all, and the other forty diamond; mail 5 is
        // "Ember Keys" with 2005 and 48.0.
        for (int i = 0; i < 50; ++i)
            mailbox::send_reward(game.state(), i % 5 ? "Daily gift" : "Ember Keys",
                                 Dict{{"type", i % 5 ? "diamond" : "ember_key"}, {"amount", 2000 + i}},
                                 i % 2 ? 48.0 : 0.0, {}, now);
        return g;
    }();
    return *game;
}

void BM_MailboxFrame(benchmark::State &state) {
    headless_game::window_frames(state, mailbox_run(), [](MainScreen &host) { mailbox_ui::show(host); });
    GameState &game = *mailbox_run().shell.screen()->game();
    // Counted from the saved state after the frames have run, so it gives unread mails, not the
    // rows drawn.
    state.counters["rows"] = double(mailbox::unread(game.state(), mailbox::now(game)));
}
BENCHMARK(BM_MailboxFrame)->Unit(benchmark::kMillisecond);

} // namespace
