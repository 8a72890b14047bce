// The story map behind the Map button, in a headless run of the game: it opens on the hunts, parks
// when the player leaves and comes back unbuilt unless what it shows changed, answers the system
// notifications in the order the player expects, and carries the candle stock, the oath chips and
// markers and the hub's doors by the server's features.

#include "adventure/adventure_runtime.h"
#include "adventure/adventure_schema.h"
#include "engine/containers.h"
#include "engine/image.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/adventure/adventure_map.h"
#include "screens/adventure/adventure_story_map.h"
#include "shell/main_screen.h"
#include "shop/dungeon_keys.h"
#include "trials/dungeons.h"
#include "ui/active_game_modal.h"

#include <gtest/gtest.h>

#include <set>

using namespace game_run;
namespace am = adventure_map;

namespace {

// A created game at stage 200 and level 40, with helpers that reach the map in two ways: route()
// calls the host's navigation, and press_dock() goes through the dock button's own signal.
struct HubRun {
    HubRun() : run(data.str()) {
        create(run);
        run.game().state()["highest_stage"] = 200;
        run.game().state()["level"] = 40;
        run.game().recalculate();
        run.frames(2);
    }
    MainScreen &host() { return run.screen(); }
    // Looked up anew on each call, and null while no map is on the host, which includes a parked
    // one. Tests that follow a map through parking keep their own reference.
    AdventureStoryMap *map() { return AdventureStoryMap::on(host()); }
    void route(int r) {
        host()._navigate(r);
        run.frames(3);
    }
    // Finds the button by its page_id and emits its signal instead of tapping a position, so
    // whatever the map has hooked onto the dock runs as well as the host's own handler.
    void press_dock(int route) {
        for (Node *child : run.find("NavigationBar")->children())
            if (auto *b = dynamic_cast<Button *>(child); b && json::whole(b->get_meta("page_id")) == route)
                b->pressed.emit();
        run.frames(3);
    }
    // Null when no button in the dock carries this route.
    Button *dock(int route) {
        for (Node *child : run.find("NavigationBar")->children())
            if (auto *b = dynamic_cast<Button *>(child); b && json::whole(b->get_meta("page_id")) == route)
                return b;
        return nullptr;
    }
    // Names come in child order, so a comparison checks the order of the doors as well as which
    // ones are there.
    std::vector<std::string> doors() {
        std::vector<std::string> out;
        for (Node *d : run.find("MapCornerButtons")->children())
            out.push_back(d->name());
        return out;
    }
    // Gives a reference into the live state, so writes through it change the running game. An
    // entry that is not an object yet is first replaced by the schema's empty record, as
    // as_object() would throw on it. The map on screen keeps what it has drawn until _map() is
    // called.
    Dict &record() {
        Value &v = run.game().state()["adventure"];
        if (!v.is_object())
            v = adventure_schema::empty();
        return v.as_object();
    }
    std::string text(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : "<none>";
    }
    // Must stay above run, whose constructor takes this folder's path.
    Scratch data;
    GameRun run;
};

} // namespace

TEST(StoryMapHub, TheMapRouteParksAndReattachesTheSameMapRebuildingOnlyWhatChanged) {
    HubRun h;
    h.route(AdventureStoryMap::ROUTE);
    AdventureStoryMap *map = h.map();
    ASSERT_NE(map, nullptr);
    // Does not keep the map alive: get() turns null once the node is freed. That is how the test
    // tells a parked map from a deleted one.
    NodeRef first(map);
    EXPECT_TRUE(h.run.visible("AdventureMapPrototype"));
    const Image hub = h.run.shot("story_map_hub");
    for (const char *part : {"AdventureLegacyVault", "AdventureStock_glow", "AdventureGeography"}) {
        ASSERT_TRUE(h.run.visible(part)) << part;
        // A blank area would have very few colours, so more than four in the part's rectangle
        // shows that something was really drawn there.
        EXPECT_GT(shot_colours(hub, h.run.find<Control>(part)->global_rect()), 4u) << part << " is drawn";
    }
    ActiveGameModal *modal = h.run.app().tree().service<ActiveGameModal>();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->overlay.get(), map) << "the open map is the top modal";
    // Leaves the map on another tab than the one it opens on, so coming back needs exactly one
    // build. The count is taken after this tap.
    h.run.tap("MapTabDungeon");
    const int builds = map->builds();

    // A Map press while the map is open parks it; the next one brings it back unbuilt, on the hunts.
    h.press_dock(AdventureStoryMap::ROUTE);
    EXPECT_EQ(h.map(), nullptr);
    ASSERT_NE(first.get(), nullptr) << "parked, not freed";
    EXPECT_TRUE(first.as<AdventureStoryMap>()->parked());
    EXPECT_EQ(h.run.find("AdventureMapPrototype"), nullptr);
    EXPECT_NE(modal->overlay.get(), map) << "a parked map is no modal";
    h.route(AdventureStoryMap::ROUTE);
    // Proves it is the same object, so the raw pointer read below is still good.
    ASSERT_EQ(h.map(), first.as<AdventureStoryMap>());
    EXPECT_EQ(map->builds(), builds + 1) << "left on the dungeons, it is built once again for the hunts";
    EXPECT_TRUE(h.run.visible("MapNode_wanted_0"));
    auto *scroll = h.run.find<ScrollContainer>("AdventureMapScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->scroll_vertical(), 0.0f);

    h.route(0);
    EXPECT_TRUE(first.as<AdventureStoryMap>()->parked()) << "another route parks it too";
    h.route(AdventureStoryMap::ROUTE);
    // This time the map was parked on the hunts with nothing changed, so the count stays where the
    // last return left it.
    EXPECT_EQ(map->builds(), builds + 1) << "nothing changed: put back as it was";

    // A dungeon spent meanwhile: the same map is built again.
    h.route(0);
    GameState &game = h.run.game();
    Dict r = dungeons::view(game.state());
    // One used entry changes what the cave's marker shows, and that is enough to make the parked
    // map out of date.
    json::rec_mut(r, "entries")["hollow_cave"] = Dict{{"day", dungeons::today(game)}, {"used", 1}};
    game.state()[dungeons::KEY] = std::move(r);
    h.route(AdventureStoryMap::ROUTE);
    EXPECT_EQ(h.map(), first.as<AdventureStoryMap>());
    EXPECT_EQ(map->builds(), builds + 2);

    // A second parked map frees the first.
    h.route(0);
    // open() makes a new map even though one is parked. Once the new one leaves too, it takes the
    // single parking place and the older map is freed.
    AdventureStoryMap *second = AdventureStoryMap::open(h.host());
    ASSERT_NE(second, first.as<AdventureStoryMap>());
    NodeRef other(second);
    second->leave();
    h.run.frames(2);
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_NE(other.get(), nullptr);
}

// The board's scroll takes the board's place in its column: under the tabs on the map, and at any
// place in a column of four.
TEST(StoryMapHub, TheScrollTakesTheBoardsPlaceInItsColumn) {
    HubRun h;
    h.route(AdventureStoryMap::ROUTE);
    // Each tab is checked, since a tab change builds the board again and the wrapping has to be
    // right every time.
    for (const char *tab : {"MapTabAdventure", "MapTabDungeon"}) {
        h.run.tap(tab);
        auto *scroll = h.run.find<ScrollContainer>("AdventureMapScroll");
        ASSERT_NE(scroll, nullptr) << tab;
        ASSERT_NE(h.run.find("MapTabs"), nullptr);
        EXPECT_EQ(scroll->parent(), h.run.find("AdventureMapColumn")) << tab;
        EXPECT_EQ(h.run.find("MapTabs")->parent(), scroll->parent()) << tab;
        EXPECT_EQ(h.run.find("MapTabs")->index(), 0) << tab;
        EXPECT_EQ(scroll->index(), 1) << tab << ": the board's place, not above the tabs";
        EXPECT_EQ(h.run.find("AdventureMapArea")->parent(), scroll) << tab;
    }

    for (int place : {0, 1, 2, 3}) {
        // A fresh column for each position, because the call rearranges the one it is given.
        VBoxContainer column("Column");
        Control *area = nullptr;
        for (int i = 0; i < 4; ++i) {
            // Each sibling is named after its index, so one that has moved shows up later. With
            // place 1 the column starts as Other0, Area, Other2, Other3 and must end as Other0,
            // the scroll, Other2, Other3.
            auto *c = column.make_child<Control>(i == place ? "Area" : "Other" + std::to_string(i));
            area = i == place ? c : area;
        }
        ScrollContainer *scroll = AdventureStoryMap::scroll_in_place(*area);
        ASSERT_NE(scroll, nullptr) << place;
        EXPECT_EQ(scroll->parent(), &column) << place;
        EXPECT_EQ(scroll->index(), place);
        // The scroll replaces the area one for one: the area moves inside it, so the column still
        // has four children.
        EXPECT_EQ(column.child_count(), 4) << place;
        EXPECT_EQ(area->parent(), scroll) << place;
        for (int i = 0; i < 4; ++i) {
            if (i != place) {
                EXPECT_EQ(column.child(i)->name(), "Other" + std::to_string(i)) << place;
            }
        }
    }
    Control alone("Alone");
    EXPECT_EQ(AdventureStoryMap::scroll_in_place(alone), nullptr) << "no column, nothing to wrap";
}

TEST(StoryMapHub, TheDockHooksGoWithTheMapAndOnlyAnIdleMapLeaves) {
    HubRun h;
    h.route(AdventureStoryMap::ROUTE);
    NodeRef map(h.map());
    ASSERT_NE(map.get(), nullptr);
    // Held by a fight, a dock press changes nothing.
    h.map()->_hold(false);
    h.press_dock(1);
    EXPECT_EQ(h.map(), map.as<AdventureStoryMap>());
    // The hold has to end first, as the next step expects the map to leave.
    h.map()->_release();
    // Freed by the back request, its hooks go with it: a later press reaches only the host.
    h.run.back();
    h.run.frames(2);
    // The back request frees the map, where a dock press or another route only parks it.
    EXPECT_EQ(map.get(), nullptr);
    // If a hook had outlived the map, this press would call into a freed node.
    h.press_dock(1);
    EXPECT_EQ(h.host().page_index(), 1);
}

TEST(StoryMapHub, TheDockShowsTheMapSelectedWhileItIsOpenAndThePageUnderItStaysReachable) {
    HubRun h;
    // Starts from page 1, so there is a page under the map whose dock button can be followed
    // through every step.
    h.route(1);
    ASSERT_TRUE(h.dock(1)->disabled()) << "the open page's button is dimmed";
    h.route(AdventureStoryMap::ROUTE);
    ASSERT_NE(h.map(), nullptr);
    Button *map_button = h.dock(AdventureStoryMap::ROUTE);
    EXPECT_TRUE(map_button->is_pressed());
    EXPECT_FALSE(map_button->disabled()) << "a press on it must still park the map";
    EXPECT_FALSE(h.dock(1)->disabled()) << "the page under the map is one press away";
    // Gives the layout time to settle before the rectangles are read.
    h.run.frames(2);
    const Rect2 shown = h.map()->global_rect();
    // The map fills the space between the header and the dock with a gap of 4 at each end,
    // compared exactly.
    EXPECT_EQ(shown.top(), h.run.find<Control>("CompactPlayerHeader")->global_rect().bottom() + 4);
    EXPECT_EQ(shown.bottom(), h.run.find<Control>("NavigationBar")->global_rect().top() - 4);

    // Parked by its own button, then left for the page under it: each time the page shows selected.
    h.press_dock(AdventureStoryMap::ROUTE);
    EXPECT_EQ(h.map(), nullptr);
    EXPECT_FALSE(map_button->is_pressed());
    EXPECT_TRUE(h.dock(1)->disabled());
    h.route(AdventureStoryMap::ROUTE);
    EXPECT_TRUE(map_button->is_pressed());
    // One press both parks the map and lands on the page, although that page was already the one
    // beneath it.
    h.press_dock(1);
    EXPECT_EQ(h.map(), nullptr);
    EXPECT_EQ(h.host().page_index(), 1);
    EXPECT_FALSE(map_button->is_pressed());
    EXPECT_TRUE(h.dock(1)->disabled());
}

TEST(StoryMapHub, TheBackRequestClosesTheWindowThenThePanelThenTheMap) {
    HubRun h;
    h.route(AdventureStoryMap::ROUTE);
    NodeRef map(h.map());
    h.map()->_panel("A PANEL");
    h.run.frames(2);
    ASSERT_TRUE(h.run.visible("AdventureNodeDetails"));
    // Opened after the panel, so three layers are up: the host's window, the map's panel and the
    // map itself. Each back request below may close only the topmost one left.
    h.host()._modal("A WINDOW");
    h.run.frames(1);
    ASSERT_NE(h.host().overlay(), nullptr);

    h.run.back();
    EXPECT_EQ(h.host().overlay(), nullptr) << "the window first";
    EXPECT_TRUE(h.run.visible("AdventureNodeDetails"));
    h.run.back();
    EXPECT_EQ(h.run.find("AdventureNodeDetails"), nullptr) << "then the panel";
    EXPECT_NE(map.get(), nullptr);
    h.run.back();
    h.run.frames(1);
    EXPECT_EQ(map.get(), nullptr) << "then the map, freed";
    // The last request was spent on the map and must not also reach the point where the game asks
    // to quit.
    EXPECT_FALSE(h.run.app().tree().quit_requested());
}

TEST(StoryMapHub, ThePauseIsTheHostsUnlessTheMapHoldsAndAResumeRebuildsAnIdleMap) {
    HubRun h;
    h.route(AdventureStoryMap::ROUTE);
    AdventureStoryMap *map = h.map();
    EXPECT_FALSE(map->handle_notification(Notice::AppPaused));
    EXPECT_TRUE(map->_suspended);
    // Counted after the pause, so a build made by the pause itself would not be taken for the one
    // that follows the resume.
    const int builds = map->builds();
    EXPECT_FALSE(map->handle_notification(Notice::AppResumed));
    h.run.frames(1);
    // The rebuild is put off: nothing after the first frame, then exactly one within the next two.
    EXPECT_EQ(map->builds(), builds);
    h.run.frames(2);
    EXPECT_EQ(map->builds(), builds + 1) << "two frames after the return";
}

TEST(StoryMapHub, TheCornerDoorsFollowTheServersFeatures) {
    struct Row {
        const char *name;
        std::set<std::string> on;
        std::vector<std::string> doors;
    };
    // The road's place depends on the boss. With the world boss on, the road comes last, as in
    // vault, boss, road. Without it, the road moves up to second place and the arena and guild
    // follow it.
    const Row rows[] = {
        {"offline", {}, {"AdventureLegacyVault", "MapRoad"}},
        {"every feature",
         {"world_boss", "arena", "guild"},
         {"AdventureLegacyVault", "AdventureWorldBoss", "AdventureArena", "AdventureGuild", "MapRoad"}},
        {"no world boss",
         {"arena", "guild"},
         {"AdventureLegacyVault", "MapRoad", "AdventureArena", "AdventureGuild"}},
        {"the boss alone", {"world_boss"}, {"AdventureLegacyVault", "AdventureWorldBoss", "MapRoad"}},
    };
    HubRun h;
    h.route(AdventureStoryMap::ROUTE);
    AdventureStoryMap *map = h.map();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::set<std::string> on = row.on;
        // The set is captured by value, so the hook stays valid after this pass of the loop. The
        // key is turned into a string because a plain std::set of strings cannot be searched with
        // a string_view.
        map->door_flag = [on](std::string_view key) { return on.count(std::string(key)) > 0; };
        // The corner doors are the same on both of these tabs, so each row is checked twice.
        for (const char *tab : {"adventure", "dungeon"}) {
            map->set_tab(tab);
            h.run.frames(1);
            EXPECT_EQ(h.doors(), row.doors) << tab;
        }
        map->set_tab("story");
        h.run.frames(1);
        // Expected for every row, so no feature may add a door to the story tab.
        EXPECT_EQ(h.doors(), (std::vector<std::string>{"AdventureLegacyVault", "MapChronicle", "MapRoad"}))
            << "the story tab keeps the vault, the chronicle and the road";
    }
}

TEST(StoryMapHub, TheStockShowsGlowAlwaysAndTheOtherCandlesOnlyWhenBanked) {
    HubRun h;
    h.route(AdventureStoryMap::ROUTE);
    ASSERT_TRUE(h.run.visible("AdventureEntryStock"));
    EXPECT_TRUE(h.run.visible("AdventureStock_glow"));
    EXPECT_EQ(h.run.find("AdventureStock_violet"), nullptr);
    EXPECT_EQ(h.run.find("AdventureStock_verdigris"), nullptr);
    Button *glow = h.run.find<Button>("AdventureStock_glow");
    // The glow tile is there with a stock of 0, and its tooltip keeps the banked candles apart
    // from the daily free entries.
    EXPECT_EQ(glow->tooltip, "Ash Candle: 0. Banked stock; daily free mode quotas are separate.");

    // Verdigris is stored with an explicit 0, which shows that a tile needs a positive amount and
    // not just an entry in the record.
    h.record()["stock"] = Dict{{"glow", 3}, {"violet", 2}, {"verdigris", 0}};
    // The record was written directly, so the map has to be built again before its tiles can show
    // the new amounts.
    h.map()->_map();
    h.run.frames(1);
    EXPECT_TRUE(h.run.visible("AdventureStock_violet"));
    EXPECT_EQ(h.run.find("AdventureStock_verdigris"), nullptr);
    auto *amount = dynamic_cast<Label *>(h.run.find("AdventureStock_glow")->find("HelpTileAmount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), "3");
}

TEST(StoryMapHub, TheOathChipsOfferTheCandleBackOrTheClaim) {
    HubRun h;
    GameState &game = h.run.game();
    // The first chapter opens once world Stage 3 is cleared, so these clears let the attempt below
    // begin.
    game.state()["first_clears"] = List{1, 2, 3};
    dungeon_keys::add(game.state(), "glow", 3);
    {
        // The app stopped during a first attempt: its candle is reserved and the run saved active.
        AdventureRuntime runtime(game, "oath_01");
        // begin() reserves one candle under the quote. The runtime then goes out of scope without
        // finishing, and the active run stays behind in the state.
        ASSERT_TRUE(json::flag(runtime.begin(game, runtime.quote(game)), "ok"));
    }
    h.route(AdventureStoryMap::ROUTE);
    ASSERT_TRUE(h.run.visible("RecoverAdventureStory"));
    EXPECT_EQ(h.run.find("ClaimAdventureStory"), nullptr);
    // Three were added and one is reserved, so two are left until the player recovers it.
    EXPECT_EQ(dungeon_keys::count(game.state().view(), "glow"), 2);
    h.run.tap("RecoverAdventureStory");
    h.run.frames(1);
    EXPECT_EQ(dungeon_keys::count(game.state().view(), "glow"), 3) << "the candle is back";
    EXPECT_EQ(h.run.find("RecoverAdventureStory"), nullptr);
    EXPECT_EQ(h.run.find("AdventureActionHeld"), nullptr);

    struct Row {
        int64_t escrow;
        const char *chip;
    };
    // The reward follows the escrow: 1 candle gives 50 * 1 = 50 diamond and a claim chip that
    // names it, while 0 gives no diamond and the chip only offers to continue.
    for (const Row row : {Row{1, "CLAIM 50 DIAMOND"}, Row{0, "CONTINUE"}}) {
        SCOPED_TRACE(row.chip);
        // Builds by hand the record of a win that waits to be claimed. The pending id equals seq,
        // both days are today, glow_spent matches the escrow and active is emptied, so the pieces
        // agree with each other and no running attempt is left to recover.
        Dict &d = h.record();
        const int64_t today = AdventureRuntime(game).day();
        d["day"] = today;
        d["seq"] = 2;
        d["revision"] = 5;
        d["glow_spent"] = row.escrow;
        d["story"] = List{"oath_01"};
        d["active"] = Dict{};
        d["pending"] = Dict{{"id", 2},
                            {"node", "oath_01"},
                            {"day", today},
                            {"escrow", row.escrow},
                            {"rule", "full_map_draft2"},
                            {"fingerprint", "f"},
                            {"outcome", "won"},
                            {"diamond", 50 * row.escrow}};
        // Builds the map from the record just written. The same button name serves both rows, so
        // the text is what tells them apart.
        h.map()->_map();
        h.run.frames(1);
        ASSERT_TRUE(h.run.visible("ClaimAdventureStory"));
        EXPECT_EQ(h.run.find<Button>("ClaimAdventureStory")->text(), row.chip);
    }
}

TEST(StoryMapHub, ChapterMarkersReadTheirStateAndTheirUnlockLine) {
    HubRun h;
    GameState &game = h.run.game();
    game.state()["first_clears"] = List{1, 2, 3};
    h.route(AdventureStoryMap::ROUTE);
    h.run.tap("MapStory");
    auto *first = h.run.find<am::Marker>("MapNode_oathbound_paths");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->marker_state, "current");
    EXPECT_EQ(h.text("MarkerAccessValue"), "1 QUILL");
    EXPECT_EQ(first->accessible_name,
              "Broken Oath. First win: 50 Diamond. Reserves 1 Ash Candle, returned on a "
              "loss or on leaving.");
    // The second chapter waits for the first: locked, its line naming the first's title.
    const adventure_runtime::Chapter *one = adventure_runtime::chapter(h.host().db(), "oath_01");
    const adventure_runtime::Chapter *two = adventure_runtime::chapter(h.host().db(), "oath_02");
    const adventure_runtime::Chapter *three = adventure_runtime::chapter(h.host().db(), "oath_03");
    // Stops here if a chapter is missing, because all three are read through their pointers from
    // here on.
    ASSERT_TRUE(one && two && three);
    // The marker's name is made from the chapter's own map node, so the test does not spell out
    // the second chapter's id.
    auto *crossing = h.run.find<am::Marker>("MapNode_" + two->map_node);
    ASSERT_NE(crossing, nullptr);
    EXPECT_EQ(crossing->marker_state, "locked");
    EXPECT_EQ(crossing->title_text, two->map_title);
    // The line names two conditions: the title of the chapter before and a world stage. The third
    // chapter below follows the same pattern with Stage 20.
    EXPECT_EQ(crossing->tooltip, "Complete " + one->title + " and defeat world Stage 5.");
    EXPECT_EQ(AdventureStoryMap::_unlock_line(h.host().db(), *three),
              "Complete " + two->title + " and defeat world Stage 20.");
    // The first chapter has none before it, so its line asks only for the stage.
    EXPECT_EQ(AdventureStoryMap::_unlock_line(h.host().db(), *one), "Clear world Stage 3 to open this oath.");

    // Won, the first reads CLEAR.
    Dict &d = h.record();
    // The story list holds the chapters already won, so this entry alone turns the first marker to
    // cleared.
    d["story"] = List{"oath_01"};
    h.map()->_map();
    h.run.frames(1);
    EXPECT_EQ(h.run.find<am::Marker>("MapNode_oathbound_paths")->marker_state, "cleared");
    // Winning the first chapter meets only half of the condition. The clears stop at stage 3, and
    // although highest_stage is 200 in this run, that does not open the gate.
    EXPECT_EQ(h.run.find<am::Marker>("MapNode_" + two->map_node)->marker_state, "locked")
        << "its own gate, stage 5, is not cleared";
}
