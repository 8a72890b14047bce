// The review prompt and the rate action on a headless game screen: a happy moment waits for a calm
// screen before the card is asked for, and rating without the card opens the store page.

#include "base/clock.h"
#include "base/device.h"
#include "cloud/app_version.h"
#include "cloud/play_review.h"
#include "cloud/plugin.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game_run.h"
#include "screens/cloud/analytics_sessions_ui.h"
#include "screens/cloud/play_review_ui.h"
#include "shell/main_screen.h"
#include "support/analytics_fixture.h"
#include "support/screen_probe.h"

#include <gtest/gtest.h>

namespace {

using namespace game_run;

// The game's plugin with the review card, registered once the game screen is up.
struct ReviewCard {
    PluginRegistry registry;
    std::shared_ptr<ScriptedPlugin> plugin = std::make_shared<ScriptedPlugin>();
    GameRun &run;
    // Call this only after the game screen has been created: the constructor reaches into the
    // app's tree to hang the registry there.
    explicit ReviewCard(GameRun &r) : run(r) {
        plugin->add_signal("review_result");
        // The stub answers with an empty value and never emits review_result, so a test can only
        // count the requests it receives.
        plugin->add_method("reviewRequest", [](const List &) { return Value(); });
        registry.add(plugin);
        run.app().tree().set_service<PluginRegistry>(&registry);
    }
    // The tree holds the address of a member of this struct, so the service is cleared before the
    // registry dies. A ReviewCard must therefore be declared after its GameRun, so that it is
    // destroyed first.
    ~ReviewCard() { run.app().tree().set_service<PluginRegistry>(nullptr); }
};

TEST(AppServices, AHappyMomentWaitsForACalmScreenThenAsksForTheCard) {
    Scratch data;
    ManualClock clock;
    GameRun run(data.str(), DRAVIK_PACK_DIR, nullptr, &clock);
    create(run);
    ReviewCard card(run);
    play_review_ui::boot(run.screen());
    run.frames(1);
    ASSERT_TRUE(run.app().tree().root().find_child(play_review_ui::NODE_NAME));
    auto *prompt = run.app().tree().service<play_review::Prompt>();
    ASSERT_TRUE(prompt && prompt->started());

    run.screen()._show_settings();
    run.frames(1);
    // With the settings window open the moment is only kept as pending. The 300 frames that follow
    // must not turn it into a request.
    prompt->note("region_boss");
    EXPECT_EQ(prompt->pending(), "region_boss");
    run.frames(300);
    EXPECT_EQ(card.plugin->call_count("reviewRequest"), 0) << "a window is open";
    run.screen()._close_modal();
    run.frames(120);
    EXPECT_EQ(card.plugin->call_count("reviewRequest"), 1);
    EXPECT_EQ(prompt->pending(), "");
    RealFileSystem disk(data.str());
    // The count is read back from the run's folder through a separate file system object, which
    // proves that the ask was saved and not merely counted in memory.
    EXPECT_EQ(play_review::read_config(disk, play_review::CONFIG_FILE)->asks, 1);
}

TEST(AppServices, RatingWithoutTheCardOpensTheStorePage) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    RecordingDevice device;
    // The recording device is a local that dies before the run, so the former device is remembered
    // here and put back at the end.
    Device *before = run.screen().device();
    ScreenProbe(run.screen()).use_device(&device);
    run.screen()._show_settings();
    run.frames(1);
    auto *rate = run.find<Button>("SettingsRate");
    ASSERT_TRUE(rate);
    rate->pressed.emit();
    // Comparing the whole list also fails if the page is opened twice.
    EXPECT_EQ(device.opened_urls, (std::vector<std::string>{std::string(app_version::STORE_URL)}));
    ScreenProbe(run.screen()).use_device(before);
}

TEST(AppServices, TheFightsEventsReachTheSessionsAsTheirResults) {
    test_support::AnalyticsRun run;
    analytics_sessions::Sessions &s = run.with_sessions();
    // Events go straight to the handler, without a running fight, so each result depends only on
    // the records written here.
    auto heard = [&s](const CombatEvent &e) { analytics_sessions_ui::on_combat_event(s, e); };
    for (int i = 0; i < 3; ++i)
        heard(combat_events::result(Dict{{"stage", 6}, {"success", false}, {"boss", true}}));
    // A record that neither won nor failed (a result still pending its save) changes nothing.
    heard(combat_events::result(Dict{{"stage", 6}, {"boss", true}, {"pending_save", true}}));
    // Three failed boss tries on stage 6 give one event with fails "3". The pending record neither
    // adds a fourth failure nor a second event.
    EXPECT_EQ(run.transport.of("stage_stuck"), (std::vector<Dict>{{{"stage", "6"}, {"fails", "3"}}}));
    heard(combat_events::result(Dict{
        {"stage", 10}, {"success", true}, {"boss", true}, {"first_clear", true}, {"region_boss", true}}));
    EXPECT_EQ(run.transport.of("region_boss_first"), (std::vector<Dict>{{{"stage", "10"}}}));
    // The win on stage 10 clears the run of failures counted on stage 6.
    EXPECT_EQ(s.stuck_fails(), 0);
    heard(DungeonStartEvent{"Rift"});
    heard(DungeonResultEvent{"Rift", true});
    heard(TrialStartEvent{3});
    heard(TrialResultEvent{false, "The trial ended.", 3});
    // The dungeon's name "Rift" is sent in lower case as its id, and its first clear carries "1".
    EXPECT_EQ(run.transport.of("dungeon_end"),
              (std::vector<Dict>{{{"dungeon_id", "rift"}, {"result", "clear"}, {"first", "1"}}}));
    EXPECT_EQ(run.transport.of("trial_end"), (std::vector<Dict>{{{"rank", "3"}, {"result", "fail"}}}));
    EXPECT_EQ(run.transport.of("trial_start").size(), 1u);
}

} // namespace
