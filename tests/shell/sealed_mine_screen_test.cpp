// The sealed mine in a headless run of the game: the way in from the Map route, the fight in the
// special battle frame over a held world, the result held on screen before the lobby returns, the
// lobby in each status, and the system notifications during a fight, a failing settlement among them.

#include "adventure/sealed_mine_trial.h"
#include "combat/combat_state.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/battle_view.h"
#include "presentation/special_battle_frame.h"
#include "save/save_paths.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/adventure/sealed_mine_ui.h"
#include "shell/main_screen.h"
#include "support/game_fixture.h"
#include "ui/hud_gauges.h"
#include "ui/world_hold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace game_run;

namespace {

namespace sm = sealed_mine;

// A started game whose hero has first cleared stage 5, its data folder behind a fault injector.
struct MineRun {
    // The game writes through `faulty`, while `disk` reaches the same folder directly. The Scratch
    // is passed in and outlives this struct, so a second MineRun can start from the save of the
    // first.
    explicit MineRun(const Scratch &data)
        : disk(data.str()), faulty(disk),
          run(std::make_unique<GameRun>(data.str(), DRAVIK_PACK_DIR, &faulty)) {}
    // Creates a new save, so a test that continues an earlier one must not call it. The entry in
    // first_clears is what opens the seal: the locked case keeps highest_stage at 5 and drops just
    // that entry.
    void start() {
        create(*run);
        game().state()["highest_stage"] = 5;
        game().state()["first_clears"] = List{1, 2, 3, 4, 5};
        run->frames(2);
    }
    MainScreen &host() { return run->screen(); }
    GameState &game() { return run->game(); }
    // Null once the mine is closed, so tests look it up again instead of keeping the pointer.
    SealedMineScreen *mine() { return SealedMineScreen::on(host()); }
    std::string text(std::string_view name) {
        auto *l = run->find<Label>(name);
        return l ? l->text() : std::string();
    }
    // Route 8 (unless the map is still up), the map's entry, the lobby.
    void open_lobby() {
        // After an attempt or a closed lobby the map may still be up, and then its entry can be
        // tapped without going through the route again.
        if (!run->visible("AdventureMapPrototype")) {
            host()._navigate(SealedMineScreen::ROUTE_MAP);
            run->frames(3);
        }
        ASSERT_TRUE(run->visible("AdventureMapPrototype"));
        run->tap("AdventureLegacyVault");
        run->frames(2);
        ASSERT_TRUE(run->visible(SealedMineScreen::WINDOW));
    }
    void enter() {
        run->tap("EnterSealedMine");
        run->frames(2);
        ASSERT_TRUE(mine() && mine()->holding_world());
    }
    // Valid just while a fight exists: both the screen and the runtime's trial are dereferenced
    // without a check.
    SealedMineTrial &trial() { return *mine()->runtime().trial(); }
    // Frames until the run has a result.
    void win() {
        // One-hit kills make the win quick and sure. The 4000 frames bound the wait so that a
        // stuck fight fails the test instead of hanging it, and the trial is checked on each pass
        // because trial() may not be called without one.
        trial().set_debug_one_hit(true);
        for (int i = 0; i < 4000 && mine()->runtime().trial() && trial().terminal_result().empty(); ++i)
            run->frames(1);
        ASSERT_TRUE(mine()->runtime().trial());
        ASSERT_EQ(trial().terminal_result(), "won");
    }
    // Delivers the notice as the system would, through the app's tree, and then runs one frame.
    // Tests that count steps must include that frame.
    void notify(Notice notice) {
        run->app().tree().notify(notice);
        run->frames(1);
    }
    // Fails writes to the save's temporary file alone. The save already on disk stays as it was,
    // and other files such as the presence record can still be written.
    void fail_writes(bool on = true) {
        if (on)
            faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
        else
            faulty.clear();
    }
    // The record's status in the save on disk, as the next start would read it.
    std::string saved_status() {
        // Loads the folder into a separate game state through the plain disk, so neither the
        // running game's memory nor an injected fault colours the answer.
        test_support::GameFixture reader(&disk);
        auto loaded = reader.make();
        if (!json::flag(loaded->load_game(false), "ok"))
            return "unreadable";
        return json::text(json::rec(loaded->state().view(), sm::KEY), "status");
    }

    // Order matters: `faulty` wraps `disk` and the game holds a pointer to `faulty`, so the game
    // is built last and destroyed first.
    RealFileSystem disk;
    FaultyFileSystem faulty;
    std::unique_ptr<GameRun> run;
};

// Whether the shot's pixel at the control's centre differs from the other shot's.
bool drawn_apart(const Image &a, const Image &b, Control *c) {
    // A missing control answers false, so the caller's EXPECT_TRUE fails instead of the pointer
    // being followed.
    if (!c)
        return false;
    const Rect2 r = c->global_rect();
    const Vec2 at = r.position + r.size * 0.5f;
    return a.get_pixel(int(at.x), int(at.y)) != b.get_pixel(int(at.x), int(at.y));
}

} // namespace

TEST(SealedMineInTheGame, TheMapLeadsIntoTheVaultAndAWinComesBackToClaimAfterItsHold) {
    Scratch data;
    MineRun m(data);
    m.start();
    // Taken before the fight, since holding the world pauses it. Leaving must bring back this
    // value and not simply unpause.
    const bool world_paused = m.game().combat().paused;
    m.open_lobby();
    // Finds the door anew on each call, because the map may have been rebuilt between the check
    // here and the one after the claim.
    auto vault_called_out = [&] {
        Node *door = m.run->find("AdventureLegacyVault");
        return door && door->find_child("RedDot");
    };
    EXPECT_TRUE(vault_called_out()) << "an open seal calls out its door";
    for (const char *node : {"MinePurpose", "MineScene", "MineInfoCard", "MineChips", "MineRewards",
                             "MineRewardChip", "MineEntryChip", "MineStatus", "MineActions",
                             "EnterSealedMine", "WindowHelp", "WindowHelpNote", "CloseSealedMine"}) {
        SCOPED_TRACE(node);
        EXPECT_NE(m.run->find(node), nullptr);
    }
    EXPECT_EQ(m.text("MineStatus"), "The seal is open.");
    EXPECT_EQ(m.text("MinePurpose"), "Daily trial: a victory gives Soul Splinters to enhance your gear.");
    EXPECT_FALSE(m.run->visible(SealedMineScreen::NODE)) << "the lobby is a window; the screen waits hidden";
    // Kept for the comparison during the fight, where the banner, dock and gauges must have
    // changed the pixels the lobby had in their places.
    const Image lobby = m.run->shot("sealed_mine_lobby_ready");

    m.enter();
    EXPECT_TRUE(world_hold::held(&m.host()));
    EXPECT_TRUE(m.game().combat().paused);
    EXPECT_EQ(m.saved_status(), "active") << "the entry reached the disk with the world held";
    EXPECT_FALSE(m.run->visible(SealedMineScreen::WINDOW));
    SpecialBattleFrame *frame = m.mine()->frame();
    ASSERT_NE(frame, nullptr);
    for (const char *node : {SealedMineScreen::NODE, "SpecialBattleFrame", "MineBattle", "LeaveSealedMine"}) {
        SCOPED_TRACE(node);
        EXPECT_TRUE(m.run->visible(node));
    }
    EXPECT_FALSE(m.run->visible("RetryMineResult"));
    EXPECT_EQ(frame->banner_title->text(), "Sentry's Vault");
    EXPECT_EQ(frame->stage, SealedMineScreen::VAULT_STAGE);
    EXPECT_EQ(frame->region_id, SealedMineScreen::VAULT_REGION);
    // Both clocks are read after the entry. Over the next 30 frames the world's must not move at
    // all, hence the exact comparison, while the vault's gains 30 fixed steps, compared with a
    // small tolerance for summed fractions.
    const double world_elapsed = m.game().combat().elapsed;
    const double fight_elapsed = m.trial().combat().elapsed;
    m.run->frames(30);
    EXPECT_EQ(m.game().combat().elapsed, world_elapsed) << "the world stands still while held";
    EXPECT_NEAR(m.trial().combat().elapsed - fight_elapsed, 30 * FIXED_STEP, 1e-6)
        << "the vault moves once per displayed frame";
    const Image fight = m.run->shot("sealed_mine_fight");
    for (Control *c : {static_cast<Control *>(frame->banner), static_cast<Control *>(frame->dock_panel),
                       static_cast<Control *>(frame->gauges)}) {
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->is_visible_in_tree()) << c->name();
        EXPECT_TRUE(drawn_apart(lobby, fight, c)) << c->name() << " is drawn over the lobby's place";
    }

    m.win();
    // The last picture stays up for the hold, then the lobby offers the claim.
    m.run->frames(int(SealedMineScreen::RESULT_HOLD / FIXED_STEP) - 10);
    // With a hold of N frames, this check falls at N − 10 and the next at N + 4, so the lobby may
    // return neither early nor noticeably late.
    EXPECT_TRUE(m.mine()->holding_world());
    EXPECT_EQ(m.run->find("ClaimSealedMine"), nullptr);
    m.run->frames(14);
    EXPECT_FALSE(m.mine()->holding_world());
    EXPECT_FALSE(world_hold::held(&m.host()));
    EXPECT_EQ(m.game().combat().paused, world_paused);
    EXPECT_EQ(m.saved_status(), "claimable");
    ASSERT_TRUE(m.run->visible("ClaimSealedMine"));
    EXPECT_EQ(m.text("MineStatus"), "Sentry defeated · reward ready");
    EXPECT_EQ(m.run->find("MineMessage"), nullptr) << "the claim speaks for itself";
    m.run->shot("sealed_mine_lobby_claimable");

    // Read while the reward is still waiting, so the message after the claim can be checked
    // against the amount that was offered.
    const int64_t reward = json::whole(m.mine()->runtime().snapshot(m.game()), "reward_iron");
    SealedMineScreen *screen = m.mine();
    m.run->tap("ClaimSealedMine");
    m.run->frames(2);
    EXPECT_EQ(m.mine(), screen) << "rebuilding the lobby keeps the screen";
    EXPECT_EQ(m.text("MineStatus"), "Done for today. The seal reopens tomorrow.");
    EXPECT_EQ(m.text("MinePurpose"), "Done for today. The seal reopens tomorrow.");
    // Compares the beginning alone, which leaves room for further words after the sentence.
    EXPECT_TRUE(m.text("MineMessage")
                    .starts_with("Recovered " + std::to_string(reward) +
                                 " Soul Splinters. The seal reopens tomorrow."));
    EXPECT_EQ(m.run->find("EnterSealedMine"), nullptr);
    m.run->shot("sealed_mine_lobby_claimed");

    // Closing the lobby through the shell closes the mine too, and the map under it lets the
    // claimed seal's door go quiet.
    m.host()._close_modal();
    m.run->frames(2);
    // The screen is gone from here on, so the pointer in `screen` must not be followed any more.
    EXPECT_EQ(m.mine(), nullptr);
    ASSERT_TRUE(m.run->visible("AdventureMapPrototype"));
    EXPECT_FALSE(vault_called_out());
}

TEST(SealedMineInTheGame, TheLobbyShowsALockedSealAndOffersRecoveryOfACutOffAttempt) {
    Scratch data;
    MineRun m(data);
    m.start();
    // Stage 5 is still the highest reached, but its first clear is missing, and that alone locks
    // the seal.
    m.game().state()["first_clears"] = List{1, 2, 3, 4};
    // Opened away from the map, the map comes first beneath it.
    SealedMineScreen *first = SealedMineScreen::open(m.host());
    m.run->frames(2);
    EXPECT_NE(AdventureStoryMap::on(m.host()), nullptr);
    EXPECT_TRUE(m.run->visible("AdventureMapPrototype"));
    // Asking to open the mine while it is open must give back the same screen and not put a second
    // one over it.
    EXPECT_EQ(SealedMineScreen::open(m.host()), first) << "a second opening gives the open screen";
    auto *enter = m.run->find<Button>("EnterSealedMine");
    ASSERT_NE(enter, nullptr);
    EXPECT_TRUE(enter->disabled());
    EXPECT_EQ(m.text("MineStatus"), "Defeat the Stage 5 boss to open this seal.");
    m.run->shot("sealed_mine_lobby_locked");

    // An attempt the app's end cut off.
    m.game().state()["first_clears"] = List{1, 2, 3, 4, 5};
    // Status "active" with no trial running is how an attempt looks when the app ended in the
    // middle of it. The lobby reads this record when it is built, so it is closed and opened again
    // below.
    m.game().state()[sm::KEY] = Dict{{"version", 1},
                                     {"revision", 4},
                                     {"attempts", 2},
                                     {"status", "active"},
                                     {"last_outcome", "failed"},
                                     {"reward_iron", 6},
                                     {"completed_run", 0}};
    m.host()._close_modal();
    m.run->frames(2);
    m.open_lobby();
    EXPECT_EQ(m.text("MineStatus"), "An unfinished attempt was interrupted. No reward was earned.");
    m.run->shot("sealed_mine_lobby_active");
    m.run->tap("RecoverSealedMine");
    m.run->frames(2);
    EXPECT_EQ(m.text("MineMessage"), sm::RECOVERED);
    // The number is the record's own attempts count of 2: recovery ends that attempt and does not
    // count a new one.
    EXPECT_EQ(m.text("MineStatus"), "Attempt 2 ended. Enter again any time.");
    EXPECT_NE(m.run->find("EnterSealedMine"), nullptr);
}

TEST(SealedMineInTheGame, NotificationsDuringAFightLeaveFreezeResumeAndQuit) {
    // Each case gets a started fight and one action. The name goes into the trace, so a failure
    // tells which notice caused it.
    struct Case {
        const char *what;
        std::function<void(MineRun &)> act;
    } cases[] = {
        {"back leaves at once",
         [](MineRun &m) {
             // Back is used up by the mine: it ends the attempt and returns to the lobby, and the
             // app is not asked to quit.
             m.notify(Notice::BackRequest);
             EXPECT_FALSE(m.mine()->holding_world());
             EXPECT_FALSE(world_hold::held(&m.host()));
             EXPECT_EQ(m.text("MineMessage"), sm::CLOSED);
             EXPECT_TRUE(m.run->visible("EnterSealedMine"));
             EXPECT_FALSE(m.run->app().tree().quit_requested());
         }},
        {"pause freezes the fight and saves the attempt active; resume goes on",
         [](MineRun &m) {
             m.notify(Notice::AppPaused);
             EXPECT_TRUE(m.mine()->suspended());
             EXPECT_EQ(m.saved_status(), "active");
             const double at = m.trial().combat().elapsed;
             m.run->frames(20);
             EXPECT_EQ(m.trial().combat().elapsed, at);
             m.notify(Notice::AppResumed);
             EXPECT_FALSE(m.mine()->suspended());
             m.run->frames(5);
             // Six steps and not five: notify() runs one frame itself after the resume, then come
             // the five. The 20 frames spent paused must add nothing.
             EXPECT_NEAR(m.trial().combat().elapsed - at, 6 * FIXED_STEP, 1e-6) << "no catch-up step";
             EXPECT_TRUE(m.mine()->holding_world());
         }},
        {"close settles and quits",
         [](MineRun &m) {
             m.notify(Notice::CloseRequest);
             EXPECT_FALSE(world_hold::held(&m.host()));
             EXPECT_TRUE(m.run->app().tree().quit_requested());
         }},
        {"close with a failing settlement keeps the app open until a retry saves",
         [](MineRun &m) {
             // The world's pause state from before the fight, noted now because the runtime is
             // asked for it while the attempt still stands.
             const bool paused = m.mine()->runtime().prior_pause();
             m.fail_writes();
             m.notify(Notice::CloseRequest);
             // Quitting here would lose the unsaved result, so the request to close is held back,
             // the fight's screen stays and a retry is offered.
             EXPECT_FALSE(m.run->app().tree().quit_requested());
             EXPECT_TRUE(m.mine()->holding_world());
             EXPECT_TRUE(m.run->visible("RetryMineResult"));
             EXPECT_EQ(m.host().toast()->text(), sm::RESULT_NOT_SAVED);
             m.run->tap("RetryMineResult");
             EXPECT_TRUE(m.mine()->holding_world()) << "still failing";
             // The first retry met the same fault and changed nothing. With the fault lifted, the
             // second one saves, lets the world go and brings the lobby back.
             m.fail_writes(false);
             m.run->tap("RetryMineResult");
             m.run->frames(1);
             EXPECT_FALSE(m.mine()->holding_world());
             EXPECT_FALSE(world_hold::held(&m.host()));
             EXPECT_EQ(m.game().combat().paused, paused);
             EXPECT_TRUE(m.run->visible("EnterSealedMine"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder and game for each case, since the cases leave the attempt settled, frozen
        // or the app quitting.
        Scratch data;
        MineRun m(data);
        m.start();
        m.open_lobby();
        m.enter();
        m.run->frames(3);
        c.act(m);
    }
}

TEST(SealedMineInTheGame, TheScreenRecordsTheWorldsPresenceEveryFiveSecondsOfAHeldFight) {
    Scratch data;
    MineRun m(data);
    m.start();
    m.open_lobby();
    m.enter();
    // The file that records the world as active, separate from the save itself.
    const std::string presence = SavePaths(m.game().save_path()).active();
    // Frames of the held fight, its hero and foes kept standing; answers whether the presence was written.
    const auto written_after = [&](int frames) {
        // Any earlier file is removed first, so one found afterwards was written during these
        // frames. The lambda returns nothing, as an ASSERT inside it requires; the callers look
        // for the file themselves.
        ASSERT_TRUE(m.disk.remove(presence) || !m.disk.exists(presence));
        for (int i = 0; i < frames; ++i) {
            // Refilled before each frame so that neither side can fall. A finished fight would let
            // the world go and its own loop would write the file.
            m.trial().combat().hero_hp = m.trial().combat().hero_max_hp;
            for (Enemy &e : m.trial().combat().enemies)
                e.hp = e.max_hp = 1e12;
            m.run->frames(1);
        }
    };
    // With N frames to the interval, the first stretch stops at N − 30 and finds no file. The 40
    // frames after it pass the mark by about ten, so a file found then comes from the mine's
    // screen.
    written_after(int(SealedMineScreen::PRESENCE_EVERY / FIXED_STEP) - 30);
    EXPECT_FALSE(m.disk.exists(presence)) << "the world's own loop is held and writes none";
    written_after(40);
    EXPECT_TRUE(m.disk.exists(presence));
    EXPECT_TRUE(m.mine()->holding_world());
}

TEST(SealedMineInTheGame, AnAppEndedWhilePausedInTheVaultOffersRecoveryAtTheNextStart) {
    Scratch data;
    {
        // The inner scope ends the first game before the second opens the same folder. Writes fail
        // from the pause on, so nothing done while it shuts down can replace the "active" record.
        MineRun m(data);
        m.start();
        m.open_lobby();
        m.enter();
        m.notify(Notice::AppPaused);
        ASSERT_EQ(m.saved_status(), "active");
        // The system ends the app: nothing more is written.
        m.fail_writes();
    }
    // start() is left out on purpose: it would create a new save, and this run must load the one
    // left behind.
    MineRun after(data);
    after.run->frames(3);
    ASSERT_TRUE(after.host().started());
    after.open_lobby();
    EXPECT_EQ(after.text("MineStatus"), "An unfinished attempt was interrupted. No reward was earned.");
    after.run->tap("RecoverSealedMine");
    after.run->frames(1);
    EXPECT_EQ(after.text("MineMessage"), sm::RECOVERED);
}
