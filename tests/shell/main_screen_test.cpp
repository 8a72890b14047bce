// The game screen run headless in a real app: the first run's creation window, the fight that
// starts after AWAKEN, the second run that loads, the content stop, windows, routes, the back
// chain, settings, toasts and quitting. Each state that has a picture saves it as a PNG.

#include "base/big_number.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/app.h"
#include "engine/input.h"
#include "engine/text_field.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/battle_view.h"
#include "presentation/damage_readout.h"
#include "rewards/offline_reward.h"
#include "save/game_saver.h"
#include "shell/shell.h"
#include "sized_run.h"
#include "support/game_content.h"
#include "support/screen_probe.h"
#include "ui/host_widgets.h"
#include "ui/proto_audio.h"

#include "screens/adventure/adventure_story_map.h"
#include "screens/cloud/leaderboard_ui.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace game_run;

bool near(Color got, Color want, int tolerance = 4) {
    auto b = [](float v) { return int(Color::to_byte(v)); };
    return std::abs(b(got.r) - b(want.r)) <= tolerance && std::abs(b(got.g) - b(want.g)) <= tolerance &&
           std::abs(b(got.b) - b(want.b)) <= tolerance;
}

float luminance(Color c) {
    return c.r + c.g + c.b;
}

// The fight as the player sees it: after a second and a half of it damage numbers stand in the
// band, drawn in the colour of a physical hit (taken while one is fresh, before it fades).
TEST(GameScreen, TheFightShowsDamageNumbersInTheBand) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    run.game().rng().set_state(20261231);
    run.frames(90);
    BattleView *view = run.screen().battle_view();
    ASSERT_TRUE(view);
    const DamageReadout &readout = *view->damage_readout();
    ASSERT_TRUE(readout.is_visible_in_tree());
    ASSERT_FALSE(readout.entries().empty());
    auto fresh = [&] {
        return std::any_of(readout.entries().begin(), readout.entries().end(),
                           [](const DamageReadout::Entry *e) { return e->tag_index == 0 && e->age < 0.6; });
    };
    for (int i = 0; i < 120 && !fresh(); ++i)
        run.frames(1);
    ASSERT_TRUE(fresh());
    Image shot = run.shot("damage_numbers");
    const float px = float(shot.width()) / view->size().x;
    const Rect2 band = view->damage_safe_rect();
    const Color physical = *Color::from_hex("e1dacb");
    int found = 0;
    for (int y = int(band.top() * px); y < int(band.bottom() * px) && y < shot.height(); ++y)
        for (int x = int(band.left() * px); x < int(band.right() * px) && x < shot.width(); ++x)
            found += near(shot.get_pixel(x, y), physical, 3);
    EXPECT_GT(found, 20);
}

TEST(GameScreen, FirstRunCreatesAFighterAndTheSecondRunLoadsIt) {
    Scratch data;
    {
        GameRun run(data.str());
        ASSERT_TRUE(run.started());
        run.frames(2);
        EXPECT_EQ(run.screen().overlay_title(), "CHOOSE BEARER");
        ASSERT_TRUE(run.find<Button>("AWAKEN"));
        Image creation = run.shot("creation");
        EXPECT_EQ(creation.width(), 720);
        EXPECT_TRUE(run.visible("AWAKEN"));

        run.tap("AWAKEN");
        ASSERT_TRUE(run.screen().started());
        EXPECT_EQ(run.screen().page_index(), 0);
        // The first stage opens with its story scene; SKIP leaves the fight.
        run.frames(1);
        ASSERT_TRUE(run.find<Button>("StorySkip"));
        run.tap("StorySkip");
        run.frames(1);
        EXPECT_EQ(run.screen().overlay(), nullptr);
        ASSERT_TRUE(run.find("CombatArena"));
        const double before = run.game().combat().elapsed;
        const int ticks = run.screen().ticks();
        run.frames(60);
        const double after = run.game().combat().elapsed;
        // A second of frames is a second of fight.
        EXPECT_NEAR(after - before, 1.0, 2.0 / 60.0);
        // One tick per two frames at 60 Hz: no catch-up, no step skipped.
        EXPECT_NEAR(run.screen().ticks() - ticks, 30, 1);
        EXPECT_GT(run.screen().battle_view()->snapshots_taken(), 20);
        Image battle = run.shot("battle_route");
        const Rect2 arena = run.find("CombatArena")->global_rect();
        EXPECT_GT(arena.size.y, 300);
        // Below the lane the first region's scene shows its ground: a colour of its lowest rows.
        const Color below =
            battle.get_pixel(int(arena.position.x + 4), int(arena.position.y + arena.size.y - 4));
        std::optional<Image> scene;
        if (auto bytes =
                PackFileSystem(DRAVIK_PACK_DIR).read_text("assets/presentation/world/region_01_scene.png"))
            scene = Image::decode(*bytes);
        ASSERT_TRUE(scene);
        bool ground = false;
        for (int y = scene->height() - 16; y < scene->height(); ++y)
            for (int x = 0; x < scene->width() && !ground; ++x)
                ground |= near(below, scene->get_pixel(x, y), 2);
        EXPECT_TRUE(ground) << int(Color::to_byte(below.r)) << "," << int(Color::to_byte(below.g)) << ","
                            << int(Color::to_byte(below.b));
        EXPECT_TRUE(fs::exists(data.path / GameState::SAVE_FILE_NAME));
    }
    GameRun second(data.str());
    second.frames(3);
    EXPECT_TRUE(second.screen().started());
    EXPECT_EQ(second.find("CreationWindow"), nullptr);
    EXPECT_NE(second.screen().overlay_title(), "CHOOSE BEARER");
    EXPECT_EQ(second.screen().page_index(), 0);
}

// A layout still asking after the settle rounds is one that never converges; the warning stays for
// those, so a saved game's start-up and the story map must settle without one.
TEST(GameScreen, ASavedGameAndTheStoryMapSettleTheirLayout) {
    Scratch data;
    {
        GameRun first(data.str());
        create(first);
        first.frames(3);
    }
    log_line::TestSink sink;
    // Warmed up as in a window.
    GameRun second(data.str(), DRAVIK_PACK_DIR, nullptr, nullptr, true);
    second.frames(30);
    ASSERT_TRUE(second.screen().started());
    auto unsettled = [&sink] {
        std::vector<std::string> out;
        for (const std::string &line : sink.lines())
            if (line.find("layout still changing") != std::string::npos)
                out.push_back(line);
        return out;
    };
    EXPECT_EQ(unsettled(), std::vector<std::string>{}) << "on load";
    for (int route : {1, AdventureStoryMap::ROUTE}) {
        second.screen()._navigate(route);
        second.frames(30);
        EXPECT_EQ(unsettled(), std::vector<std::string>{}) << "on route " << route;
    }
}

// A phone with a notch and a home bar (the platform's safe area): a window and a full system screen
// keep their panel inside the safe margins; only the dim reaches the edges.
TEST(GameScreen, WindowsKeepInsideTheSafeArea) {
    Scratch data;
    setenv("DRAVIK_SAFE_AREA", "96,24,120,24", 1);
    GameRun run(data.str());
    unsetenv("DRAVIK_SAFE_AREA");
    create(run);
    MainScreen &screen = run.screen();
    const Sides safe = screen.safe_margins();
    ASSERT_GT(safe.top, 0);
    const Vec2 view = run.app().tree().platform().view_size();
    const Rect2 room(safe.left, safe.top, view.x - safe.horizontal(), view.y - safe.vertical());
    for (bool system : {false, true}) {
        SCOPED_TRACE(system ? "a system screen" : "a window");
        screen._modal("MARGIN TEST");
        if (system)
            screen.make_system_screen();
        run.frames(2);
        const Rect2 panel = screen.modal_panel()->global_rect();
        EXPECT_GE(panel.left(), room.left() - 0.5f);
        EXPECT_GE(panel.top(), room.top() - 0.5f);
        EXPECT_LE(panel.right(), room.right() + 0.5f);
        EXPECT_LE(panel.bottom(), room.bottom() + 0.5f);
        EXPECT_EQ(run.find("ModalDim")->global_rect(), Rect2(Vec2(), view));
        screen._close_modal();
        run.frames(1);
    }
}

TEST(GameScreen, TheNameFieldChecksAsThePlayerTypes) {
    struct Case {
        std::string typed;
        std::string shown; // the field's text after typing
        std::string error;
    };
    const Case cases[] = {
        {"abcdefghijklmnopq", "abcdefghijklmnop", ""},
        {"ab", "ab", "Use 3–16 letters, numbers or underscores."},
        {"a!b", "a!b", "Use English or Turkish letters, numbers or underscores."},
        {"Vey_Ashen", "Vey_Ashen", ""},
    };
    Scratch data;
    GameRun run(data.str());
    run.frames(2);
    auto *field = run.find<TextField>("BearerName");
    auto *error = run.find<Label>("BearerNameError");
    auto *awaken = run.find<Button>("AWAKEN");
    ASSERT_TRUE(field && error && awaken);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        field->set_text("");
        field->grab_focus();
        run.input().text(c.typed);
        run.frames(1);
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_EQ(error->text(), c.error);
        EXPECT_EQ(awaken->disabled(), !c.error.empty());
    }
    // A disabled start does nothing; a valid name becomes the nickname.
    run.tap("AWAKEN");
    ASSERT_TRUE(run.screen().started());
    const Dict &profile = run.game().state().at("player_profile").get_object();
    EXPECT_EQ(json::text(profile, "nickname"), "Vey_Ashen");
}

TEST(GameScreen, BrokenContentStopsWithTheReasonsAndWritesNothing) {
    fixture::Root root;
    test_support::game_content(root);
    root.files["data/classes.json"] = "{ not json";
    root.files["data/combat/encounter_flow.json"] = nullptr;
    root.write();
    Scratch data;
    GameRun run(data.str(), root.pack().absolute(""));
    run.frames(300);
    EXPECT_TRUE(run.screen().content_stopped());
    EXPECT_EQ(run.screen().game(), nullptr);
    Label *toast = run.find<Label>("NotificationRow");
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->is_visible_in_tree());
    const std::string &text = toast->text();
    EXPECT_TRUE(text.starts_with(MainScreen::CONTENT_STOP)) << text;
    EXPECT_NE(text.find("data/classes.json"), std::string::npos) << text;
    EXPECT_NE(text.find("data/combat/encounter_flow.json"), std::string::npos) << text;
    EXPECT_EQ(run.screen().overlay(), nullptr);
    Image stop = run.shot("content_stop");
    const Rect2 strip = toast->global_rect();
    EXPECT_LT(luminance(stop.get_pixel(int(strip.position.x + 3), int(strip.position.y + strip.size.y / 2))),
              luminance(BattleView::BACKGROUND_FILL));
    EXPECT_TRUE(fs::is_empty(data.path));
    // The headless run has ended, failed; the back button leaves that status as it is.
    run.back();
    EXPECT_EQ(run.screen().overlay(), nullptr);
    EXPECT_TRUE(run.app().tree().quit_requested());
    EXPECT_EQ(run.app().tree().exit_code(), 1);
    EXPECT_TRUE(fs::is_empty(data.path));
}

// Before there is a bearer the back button asks to quit; staying, by the back button again or by
// KEEP PLAYING, comes back to the creation window, and QUIT leaves without writing a save.
TEST(GameScreen, TheBackButtonOnTheCreationWindowAsksToQuit) {
    struct Case {
        const char *what;
        const char *answer; // the button tapped on the prompt, or "" for the back button
        bool quits;
    };
    const Case cases[] = {
        {"back again", "", false},
        {"keep playing", "QuitConfirmStay", false},
        {"quit", "QuitConfirmQuit", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Scratch data;
        GameRun run(data.str());
        run.frames(2);
        ASSERT_EQ(run.screen().overlay_title(), "CHOOSE BEARER");
        run.back();
        EXPECT_EQ(run.screen().overlay_title(), "QUIT GAME?");
        EXPECT_FALSE(run.app().tree().quit_requested());
        if (*c.answer)
            run.tap(c.answer);
        else
            run.back();
        EXPECT_EQ(run.app().tree().quit_requested(), c.quits);
        if (!c.quits) {
            run.frames(1);
            EXPECT_EQ(run.screen().overlay_title(), "CHOOSE BEARER");
            // The window works as before: a bearer can still be made.
            run.tap("AWAKEN");
            EXPECT_TRUE(run.screen().started());
        }
        EXPECT_EQ(fs::exists(data.path / GameState::SAVE_FILE_NAME), !c.quits);
    }
}

// The creation window fits every screen players use: one tap on AWAKEN, where it is drawn, starts
// the fight (on a tablet it used to sit below the window's fold).
TEST(GameScreen, OneTapOnAwakenStartsTheFightAtEverySize) {
    for (const Vec2i size : {Vec2i{720, 1280}, Vec2i{1080, 2400}, Vec2i{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        sized_run::Phone phone(size);
        EXPECT_TRUE(phone.screen().started());
    }
}

TEST(GameScreen, AnUnreadableSaveShowsCreationAndLeavesTheFilesAlone) {
    Scratch data;
    const fs::path save = data.path / GameState::SAVE_FILE_NAME;
    const fs::path bak = data.path / (std::string(GameState::SAVE_FILE_NAME) + ".bak");
    std::ofstream(save) << "garbage{";
    std::ofstream(bak) << "\x01\x02 also broken";
    const std::string save_text = read_file(save), bak_text = read_file(bak);
    GameRun run(data.str());
    run.frames(5);
    EXPECT_EQ(run.screen().overlay_title(), "CHOOSE BEARER");
    EXPECT_TRUE(run.find("CorruptSaveNote"));
    EXPECT_FALSE(run.screen().started());
    EXPECT_EQ(read_file(save), save_text);
    EXPECT_EQ(read_file(bak), bak_text);
}

TEST(GameScreen, TheBackChainWalksDownToTheQuitWindow) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    // Route 5: the battle strip above the quiet page.
    run.screen()._navigate(5);
    run.frames(2);
    EXPECT_TRUE(run.visible("PersistentBattleContext"));
    Image hero = run.shot("route_5");
    const Rect2 body = run.find("PageBody")->global_rect();
    EXPECT_TRUE(
        near(hero.get_pixel(int(body.position.x + body.size.x - 6), int(body.position.y + body.size.y - 6)),
             *Color::from_hex(MainScreen::QUIET_BACKGROUND)));
    // A window is dismissed first, then the route goes back to the fight.
    run.screen()._show_settings();
    run.frames(1);
    ASSERT_TRUE(run.screen().overlay());
    run.back();
    EXPECT_EQ(run.screen().overlay(), nullptr);
    EXPECT_EQ(run.screen().page_index(), 5);
    run.back();
    EXPECT_EQ(run.screen().page_index(), 0);
    EXPECT_FALSE(run.visible("PersistentBattleContext"));
    // On the battle page the back button asks to quit; a second one keeps playing.
    run.back();
    EXPECT_EQ(run.screen().overlay_title(), "QUIT GAME?");
    EXPECT_TRUE(run.find("QuitConfirmModal"));
    run.shot("quit_confirm");
    run.back();
    EXPECT_EQ(run.screen().overlay(), nullptr);
    EXPECT_FALSE(run.app().tree().quit_requested());
}

TEST(GameScreen, EscapeAndTheAndroidBackKeyReachTheBackChain) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    for (auto [sym, scancode] :
         {std::pair{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE}, std::pair{SDLK_AC_BACK, SDL_SCANCODE_AC_BACK}}) {
        SCOPED_TRACE(int(scancode));
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = sym;
        key.key.keysym.scancode = scancode;
        SDL_PushEvent(&key);
        run.app().pump();
        run.frames(1);
        EXPECT_EQ(run.screen().overlay_title(), "QUIT GAME?");
        run.back();
        EXPECT_EQ(run.screen().overlay(), nullptr);
    }
}

TEST(GameScreen, RoutesFoldAndTheFightKeepsItsShare) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    auto &screen = run.screen();
    auto tabs = [&] {
        int n = 0;
        for (const std::string &c : screen.find_child("ProtoAudio")
                                        ? static_cast<ProtoAudio *>(screen.find_child("ProtoAudio"))->cues()
                                        : std::vector<std::string>{})
            n += c == "ui_tab";
        return n;
    };
    const int tabs_before = tabs();
    struct Case {
        int asked, route;
    };
    // The map route (4 folds into it) opens the story map over the page it leaves.
    for (Case c : {Case{3, 1}, Case{4, 1}, Case{2, 2}, Case{6, 6}, Case{7, 7}, Case{1, 1}}) {
        SCOPED_TRACE(c.asked);
        screen._navigate(c.asked);
        EXPECT_EQ(screen.page_index(), c.route);
        // The shop leads with its tab strip, pinned above the page, in place of a heading.
        EXPECT_TRUE(run.find(c.route == 7 ? "ShopTabStrip" : "PageHeading"));
        EXPECT_EQ(AdventureStoryMap::on(screen) != nullptr, c.asked == 4);
    }
    EXPECT_EQ(tabs() - tabs_before, 6);
    screen._navigate(1); // the same route again: no tab sound
    EXPECT_EQ(tabs() - tabs_before, 6);
    screen._navigate(0);
    run.frames(2);
    screen._navigate(5);
    const double fraction = screen.context_body_height_fraction();
    EXPECT_GT(fraction, 0.2);
    EXPECT_LT(fraction, 1.0);
    // A tap on the fight's strip goes back to it.
    run.frames(2);
    run.tap("ContextArenaCloser");
    EXPECT_EQ(screen.page_index(), 0);
}

TEST(GameScreen, OneWindowAtATimeKeepingItsScrollUnderTheSameTitle) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    auto &screen = run.screen();
    VBoxContainer *box = screen._modal("LONG LIST");
    for (int i = 0; i < 40; ++i)
        box->add_child(widgets::label(screen.kit(), "row " + std::to_string(i)));
    run.frames(2);
    auto *scroll = run.find<ScrollContainer>("ModalScroll");
    ASSERT_TRUE(scroll);
    scroll->set_scroll_vertical(300);
    const float kept = scroll->scroll_vertical();
    ASSERT_GT(kept, 0);
    VBoxContainer *again = screen._modal("LONG LIST");
    for (int i = 0; i < 40; ++i)
        again->add_child(widgets::label(screen.kit(), "row " + std::to_string(i)));
    run.frames(2);
    EXPECT_EQ(screen.find_all("ModalOverlay*", false).size(), 1u);
    EXPECT_FLOAT_EQ(run.find<ScrollContainer>("ModalScroll")->scroll_vertical(), kept);
    // Another title starts at the top and replaces the window.
    screen._modal("OTHER");
    run.frames(2);
    EXPECT_EQ(screen.find_all("ModalOverlay*", false).size(), 1u);
    EXPECT_EQ(run.find<ScrollContainer>("ModalScroll")->scroll_vertical(), 0);
    // A back action runs instead of closing.
    int backs = 0;
    ScreenProbe(screen).modal_back() = [&] { ++backs; };
    run.back();
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(screen.overlay());
    screen._close_modal();
    EXPECT_EQ(screen.overlay(), nullptr);
}

TEST(GameScreen, ASettingSurvivesARestartAndRollsBackWhenTheSaveFails) {
    Scratch data;
    {
        GameRun run(data.str());
        create(run);
        run.screen()._show_settings();
        run.frames(1);
        EXPECT_TRUE(run.find<Button>("QUIT GAME"));
        run.shot("settings");
        auto *box = run.find<CheckBox>("Setting_battery_saver");
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->is_pressed());
        run.tap("Setting_battery_saver");
        run.frames(1);
        EXPECT_TRUE(run.find<CheckBox>("Setting_battery_saver")->is_pressed());
        EXPECT_EQ(run.screen().wanted_frame_rate(), 30);
        EXPECT_EQ(run.app().frame_cap(), 30);
    }
    RealFileSystem disk(data.str());
    FaultyFileSystem faulty(disk);
    GameRun run(data.str(), DRAVIK_PACK_DIR, &faulty);
    run.frames(3);
    ASSERT_TRUE(run.screen().started());
    const Dict &settings = run.game().state().at("settings").get_object();
    EXPECT_TRUE(json::flag(settings, "battery_saver"));
    run.screen()._show_settings();
    run.frames(1);
    faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    run.tap("Setting_vibration");
    run.frames(1);
    EXPECT_FALSE(json::flag(run.game().state().at("settings").get_object(), "vibration"));
    EXPECT_FALSE(run.find<CheckBox>("Setting_vibration")->is_pressed());
    EXPECT_TRUE(run.visible("NotificationRow"));
}

// The menu's Ranking opens the ranking window.
TEST(GameScreen, TheRankingEntryOpensTheRankingWindow) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    run.tap("HamburgerMenu");
    run.tap("TopMenuRanking");
    run.frames(1);
    EXPECT_EQ(run.screen().overlay_title(), leaderboard_ui::TITLE);
    EXPECT_TRUE(run.find(leaderboard_ui::MODAL));
}

TEST(GameScreen, AnOlderSavesSoundVolumeStillSetsTheEffects) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    auto *audio = static_cast<ProtoAudio *>(run.screen().find_child("ProtoAudio"));
    ASSERT_TRUE(audio);
    Dict &settings = run.game().state()["settings"].as_object();
    settings.erase("effects_volume");
    settings["sound_volume"] = 0.3;
    run.screen()._apply_settings();
    EXPECT_DOUBLE_EQ(audio->settings().effects_volume, 0.3);
    settings["effects_volume"] = 0.9;
    run.screen()._apply_settings();
    EXPECT_DOUBLE_EQ(audio->settings().effects_volume, 0.9) << "its own key wins";
}

TEST(GameScreen, QuitWaitsForTheSave) {
    Scratch data;
    RealFileSystem disk(data.str());
    FaultyFileSystem faulty(disk);
    GameRun run(data.str(), DRAVIK_PACK_DIR, &faulty);
    create(run);
    run.frames(2);
    const int64_t generation = run.game().saver().generation();
    run.screen()._show_quit_confirm();
    run.frames(1);
    faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    log_line::TestSink log;
    run.tap("QuitConfirmQuit");
    EXPECT_FALSE(run.app().tree().quit_requested());
    EXPECT_EQ(run.find<Label>("QuitConfirmMessage")->text(), "Your progress could not be saved.");
    EXPECT_EQ(run.find<Button>("QuitConfirmQuit")->text(), "QUIT ANYWAY");
    EXPECT_TRUE(run.visible("NotificationRow"));
    // The toast speaks the game's sentence; the file system's own words go to the log.
    EXPECT_EQ(run.find<Label>("NotificationRow")->text(), "Your progress could not be saved.");
    EXPECT_TRUE(log.contains("save before quitting failed: Could not write save: "));
    faulty.clear();
    run.screen()._show_quit_confirm();
    run.frames(1);
    run.tap("QuitConfirmQuit");
    EXPECT_TRUE(run.app().tree().quit_requested());
    EXPECT_EQ(run.game().saver().generation(), generation + 1);
}

TEST(GameScreen, ClosingTheWindowSavesOnceAndQuitsEvenWhenTheSaveFails) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        Scratch data;
        RealFileSystem disk(data.str());
        FaultyFileSystem faulty(disk);
        GameRun run(data.str(), DRAVIK_PACK_DIR, &faulty);
        create(run);
        const int64_t generation = run.game().saver().generation();
        if (fails)
            faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
        const int writes = faulty.calls(FaultyFileSystem::Op::Write);
        run.app().tree().request_close();
        run.frames(1);
        EXPECT_TRUE(run.app().tree().quit_requested());
        EXPECT_EQ(run.game().saver().generation(), fails ? generation : generation + 1);
        EXPECT_GE(faulty.calls(FaultyFileSystem::Op::Write), writes + 1);
    }
}

TEST(GameScreen, TheBattleViewRedrawsLessUnderWhatCoversIt) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    BattleView *view = run.screen().battle_view();
    run.frames(1);
    EXPECT_EQ(view->covered_hz, 0);
    run.screen()._show_settings();
    run.frames(1);
    EXPECT_EQ(view->covered_hz, 20);
    run.screen()._close_modal();
    // Another page leaves the fight showing in the strip above it; its panel expanded over the
    // strip covers it.
    run.screen()._navigate(2);
    run.frames(1);
    EXPECT_EQ(view->covered_hz, 0);
    ScreenProbe(run.screen()).expanded_panel_route() = 2;
    run.frames(1);
    EXPECT_EQ(view->covered_hz, 4);
}

TEST(GameScreen, TheOfflineWindowPaysWhatWasEarned) {
    Scratch data;
    {
        GameRun run(data.str());
        create(run);
        ASSERT_TRUE(json::flag(run.game().grant_offline_hours(2), "ok"));
        // A new hero earns next to nothing away; amounts like a played hero's show the claim's share.
        Dict &pending = run.game().state()["offline_pending"].get_object();
        pending["gold"] = 2'700.0;
        pending["xp"] = 1'600;
        pending["cubes"] = 90;
        ASSERT_TRUE(json::flag(run.game().save_game(), "ok"));
    }
    GameRun run(data.str());
    run.frames(3);
    ASSERT_TRUE(run.screen().started());
    ASSERT_EQ(run.screen().overlay_title(), "YOUR SEAL KEPT WATCH");
    ASSERT_TRUE(run.find("OfflineReward"));
    // The window promises what the claim pays: the claim's share, not the raw pending amounts.
    const Dict pending_before = json::rec(run.game().state(), "offline_pending");
    const Dict paid = offline_reward::amounts(pending_before, 0);
    ASSERT_LT(json::num(paid, "gold"), json::num(pending_before, "gold"));
    // With the Soul Splinters it pays and the time the earnings count.
    ASSERT_GT(json::num(paid, "cubes"), 0);
    EXPECT_EQ(run.find<Label>("OfflineAmounts")->text(),
              "While you were away: +" + BigNumber::short_text(json::num(paid, "gold")) + " Gold, +" +
                  BigNumber::short_text(json::num(paid, "xp")) + " XP, +" +
                  BigNumber::short_text(json::num(paid, "cubes")) + " Soul Splinters");
    EXPECT_EQ(run.find<Label>("OfflineTimeAway")->text(), "Time away: 2h 0m");
    run.tap("OfflineClaim");
    EXPECT_EQ(run.screen().overlay(), nullptr);
    EXPECT_TRUE(run.find<Label>("NotificationRow")->text().starts_with("Offline earnings claimed"))
        << run.find<Label>("NotificationRow")->text();
    const Value *pending = run.game().state().if_contains("offline_pending");
    EXPECT_TRUE(!pending || !pending->is_object() || pending->get_object().empty());
}

TEST(GameScreen, AToastOverAWindowFindsRoomOrStepsAside) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    auto &screen = run.screen();
    Label *toast = run.find<Label>("NotificationRow");
    const float view_h = run.app().view_size().y;
    auto overlaps = [](Rect2 a, Rect2 b) {
        return a.position.y < b.position.y + b.size.y && b.position.y < a.position.y + a.size.y;
    };

    // A window with one line at its top: a message sits in the free band, clear of the line.
    VBoxContainer *box = screen._modal("SPARSE");
    box->add_child(widgets::label(screen.kit(), "Only line"));
    run.frames(2);
    screen._toast_message("Saved.");
    run.frames(2);
    const Rect2 frame = run.find("ModalPanel")->global_rect();
    Rect2 pill = toast->global_rect();
    EXPECT_GE(pill.position.y, frame.position.y);
    EXPECT_LE(pill.position.y + pill.size.y, frame.position.y + frame.size.y);
    EXPECT_FALSE(overlaps(pill, run.find("ModalTitle")->global_rect()));

    // A window taller than 92% of the screen: a gain goes above it, and being off screen there,
    // below it, and being off screen there too, into the screen's lower part.
    screen._modal("TALL");
    run.find("ModalPanel")->set_custom_minimum_size({600, view_h * 0.97f});
    run.frames(2);
    screen._toast_message("+5 Gold");
    run.frames(2);
    pill = toast->global_rect();
    EXPECT_GE(pill.position.y, 0);
    EXPECT_LE(pill.position.y + pill.size.y, view_h);

    // A layer above the toast cuts a gain at once.
    screen._close_modal();
    auto *layer = screen.make_child<Control>("ReadingLayer");
    layer->set_z_index(120);
    screen._toast_message("+7 Gold");
    EXPECT_TRUE(toast->is_visible());
    run.frames(1);
    EXPECT_FALSE(toast->is_visible());
    layer->queue_free();
}

// A toast still up when a window opens moves to where the window shows nothing, once the window is
// laid out: off a compact window's lines and off a full-screen window's title at the screen's top.
TEST(GameScreen, AToastUpWhenAWindowOpensKeepsOffItsTexts) {
    struct Case {
        const char *title;
        bool compact;
        int lines;
    };
    for (const Case &c : {Case{"NOTICE", true, 14}, Case{"MASTERY", false, 3}}) {
        SCOPED_TRACE(c.title);
        Scratch data;
        GameRun run(data.str());
        create(run);
        run.frames(2);
        run.screen()._toast_message("Saved.");
        VBoxContainer *box = run.screen()._modal(c.title, c.compact);
        for (int i = 0; i < c.lines; ++i)
            box->add_child(widgets::label(run.screen().kit(), "Line " + std::to_string(i + 1)));
        run.frames(3);
        EXPECT_EQ(toast_covers(run.screen()), std::vector<std::string>{});
    }
}

TEST(GameScreen, ToastsFollowTheirRules) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    auto &screen = run.screen();
    Label *toast = run.find<Label>("NotificationRow");
    ASSERT_TRUE(toast);
    const Rect2 spot = Rect2(300, 400, 4, 4);
    // The welcome toast would stand where the test's own pill goes.
    toast->set_visible(false);
    Image without = run.shot("no_toast");

    struct Case {
        std::string message;
        std::string shown; // "" when dropped
    };
    BigNumber::abbreviate = true;
    const Case cases[] = {
        {"+1234 Gold", "+1234 Gold"},        {"Skill is on cooldown.", ""},
        {"Stage 4 cleared · +120 Gold", ""}, {"12 · Ashen Road", ""},
        {"Backup save restored.", ""},       {"line one\nline two", "line one · line two"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        toast->set_visible(false);
        toast->tooltip.clear();
        screen._toast_message(c.message);
        EXPECT_EQ(toast->is_visible(), !c.shown.empty());
        if (!c.shown.empty()) {
            EXPECT_EQ(toast->text(), c.shown);
        }
    }
    screen._toast_message("+12345 Gold");
    EXPECT_NE(toast->text(), "+12345 Gold");
    EXPECT_TRUE(toast->text().starts_with("+12")) << toast->text();

    // A second message replaces the first and restarts the time.
    screen._toast_message("First");
    run.frames(30);
    screen._toast_message("Second");
    EXPECT_EQ(toast->text(), "Second");
    EXPECT_DOUBLE_EQ(screen.toast_time(), MainScreen::TOAST_SECONDS);
    run.frames(2);
    Image with = run.shot("toast");
    const Rect2 pill = toast->global_rect();
    const int x = int(pill.position.x + 4), y = int(pill.position.y + pill.size.y / 2);
    EXPECT_LT(luminance(with.get_pixel(x, y)), luminance(without.get_pixel(x, y)));
    (void)spot;
    run.frames(int(MainScreen::TOAST_SECONDS * 60) + 2);
    EXPECT_FALSE(toast->is_visible());

    // A skill's name is never a toast, and takes that same text down.
    const std::string skill = json::text(screen.db()->skills.begin()->value().get_object(), "name_en");
    ASSERT_FALSE(skill.empty());
    toast->tooltip = skill;
    toast->set_visible(true);
    screen._toast_message(skill);
    EXPECT_FALSE(toast->is_visible());

    // `_perform`: a failure toasts its message (or the default) with the error cue; nothing counts
    // as a success.
    auto *mixer = static_cast<ProtoAudio *>(screen.find_child("ProtoAudio"));
    screen._perform([] { return Dict{{"ok", false}}; });
    EXPECT_EQ(toast->text(), MainScreen::DEFAULT_FAILURE);
    EXPECT_EQ(mixer->cues().back(), "error");
    screen._perform(nullptr, "reward");
    EXPECT_EQ(mixer->cues().back(), "reward");

    // A gain over a window taller than the screen's 92% sits above it, or below when that is off
    // screen; other messages take the window plate.
    screen._show_settings();
    run.frames(2);
    screen._toast_message("+5 Gold");
    run.frames(2);
    const Rect2 panel = run.find("ModalPanel")->global_rect();
    const Rect2 over = toast->global_rect();
    EXPECT_TRUE(over.position.y + over.size.y <= panel.position.y + 1 ||
                over.position.y >= panel.position.y + panel.size.y - 1)
        << over.position.y << " panel " << panel.position.y;
    EXPECT_TRUE(json::flag(toast->meta(), "field_style"));
    screen._toast_message("Not a gain");
    run.frames(2);
    EXPECT_FALSE(json::flag(toast->meta(), "field_style"));
}

} // namespace
