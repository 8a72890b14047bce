// The game's life on the phone, on a headless game screen: pause and resume (with a pending reward,
// under an advert, with a failing disk, with a reload that fails), the back chain's layers, the
// world watchdog's repairs and the breadcrumbs a crash report reads.

#include "base/device.h"
#include "base/files.h"
#include "base/log.h"
#include "cloud/plugin.h"
#include "engine/app.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/utf8.h"
#include "game/game_state.h"
#include "game_run.h"
#include "save/game_saver.h"
#include "save/save_paths.h"
#include "shell/main_screen.h"
#include "support/screen_probe.h"
#include "ui/power_saving_overlay.h"
#include "ui/reward_reveal.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace game_run;

// Drives a headless game through app notices, back presses and direct watchdog calls, then checks
// what became of the world, the save, the toast and the recorded lines. A test builds a run on its
// own Scratch directory, lets create start a game, and then brings about one condition, such as a
// held reward, a disk that refuses or a stalled fight. notify sends a notice through the tree and
// runs one frame, so its results can be checked right after. The saver's generation tells whether
// a save went through: unchanged means none did, one higher means exactly one. CrashLog reads back
// what the game handed to its native plugin.
void notify(GameRun &run, Notice notice) {
    run.app().tree().notify(notice);
    run.frames(1);
}

// The save's files all refuse to be read: the next load finds nothing.
void fail_reads(FaultyFileSystem &faulty, const GameState &game) {
    // One copy left readable could be enough for a load to succeed, so each path in copies() gets
    // its own rule.
    const SavePaths paths(game.save_path());
    for (const std::string &path : paths.copies())
        faulty.fail_on(FaultyFileSystem::Op::Read, path);
}

// A save writes to the ".tmp" name, so refusing that one file makes it fail and leaves the
// generation where it was. Tests lift the rule with faulty.clear().
void fail_writes(FaultyFileSystem &faulty) {
    faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
}

// The game's native plugin with a crash log that keeps what it was given.
struct CrashLog {
    PluginRegistry registry;
    std::shared_ptr<ScriptedPlugin> plugin = std::make_shared<ScriptedPlugin>();
    explicit CrashLog(GameRun &run) {
        // The method itself does nothing: the plugin records its calls, and lines() reads them
        // from there.
        plugin->add_method("crash_log", [](const List &) { return Value(); });
        registry.add(plugin);
        // Hands over the registry's address, so a CrashLog must stay where it was built while the
        // run is using it.
        run.app().tree().set_service<PluginRegistry>(&registry);
    }
    // Returns the first argument of each crash_log call, in call order. Calls without arguments
    // are passed over, since args[0] would not exist.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const ScriptedPlugin::Call &call : plugin->calls())
            if (call.method == "crash_log" && !call.args.empty())
                out.emplace_back(call.args[0].get_string());
        return out;
    }
};

TEST(Lifecycle, PauseDuringAPendingRewardWritesNoSaveAndResumeLeavesItPending) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    run.game().combat().hold_reward(true);
    // Read after create, which may save by itself, so only a save caused by the notices below
    // could move it.
    const int64_t generation = run.game().saver().generation();
    notify(run, Notice::AppPaused);
    EXPECT_TRUE(run.screen().suspended());
    EXPECT_EQ(run.game().saver().generation(), generation) << "no save over the pending reward";
    notify(run, Notice::AppResumed);
    EXPECT_FALSE(run.screen().suspended());
    EXPECT_EQ(run.game().combat().phase(), FightPhase::RewardPending);
    EXPECT_EQ(run.game().saver().generation(), generation);
}

TEST(Lifecycle, AnAdvertSendsTheAppAwayWithoutSuspendingTheWorld) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    bool advert = true;
    // The probe gives access to the screen's own hook. The lambda holds advert by reference, so
    // changing the variable later changes the answer without setting the hook again.
    ScreenProbe(run.screen()).advert_showing() = [&] { return advert; };
    const int64_t generation = run.game().saver().generation();
    notify(run, Notice::AppPaused);
    // Saving and suspending are separate decisions: under an advert the progress is stored while
    // the world is left unsuspended.
    EXPECT_EQ(run.game().saver().generation(), generation + 1) << "saved";
    EXPECT_FALSE(run.screen().suspended());
    notify(run, Notice::AppResumed);
    EXPECT_FALSE(run.screen().suspended());
    // Still one above the start, so coming back adds no second save.
    EXPECT_EQ(run.game().saver().generation(), generation + 1);

    // A world suspended before the advert came stays so while it shows.
    advert = false;
    notify(run, Notice::AppPaused);
    ASSERT_TRUE(run.screen().suspended());
    advert = true;
    // Two sightings are enough for a repair elsewhere, so three quiet checks show that the advert
    // holds the watchdog back, not that the count was too low.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(run.screen().world_watchdog_check(), "");
    EXPECT_TRUE(run.screen().suspended());
}

TEST(Lifecycle, AReloadThatFailsOnResumeKeepsTheSessionAndSaysSo) {
    Scratch data;
    RealFileSystem disk(data.str());
    FaultyFileSystem faulty(disk);
    // The run works through faulty, which wraps disk. Both are declared before it so that they
    // outlive it.
    GameRun run(data.str(), DRAVIK_PACK_DIR, &faulty);
    create(run);
    notify(run, Notice::AppPaused);
    ASSERT_TRUE(run.screen().suspended());
    // Set after the pause has saved, so it exists in memory only. Even with earnings waiting, a
    // failed reload must not open the OfflineReward window.
    run.game().state()["offline_pending"] = Dict{{"gold", 50.0}};
    // Reads may fail only from here on: the start and the pause before it need a working disk.
    fail_reads(faulty, run.game());
    int rebuilt = 0;
    auto link = run.screen().page_rebuilt.connect([&] { ++rebuilt; });
    notify(run, Notice::AppResumed);
    EXPECT_FALSE(run.screen().suspended());
    // The page is rebuilt although nothing was loaded. The lower bound leaves room for more than
    // one rebuild.
    EXPECT_GE(rebuilt, 1);
    ASSERT_TRUE(run.screen().toast());
    EXPECT_EQ(run.screen().toast()->text(), MainScreen::RESTORE_FAILED);
    EXPECT_EQ(run.find("OfflineReward"), nullptr);
    EXPECT_TRUE(run.screen().started());
}

// A pause save that fails must not let the resume bring back the older file.
TEST(Lifecycle, AFailedPauseSaveKeepsTheProgressInMemory) {
    Scratch data;
    RealFileSystem disk(data.str());
    FaultyFileSystem faulty(disk);
    GameRun run(data.str(), DRAVIK_PACK_DIR, &faulty);
    create(run);
    GameState &game = run.game();
    const int64_t generation = game.saver().generation();
    // Changed after the last save that worked, so the file holds an older amount and a reload on
    // resume would show up as a different number.
    game.state()["gold"] = 123456.0;
    fail_writes(faulty);
    notify(run, Notice::AppPaused);
    notify(run, Notice::AppResumed);
    EXPECT_FALSE(run.screen().suspended());
    EXPECT_DOUBLE_EQ(json::num(game.state(), "gold"), 123456.0) << "kept, not reloaded";
    // Neither the pause nor the resume got a save through while the writes were refused.
    EXPECT_EQ(game.saver().generation(), generation);
    EXPECT_TRUE(run.visible("NotificationRow"));

    // With the disk healthy again the resume saves first, then reloads that save.
    notify(run, Notice::AppPaused);
    // Cleared between the two notices: this second pause has failed to save as well, so only the
    // retry on resume can raise the generation.
    faulty.clear();
    notify(run, Notice::AppResumed);
    EXPECT_FALSE(run.screen().suspended());
    EXPECT_GT(game.saver().generation(), generation) << "the retried save was the one reloaded";
    EXPECT_GE(json::num(game.state(), "gold"), 123456.0) << "plus what the time away earned";
}

TEST(Lifecycle, FocusAndLanguageEvents) {
    Scratch data;
    ManualClock clock;
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, &clock);
    create(run);
    notify(run, Notice::FocusOut);
    EXPECT_FALSE(run.screen().window_focused());
    // Moves time while the window is out of focus. A last touch left at its old value would then
    // differ from the clock, so the check below proves that regaining focus counts as a touch.
    clock.advance_ms(5000);
    notify(run, Notice::FocusIn);
    EXPECT_TRUE(run.screen().window_focused());
    EXPECT_EQ(run.screen().last_touch_ms(), int64_t(clock.monotonic_ms()));

    run.screen()._toast_message("Gold is short.");
    // Without a visible toast here, the checks after the language change would pass without
    // proving anything.
    ASSERT_TRUE(run.screen().toast()->is_visible());
    notify(run, Notice::LanguageChanged);
    EXPECT_FALSE(run.screen().toast()->is_visible());
    EXPECT_EQ(run.screen().toast()->text(), "");
    EXPECT_EQ(run.screen().toast_time(), 0.0);
}

TEST(BackChain, TheFirstLayerUpActs) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    MainScreen &screen = run.screen();

    // A reward reveal over a window is confirmed; the window stays.
    screen._modal("SOME WINDOW");
    ResultSheet sheet;
    sheet.name = "Stage 3";
    reward_reveal::present(screen, sheet);
    run.frames(1);
    auto *reveal = run.find<RewardRevealSheet>(reward_reveal::NODE_NAME);
    ASSERT_TRUE(reveal && reveal->showing());
    run.back();
    EXPECT_FALSE(reveal->showing());
    EXPECT_EQ(screen.overlay_title(), "SOME WINDOW");
    run.back();
    EXPECT_EQ(screen.overlay(), nullptr) << "then the window closes";

    // The power saving screen keeps the back button.
    power_saving_overlay::enter(screen);
    run.back();
    EXPECT_TRUE(power_saving_overlay::active(screen));
    // On the battle page an unhandled back would open the quit question, so having no overlay
    // shows that the power saving layer consumed the press.
    EXPECT_EQ(screen.overlay(), nullptr);
    power_saving_overlay::leave(screen);
    run.frames(1);

    // Another route goes back to the battle page, which asks before quitting; a second back
    // dismisses that question.
    screen._navigate(1);
    run.back();
    EXPECT_EQ(screen.page_index(), MainScreen::ROUTE_BATTLE);
    run.back();
    EXPECT_EQ(screen.overlay_title(), "QUIT GAME?");
    run.back();
    EXPECT_EQ(screen.overlay(), nullptr);
    // Asking the question and dismissing it must leave no quit request behind.
    EXPECT_FALSE(run.app().tree().quit_requested());
}

TEST(WorldWatchdog, RunsEveryTwoSecondsWhilePaused) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    auto *timer = dynamic_cast<Timer *>(run.screen().find_child("WorldWatchdog"));
    ASSERT_TRUE(timer);
    EXPECT_DOUBLE_EQ(timer->wait_time(), MainScreen::WATCH_EVERY);
    EXPECT_FALSE(timer->one_shot());
    // The timer has to run while the tree is paused, or a stall could stop the very check that
    // ends it.
    EXPECT_EQ(timer->process_mode(), ProcessMode::Always);
    run.screen().set_process(false);
    // Advancing the timer by hand needs no frames. The first timeout only notes the stall and the
    // second repairs it, so with a two-second period a stall lasts between two and four seconds.
    timer->advance(2.0);
    EXPECT_FALSE(run.screen().is_processing());
    timer->advance(2.0);
    EXPECT_TRUE(run.screen().is_processing());
    EXPECT_EQ(ScreenProbe(run.screen()).world_recoveries(), std::vector<std::string>{"process"});
}

TEST(WorldWatchdog, EachCauseIsRepairedOnItsSecondSighting) {
    // cause is the exact text the watchdog returns and logs, stall brings that state about, and
    // stalled tells whether it still holds. One test body can then check each cause the same way.
    struct Case {
        const char *cause;
        std::function<void(GameRun &)> stall;
        std::function<bool(GameRun &)> stalled;
    };
    const Case cases[] = {
        {"process", [](GameRun &r) { r.screen().set_process(false); },
         [](GameRun &r) { return !r.screen().is_processing(); }},
        {"suspend", [](GameRun &r) { r.app().tree().notify(Notice::AppPaused); },
         [](GameRun &r) { return r.screen().suspended(); }},
        {"paused", [](GameRun &r) { r.game().combat().paused = true; },
         [](GameRun &r) { return r.game().combat().paused; }},
    };
    // Each cause gets a fresh run, because the recoveries and crash lines are compared as whole
    // lists and an earlier repair would add to them.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cause);
        Scratch data;
        GameRun run(data.str());
        create(run);
        CrashLog crash(run);
        log_line::TestSink sink;
        MainScreen &screen = run.screen();

        // A stall that clears between two checks starts again from nothing.
        c.stall(run);
        EXPECT_EQ(screen.world_watchdog_check(), "");
        // Undoes each kind of stall whatever the case is, so the same steps serve the whole table.
        screen.set_process(true);
        run.app().tree().notify(Notice::AppResumed);
        run.frames(1);
        run.game().combat().paused = false;
        // This healthy check is what resets the count. Without it the next stall would be repaired
        // on its first check, as the second sighting.
        EXPECT_EQ(screen.world_watchdog_check(), "");
        c.stall(run);
        EXPECT_EQ(screen.world_watchdog_check(), "");
        EXPECT_TRUE(c.stalled(run));
        EXPECT_EQ(screen.world_watchdog_check(), c.cause);
        EXPECT_FALSE(c.stalled(run));
        EXPECT_EQ(ScreenProbe(screen).world_recoveries(), std::vector<std::string>{c.cause});

        // The log and the crash log carry the same line, the log with MORVANE_WATCHDOG in front;
        // for the first case it begins "world_stall_recovered:process stage=". No frame runs
        // between the repair and this point, so stage and phase are still the reported ones.
        const std::string line = std::string("world_stall_recovered:") + c.cause +
                                 " stage=" + std::to_string(run.game().combat().stage) +
                                 " phase=" + std::string(text_of(run.game().combat().encounter_phase()));
        EXPECT_TRUE(sink.contains("MORVANE_WATCHDOG " + line));
        EXPECT_EQ(crash.lines(), std::vector<std::string>{line});
    }
}

TEST(WorldWatchdog, ACombatPauseUnderAWindowWaitsForTheWindowToClose) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    MainScreen &screen = run.screen();
    screen._modal("SOME WINDOW");
    run.game().combat().paused = true;
    // A combat pause under a window is not even counted as a sighting: once the window is closed,
    // it still takes two checks to repair it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(screen.world_watchdog_check(), "");
    screen._close_modal();
    run.frames(1);
    EXPECT_EQ(screen.world_watchdog_check(), "");
    EXPECT_EQ(screen.world_watchdog_check(), "paused");
    EXPECT_FALSE(run.game().combat().paused);
}

// On the desktop the loop keeps running while minimised: the hidden world stays suspended.
TEST(WorldWatchdog, AMinimisedWindowIsNeverResumedByTheWatchdog) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    // Drops events queued earlier, so pump handles the window events pushed below and no leftovers
    // from the start.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto window = [&](SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        // SDL keeps the window event's id in a Uint8, hence the narrowing from the enum.
        e.window.event = Uint8(id);
        SDL_PushEvent(&e);
        run.app().pump();
        run.frames(1);
    };
    window(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(run.screen().suspended());
    EXPECT_FALSE(run.app().in_foreground());
    // Well past the two sightings a repair needs, so the count cannot be what keeps the world
    // suspended.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(run.screen().world_watchdog_check(), "");
    EXPECT_TRUE(run.screen().suspended());
    window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(run.app().in_foreground());
    EXPECT_FALSE(run.screen().suspended());
    EXPECT_TRUE(ScreenProbe(run.screen()).world_recoveries().empty());
}

TEST(Breadcrumbs, ALongLineIsCutByLettersNeverInsideOne) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    CrashLog crash(run);
    std::string title;
    for (int i = 0; i < 30; ++i)
        title += "Ærø";
    const std::string line = "window " + title; // 97 letters, 127 bytes
    run.screen()._crumb(line);
    ASSERT_EQ(crash.lines().size(), 1u);
    auto repeated = [](int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += "Ærø";
        return out;
    };
    // "window " is 7 letters, 24 repeats add 72 and the last Æ makes 80. The cut falls within a
    // repeat but after both UTF-8 bytes of that Æ.
    EXPECT_EQ(crash.lines()[0], "window " + repeated(24) + "Æ") << "80 letters";
    // The file keeps a shorter piece of the same line: 7 letters and 11 repeats of 3 make 40.
    EXPECT_EQ(read_file(data.path / "last_screen.txt"), "window " + repeated(11)) << "40 letters";
}

} // namespace
