// The bounty lodge in a headless run of the game: the way in from the Map route, the hunt on the
// battle page with its captions, its result through the dungeon reveal, and the lodge's cards and
// foot in each status, probed by node and by pixel.

#include "base/files.h"
#include "combat/combat_state.h"
#include "engine/containers.h"
#include "engine/image.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "quests/wanted_hunts.h"
#include "screens/adventure/adventure_story_map.h"
#include "screens/quests/wanted_ui.h"
#include "shell/main_screen.h"
#include "shop/dungeon_keys.h"
#include "trials/dungeons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace game_run;

namespace {

// A started game with stage 60 reached and two Ash Candles.
struct LodgeRun {
    // The edits to the state follow `create`, which sets up the game they apply to. The two frames
    // then let the screen run with them before a test opens anything.
    LodgeRun() : run(data.str()) {
        create(run);
        run.game().state()["highest_stage"] = 60;
        dungeon_keys::add(run.game(), "glow", 2);
        run.frames(2);
    }
    MainScreen &host() { return run.screen(); }
    // A missing label gives an empty string, so a check against a real text fails with a readable
    // difference instead of a null dereference.
    std::string label_text(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : std::string();
    }
    // Declared before `run` because members are built in this order: `run` takes its path from
    // `data`, and is torn down first while the folder is still there.
    Scratch data;
    GameRun run;
};

// Searches depth first for a label whose text matches exactly. Visibility is judged through the
// whole tree, so a label under a hidden parent doesn't count, and the search goes on past it.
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
    // For a card at (100, 200) that is 80 tall this reads pixel (101, 240), and `lodge_fill` reads
    // (106, 206). Both take layout units as shot pixels, with no scale between them.
    const Rect2 r = c->global_rect();
    return shot.get_pixel(int(r.position.x) + 1, int(r.position.y + r.size.y * 0.5f));
}
Color lodge_fill(const Image &shot, Control *c) {
    const Rect2 r = c->global_rect();
    return shot.get_pixel(int(r.position.x) + 6, int(r.position.y) + 6);
}

bool lodge_near(Color a, Color b, float d = 0.05f) {
    return std::abs(a.r - b.r) < d && std::abs(a.g - b.g) < d && std::abs(a.b - b.b) < d;
}

// The packaged picture's pixel that a covering picture over `r` shows at `at`, tinted.
Color lodge_covered(const std::string &path, const Rect2 &r, Vec2 at, Color tint) {
    // Reads the picture straight from the pack instead of through the game, so the expected colour
    // doesn't depend on the drawing under test. A missing or undecodable picture gives magenta,
    // which the scene colours compared here should not match.
    RealFileSystem pack(DRAVIK_PACK_DIR);
    const std::optional<std::string> bytes = pack.read_text(path);
    const std::optional<Image> art = bytes ? Image::decode(*bytes) : std::nullopt;
    if (!art)
        return Color(1, 0, 1, 1);
    // Covering takes the larger ratio, so the picture fills the rectangle and its overhang is cut
    // equally on both sides. A 200x100 picture over a 100x100 rectangle has ratios 0.5 and 1, so
    // the scale is 1 and the origin lies 50 to the left.
    const float scale = std::max(r.size.x / float(art->width()), r.size.y / float(art->height()));
    const Vec2 origin = r.position + (r.size - Vec2(float(art->width()), float(art->height())) * scale) / 2;
    // Undoes the placement above: with that example the rectangle's left edge falls on texel
    // column 50. `at` has to lie inside `r`, or the texel can fall outside the picture.
    const Vec2 texel = (at - origin) / scale;
    const Color c = art->get_pixel(int(texel.x), int(texel.y));
    return Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, 1);
}

} // namespace

// One continuous walk, in which each stage starts from what the one before left open. The
// visibility checks that later taps rely on are therefore ASSERTs, which end the test at the first
// broken step.
TEST(WantedLodgeInTheGame, TheMapLeadsToTheLodgeWhoseHuntPlaysOnTheBattlePageAndEndsInTheReveal) {
    LodgeRun l;
    l.host()._navigate(8);
    l.run.frames(3);
    ASSERT_TRUE(l.run.visible("AdventureMapPrototype"));
    l.run.tap("MapNode_wanted_0");
    l.run.frames(2);
    ASSERT_TRUE(l.run.visible(wanted_ui::WINDOW));
    // Looked up by name, so a renamed or dropped part of the lodge is reported by itself through
    // the trace.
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
    // The region has four hunts, as the 0/4 in the title says, so a fifth slip must not exist.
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
    // The battle captions are given some frames to appear and are then searched by text across the
    // whole screen, so the check doesn't depend on which node holds them.
    l.run.frames(10);
    EXPECT_TRUE(lodge_shows_text(l.host(), "WANTED I · WAVE 1/1"));
    EXPECT_TRUE(lodge_shows_text(l.host(), "The Broken Belfry"));
    l.run.shot("wanted_hunt_wave");

    // Ends the hunt as lost directly, without fighting it out. The reveal isn't opened by this
    // call's return alone but is looked for after a few frames.
    dungeons::finish(game, false);
    l.run.frames(5);
    ASSERT_TRUE(l.run.visible("RewardReveal"));
    l.run.shot("wanted_hunt_reveal");
    EXPECT_EQ(wanted_hunts::stock(game.state()), 2) << "the lost hunt's candle came back";
}

TEST(WantedLodgeInTheGame, TheFootFollowsTheStatusAndTheCardsShowTheirState) {
    // `region` and `quest` count from 0, and quest -1 leaves the choice of hunt to the window.
    // `shown` names the node expected in the foot, null for none, and an empty `text` means that
    // its visibility alone is checked.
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
    // Each case gets a fresh game, so spent candles and edited records don't leak into the next
    // one.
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
        // Presence and enabled state are separate expectations: without a candle the button stays
        // but is disabled, while a claimed hunt or a locked region has no button at all.
        EXPECT_EQ(hunt != nullptr, c.button);
        if (hunt) {
            EXPECT_EQ(!hunt->disabled(), c.enabled);
        }
    }
    // A selected open card and a sealed card, by pixel.
    LodgeRun l;
    Dict record = wanted_hunts::view(l.run.game());
    // One won hunt puts three states side by side: slip 1 claimed, slip 2 next and selected by
    // default, slip 3 sealed.
    record["cleared"] = List{1, 0, 0, 0, 0, 0, 0, 0, 0};
    l.run.game().state()["wanted_hunts"] = record;
    wanted_ui::show(l.host(), 0);
    l.run.frames(3);
    // No frame runs between this shot and the lookups below, so the cards' rectangles still match
    // the picture.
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
        // Marks another adventure entry as pending. The lodge must then offer to resolve that one
        // in place of its own hunt button.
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
    // A second game, separate from the one in the block above, so the pending entry plays no part
    // in the refusal below.
    LodgeRun l;
    l.host()._navigate(8);
    l.run.frames(2);
    wanted_ui::show(l.host(), 0);
    l.run.frames(2);
    // The mode changes after the lodge is built and just before the tap, so the refusal has to
    // come from the start itself and not from how the foot was first drawn.
    l.run.game().combat().mode = FightMode::Boss;
    l.run.tap("WantedHunt");
    l.run.frames(2);
    EXPECT_EQ(l.host().toast()->text(), "Enter from a field stage.");
    EXPECT_FALSE(l.run.visible(wanted_ui::WINDOW));
    EXPECT_NE(AdventureStoryMap::on(l.host()), nullptr) << "the map stays open";
    // The refused start must not cost a candle: both from the setup are still there.
    EXPECT_EQ(wanted_hunts::stock(l.run.game().state()), 2);
}

TEST(WantedLodgeInTheGame, TheLodgeStandsFramedOverItsBackdropWithTheBossTaggedAndTheRegionBehindItsName) {
    LodgeRun l;
    wanted_ui::show(l.host(), 0);
    l.run.frames(3);
    ASSERT_TRUE(l.run.visible(wanted_ui::WINDOW));
    const Image shot = l.run.shot("wanted_lodge_dressing");

    // The window reaches down the screen with 7 % kept above and below.
    const float view_h = float(shot.height());
    const Rect2 panel = l.host().modal_panel()->global_rect();
    // The margin is rounded down to whole pixels: a view 1280 high gives 89.6, so 89, and the
    // panel runs from 89 to 1191. One pixel of tolerance is left for layout rounding.
    EXPECT_NEAR(panel.position.y, std::floor(view_h * 0.07f), 1.0f);
    EXPECT_NEAR(panel.position.y + panel.size.y, view_h - std::floor(view_h * 0.07f), 1.0f);

    // The lodge's timber shows, tinted, below the window's content.
    auto *backdrop = l.run.find<Control>("WantedBackdrop");
    ASSERT_TRUE(backdrop);
    const Rect2 back = backdrop->global_rect();
    // Sampled at 97 % of the backdrop's height, where no card or text covers the timber.
    const Vec2 low{back.position.x + back.size.x * 0.5f, back.position.y + back.size.y * 0.97f};
    const Color timber = lodge_covered(wanted_ui::BACKDROP, back, low, Color(0.42f, 0.40f, 0.38f, 1));
    EXPECT_TRUE(lodge_near(shot.get_pixel(int(low.x), int(low.y)), timber, 0.02f));
    // Guards the check above: if the tinted timber came close to the plain panel colour, a
    // backdrop that was never drawn could pass.
    EXPECT_FALSE(lodge_near(timber, Color::bytes(0x1e, 0x16, 0x11), 0.03f))
        << "told apart from the bare panel";

    // "BOSS" sits in the portrait frame's lower right corner.
    auto *frame = l.run.find<Control>("WantedPortraitFrame");
    auto *tag = l.run.find<Control>("WantedBossTag");
    ASSERT_TRUE(frame && tag);
    const Rect2 f = frame->global_rect(), t = tag->global_rect();
    EXPECT_GT(t.position.x, f.position.x + f.size.x * 0.5f);
    EXPECT_GT(t.position.y, f.position.y + f.size.y * 0.5f);
    EXPECT_LE(t.position.x + t.size.x, f.position.x + f.size.x);
    EXPECT_LE(t.position.y + t.size.y, f.position.y + f.size.y);

    // The region's battle scene, dimmed, behind its name.
    auto *art = l.run.find<Control>("WantedRegionArt");
    ASSERT_TRUE(art);
    const Rect2 plate = art->global_rect();
    // Six pixels in from the left edge at mid height, to stay off the name drawn over the scene.
    const Vec2 side{plate.position.x + 6, plate.position.y + plate.size.y * 0.5f};
    EXPECT_TRUE(lodge_near(shot.get_pixel(int(side.x), int(side.y)),
                           lodge_covered("assets/presentation/world/region_01_scene.png", plate, side,
                                         Color(0.45f, 0.45f, 0.45f, 1))));
    EXPECT_EQ(l.label_text("WantedStatTime"),
              std::to_string(int64_t(wanted_hunts::hunt_for(l.run.game(), 0, 0).seconds)) + " s");

    // A bounty icon explains itself when tapped.
    l.run.tap("WantedBountyJadeIcon");
    l.run.frames(2);
    EXPECT_TRUE(l.run.visible("IconHelp"));
}
