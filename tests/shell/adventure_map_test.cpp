// The adventure map in a headless run of the game: route 8 opens it on the hunts, its tabs and toggle
// switch what it shows, markers read their state and open their screens or the details panel, and
// the battle view behind it slows to four redraws a second. The marker rules are tables first.

#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/battle_view.h"
#include "screens/adventure/adventure_map.h"
#include "screens/adventure/adventure_map_board.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/quests/wanted_ui.h"
#include "screens/trials/dungeons_ui.h"
#include "shell/main_screen.h"
#include "trials/dungeons.h"
#include "ui/world_hold.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <fstream>

using namespace game_run;
namespace am = adventure_map;

namespace {

// A created game on its own scratch folder, set to stage 200 and level 40 unless the test passes
// another stage. Both values are written straight into the state, so recalculate() comes after
// them, and two frames run before a test touches the screen.
struct MapRun {
    explicit MapRun(int64_t stage = 200) : run(data.str()) {
        create(run);
        run.game().state()["highest_stage"] = stage;
        run.game().state()["level"] = 40;
        run.game().recalculate();
        run.frames(2);
    }
    // Navigates by route number, as the code behind a button would, then runs three frames so the
    // map is in place before a test looks for its nodes.
    void open() {
        run.screen()._navigate(AdventureStoryMap::ROUTE);
        run.frames(3);
    }
    std::string text(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : "<none>";
    }
    // Part names such as MarkerAccessText repeat from marker to marker, so the search starts at
    // the named marker. The result is null when the marker is missing, when the part is missing
    // and when the part is of another type. A test that expects null must therefore first prove
    // that the marker exists.
    template <class T = Control> T *under(std::string_view marker, std::string_view part) {
        Node *m = run.find(marker);
        return m ? dynamic_cast<T *>(m->find(part)) : nullptr;
    }
    // Declared before run because members are built in this order and run's constructor needs the
    // folder's path. They are destroyed in reverse, so the game is gone before its folder.
    Scratch data;
    GameRun run;
};

// Compares red, green and blue but not alpha. On a channel from 0 to 1, a difference under 0.04 is
// about ten steps of 255, which leaves room for blending in a rendered picture.
bool map_colour_near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.04f && std::abs(a.g - b.g) < 0.04f && std::abs(a.b - b.b) < 0.04f;
}

} // namespace

TEST(AdventureMapMarkers, EachStateHasItsSealIconAndPillTint) {
    struct Row {
        const char *state;
        const char *seal;
        float icon, alpha;
        bool centred;
        Color tint;
    };
    // The last row pins the fallback: a state that look_of() does not know gets the seal, icon and
    // tint of a locked one.
    const Row rows[] = {
        {"current", "current", 40, 1.0f, true, Color::bytes(0xff, 0xd2, 0x7a)},
        {"cleared", "cleared", 30, 0.8f, false, Color::bytes(0xe4, 0xe0, 0xd6)},
        {"locked", "locked", 30, 0.55f, false, Color::bytes(0xa1, 0x9a, 0x92)},
        {"anything else", "locked", 30, 0.55f, false, Color::bytes(0xa1, 0x9a, 0x92)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state);
        const am::StateLook look = am::look_of(row.state);
        EXPECT_EQ(look.seal, row.seal);
        EXPECT_EQ(look.icon_side, row.icon);
        // The alphas 0.8 and 0.55 have no exact binary form, so they are compared with a float
        // tolerance, while the whole-number icon sides are compared exactly.
        EXPECT_FLOAT_EQ(look.icon_alpha, row.alpha);
        EXPECT_EQ(look.icon_centred, row.centred);
        EXPECT_EQ(look.pill_tint, row.tint);
    }
}

TEST(AdventureMapMarkers, ThePillDropsItsUnitForAnIconAndLocksShowTheLock) {
    struct Row {
        const char *text, *state, *shown;
        am::PillIcon icon;
    };
    // A unit is dropped only when a count stands before it: "1 QUILL" becomes "1" with the candle,
    // but a bare "QUILL" keeps its text and gets no icon. The state alone does not bring the lock
    // either, since "0/3 TICKET" in a locked state still shows the ticket.
    const Row rows[] = {
        {"1 QUILL", "current", "1", am::PillIcon::Candle},
        {"2/3 TICKET", "current", "2/3", am::PillIcon::Ticket},
        {"0/3 TICKET", "locked", "0/3", am::PillIcon::Ticket},
        {"LOCKED", "locked", "LOCKED", am::PillIcon::Lock},
        {"4/9", "current", "4/9", am::PillIcon::None},
        {"CLEAR", "cleared", "CLEAR", am::PillIcon::None},
        {"QUILL", "current", "QUILL", am::PillIcon::None},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const am::Pill pill = am::pill_of(row.text, row.state);
        EXPECT_EQ(pill.text, row.shown);
        EXPECT_EQ(pill.icon, row.icon);
    }
}

TEST(AdventureMapMarkers, DungeonAndWantedAccessLines) {
    struct Row {
        const char *name;
        // Holds the finished result, worked out while the table is built, so rows from
        // dungeon_access() and wanted_access() can share one loop.
        am::Access got;
        const char *text, *state;
        bool dot;
    };
    // An open dungeon stays "current" even with nothing left, and only the dot tells the two
    // apart: 2 of 3 has it, 0 of 3 does not. Lock labels come out in capitals, "Stage 30" as
    // "STAGE 30". A region with 5 of 5 done reads "CLEAR", and a closed one names its unlock stage
    // in place of the count.
    const Row rows[] = {
        {"an open dungeon with entries", am::dungeon_access(true, true, 2, 3, ""), "2/3 TICKET", "current",
         true},
        {"an open dungeon spent for the day", am::dungeon_access(true, true, 0, 3, ""), "0/3 TICKET",
         "current", false},
        {"a locked dungeon shows its lock label", am::dungeon_access(true, false, 0, 0, "Stage 30"),
         "STAGE 30", "locked", false},
        {"a mode that is no dungeon", am::dungeon_access(false, false, 0, 0, ""), "LOCKED", "locked", false},
        {"a cleared region", am::wanted_access(5, 5, true, 10), "CLEAR", "cleared", false},
        {"an open region", am::wanted_access(2, 5, true, 10), "2/5", "current", false},
        {"a closed region", am::wanted_access(0, 5, false, 40), "STAGE 40", "locked", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.got.text, row.text);
        EXPECT_EQ(row.got.state, row.state);
        EXPECT_EQ(row.got.dot, row.dot);
    }
}

TEST(AdventureMapInTheGame, RouteEightShowsTheHuntsTheDungeonsAndTheStory) {
    MapRun m;
    m.open();
    ASSERT_TRUE(m.run.visible("AdventureMapPrototype"));
    EXPECT_EQ(m.text("MapRegionTitleText"), "THE BOUNTY MARCH");
    EXPECT_TRUE(m.run.visible("MapTabAdventure"));
    EXPECT_TRUE(m.run.visible("MapTabDungeon"));
    EXPECT_TRUE(m.run.visible("MapRoad"));
    EXPECT_TRUE(m.run.visible("AdventureLegacyVault")) << "the sealed mine's door is the vault";
    EXPECT_EQ(m.run.find("MapChronicle"), nullptr) << "the chronicle's door is on the story tab";
    // Nine regions ship: one marker each, no more than there are places.
    for (int r = 0; r < 9; ++r)
        EXPECT_TRUE(m.run.visible("MapNode_wanted_" + std::to_string(r))) << r;
    // Markers count from 0, so this name would belong to a tenth region.
    EXPECT_EQ(m.run.find("MapNode_wanted_9"), nullptr);
    ASSERT_TRUE(m.run.visible("MapYouAreHere"));
    auto *first = m.run.find<am::Marker>("MapNode_wanted_0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->marker_state, "current");
    EXPECT_NE(m.under("MapNode_wanted_0", "MarkerProgress"), nullptr);
    EXPECT_GT(m.under<Label>("MapNode_wanted_0", "MarkerAccessText")->size().x, 0.0f)
        << "the pill shows its text";
    // The total is read from the marker's own progress bar, so the pill and the bar must agree
    // whatever the region holds: a bar with a maximum of 5 asks for "0/5". The zero is the new
    // game's progress.
    EXPECT_EQ(
        m.under<Label>("MapNode_wanted_0", "MarkerAccessText")->text(),
        "0/" + std::to_string(int(m.under<ProgressBar>("MapNode_wanted_0", "MarkerProgress")->max_value())));

    // The board shows the procedural land with its outline, the road glowing over it.
    Control *board = m.run.find("AdventureGeography");
    ASSERT_NE(board, nullptr);
    const Image adventure = m.run.shot("adventure_map_hunts");
    // Kept for the dungeon picture as well, so the later samples rely on the board staying in the
    // same place on both tabs.
    const Rect2 at = board->global_rect();
    // Both samples are taken at the left edge, halfway down. Three pixels in lies on the outline,
    // and one pixel in is still background, so the outline must be drawn slightly inside the
    // board's edge.
    EXPECT_TRUE(map_colour_near(adventure.get_pixel(int(at.left()) + 3, int(at.center().y)),
                                AdventureMapBoard::OUTLINE));
    EXPECT_TRUE(map_colour_near(adventure.get_pixel(int(at.left()) + 1, int(at.center().y)),
                                AdventureMapBoard::BACKGROUND));

    m.run.tap("MapTabDungeon");
    EXPECT_EQ(m.text("MapRegionTitleText"), "THE ASH DEEPS");
    for (const char *id : {"hollow_cave", "mourning_rift", "unslain_ember", "vigil_grove", "cinder_mine"})
        EXPECT_TRUE(m.run.visible(std::string("MapNode_") + id)) << id;
    // Asked with find(), so the hunts' markers and the ring must be out of the tree on this tab.
    EXPECT_EQ(m.run.find("MapNode_wanted_0"), nullptr);
    EXPECT_EQ(m.run.find("MapYouAreHere"), nullptr);
    auto *cave = m.run.find<am::Marker>("MapNode_hollow_cave");
    ASSERT_NE(cave, nullptr);
    EXPECT_EQ(cave->marker_state, "current");
    // The daily count comes from the game's own rules instead of a fixed number. Nothing is spent
    // in a new game, so what is left equals the total: 3 a day would read "3/3 TICKET".
    const int64_t a_day = dungeons::free_entries(m.run.game(), "hollow_cave");
    // MarkerAccessValue carries the full line with its unit. MarkerAccessText, which the
    // spent-dungeon test reads, has the shortened form from the pill.
    EXPECT_EQ(m.under<Label>("MapNode_hollow_cave", "MarkerAccessValue")->text(),
              std::to_string(a_day) + "/" + std::to_string(a_day) + " TICKET");
    EXPECT_NE(m.under("MapNode_hollow_cave", "RedDot"), nullptr);
    EXPECT_EQ(m.run.find<am::Marker>("MapNode_cinder_mine")->marker_state, "current");
    // The mine's line names a floor where the cave's line gives a daily count.
    EXPECT_EQ(m.under<Label>("MapNode_cinder_mine", "MarkerAccessValue")->text(), "FLOOR 1");
    const Image dungeon = m.run.shot("adventure_map_dungeons");
    // Here the two colours only have to differ. The second sample lies 20 pixels in from the top
    // left corner, past the outline.
    EXPECT_FALSE(dungeon.get_pixel(int(at.left()) + 3, int(at.center().y)) ==
                 dungeon.get_pixel(int(at.left()) + 20, int(at.top()) + 20))
        << "the outline stands apart from the land";

    // The toggle goes to the story and back to the hunts.
    m.run.tap("MapStory");
    EXPECT_EQ(m.text("MapRegionTitleText"), "THE BROKEN OATH");
    EXPECT_TRUE(m.run.visible("MapChronicle"));
    EXPECT_TRUE(m.run.visible("MapNode_oathbound_paths"));
    EXPECT_TRUE(m.run.visible("MapNode_oath_marrow"));
    EXPECT_EQ(m.run.find<Button>("MapTabAdventure")->accessible_description, "Selected")
        << "ADVENTURE is lit on the story tab";
    // The toggle names the place it leads to, so it reads HUNTS while the story is showing.
    EXPECT_EQ(m.run.find<Button>("MapStory")->text(), "HUNTS");
    m.run.tap("MapStory");
    EXPECT_EQ(m.text("MapRegionTitleText"), "THE BOUNTY MARCH");
}

TEST(AdventureMapInTheGame, AMarkerOpensItsDetailsAndBackToMapClosesThem) {
    MapRun m;
    m.open();
    m.run.tap("MapStory");
    // The story map opens the chapter's own window; the base map's panel is what any other mode gets.
    m.run.tap("MapNode_oathbound_paths");
    m.run.frames(2);
    EXPECT_TRUE(m.run.visible("StoryChapterEntry"));
    // The chapter's window is closed first, so the panel opened next is judged on its own.
    m.run.screen()._close_modal();
    auto *map = m.run.find<AdventureMap>("AdventureMapPrototype");
    ASSERT_NE(map, nullptr);
    // Naming the class in the call picks the base version of _details(), even though the map on
    // this route is the story map. The story tab is showing, so the first marker's place is
    // Oathbound Paths, the title expected below.
    map->AdventureMap::_details(map->markers().front()->place);
    m.run.frames(2);
    ASSERT_TRUE(m.run.visible("AdventureNodeDetails"));
    EXPECT_EQ(m.text("AdventureNodeDetailsTitle"), "Oathbound Paths");
    EXPECT_EQ(
        m.text("AdventureNodeDescription"),
        "Follow Nera and Osren through original regional stories. Battle clears and summon rewards will "
        "use a separate journal.");
    EXPECT_EQ(m.text("AdventureNodeLocked"), AdventureMap::LOCKED_LINE);
    m.run.shot("adventure_map_details");
    Control *panel = m.run.find("AdventureNodeDetails");
    EXPECT_GE(panel->global_rect().top(), 110.0f) << "a short panel sits below the top band";
    m.run.tap("CloseNodeDetails");
    m.run.frames(1);
    EXPECT_EQ(m.run.find("AdventureNodeDetails"), nullptr);
    EXPECT_TRUE(m.run.visible("AdventureMapPrototype"));

    // A dungeon marker opens the dungeon's lobby, a wanted one the lodge.
    m.run.tap("MapTabDungeon");
    m.run.tap("MapNode_mourning_rift");
    m.run.frames(2);
    EXPECT_TRUE(m.run.visible(dungeons_ui::WINDOW));
    m.run.screen()._close_modal();
    m.run.tap("MapTabAdventure");
    m.run.tap("MapNode_wanted_0");
    m.run.frames(2);
    EXPECT_TRUE(m.run.visible(wanted_ui::WINDOW));
}

TEST(AdventureMapInTheGame, ASpentDungeonKeepsItsCountWithoutTheDotAndYouAreHereMarksTheFirstRegion) {
    // At stage 1 no region is open, which is the case where the ring has to fall back on the first
    // marker although that marker is locked.
    MapRun m(1);
    GameState &game = m.run.game();
    m.open();
    auto *here = m.run.find("MapYouAreHere");
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(m.run.find<am::Marker>("MapNode_wanted_0")->accessible_description, "You are here")
        << "with no region open the ring marks the first";
    EXPECT_EQ(m.run.find<am::Marker>("MapNode_wanted_0")->marker_state, "locked");

    // Raised while the map is open. The tap on the dungeon tab below has to pick up both this and
    // the spent entries.
    m.run.game().state()["highest_stage"] = 200;
    // The view is taken into a local record, changed there and put back whole under the dungeons'
    // key. Without that last store the game would never see the spent entries.
    Dict r = dungeons::view(game.state());
    // Sets today's use to the full free count, so nothing is left: with 3 free entries, used is 3
    // and the pill reads "0/3".
    json::rec_mut(r, "entries")["hollow_cave"] =
        Dict{{"day", dungeons::today(game)}, {"used", dungeons::free_entries(game, "hollow_cave")}};
    game.state()[dungeons::KEY] = std::move(r);
    m.run.tap("MapTabDungeon");
    auto *cave = m.run.find<am::Marker>("MapNode_hollow_cave");
    ASSERT_NE(cave, nullptr);
    EXPECT_EQ(cave->marker_state, "current");
    EXPECT_EQ(m.under<Label>("MapNode_hollow_cave", "MarkerAccessText")->text(),
              "0/" + std::to_string(dungeons::free_entries(game, "hollow_cave")));
    // The marker was proved to exist above, so null here can only mean that it has no dot.
    EXPECT_EQ(m.under("MapNode_hollow_cave", "RedDot"), nullptr);
}

TEST(AdventureMapInTheGame, TheBattleBehindTheMapRedrawsAtMostFourTimesASecond) {
    MapRun m;
    m.open();
    BattleView *view = m.run.screen().battle_view();
    ASSERT_NE(view, nullptr);
    m.run.frames(2);
    EXPECT_EQ(view->covered_hz, 4.0);
    const uint64_t before = view->picture_version();
    m.run.frames(60);
    // Without the cap, sixty frames could bring far more redraws. If they span about a second,
    // four are due, and the limit of five leaves one to spare for where the count begins.
    EXPECT_LE(view->picture_version() - before, 5u);
    m.run.tap("MapRoad");
    m.run.frames(3);
    EXPECT_FALSE(m.run.visible("AdventureMapPrototype"));
    EXPECT_EQ(m.run.screen().page_index(), 0);
    // Zero is the value of a view that nothing covers, so leaving the map must also lift the
    // limit.
    EXPECT_EQ(view->covered_hz, 0.0);
}

TEST(AdventureMapInTheGame, AHeldMapKeepsTheWorldStillAndGivesItBackWithItsPauseFlag) {
    MapRun m;
    m.open();
    auto *map = m.run.find<AdventureMap>("AdventureMapPrototype");
    ASSERT_NE(map, nullptr);
    GameState &game = m.run.game();
    MainScreen &host = m.run.screen();
    // The return value tells whether the map took the notice for itself. False passes it on to the
    // host, yet the map still marks itself suspended.
    EXPECT_FALSE(map->handle_notification(Notice::AppPaused)) << "an idle map leaves the pause to the host";
    EXPECT_TRUE(map->_suspended);
    map->handle_notification(Notice::AppResumed);

    // The argument is the pause flag that the end of the hold will put back: false here, true in
    // the last part of the test.
    map->_hold(false);
    ASSERT_TRUE(world_hold::held(&host));
    // Pausing during the hold makes the later check mean something, since the flag now has to be
    // changed back to false on release.
    game.pause();
    const double at = game.combat().elapsed;
    m.run.frames(10);
    // Compared exactly, because even one frame of combat time would show that the world still
    // runs.
    EXPECT_EQ(game.combat().elapsed, at) << "the host's frame work stops while the map holds";
    // While it holds, the map answers these notices itself, and a resume clears its suspended mark
    // after either of them.
    for (Notice n : {Notice::AppPaused, Notice::FocusOut}) {
        EXPECT_TRUE(map->handle_notification(n));
        EXPECT_TRUE(map->_suspended);
        EXPECT_TRUE(map->handle_notification(Notice::AppResumed));
        EXPECT_FALSE(map->_suspended);
    }
    // Holding does not make the map claim the back request.
    EXPECT_FALSE(map->handle_notification(Notice::BackRequest));

    map->_release();
    EXPECT_FALSE(world_hold::held(&host));
    EXPECT_FALSE(game.combat().paused) << "the flag from before the hold is back";
    m.run.frames(10);
    EXPECT_GT(game.combat().elapsed, at);

    // A map taken off the host while it holds gives the world back, its earlier pause kept.
    map->_hold(true);
    // No _release() is called here, so closing alone must end the hold and restore the flag given
    // to _hold(), which is true this time.
    map->close();
    m.run.frames(2);
    EXPECT_FALSE(world_hold::held(&host));
    EXPECT_TRUE(game.combat().paused);
}

TEST(AdventureMapInTheGame, OnlyTheFirstNineOfMoreWantedRegionsGetMarkers) {
    // The shipped regions and two more that open at once: neither gets a marker, nor the ring.
    Scratch pack;
    // The path listed is that of the one file this test writes itself, further down.
    mirror_pack(DRAVIK_PACK_DIR, pack.path, {"data/adventure/wanted_v1.json"});
    Dict doc = boost::json::parse(read_file(fs::path(DRAVIK_PACK_DIR) / "data/adventure/wanted_v1.json"))
                   .as_object();
    // A reference into doc, so the regions added here are part of what is serialized below.
    List &regions = doc["regions"].as_array();
    for (int extra = 0; extra < 2; ++extra) {
        // Copied out of the list before the push_back, which may move the list's elements.
        Dict region = regions.front().as_object();
        region["name"] = "Far Region " + std::to_string(extra);
        // With the player at stage 1 the two extra regions are open while the first shipped one is
        // still locked. The ring would go to one of them if regions past the ninth were counted.
        region["unlock_stage"] = 1;
        regions.push_back(region);
    }
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the game below reads it.
    std::ofstream(pack.path / "data/adventure/wanted_v1.json") << boost::json::serialize(doc);
    Scratch data;
    // Built directly, because MapRun passes no pack folder and this run needs the altered one.
    GameRun run(data.str(), pack.str());
    create(run);
    run.game().state()["highest_stage"] = 1;
    run.frames(2);
    run.screen()._navigate(AdventureStoryMap::ROUTE);
    run.frames(3);
    for (int r = 0; r < 9; ++r)
        EXPECT_NE(run.find("MapNode_wanted_" + std::to_string(r)), nullptr) << r;
    EXPECT_EQ(run.find("MapNode_wanted_9"), nullptr);
    EXPECT_EQ(run.find("MapNode_wanted_10"), nullptr);
    EXPECT_EQ(run.find<am::Marker>("MapNode_wanted_0")->accessible_description, "You are here")
        << "the open regions past the ninth are not on the map";
}
