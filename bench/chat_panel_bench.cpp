// Frames of the battle page with the chat panel open over 50 rows of every kind, headless on the
// software renderer at 720 by 1280 with every frame redrawn whole, signed in on the emulated server.
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "engine/app.h"
#include "screens/cloud/chat_panel.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Builds a signed-in game with the chat panel open once, feeds it made-up messages as a single
// chat reply, and then times plain app frames over it. The setup sits in a static initializer, so
// repeated calls of the benchmark reuse the same panel and rows.
constexpr int ROWS = 50;

// The kind repeats every five rows and the sender every seven: row 7 is a sticker (7 % 5 = 2) from
// u0, created at 1007. Fifty rows hold 20 texts and ten of each other kind.
Dict bench_message(int i) {
    const char *kinds[] = {"text", "text", "sticker", "build", "system"};
    const std::string kind = kinds[i % 5];
    Dict m{{"id", "m" + std::to_string(i)},
           {"uid", "u" + std::to_string(i % 7)},
           {"name", "Player" + std::to_string(i % 7)},
           {"kind", kind},
           {"created_at", int64_t(1000 + i)}};
    if (kind == "sticker")
        m["text"] = "bearer_wave";
    else if (kind == "build") {
        m["text"] = "Skill set";
        m["skills"] = List{Value("skill_s01"), Value("skill_s03")};
    } else
        m["text"] = "A line of chat that says something about the next boss, number " + std::to_string(i);
    return m;
}

void BM_BattlePageWithTheChatPanelOn50Rows(benchmark::State &state) {
    // The game is allocated once and never deleted, so the reference holds until the process ends.
    static HeadlessGame &run = []() -> HeadlessGame & {
        dummy_video();
        auto *r = new HeadlessGame(headless_game::new_game_save("chat_panel"));
        r->app.start();
        for (int i = 0; i < 30; ++i)
            r->app.frame(FIXED_STEP);
        MainScreen &screen = *r->shell.screen();
        // Without a cloud sync the setup still finishes, and the row check after it skips the
        // benchmark.
        if (CloudSync *cloud = screen.cloud_sync()) {
            cloud->sign_in();
            for (int i = 0; i < 5; ++i)
                r->app.frame(FIXED_STEP);
            chat_panel::open(screen);
            List rows;
            for (int i = 0; i < ROWS; ++i)
                rows.push_back(Value(bench_message(i)));
            // Passed straight to the chat handler, after the panel is opened.
            cloud->social()._on_chat(Dict{{"channel", "world"}, {"ok", true}, {"messages", rows}});
        }
        for (int i = 0; i < 20; ++i)
            r->app.frame(FIXED_STEP);
        return *r;
    }();
    Node *list = run.shell.screen()->find("ChatList");
    if (!list || list->child_count() < ROWS)
        return state.SkipWithError("no panel of 50 rows");
    run.app.painter().set_full_redraws(true);
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
    // Turned off again because the game outlives this call.
    run.app.painter().set_full_redraws(false);
}
BENCHMARK(BM_BattlePageWithTheChatPanelOn50Rows)->Unit(benchmark::kMillisecond);

} // namespace
