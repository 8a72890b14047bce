// The daily check-in: the whole frame with the ATTENDANCE CHECK window up (twenty days, the candle
// rows and both claim buttons), redrawn in full on the software renderer at 720 × 1280.
#include "headless_game.h"
#include "screens/quests/attendance_ui.h"
#include "shell/main_screen.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

HeadlessGame &checkin_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("daily_checkin", 40, 1);
    return *game;
}

void BM_AttendanceFrame(benchmark::State &state) {
    headless_game::window_frames(state, checkin_run(), [](MainScreen &host) { attendance_ui::show(host); });
}
BENCHMARK(BM_AttendanceFrame)->Unit(benchmark::kMillisecond);

} // namespace
