// The dungeon lobby in a headless run of the game: opened from the Map route, entered with its
// plate, the run shown on the battle page, and the lobby back after the result's reveal; a locked
// lobby and the remembered picks.

#include "combat/combat_state.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/trials/dungeons_ui.h"
#include "shell/main_screen.h"
#include "support/offer_state.h"
#include "support/screen_probe.h"
#include "trials/dungeons.h"

#include <gtest/gtest.h>

#include <functional>

using namespace game_run;

namespace {

// A started game far enough along for every dungeon.
struct LobbyRun {
    // The hero must be created before the state is raised, since there is no game to change until
    // then. recalculate() follows the raw edits so that values worked out from them catch up, and
    // the frames let the screen do the same.
    LobbyRun() : run(data.str()) {
        create(run);
        // Both numbers are far above the gates used here: Mourning Rift, for one, asks for level
        // 20 and stage 50.
        run.game().state()["highest_stage"] = 200;
        run.game().state()["level"] = 40;
        run.game().recalculate();
        run.frames(2);
    }
    MainScreen &host() { return run.screen(); }
    Button *button(std::string_view name) { return run.find<Button>(name); }
    // A missing label and an empty one both read as "", so a check against real text fails for
    // either.
    std::string label_text(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : std::string();
    }
    Scratch data;
    GameRun run;
};

// A button may carry its words itself or in a label placed on it. Its own text wins, then the
// first label among its direct children; deeper ones are not searched. A null button gives "".
std::string caption(Button *b) {
    if (!b)
        return "";
    if (!b->text().empty())
        return b->text();
    for (Node *n : b->children())
        if (auto *l = dynamic_cast<Label *>(n))
            return l->text();
    return "";
}

// Whether a visible label under `node` reads `text`.
bool shows_text(Node &node, const std::string &text) {
    // The whole text must match, so "DEPTH 1" is not found in "DEPTH 10". A label that is hidden
    // does not count, but the search still goes on below it.
    if (auto *l = dynamic_cast<Label *>(&node); l && l->text() == text && l->is_visible_in_tree())
        return true;
    for (Node *child : node.children())
        if (shows_text(*child, text))
            return true;
    return false;
}

// The host's maps that are not on their way out.
std::vector<AdventureStoryMap *> maps_on(MainScreen &host) {
    // A node queued for freeing can still be among the host's children for a while, so it is left
    // out. Hidden maps are counted, which a check of visibility alone would miss.
    std::vector<AdventureStoryMap *> out;
    for (Node *child : host.children())
        if (auto *map = dynamic_cast<AdventureStoryMap *>(child); map && !map->queued_for_freeing())
            out.push_back(map);
    return out;
}

} // namespace

TEST(DungeonLobbyInTheGame, TheMapOpensTheLobbyAndTheLobbyEntersARunAndComesBack) {
    LobbyRun l;
    l.host()._navigate(8);
    l.run.frames(3);
    ASSERT_TRUE(l.run.visible("AdventureMapPrototype"));
    l.run.tap("MapTabDungeon");
    EXPECT_TRUE(l.run.visible("MapNode_mourning_rift"));
    // The dungeon tab must not offer the world boss, so its node has to be absent, not just
    // hidden.
    EXPECT_EQ(l.run.find("MapNode_world_boss"), nullptr);
    l.run.tap("MapNode_hollow_cave");
    l.run.frames(2);
    ASSERT_TRUE(l.run.visible(dungeons_ui::WINDOW));
    for (const char *node :
         {"DungeonTop", "DungeonHelp", "DungeonPurpose", "DungeonScene", "DungeonCards", "DungeonDialCard",
          "DungeonDepth", "DungeonDepthPrev", "DungeonDepthNext", "DungeonDepthLabel", "DungeonInfoCard",
          "DungeonRewards", "DungeonInfo", "DungeonEnterCost", "DungeonKey", "DungeonActions", "DungeonEnter",
          "DungeonTools", "DungeonBattleSettings"}) {
        SCOPED_TRACE(node);
        EXPECT_NE(l.run.find(node), nullptr);
    }
    EXPECT_EQ(l.label_text("DungeonPurpose"), "Gives EXP to level up your hero.");
    EXPECT_EQ(l.run.find("DungeonMultiplier"), nullptr) << "the cave offers only X1";
    Button *plate = l.button("DungeonEnter");
    ASSERT_NE(plate, nullptr);
    EXPECT_FALSE(plate->disabled());

    l.run.tap("DungeonEnter");
    l.run.frames(2);
    GameState &game = l.run.game();
    EXPECT_EQ(game.combat().mode, FightMode::Dungeon);
    EXPECT_EQ(game.combat().dungeon.id, "hollow_cave");
    EXPECT_EQ(l.host().page_index(), 0);
    EXPECT_FALSE(l.run.visible(dungeons_ui::WINDOW));
    EXPECT_FALSE(l.run.visible("AdventureMapPrototype")) << "a run entered from the map closes it";
    // The check above would also pass for a map that was only hidden. Counting the host's maps
    // shows that none was kept.
    EXPECT_TRUE(maps_on(l.host()).empty()) << "and frees it rather than parking it";
    EXPECT_EQ(l.host().toast()->text(), "Hollow Cave opens.");
    l.run.frames(10);
    EXPECT_TRUE(shows_text(l.host(), "DEPTH 1")) << "the battle page's caption names the run's depth";

    // The fight is not played out: the hits are set by hand and the run is finished directly, so
    // the result does not hang on combat or on timing.
    game.combat().dungeon.hits = 30;
    dungeons::finish(game, false);
    l.run.frames(5);
    ASSERT_TRUE(l.run.visible("RewardReveal"));
    // The sheet takes two taps: one on the sheet itself, then one on its OK button. Only after the
    // second does the lobby return.
    l.run.tap("RewardReveal");
    l.run.tap("RevealOk");
    l.run.frames(2);
    EXPECT_TRUE(l.run.visible(dungeons_ui::WINDOW)) << "closing the reveal brings the lobby back";
}

TEST(DungeonLobbyInTheGame, ALockedLobbyShowsItsLockOnADisabledPlateAndNoEntryChips) {
    LobbyRun l;
    // Stage 10 is below the gate's 50, while level 40 already passes its 20, so the stage alone
    // keeps the rift locked.
    l.run.game().state()["highest_stage"] = 10;
    dungeons_ui::show(l.host(), "mourning_rift");
    l.run.frames(2);
    Button *plate = l.button("DungeonEnter");
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->disabled());
    EXPECT_EQ(l.run.find("DungeonEnterCost"), nullptr);
    EXPECT_EQ(l.run.find("DungeonKey"), nullptr);
    EXPECT_EQ(l.run.find("DungeonMultiplier"), nullptr);
    EXPECT_EQ(l.run.find("DungeonAdEntry"), nullptr);
    EXPECT_EQ(plate->tooltip, "Reach Lv. 20 and clear Stage 50 to open Mourning Rift.")
        << "the gate's own words";
    // Taken now because the plate must be compared in both states, and the lobby is rebuilt below.
    const Image locked = l.run.shot("dungeon_lobby_locked");

    l.run.game().state()["highest_stage"] = 200;
    // The state was changed behind the lobby's back, so the lobby is built again to read it. The
    // plate is then looked up anew, as the old pointer belongs to the locked lobby.
    dungeons_ui::_reopen(l.host(), "mourning_rift");
    l.run.frames(2);
    plate = l.button("DungeonEnter");
    ASSERT_NE(plate, nullptr);
    EXPECT_FALSE(plate->disabled());
    const Image open = l.run.shot("dungeon_lobby_open");
    // The plate is drawn lit once the rift opens; the dial and the candle chip are drawn at all.
    const Rect2 r = plate->global_rect();
    // The middle of the open plate is read at the same pixel in both shots. Enabling the button
    // without drawing it differently would fail here.
    const Vec2 at = r.position + r.size * 0.5f;
    EXPECT_NE(locked.get_pixel(int(at.x), int(at.y)), open.get_pixel(int(at.x), int(at.y)));
    for (const char *node : {"DungeonDepth", "DungeonKey"}) {
        SCOPED_TRACE(node);
        auto *c = l.run.find(node);
        ASSERT_NE(c, nullptr);
        const Rect2 box = c->global_rect();
        EXPECT_GT(box.size.x, 0.0f);
        EXPECT_TRUE(l.run.visible(node));
    }
}

TEST(DungeonLobbyInTheGame, PicksAreRememberedAndHeldToWhatIsOffered) {
    LobbyRun l;
    GameState &game = l.run.game();
    // Two free entries left and no candles: X3 is offered but cannot be paid.
    dungeons_ui::show(l.host(), "unslain_ember");
    l.run.frames(2);
    ASSERT_NE(l.run.find("DungeonMultiplier"), nullptr);
    Button *x3 = l.button("DungeonEnterX3");
    ASSERT_NE(x3, nullptr);
    // X3 needs three entries and only two are left, so it is shown but disabled. X2 uses exactly
    // those two and stays enabled.
    EXPECT_TRUE(x3->disabled());
    EXPECT_FALSE(l.button("DungeonEnterX2")->disabled());
    EXPECT_EQ(caption(l.button("DungeonMultX1")), "X1");

    // The ember pick stays between openings.
    l.run.tap("EmberReward_wyrm_cinder");
    l.run.frames(2);
    EXPECT_EQ(l.label_text("EmberRewardLine"), "WYRM CINDER");
    // The window is really closed and shown again, so the pick must be kept somewhere that
    // outlives it.
    l.host()._close_modal();
    dungeons_ui::show(l.host(), "unslain_ember");
    l.run.frames(2);
    EXPECT_EQ(l.label_text("EmberRewardLine"), "WYRM CINDER");

    // A pick at the deepest depth follows a newly opened one; a lower pick stays.
    Dict record = dungeons::view(game.state());
    // The record is edited here and then written back under its key; the lobby sees the new depth
    // only after that and a rebuild. The later steps reuse the same record in the same way.
    json::rec_mut(record, "levels")["unslain_ember"] = 5;
    game.state()[dungeons::KEY] = record;
    dungeons_ui::_reopen(l.host(), "unslain_ember");
    l.run.frames(2);
    // One step down and one up shows that both buttons work, and leaves the pick at 5, the deepest
    // depth open. That is the starting point the next step needs.
    l.run.tap("DungeonDepthPrev");
    l.run.frames(2);
    EXPECT_EQ(l.label_text("DungeonDepthLabel"), "4");
    l.run.tap("DungeonDepthNext");
    l.run.frames(2);
    EXPECT_EQ(l.label_text("DungeonDepthLabel"), "5");
    // The pick stood at the deepest depth, 5, so when 6 opens it moves along to 6.
    json::rec_mut(record, "levels")["unslain_ember"] = 6;
    game.state()[dungeons::KEY] = record;
    dungeons_ui::_reopen(l.host(), "unslain_ember");
    l.run.frames(2);
    EXPECT_EQ(l.label_text("DungeonDepthLabel"), "6");
    // Three taps with no extra frames asked for between them must each count: 6 to 5, 4 and then
    // 3.
    l.run.tap("DungeonDepthPrev");
    l.run.tap("DungeonDepthPrev");
    l.run.tap("DungeonDepthPrev");
    l.run.frames(2);
    EXPECT_EQ(l.label_text("DungeonDepthLabel"), "3");
    // Depth 7 opens while the pick is at 3, below the deepest, so it was a choice of the player's
    // and must not move.
    json::rec_mut(record, "levels")["unslain_ember"] = 7;
    game.state()[dungeons::KEY] = record;
    dungeons_ui::_reopen(l.host(), "unslain_ember");
    l.run.frames(2);
    EXPECT_EQ(l.label_text("DungeonDepthLabel"), "3");
}

TEST(DungeonLobbyInTheGame, TheLobbyWearsTheFlowFrameWithItsBackdropHidden) {
    LobbyRun l;
    dungeons_ui::show(l.host(), "hollow_cave");
    l.run.frames(2);
    PanelContainer *panel = l.host().modal_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->panel_style()->content_margins().left, 24.0f);
    EXPECT_EQ(panel->panel_style()->content_margins().top, 24.0f);
    // The backdrop picture is drawn only when packaged; drawn or not, it is never shown.
    if (auto *backdrop = dynamic_cast<CanvasItem *>(panel->find_child("LobbyBackdrop")))
        EXPECT_FALSE(backdrop->is_visible_in_tree());
    Label *title = l.host().modal_title_text();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "HOLLOW CAVE");
    EXPECT_EQ(title->autowrap(), TextWrap::None) << "the title shrinks to one line";
}

TEST(DungeonLobbyInTheGame, TheAdvertEntryToastsWhatTheGrantAnswers) {
    struct Case {
        const char *name;
        // Done to the saved entries after the button is shown and before the advert pays.
        std::function<void(GameState &)> meanwhile;
        const char *toast;
        // Whether the advert button is still offered afterwards. It is false in both cases: the
        // grant uses up the day's advert entry, or that entry was already gone.
        bool button_after;
    };
    const Case cases[] = {
        {"granted", [](GameState &) {}, "+1 entry", false},
        {"used up meanwhile",
         [](GameState &g) {
             // Only the advert count is changed; the day and the used free entries set up earlier
             // stay in the record that is written back.
             Dict r = dungeons::view(g.state());
             json::rec_mut(json::rec_mut(r, "entries"), "hollow_cave")["ad"] = 1;
             g.state()[dungeons::KEY] = std::move(r);
         },
         "No more today.", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LobbyRun l;
        GameState &game = l.run.game();
        // An owner of this offer gets the entry without watching an advert, so one tap leads
        // straight to the grant's answer.
        test_support::own_offer(game, "remove_ads");
        Dict r = dungeons::view(game.state());
        // All of today's free entries are marked as used, which is what makes the lobby offer the
        // advert entry. The record carries today's day so that the count applies to today.
        json::rec_mut(r, "entries")["hollow_cave"] =
            Dict{{"day", dungeons::today(game)}, {"used", dungeons::free_entries(game, "hollow_cave")}};
        game.state()[dungeons::KEY] = std::move(r);
        dungeons_ui::show(l.host(), "hollow_cave");
        l.run.frames(2);
        ASSERT_TRUE(l.run.visible("DungeonAdEntry"));
        // This runs after the button is on screen and before the tap, so in the second case the
        // button is out of date and the grant itself has to refuse.
        c.meanwhile(game);
        l.run.tap("DungeonAdEntry");
        l.run.frames(2);
        EXPECT_EQ(l.host().toast()->text(), c.toast);
        EXPECT_TRUE(l.run.visible(dungeons_ui::WINDOW)) << "the lobby is built again";
        EXPECT_EQ(l.run.find("DungeonAdEntry") != nullptr, c.button_after);
    }
}
