// The cinder mine from the story map, in a headless run of the game: the window's floor and area
// picker and its candle entries, a run in the special battle frame over the held world, a save
// that fails mid-run holding the fight until it is retried, a series of runs and a leave.

#include "adventure/adventure_schema.h"
#include "adventure/cinder_mine_runtime.h"
#include "adventure/cinder_mine_schema.h"
#include "adventure/cinder_mine_trial.h"
#include "base/files.h"
#include "combat/combat_state.h"
#include "engine/image.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/special_battle_frame.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/adventure/cinder_mine_ui.h"
#include "shell/main_screen.h"
#include "shop/dungeon_keys.h"
#include "ui/world_hold.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

using namespace game_run;

namespace {

// Plays the cinder mine from the story map and checks the picker, the fight, its saves and the
// final payout. MineScreenRun starts a game that has come far enough for the mine and puts a file
// system that can be told to fail between the game and the disk. Tests stock candles, open the
// window, and then read the mine's UI and its running trial directly. Everything reached through
// mine() needs the map to be open first. The check of the reveal rows works on plain data and
// needs no game.
struct MineScreenRun {
    // The order of these members matters: disk takes the path of data, faulty wraps disk, and run
    // keeps a pointer to faulty. They are destroyed in reverse, so the file systems outlive the
    // game that writes through them.
    Scratch data;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    GameRun run{data.str(), DRAVIK_PACK_DIR, &faulty};
    MineScreenRun() {
        create(run);
        run.game().state()["highest_stage"] = 200;
        run.game().state()["level"] = 60;
        run.game().state()["first_clears"] = List{1, 2, 3, 4, 5};
        // The state is written directly, so what the game derives from it is worked out again here
        // before the first frames.
        run.game().recalculate();
        run.frames(2);
    }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    AdventureStoryMap *map() { return AdventureStoryMap::on(host()); }
    // map() is dereferenced unchecked, so this is valid only while the story map is on screen.
    CinderMineUi &mine() { return *map()->mine_ui; }
    void stock(int64_t n) { dungeon_keys::add(game().state(), "glow", n); }
    void open_window() {
        // A map that is already open is reused, so the window can be opened again within a test
        // after the state has been changed.
        if (!map()) {
            host()._navigate(AdventureStoryMap::ROUTE);
            run.frames(3);
        }
        map()->set_tab("dungeon");
        run.frames(1);
        run.tap("MapNode_cinder_mine");
        run.frames(2);
        ASSERT_TRUE(run.visible(CinderMineUi::WINDOW));
    }
    bool enabled(std::string_view name) {
        // A missing button also counts as not enabled. Where the difference matters, the caller
        // has to check first that the node exists.
        auto *b = run.find<Button>(name);
        return b && !b->disabled();
    }
    void fail_saves(bool on) {
        // The failure is tied to writes of the save's temporary name and lasts until clear(), so
        // several attempts in a row can fail.
        if (on)
            faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
        else
            faulty.clear();
    }
    // Frames until the run ends and settles, every foe falling to one hit and the hero kept whole.
    void win_run() {
        CinderMineTrial *t = mine().runtime().trial();
        ASSERT_NE(t, nullptr);
        t->set_debug_one_hit(true);
        // A run is over when the mine is inactive or a different trial has taken its place, as
        // happens in a series. The cap of 2,700 frames, 45 s at 60 a second, turns a run that does
        // not end into a failed test instead of a hang.
        for (int i = 0; i < 30 * 90 && mine().active && mine().runtime().trial() == t; ++i) {
            t->combat().hero_hp = t->combat().hero_max_hp;
            run.frames(1);
        }
    }
    void set_highest_clear(int64_t n) {
        // The record may not exist yet. Indexing gives a reference into the state, so replacing a
        // value that is not an object here changes the game itself.
        Value &v = game().state()["adventure"];
        if (!v.is_object())
            v = adventure_schema::empty();
        // An existing mine record is copied over the empty one, so that only highest_clear changes
        // and the other fields keep their values.
        Dict mine_record = cinder_mine_schema::empty();
        if (const Value *old = v.as_object().if_contains("mine"); old && old->is_object())
            mine_record = old->as_object();
        mine_record["highest_clear"] = n;
        v.as_object()["mine"] = mine_record;
    }
};

} // namespace

TEST(CinderMineScreen, ThePickerKeepsToTheOpenFloorsAndTheEntriesToTheStock) {
    MineScreenRun m;
    m.stock(1);
    m.open_window();
    const Image window = m.run.shot("cinder_mine_window");
    for (const char *part : {"CinderAreaPicker", "CinderEnterRow"})
        EXPECT_GT(shot_colours(window, m.run.find<Control>(part)->global_rect()), 4u) << part << " is drawn";
    struct Row {
        const char *name;
        bool enabled;
    };
    // Nothing cleared: the first floor is open whole, one candle's entry.
    for (const Row &row :
         {Row{"CinderFloorBack10", false}, Row{"CinderFloorBack", false}, Row{"CinderFloorNext", false},
          Row{"CinderFloorNext10", false}, Row{"CinderArea_1", true}, Row{"CinderArea_5", true},
          Row{"EnterCinder1", true}, Row{"EnterCinder2", false}, Row{"EnterCinder3", false}}) {
        SCOPED_TRACE(row.name);
        // Half of these rows expect a disabled button, and enabled() is false for a missing one
        // too. Without this check an absent button would pass as a locked one.
        ASSERT_NE(m.run.find(row.name), nullptr);
        EXPECT_EQ(m.enabled(row.name), row.enabled);
    }
    EXPECT_EQ(m.run.find("CinderFloorTop"), nullptr) << "one floor open: no jump row";

    // Twelve areas cleared: floors 1 to 3 open; the window shows the first until one is picked.
    m.host()._close_modal();
    // Floors hold five areas each, so areas 1 to 10 fill the first two floors and the next area
    // after 12 lies on floor 3.
    m.set_highest_clear(12);
    // These come on top of the one candle stocked at the start. The total of three is what enables
    // the largest entry below.
    m.stock(2);
    m.open_window();
    EXPECT_EQ(m.run.find<Button>("CinderFloorPlate")->text(), "FLOOR 1");
    EXPECT_FALSE(m.enabled("CinderFloorBack"));
    EXPECT_TRUE(m.enabled("CinderFloorNext"));
    EXPECT_FALSE(m.enabled("CinderFloorFirst"));
    EXPECT_TRUE(m.enabled("EnterCinder3"));
    m.run.tap("CinderFloorNext10");
    m.run.frames(1);
    EXPECT_EQ(m.run.find<Button>("CinderFloorPlate")->text(), "FLOOR 3") << "ten on stops at the last";
    // Changing the floor selects its first area: two floors of five lie before floor 3, so 2 * 5 +
    // 1 gives 11.
    EXPECT_EQ(m.mine().selected_area, 11);
    EXPECT_FALSE(m.enabled("CinderFloorNext"));
    EXPECT_FALSE(m.enabled("CinderFloorTop"));
    m.run.tap("CinderArea_4");
    m.run.frames(1);
    // The area buttons count within the floor, while the selection counts through the whole mine:
    // the fourth area after ten earlier ones is 14.
    EXPECT_EQ(m.mine().selected_area, 14);
    m.run.tap("CinderFloorBack");
    m.run.frames(1);
    EXPECT_EQ(m.run.find<Button>("CinderFloorPlate")->text(), "FLOOR 2");
    // The fourth place picked on floor 3 is not carried along; floor 2 starts again at its first
    // area, 5 + 1.
    EXPECT_EQ(m.mine().selected_area, 6);
}

TEST(CinderMineScreen, ARunFightsOverTheHeldWorldAndAFailedSaveWaitsForItsRetry) {
    MineScreenRun m;
    m.stock(1);
    m.open_window();
    // Read before the entry and compared exactly after the run, so the world may not advance by a
    // single step in between, the held save included.
    const double world = m.game().combat().elapsed;
    m.run.tap("EnterCinder1");
    m.run.frames(2);
    ASSERT_TRUE(m.mine().active);
    EXPECT_TRUE(m.map()->_holding);
    EXPECT_TRUE(world_hold::held(&m.host()));
    EXPECT_TRUE(m.run.visible("LeaveCinderMine"));
    EXPECT_TRUE(m.run.visible("CinderHud"));
    EXPECT_FALSE(m.map()->park()) << "a map running the mine stays";
    const Image fight = m.run.shot("cinder_mine_run");
    EXPECT_GT(shot_colours(fight, m.run.find<Control>("SpecialBattleField")->global_rect()), 8u)
        << "the fight is drawn in the frame";

    CinderMineTrial *t = m.mine().runtime().trial();
    // The maximum is raised first so that the health set next stays below it. 2,345,678 must then
    // read as 2.3 with an M at the end.
    t->combat().hero_max_hp = 3e6;
    t->combat().hero_hp = 2'345'678;
    m.run.frames(1);
    EXPECT_EQ(m.mine().hud[3].rfind("2.3", 0), 0u) << "health in the short form: " << m.mine().hud[3];
    EXPECT_EQ(m.mine().hud[3].back(), 'M') << m.mine().hud[3];

    // A death whose save fails stops the fight in SAVE HELD.
    t->death_queue().push_back(CinderMineTrial::Death{"e1", false, 0.0});
    // The failure is set before the frame that handles the queued death, so the save it causes is
    // the one that fails.
    m.fail_saves(true);
    m.run.frames(1);
    ASSERT_TRUE(m.mine().held);
    EXPECT_TRUE(m.run.visible("RetryCinderSave"));
    const double at = t->active_seconds();
    m.run.frames(10);
    // The fight's own clock is the measure: it must not move in ten frames while the save is held,
    // and it moves again after a retry that succeeds.
    EXPECT_EQ(t->active_seconds(), at) << "the fight waits";
    m.run.tap("RetryCinderSave");
    m.run.frames(1);
    EXPECT_TRUE(m.mine().held) << "a retry that fails again keeps the panel";
    m.fail_saves(false);
    m.run.tap("RetryCinderSave");
    m.run.frames(3);
    EXPECT_FALSE(m.mine().held);
    EXPECT_GT(t->active_seconds(), at) << "saved, the fight goes on";
    EXPECT_EQ(m.game().combat().elapsed, world) << "the world stood still meanwhile";

    // Leaving forfeits the boxes: the world comes back and the reveal says defeat.
    m.run.tap("LeaveCinderMine");
    m.run.frames(2);
    EXPECT_FALSE(m.mine().active);
    EXPECT_FALSE(world_hold::held(&m.host()));
    // The pending record outlasts the run, but with its boxes gone and the outcome marked as
    // abandoned.
    const Dict pending =
        json::rec(json::rec(adventure_schema::view(m.game().state().view()), "mine"), "pending");
    EXPECT_TRUE(json::list(pending, "boxes").empty());
    EXPECT_EQ(json::text(pending, "outcome"), "abandoned");
}

TEST(CinderMineScreen, ASeriesRunsWhileCandlesLastThenSaysWhatItCollected) {
    MineScreenRun m;
    // One candle pays for one run, so this stock sets the length of the series to three.
    m.stock(3);
    m.open_window();
    m.run.tap("CinderRepeat");
    m.run.frames(1);
    EXPECT_TRUE(m.mine().repeat_on);
    m.run.tap("EnterCinder1");
    m.run.frames(2);
    // The entry was tapped once. Runs 2 and 3 have to start by themselves when the one before is
    // won, and the counter names the run in progress, starting at 1.
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(m.mine().active);
        EXPECT_EQ(m.mine().repeat_runs, run);
        m.win_run();
    }
    m.run.frames(2);
    EXPECT_FALSE(m.mine().active);
    EXPECT_EQ(dungeon_keys::count(m.game().state().view(), "glow"), 0);
    const Dict mine = json::rec(adventure_schema::view(m.game().state().view()), "mine");
    EXPECT_TRUE(json::rec(mine, "pending").empty()) << "the last won run was collected before the next start";
    EXPECT_FALSE(m.run.visible("AdventureActionHeldMessage"))
        << "an empty stock ends the series, not an entry";
    ASSERT_NE(m.host().toast(), nullptr);
    // rfind with position 0 matches only at the start of the text, so the collected amounts that
    // follow are left open.
    EXPECT_EQ(m.host().toast()->text().rfind("3 runs. Collected ", 0), 0u) << m.host().toast()->text();
    EXPECT_EQ(m.mine().repeat_runs, 0);
}

TEST(CinderMineScreen, TheRevealRowsKeepTheirOrderAndSumTheStones) {
    // Zero amounts give no row, so xp drops out. The four stones share one row with their sum, 1 +
    // 2 + 0 + 0 = 3, and cubes appear as soul_splinter. The amounts come out as doubles, and the
    // rows follow the order of want.
    const Dict reward{{"gold", 10},       {"xp", 0},        {"cubes", 3},
                      {"hollow_jade", 2}, {"diamond", 1},   {"cinderstone", 1},
                      {"tidestone", 2},   {"galestone", 0}, {"barrowstone", 0}};
    const List rows = CinderMineUi::reveal_rows(reward);
    const List want{
        Dict{{"type", "gold"}, {"amount", 10.0}}, Dict{{"type", "soul_splinter"}, {"amount", 3.0}},
        Dict{{"type", "hollow_jade"}, {"amount", 2.0}}, Dict{{"type", "diamond"}, {"amount", 1.0}},
        Dict{{"type", "element_stones"}, {"amount", 3.0}}};
    EXPECT_EQ(rows, want);
}

TEST(CinderMineScreen, TheMinesPictureShowsWholeInItsFrame) {
    MineScreenRun m;
    m.open_window();
    m.run.frames(1);
    auto *panel = m.run.find<Control>("CinderTunnel");
    ASSERT_NE(panel, nullptr);
    const Rect2 frame = panel->global_rect();
    std::vector<TextureRect *> pictures;
    // A lambda that calls itself needs a name with a known type, hence std::function. Hidden
    // pictures are skipped, but their children are still visited.
    std::function<void(Node &)> gather = [&](Node &n) {
        if (auto *t = dynamic_cast<TextureRect *>(&n); t && t->is_visible_in_tree())
            pictures.push_back(t);
        for (Node *child : n.children())
            gather(*child);
    };
    gather(*panel);
    // With no picture found, the loop below would pass without checking anything.
    ASSERT_FALSE(pictures.empty());
    for (TextureRect *picture : pictures) {
        SCOPED_TRACE(picture->name());
        EXPECT_NE(picture->stretch_mode(), StretchMode::KeepAspectCovered) << "cropped to cover the frame";
        const Rect2 r = picture->global_rect();
        // All four edges must lie within the frame. Together with a mode that does not crop, this
        // means that no part of the picture is cut off.
        EXPECT_GE(r.position.x, frame.position.x);
        EXPECT_GE(r.position.y, frame.position.y);
        EXPECT_LE(r.position.x + r.size.x, frame.position.x + frame.size.x);
        EXPECT_LE(r.position.y + r.size.y, frame.position.y + frame.size.y);
    }
}
