// The firmament's windows headless on the shipped content with a manual clock, reached from the seal
// mantles window: the locked card on a new save; on an opened firmament the board's level and twelve
// signs on a ring (probed in the frame), a sign's winding path and completion, a node's engrave list
// with REMOVE, the Ember Cradle's forge, countdown and speed-ups, the help pages and the watchers that
// rebuild a window once a forge finishes under it.

#include "cloud/plugin.h"
#include "engine/containers.h"
#include "engine/translation.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "mantles/constellation.h"
#include "screens/mantles/constellation_ui.h"
#include "screens/mantles/seal_mantles_ui.h"
#include "shell/main_screen.h"
#include "ui/help_sheet.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace game_run;
namespace cu = constellation_ui;

namespace {

// Seconds, as the forge's until values are; the manual clock takes milliseconds, hence the factor
// of 1000 below.
constexpr int64_t START = 1'700'000'000;

// A running game on a manual clock with a scripted plugin, plus shortcuts for reading windows and
// writing the firmament's record. The order of the fields matters: data and clock come before run
// because run is built from them, and members are destroyed in reverse order.
struct Board {
    Scratch data;
    ManualClock clock{double(START) * 1000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    PluginRegistry plugins;
    std::shared_ptr<ScriptedPlugin> plugin = ScriptedPlugin::with_preset();

    Board() {
        create(run);
        plugins.add(plugin);
        attach_plugins(run, plugins);
    }
    // The registry is declared after run and so dies before it. The tree's pointer to it is
    // cleared first, or the game would be torn down holding a dangling service.
    ~Board() { run.app().tree().set_service<PluginRegistry>(nullptr); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    // Looks for a label, then a button of that name. When neither exists the result names the
    // missing node, so a failed comparison says what was absent instead of crashing.
    std::string text(std::string_view name) {
        if (auto *l = run.find<Label>(name))
            return l->text();
        if (auto *b = run.find<Button>(name))
            return b->text();
        return "<missing " + std::string(name) + ">";
    }
    Color color(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->theme_color("font_color") : Color{};
    }
    // Works the button directly and runs one frame so that the window can react. The assertion
    // ends just this helper: a missing button is reported, but the calling test goes on.
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->press();
        b->release();
        run.frames(1);
    }
    void open_from_mantles() {
        seal_mantles_ui::show(host());
        run.frames(1);
        auto *b = run.find<Button>("SealMantlesFirmament");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->text(), "MORVANE FIRMAMENT");
        b->press();
        b->release();
        run.frames(1);
    }
    // The shipped needs: fifteen awakening steps and thirty memory tree levels.
    void open_up() {
        game().state().rec_mut("seal_mantles")["awakening"] = 15;
        Dict nodes;
        // The tree's nodes are keyed by their number as a string, "1" to "30".
        for (int n = 1; n <= 30; ++n)
            nodes[std::to_string(n)] = 1;
        game().state()["memory_tree"] =
            Dict{{"version", 1}, {"spent", 0},     {"nodes", nodes},
                 {"breaks", 0},  {"work", Dict{}}, {"ads", Dict{{"day", -1}, {"used", 0}}}};
    }
    // Returns the live record inside the game state, so writes through it take effect at once. An
    // empty record is first filled from constellation::empty(), which gives the helpers the nested
    // stock, crafted and slots to write into.
    Dict &record() {
        Dict &r = game().state().rec_mut(constellation::KEY);
        if (r.empty())
            r = constellation::empty();
        return r;
    }
    // Stars in hand, each also counted as delivered.
    void hand(std::initializer_list<std::pair<const char *, int>> stars) {
        // The stock is set to the given number while the delivered count is added to. Handing over
        // two motes twice would leave 2 in stock but count 4 as delivered.
        Dict &r = record();
        for (const auto &s : stars) {
            r["stock"].as_object()[s.first] = s.second;
            r["crafted"].as_object()[s.first] = json::whole(json::rec(r, "crafted"), s.first) + s.second;
        }
    }
    // Writes the slot directly, without taking a star from the stock. An open window has to be
    // built again to show it.
    void engraved(int64_t node, const char *star) {
        record()["slots"].as_object()[std::to_string(node)] = star;
    }
    int64_t stock(const char *star) { return json::whole(json::rec(record(), "stock"), star); }
    void open_sign(int64_t index) {
        cu::show(host());
        run.frames(1);
        run.tap("FirmamentSign" + std::to_string(index));
    }
};

Vec2 centre_of(const Control &c) {
    const Rect2 r = c.global_rect();
    return {r.position.x + r.size.x / 2, r.position.y + r.size.y / 2};
}

// Allows 0.05 a channel, ignores alpha, and prints the probed place on a mismatch.
void expect_pixel(const Image &shot, Vec2 at, Color want) {
    const Color got = shot.get_pixel(int(at.x), int(at.y));
    EXPECT_NEAR(got.r, want.r, 0.05f) << at.x << "," << at.y;
    EXPECT_NEAR(got.g, want.g, 0.05f) << at.x << "," << at.y;
    EXPECT_NEAR(got.b, want.b, 0.05f) << at.x << "," << at.y;
}

// Looks at each pixel of the rectangle until one is close enough. Suited to text, where smoothed
// edges and background leave just some pixels in the full colour. The right and bottom edges are
// excluded, so an empty rectangle finds nothing.
bool has_colour(const Image &shot, const Rect2 &r, Color want) {
    for (int y = int(r.position.y); y < int(r.position.y + r.size.y); ++y)
        for (int x = int(r.position.x); x < int(r.position.x + r.size.x); ++x) {
            const Color c = shot.get_pixel(x, y);
            if (std::fabs(c.r - want.r) < 0.04f && std::fabs(c.g - want.g) < 0.04f &&
                std::fabs(c.b - want.b) < 0.04f)
                return true;
        }
    return false;
}

} // namespace

TEST(ConstellationBoard, ANewSaveShowsTheLockedCardFromTheMantlesWindow) {
    Board b;
    b.open_from_mantles();
    EXPECT_EQ(b.window(), cu::NAME);
    EXPECT_EQ(b.host().overlay_title(), cu::TITLE);
    EXPECT_FALSE(b.run.find("FirmamentRing"));
    EXPECT_TRUE(b.run.find("LockedState"));
    b.run.shot("constellation_locked");
}

TEST(ConstellationBoard, AnOpenFirmamentShowsItsLevelAndTwelveSignsClockwiseFromTheTop) {
    Board b;
    b.open_up();
    // Confirms that open_up really meets the needs, so a change in the content fails here and not
    // as a puzzling missing ring later.
    ASSERT_TRUE(constellation::unlocked(b.game().data().get(), b.game().state(), START));
    b.open_from_mantles();
    EXPECT_EQ(b.window(), cu::NAME);
    EXPECT_EQ(b.host().overlay_title(), "MORVANE FIRMAMENT");
    EXPECT_EQ(b.text("FirmamentLevel"), "Lv.1");
    EXPECT_EQ(b.text("FirmamentProgress"), "0 / 3");
    // Open signs count their energy, a dark one names the level it opens at.
    EXPECT_EQ(b.text("FirmamentSignCaption1"), "0/420");
    EXPECT_EQ(b.text("FirmamentSignCaption4"), "Lv.2");
    auto *ring = b.run.find<Control>("FirmamentRing");
    ASSERT_TRUE(ring);
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(b.run.find("FirmamentSign" + std::to_string(i))) << i;
    const Image shot = b.run.shot("constellation_board");
    auto *first = b.run.find<Control>("FirmamentSign1");
    auto *fourth = b.run.find<Control>("FirmamentSign4");
    ASSERT_TRUE(first && fourth);
    // The centre's height is measured from the control's top by half of RING_SIDE, not taken from
    // the control's own centre, so it holds even if the control is taller than the ring.
    const Vec2 mid{centre_of(*ring).x, ring->global_rect().position.y + cu::RING_SIDE / 2};
    // Twelve signs stand 30 degrees apart, so three steps clockwise from the top bring sign 4 to
    // 90 degrees, level with the centre on the right. Running the other way round would put it on
    // the left.
    const Vec2 top = centre_of(*first), right = centre_of(*fourth);
    EXPECT_NEAR(top.x, mid.x, 1.0f);
    EXPECT_LT(top.y, mid.y - cu::RING_SIDE / 4);
    EXPECT_NEAR(right.y, mid.y, 1.0f);
    EXPECT_GT(right.x, mid.x + cu::RING_SIDE / 4);
    // Sign 1 is an open fire disc; sign 4, earth, opens at level 2 and is drawn greyed. Each is probed
    // beside its number.
    const float off = cu::SIGN_SIDE / 4;
    expect_pixel(shot, {top.x - off, top.y}, cu::element_color("fire"));
    const Color earth = cu::element_color("earth");
    // Dark means 45 percent of each colour channel at full opacity: a channel of 0.8 is expected
    // at 0.36.
    expect_pixel(shot, {right.x - off, right.y}, Color{earth.r * 0.45f, earth.g * 0.45f, earth.b * 0.45f, 1});
}

TEST(ConstellationBoard, OpeningTheBoardDeliversAFinishedForgeFirstAndTheWatcherCatchesTheNext) {
    Board b;
    b.open_up();
    b.hand({{"fire_s", 1}});
    // At START the fire forge is already one second past its end and the water forge has five to
    // go. Just the first may be delivered when the board opens.
    b.record()["work"] = Dict{{"fire", Dict{{"star", "fire_s"}, {"until", START - 1}}},
                              {"water", Dict{{"star", "water_s"}, {"until", START + 5}}}};
    cu::show(b.host());
    b.run.frames(1);
    // One mote counted by hand and one from the finished forge make 2 delivered, and the stock
    // below rises from 1 to 2 in the same way.
    EXPECT_EQ(b.text("FirmamentProgress"), "2 / 3");
    EXPECT_EQ(b.stock("fire_s"), 2);
    // The water forge ends while the board is up: within a second it is built again with the star.
    b.clock.advance_seconds(6);
    // The game's time and its frames are moved separately here: the clock puts the forge past its
    // end, and the frames give the watcher its turn to notice.
    b.run.frames(62);
    EXPECT_EQ(b.window(), cu::NAME);
    EXPECT_EQ(b.text("FirmamentLevel"), "Lv.2");
    // The third star reaches level 2. The count is not reset there but goes on from 3 towards 8.
    EXPECT_EQ(b.text("FirmamentProgress"), "3 / 8");

    // A sign open when a forge ends is built again as well; a window left alone stays as it was.
    b.record()["work"] = Dict{{"earth", Dict{{"star", "earth_s"}, {"until", START + 10}}}};
    b.open_sign(1);
    ASSERT_EQ(b.window(), cu::SIGN_NAME);
    // The mark sits on this very window object. A rebuilt window is a new object without it, which
    // tells a rebuild from a window that was left alone.
    b.host().modal_box()->set_meta("built_before", true);
    b.run.frames(62);
    EXPECT_TRUE(b.host().modal_box()->has_meta("built_before"));
    // This brings the clock to exactly START + 10, so a forge whose end equals the present second
    // must already count as finished.
    b.clock.advance_seconds(4);
    b.run.frames(62);
    ASSERT_EQ(b.window(), cu::SIGN_NAME);
    EXPECT_FALSE(b.host().modal_box()->has_meta("built_before"));
}

TEST(ConstellationBoard, ASignShowsItsNodesOnAWindingPathAndItsCompletion) {
    Board b;
    b.open_up();
    b.engraved(101, "fire_s");
    b.engraved(102, "fire_s");
    b.open_sign(1);
    ASSERT_EQ(b.window(), cu::SIGN_NAME);
    EXPECT_EQ(b.host().overlay_title(), "EMBERHORN");
    // Two matching motes, three times their ten points each.
    EXPECT_EQ(b.text("ConstellationSignEnergy"), "60 / 420");
    // Four to a row, the second row running back from the right.
    std::vector<Vec2> at;
    for (int64_t n = 101; n <= 106; ++n) {
        auto *node = b.run.find<Control>("ConstellationNode_" + std::to_string(n));
        ASSERT_TRUE(node) << n;
        at.push_back(centre_of(*node));
    }
    // Nodes 101 to 104 form the first row from left to right. Node 105 then stands straight below
    // 104, and 106 lies to its left.
    for (int k = 1; k < 4; ++k) {
        EXPECT_NEAR(at[k].y, at[0].y, 0.5f);
        EXPECT_GT(at[k].x, at[k - 1].x);
    }
    EXPECT_NEAR(at[4].x, at[3].x, 0.5f);
    EXPECT_GT(at[4].y, at[3].y);
    EXPECT_LT(at[5].x, at[4].x);
    EXPECT_EQ(b.run.find<Control>("ConstellationNode_103")->tooltip, "Field Soul Splinter +2%");
    // The link between two engraved nodes takes the element's colour, the next one stays dim.
    auto *lit = b.run.find<ColorRect>("ConstellationLink1");
    auto *dim = b.run.find<ColorRect>("ConstellationLink2");
    ASSERT_TRUE(lit && dim);
    EXPECT_EQ(lit->color(), cu::element_color("fire"));
    EXPECT_EQ(dim->color(), cu::PATH_DIM);
    // Incomplete: a muted preview of the energy over 100, 10 and 10.
    EXPECT_EQ(b.text("ConstellationAmplify"), "Pyre Amplify +0%");
    EXPECT_EQ(b.text("ConstellationPromotion"), "Promotion ATK/HP +6%");
    EXPECT_EQ(b.text("ConstellationEffect"), "Slot effects +6%");
    EXPECT_EQ(b.color("ConstellationEffect"), ui_kit::MUTED);
    const Image shot = b.run.shot("constellation_sign");
    const Rect2 link = lit->global_rect();
    expect_pixel(shot, {link.position.x + link.size.x / 2, link.position.y + link.size.y / 2},
                 cu::element_color("fire"));

    // Complete: three matching motes (90) and three that do not match (30); the content's divisors
    // 10, 20 and 15 decide, in cyan.
    for (int64_t n : {103, 104, 105, 106})
        b.engraved(n, "fire_s");
    // The slots were written straight into the record, so the window is opened again to read them.
    cu::sign_window(b.host(), 1);
    b.run.frames(1);
    EXPECT_EQ(b.text("ConstellationSignEnergy"), "120 / 420");
    // The 120 energy now gives 120 / 10 = 12, 120 / 20 = 6 and 120 / 15 = 8. The promotion reads 6
    // before and after by coincidence, so it is the other two lines that show the divisors have
    // changed.
    EXPECT_EQ(b.text("ConstellationAmplify"), "Pyre Amplify +12%");
    EXPECT_EQ(b.text("ConstellationPromotion"), "Promotion ATK/HP +6%");
    EXPECT_EQ(b.text("ConstellationEffect"), "Slot effects +8%");
    EXPECT_EQ(b.color("ConstellationAmplify"), cu::CYAN);

    b.press("ConstellationSignBack");
    EXPECT_EQ(b.window(), cu::NAME);
}

TEST(ConstellationBoard, ADarkSignNamesTheLevelItOpensAt) {
    Board b;
    b.open_up();
    b.open_sign(4);
    // A dark sign still opens its window; it shows the needed level in place of the path.
    ASSERT_EQ(b.window(), cu::SIGN_NAME);
    EXPECT_EQ(b.text("ConstellationSignNeed"), "Firmament Lv.2 Required");
    EXPECT_FALSE(b.run.find("ConstellationPath"));
}

TEST(ConstellationBoard, ASlotEngravesFromTheHandMatchingStarFirstAndRemoves) {
    Board b;
    b.open_up();
    b.open_sign(1);
    b.run.tap("ConstellationNode_103");
    ASSERT_EQ(b.window(), cu::SLOT_NAME);
    EXPECT_EQ(b.host().overlay_title(), "EMBERHORN");
    // With no stars in hand and nothing in the slot, the window has neither a list to engrave from
    // nor anything to remove.
    EXPECT_TRUE(b.run.find("ConstellationNoStars"));
    EXPECT_FALSE(b.run.find("ConstellationRemove"));
    EXPECT_EQ(b.text("ConstellationSlotEffect"), "Field Soul Splinter +2%");
    EXPECT_EQ(b.text("ConstellationSlotFactor"), "x3");

    // Node 103 wants a gale shard: it leads the list though the content names the fire mote first.
    b.hand({{"fire_s", 2}, {"wind_m", 1}});
    cu::slot_window(b.host(), 103);
    b.run.frames(1);
    auto *list = b.run.find<Control>("ConstellationHand");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->child_count(), 2);
    EXPECT_EQ(list->child(0)->name(), "ConstellationStar_wind_m");
    EXPECT_EQ(list->child(1)->name(), "ConstellationStar_fire_s");
    // The factor of 3 goes to the matching star alone: the gale shard's 25 points become 75, while
    // the fire mote stays at its plain 10.
    EXPECT_EQ(b.text("ConstellationStarEnergy_wind_m"), "+75");
    EXPECT_EQ(b.text("ConstellationStarEnergy_fire_s"), "+10");

    b.press("ConstellationEngrave_fire_s");
    ASSERT_EQ(b.window(), cu::SLOT_NAME);
    EXPECT_EQ(constellation::slot_star(b.game().state(), 103), "fire_s");
    EXPECT_EQ(b.text("ConstellationSlotEnergy"), "+10");
    // The star already in the slot stays listed but cannot be engraved over itself.
    EXPECT_TRUE(b.run.find<Button>("ConstellationEngrave_fire_s")->disabled());
    // Another star swaps in, and the mote goes back to the hand.
    b.press("ConstellationEngrave_wind_m");
    EXPECT_EQ(constellation::slot_star(b.game().state(), 103), "wind_m");
    // Engraving took one of the two motes, so a stock of 2 shows that the swap returned it. The
    // single gale shard is now in the slot, which leaves 0.
    EXPECT_EQ(b.stock("fire_s"), 2);
    EXPECT_EQ(b.stock("wind_m"), 0);
    EXPECT_EQ(b.text("ConstellationSlotEnergy"), "+75");
    b.run.shot("constellation_slot");

    b.press("ConstellationRemove");
    EXPECT_EQ(constellation::slot_star(b.game().state(), 103), "");
    EXPECT_EQ(b.stock("wind_m"), 1);
    EXPECT_FALSE(b.run.find("ConstellationRemove"));
    // Back goes up one window, to the sign that holds this node and not to the board.
    b.press("ConstellationSlotBack");
    EXPECT_EQ(b.window(), cu::SIGN_NAME);
}

TEST(ConstellationBoard, TheEmberCradleForgesAStarAndItsCountdownTicks) {
    Board b;
    b.open_up();
    // Enough for the mote forged below, which costs 50 shards and 5 stones. Diamonds are left out
    // on purpose for the paid speed-up's check.
    b.game().state().rec_mut("wallets")["light_shards"] = 1000;
    b.game().state().rec_mut("wallets")["cinderstone"] = 100;
    cu::show(b.host());
    b.run.frames(1);
    b.run.tap("FirmamentCradle");
    EXPECT_EQ(b.window(), cu::CRADLE_NAME);
    EXPECT_EQ(b.host().overlay_title(), "EMBER CRADLE");
    // No tab has been chosen in this run yet, so the cradle opens on the fire crucible.
    EXPECT_EQ(b.text("EmberCradleCrucible"), "Pyre Crucible");
    EXPECT_EQ(b.text("EmberCradleShards"), "Light Shards 1,000");
    EXPECT_EQ(b.text("EmberCradleStones"), "Cinderstone 100");
    EXPECT_TRUE(b.run.find("EmberCradleIdle"));
    EXPECT_EQ(b.text("EmberCradleForge_fire_s"), "FORGE");
    // A star that cannot be forged yet shows the level it needs where the others say FORGE, and
    // its button is shut even though the firmament itself is open.
    EXPECT_EQ(b.text("EmberCradleForge_fire_l"), "Lv.6");
    EXPECT_TRUE(b.run.find<Button>("EmberCradleForge_fire_l")->disabled());
    // The amounts are tied to their names by no-break spaces, so a line cannot break between them.
    // Plain spaces here would not compare equal.
    EXPECT_EQ(b.run.find<Button>("EmberCradleForge_fire_s")->tooltip,
              "50\u00a0Light Shards\n5\u00a0Cinderstone");

    b.press("EmberCradleForge_fire_s");
    EXPECT_EQ(b.text("EmberCradleCountdown"), "0:10:00");
    // The caption ends with the uses left today, and the red dot shows while there are some.
    EXPECT_EQ(b.text("EmberCradleAdvert"), "AD -30m  3");
    EXPECT_TRUE(b.run.find("EmberCradleAdvert")->find_child("RedDot"));
    // No diamonds: the paid speed-up is shown and shut.
    EXPECT_EQ(b.text("EmberCradleDiamond"), "50 -60m  5");
    EXPECT_TRUE(b.run.find<Button>("EmberCradleDiamond")->disabled());
    b.clock.advance_seconds(1);
    // Moving the clock alone does not redraw the label; the frames let the window's timer read the
    // new time.
    b.run.frames(61);
    EXPECT_EQ(b.text("EmberCradleCountdown"), "0:09:59");
    const Image shot = b.run.shot("constellation_cradle");
    auto *line = b.run.find<Control>("EmberCradleCountdown");
    ASSERT_TRUE(line);
    EXPECT_TRUE(has_colour(shot, line->global_rect(), cu::LEVEL_GOLD));

    // Thirty minutes off a ten-minute forge: the star is delivered and the crucible idles again.
    b.press("EmberCradleAdvert");
    // A few more frames than press runs by itself, so that the scripted advert's outcome can come
    // through before the star is looked for.
    b.run.frames(4);
    EXPECT_TRUE(b.run.find("EmberCradleIdle"));
    EXPECT_EQ(b.stock("fire_s"), 1);
    EXPECT_EQ(b.text("EmberCradleForge_fire_s"), "FORGE");
}

TEST(ConstellationBoard, TheCradleRebuildsAtZeroAndKeepsItsTabWhileTheAppRuns) {
    Board b;
    b.open_up();
    b.hand({{"water_s", 1}});
    b.record()["work"] = Dict{{"water", Dict{{"star", "water_s"}, {"until", START + 2}}}};
    cu::cradle_window(b.host());
    b.run.frames(1);
    // The water tab shows its running forge's countdown in place of its name.
    auto *water = b.run.find<Control>("EmberCradleTab1");
    ASSERT_TRUE(water);
    // The caption's name carries no tab number, so it is searched for under its own tab and not in
    // the whole window.
    EXPECT_EQ(static_cast<Label *>(water->find_child("EmberCradleTabCaption"))->text(), "0:00:02");
    b.run.tap("EmberCradleTab1");
    EXPECT_EQ(b.text("EmberCradleCrucible"), "Tide Crucible");
    EXPECT_EQ(b.text("EmberCradleCountdown"), "0:00:02");
    // Exactly the two seconds left: the forge has to finish at zero, not one second after it.
    b.clock.advance_seconds(2);
    b.run.frames(62);
    EXPECT_TRUE(b.run.find("EmberCradleIdle"));
    EXPECT_EQ(b.stock("water_s"), 2);

    b.press("EmberCradleBack");
    EXPECT_EQ(b.window(), cu::NAME);
    // A new cradle window opens on the tab chosen last, though the earlier window has been closed
    // and the board stood in between.
    cu::cradle_window(b.host());
    b.run.frames(1);
    EXPECT_EQ(b.text("EmberCradleCrucible"), "Tide Crucible");
}

TEST(ConstellationBoard, SpentSpeedUpsAndAStarAtItsMaximumAreShut) {
    Board b;
    b.open_up();
    b.game().state().rec_mut("wallets")["light_shards"] = 1000;
    b.game().state().rec_mut("wallets")["cinderstone"] = 100;
    b.game().state().rec_mut("wallets")["diamond"] = 1000;
    // The maximum is measured by stars delivered, which hand() raises along with the stock.
    b.hand({{"fire_s", 40}});
    // Whole days since the epoch, here 19675. The used adverts are stored with their day, so the
    // record must carry today's number for the three to count as spent.
    const int64_t day = START / 86400;
    b.record()["ads"] = Dict{{"day", day}, {"used", 3}};
    // An hour is left on this forge, so the speed-ups are on show and can be checked while shut.
    b.record()["work"] = Dict{{"fire", Dict{{"star", "fire_m"}, {"until", START + 3600}}}};
    b.record()["crafted"].as_object()["fire_m"] = 1;
    cu::cradle_window(b.host());
    b.run.frames(1);
    auto *advert = b.run.find<Button>("EmberCradleAdvert");
    ASSERT_TRUE(advert);
    EXPECT_EQ(advert->text(), "AD -30m  0");
    EXPECT_TRUE(advert->disabled());
    EXPECT_FALSE(advert->find_child("RedDot"));
    // Diamond speed-ups are counted apart from adverts: with 1000 in the wallet and none used,
    // this one stays open.
    EXPECT_FALSE(b.run.find<Button>("EmberCradleDiamond")->disabled());
    // The wallet could pay for another mote, so the caption has to give the maximum as the reason
    // and not the cost.
    EXPECT_EQ(b.text("EmberCradleForge_fire_s"), "MAX");
    EXPECT_TRUE(b.run.find<Button>("EmberCradleForge_fire_s")->disabled());
}

TEST(ConstellationBoard, TheHelpPagesCarryTheCradlesFiguresAndLeadBack) {
    Board b;
    b.open_up();
    cu::show(b.host());
    b.run.frames(1);
    b.press(help_sheet::BUTTON);
    EXPECT_EQ(b.window(), help_sheet::NAME);
    // Back from the help sheet returns to the window it was opened from: the board here, the
    // cradle further down.
    b.run.back();
    EXPECT_EQ(b.window(), cu::NAME);

    cu::cradle_window(b.host());
    b.run.frames(1);
    b.press(help_sheet::BUTTON);
    ASSERT_EQ(b.window(), help_sheet::NAME);
    // Checked before it is read, since a page with fewer paragraphs would give a null pointer. The
    // figures are the ones on the cradle's buttons, 30 minutes 3 times and 60 minutes 5 times.
    ASSERT_TRUE(b.run.help_text(2));
    EXPECT_EQ(b.run.help_text(2)->text(),
              "An advert takes 30 minutes off a forge, 3 times a day. Diamond ×50 takes 60 minutes off, 5 "
              "times a day.");
    ASSERT_TRUE(b.run.help_text(3));
    EXPECT_EQ(b.run.help_text(3)->text(),
              "Pyre Mote costs Light Shards ×50, Cinderstone ×5. Pyre Shard costs Light Shards ×150, "
              "Cinderstone ×15. Pyre Orb costs Light Shards ×400, Cinderstone ×40.");
    b.run.back();
    EXPECT_EQ(b.window(), cu::CRADLE_NAME);
}

// English, French and an empty locale put a space between the words. German makes one word and
// lowers the second part's capital, so Glut and Splitter give Glutsplitter. Japanese and Chinese
// join without a space, also when the locale carries a region, as zh_CN does.
TEST(ConstellationTexts, StarNamesJoinAsTheLocaleJoinsThem) {
    const struct {
        const char *locale, *element, *size, *want;
    } cases[] = {
        {"en", "Pyre", "Mote", "Pyre Mote"},
        {"", "Tide", "Orb", "Tide Orb"},
        {"de", "Glut", "Splitter", "Glutsplitter"},
        {"ja", "炎", "欠片", "炎欠片"},
        {"zh_CN", "潮", "珠", "潮珠"},
        {"fr", "Bûcher", "Éclat", "Bûcher Éclat"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cu::join_star_name(c.locale, c.element, c.size), c.want) << c.locale;
}

TEST(ConstellationTexts, EffectTextsNameTheModeAndBuffAndMarkTheSealedVale) {
    Board b;
    const Control &near = b.host();
    EXPECT_EQ(cu::effect_text(near, b.host(), 101), "Field Gold +1%");
    // The last argument replaces the node's own amount and is rounded to two decimals, 3.456 to
    // 3.46. Whole amounts, as in the line above, show no decimals.
    EXPECT_EQ(cu::effect_text(near, b.host(), 106, 3.456), "Hollow Cave EXP +3.46%");
    // The buff's name is looked up through the content, so this pins the wording around it: the
    // mode in front, the amount, and the sealed mark at the end.
    EXPECT_EQ(cu::effect_text(near, b.host(), 301),
              "Wyrm Vale " +
                  std::string(cu::buff_name(constellation::node(b.game().data().get(), 301)->buff)) +
                  " +1% (sealed)");
    // A node number or element the content does not know gives a question mark, not a crash or an
    // empty text.
    EXPECT_EQ(cu::effect_text(near, b.host(), 9999), "?");
    EXPECT_EQ(cu::star_name(near, b.host(), "earth_l"), "Loam Orb");
    EXPECT_EQ(cu::star_name(near, b.host(), "void_s"), "?");
    // The file name comes from the sign's English name: the leading article is dropped, capitals
    // are lowered and spaces become underscores.
    EXPECT_EQ(cu::_sign_path("The Stone Wake"),
              "assets/presentation/icons/constellation_signs/sign_stone_wake.png");
}
