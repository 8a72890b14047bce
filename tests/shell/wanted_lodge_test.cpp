// The bounty lodge in a headless run of the game: the way in from the Map route, the hunt on the
// battle page with its captions, its result through the dungeon reveal, and the lodge's cards and
// foot in each status, probed by node and by pixel.

#include "combat/combat_state.h"
#include "economy/dungeon_keys.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "progression/dungeons.h"
#include "progression/wanted_hunts.h"
#include "shell/main_screen.h"
#include "ui/wanted_ui.h"

#include <gtest/gtest.h>

#include <functional>

using namespace game_run;

namespace {

// A started game with stage 60 reached and two Ash Candles.
struct LodgeRun {
    LodgeRun() : run(data.str()) {
        create(run);
        run.game().state()["highest_stage"] = 60;
        dungeon_keys::add(run.game(), "glow", 2);
        run.frames(2);
    }
    MainScreen &host() { return run.screen(); }
    std::string label_text(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : std::string();
    }
    Scratch data;
    GameRun run;
};

bool lodge_shows_text(Node &node, const std::string &text) {
    if (auto *l = dynamic_cast<Label *>(&node); l && l->text() == text && l->is_visible_in_tree())
        return true;
    for (Node *child : node.children())
        if (lodge_shows_text(*child, text))
            return true;
    return false;
}

// The shot's colour just inside the control's top left corner, and at its centre-left edge.
Color lodge_edge(const Image &shot, Control *c) {
    const Rect2 r = c->global_rect();
    return shot.get_pixel(int(r.position.x) + 1, int(r.position.y + r.size.y * 0.5f));
}
Color lodge_fill(const Image &shot, Control *c) {
    const Rect2 r = c->global_rect();
    return shot.get_pixel(int(r.position.x) + 6, int(r.position.y) + 6);
}

bool lodge_near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.05f && std::abs(a.g - b.g) < 0.05f && std::abs(a.b - b.b) < 0.05f;
}

} // namespace

TEST(WantedLodgeInTheGame, TheMapLeadsToTheLodgeWhoseHuntPlaysOnTheBattlePageAndEndsInTheReveal) {
    LodgeRun l;
    l.host()._navigate(8);
    l.run.frames(3);
    ASSERT_TRUE(l.run.visible("AdventureMapPrototype"));
    l.run.tap("MapNode_wanted_0");
    l.run.frames(2);
    ASSERT_TRUE(l.run.visible(wanted_ui::WINDOW));
    for (const char *node : {"WantedPoster", "WantedPortrait", "WantedTitle", "WantedStats",
                             "WantedRegionPlate", "WantedBounty", "WantedListTitle", "WantedHuntList",
                             "WantedSlip1", "WantedSlip4", "WantedNote", "WantedFoot", "WantedHunt"}) {
        SCOPED_TRACE(node);
        EXPECT_NE(l.run.find(node), nullptr);
    }
    EXPECT_EQ(l.label_text("WantedPosterTitle"), "WANTED");
    EXPECT_EQ(l.label_text("WantedPosterFoot"), "DEAD OR ASH");
    EXPECT_EQ(l.label_text("WantedTitle"), "Slay Crypt Sentry");
    EXPECT_EQ(l.label_text("WantedListTitle"), "Hunts [0/4]");
    EXPECT_EQ(l.run.find("WantedSlip5"), nullptr);

    l.run.tap("WantedHunt");
    l.run.frames(2);
    GameState &game = l.run.game();
    EXPECT_EQ(game.combat().mode, FightMode::Dungeon);
    EXPECT_EQ(game.combat().dungeon.kind, DungeonKind::Wanted);
    EXPECT_EQ(l.host().page_index(), 0);
    EXPECT_FALSE(l.run.visible(wanted_ui::WINDOW));
    EXPECT_FALSE(l.run.visible("AdventureMapPrototype")) << "a hunt started from the map closes it";
    EXPECT_EQ(l.host().toast()->text(), "Wanted: The Broken Belfry I.");
    l.run.frames(10);
    EXPECT_TRUE(lodge_shows_text(l.host(), "WANTED I · WAVE 1/1"));
    EXPECT_TRUE(lodge_shows_text(l.host(), "The Broken Belfry"));
    l.run.shot("wanted_hunt_wave");

    dungeons::finish(game, false);
    l.run.frames(5);
    ASSERT_TRUE(l.run.visible("RewardReveal"));
    l.run.shot("wanted_hunt_reveal");
    EXPECT_EQ(wanted_hunts::stock(game.state()), 2) << "the lost hunt's candle came back";
}

TEST(WantedLodgeInTheGame, TheFootFollowsTheStatusAndTheCardsShowTheirState) {
    struct Case {
        const char *name;
        std::function<void(LodgeRun &)> setup;
        int64_t region, quest;
        const char *shown;
        std::string text;
        bool button, enabled;
    } cases[] = {
        {"the next hunt", [](LodgeRun &) {}, 0, -1, nullptr, "", true, true},
        {"a won hunt", [](LodgeRun &) {}, 0, -1, "WantedClaimed", "REWARD CLAIMED", false, false},
        {"a hunt out of order", [](LodgeRun &) {}, 0, 3, "WantedReason", "Finish hunt III first.", true,
         false},
        {"no candle", [](LodgeRun &l) { dungeon_keys::add(l.run.game(), "glow", -2); }, 0, -1,
         "WantedNoCandle", "", true, false},
        {"a locked region", [](LodgeRun &) {}, 3, -1, "WantedReason", "Reach Stage 70.", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LodgeRun l;
        Dict record = wanted_hunts::view(l.run.game());
        record["cleared"] = List{std::string(c.name) == "a won hunt" ? 4 : 2, 0, 0, 0, 0, 0, 0, 0, 0};
        l.run.game().state()["wanted_hunts"] = record;
        c.setup(l);
        wanted_ui::show(l.host(), c.region, c.quest);
        l.run.frames(2);
        ASSERT_TRUE(l.run.visible(wanted_ui::WINDOW));
        if (c.shown) {
            EXPECT_TRUE(l.run.visible(c.shown));
            if (!c.text.empty()) {
                EXPECT_EQ(l.label_text(c.shown), c.text);
            }
        }
        auto *hunt = l.run.find<Button>("WantedHunt");
        EXPECT_EQ(hunt != nullptr, c.button);
        if (hunt) {
            EXPECT_EQ(!hunt->disabled(), c.enabled);
        }
    }
    // A selected open card and a sealed card, by pixel.
    LodgeRun l;
    Dict record = wanted_hunts::view(l.run.game());
    record["cleared"] = List{1, 0, 0, 0, 0, 0, 0, 0, 0};
    l.run.game().state()["wanted_hunts"] = record;
    wanted_ui::show(l.host(), 0);
    l.run.frames(3);
    const Image shot = l.run.shot("wanted_lodge_cards");
    auto *won = l.run.find<Control>("WantedSlip1");
    auto *selected = l.run.find<Control>("WantedSlip2");
    auto *sealed = l.run.find<Control>("WantedSlip3");
    ASSERT_TRUE(won && selected && sealed);
    EXPECT_TRUE(lodge_near(lodge_edge(shot, selected), Color::bytes(0xff, 0x9a, 0x3a)));
    EXPECT_TRUE(lodge_near(lodge_fill(shot, selected), Color::bytes(0xcd, 0xb4, 0x89)));
    EXPECT_TRUE(lodge_near(lodge_fill(shot, sealed), Color::bytes(0x3b, 0x32, 0x2b)));
    EXPECT_TRUE(lodge_near(lodge_edge(shot, sealed), Color::bytes(0x5a, 0x3b, 0x1e)));
    EXPECT_EQ(sealed->tooltip, "Hunt III · sealed");
    EXPECT_EQ(won->tooltip, "Hunt I · reward claimed");
    // Pressing a card shows the lodge for that hunt.
    l.run.tap("WantedSlip1");
    l.run.frames(2);
    EXPECT_EQ(l.label_text("WantedClaimed"), "REWARD CLAIMED");
}

TEST(WantedLodgeInTheGame, AnotherEntryInProgressOffersItsClaimAndAStartOutsideTheFieldToastsWhy) {
    {
        LodgeRun l;
        json::rec_mut(l.run.game().state()["adventure"].as_object(), "pending")["id"] = 1;
        bool resolved = false;
        wanted_ui::show(l.host(), 0, -1, {}, [&] { resolved = true; });
        l.run.frames(2);
        ASSERT_TRUE(l.run.visible("WantedResolvePending"));
        EXPECT_EQ(l.run.find("WantedHunt"), nullptr);
        l.run.tap("WantedResolvePending");
        l.run.frames(2);
        EXPECT_TRUE(resolved);
        EXPECT_FALSE(l.run.visible(wanted_ui::WINDOW));
    }
    LodgeRun l;
    l.host()._navigate(8);
    l.run.frames(2);
    wanted_ui::show(l.host(), 0);
    l.run.frames(2);
    l.run.game().combat().mode = FightMode::Boss;
    l.run.tap("WantedHunt");
    l.run.frames(2);
    EXPECT_EQ(l.host().toast()->text(), "Enter from a field stage.");
    EXPECT_FALSE(l.run.visible(wanted_ui::WINDOW));
    EXPECT_EQ(l.host().page_index(), 8);
    EXPECT_EQ(wanted_hunts::stock(l.run.game().state()), 2);
}
