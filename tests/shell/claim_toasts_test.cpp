// Which windows toast a claim that went through, in the running game on the shipped content and a
// manual clock: a window that reveals what it paid keeps the success off the toast, a window that
// answers on the toast still toasts it.

#include "engine/widgets.h"
#include "events/monthly_event.h"
#include "events/novice_diary.h"
#include "game/game_state.h"
#include "game_run.h"
#include "quests/quest_board.h"
#include "screens/events/monthly_event_ui.h"
#include "screens/events/novice_diary_ui.h"
#include "screens/quests/attendance_ui.h"
#include "screens/quests/quest_board_ui.h"
#include "screens/rewards/new_path_ui.h"
#include "shell/main_screen.h"
#include "ui/reward_reveal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace game_run;

namespace {

constexpr double DAY_MS = 86'400'000.0;

struct ClaimRun {
    Scratch data;
    ManualClock clock{19'700.5 * DAY_MS};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    ClaimRun() { create(run); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
};

// The event opened a moment ago, ten days to run: its login task is ready.
void open_event(ClaimRun &r) {
    namespace me = monthly_event;
    const int64_t t = me::now(r.game());
    r.game().part<me::Announcement>().set_remote(Value(Dict{{"id", "moon-1"},
                                                            {"start", t - 100},
                                                            {"end", t + 10 * me::DAY_SECONDS},
                                                            {"shop_end", t + 13 * me::DAY_SECONDS}}));
    me::tick(r.game());
    monthly_event_ui::show(r.host());
}

// The diary's third day, its summon mission done.
void open_diary(ClaimRun &r) {
    namespace nd = novice_diary;
    GameState &game = r.game();
    nd::ensure(game);
    Dict record = nd::view(game.state());
    record["start"] = nd::now(game) - 2 * nd::DAY - 60;
    Dict base = json::rec(record, "base");
    for (const nd::Mission &m : nd::doc(game).missions)
        if (m.day == 3 && m.kind == "summon_weapon")
            base["summon_weapon"] = nd::counter(game.state(), "summon_weapon") - m.need;
    record["base"] = base;
    game.state()[nd::KEY] = record;
    r.host().set_meta(novice_diary_ui::DAY_META, Value(3));
    novice_diary_ui::show(r.host());
}

// The endless tab with a combine round ready.
void open_board(ClaimRun &r) {
    quest_board::roll_day(r.game());
    quest_board::bump(r.game(), "combines", 10);
    quest_board_ui::set_tab(r.host(), "repeat");
    quest_board_ui::show(r.host());
}

} // namespace

TEST(ClaimToasts, AClaimThatWentThroughIsToastedOnlyByAWindowThatAnswersOnTheToast) {
    struct Row {
        const char *window;
        std::function<void(ClaimRun &)> open;
        const char *claim;
        // The success's message on the toast; else the reveal shows what was paid and no toast says it.
        bool toasted;
    };
    const Row rows[] = {
        {"check-in", [](ClaimRun &r) { attendance_ui::show(r.host()); }, "AttendanceClaim", false},
        {"7-day path", [](ClaimRun &r) { new_path_ui::show(r.host()); }, "NewPathClaim", false},
        {"event tasks", open_event, "EventClaimAll", false},
        {"novice diary", open_diary, "DiaryObtainAll", false},
        {"quest board", open_board, "QuestClaim_combine", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.window);
        ClaimRun r;
        row.open(r);
        r.run.frames(2);
        Label *toast = r.host().toast();
        ASSERT_TRUE(toast);
        toast->tooltip.clear();
        auto *claim = r.run.find<Button>(row.claim);
        ASSERT_TRUE(claim);
        ASSERT_FALSE(claim->disabled()) << "something to claim";
        claim->press();
        claim->release();
        r.run.frames(2);
        if (row.toasted) {
            EXPECT_TRUE(toast->tooltip.starts_with("+")) << toast->tooltip;
        } else {
            EXPECT_TRUE(reward_reveal::is_open(r.host())) << "the claim went through";
            EXPECT_EQ(toast->tooltip, "");
        }
    }
}
