// Portrait frames: the cleaned list of bought frames, buying for Diamonds with its refusals in order
// (a failed save leaves Diamonds and the list as they were, and only a saved purchase is reported),
// wearing, the names, and the square a frame takes around a slot.

#include "growth/portrait_frames.h"

#include "support/analytics_recorder.h"
#include "support/oath_world.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace pf = portrait_frames;

namespace {

int64_t diamonds(const GameState &g) {
    return json::whole(json::rec(g.state(), "wallets"), "diamond");
}

// Reads the stored list as it is, while `pf::bought` filters it, so the tests can tell what was
// saved from what is shown.
List owned_list(const GameState &g) {
    return json::list(json::rec(g.state(), "player_profile"), "frames_owned");
}

} // namespace

TEST(PortraitFrames, OnlyShopIdsCountOnceEachAndTheNextPurchaseCleansTheList) {
    OathWorld w;
    GameState &g = w.g();
    // A frame not sold here, a number, an unknown id and a repeat stand among two real purchases.
    // Reading keeps silver and bronze in their stored order, and the choices put no frame first,
    // then bronze before silver.
    json::rec_mut(g.state(), "player_profile")["frames_owned"] =
        List{"frame_arena", "frame_silver", 7, "frame_gold", "frame_silver", "frame_bronze"};
    EXPECT_EQ(pf::bought(g.state()), (std::vector<std::string>{"frame_silver", "frame_bronze"}));
    EXPECT_TRUE(pf::owns(g.state(), "frame_silver"));
    EXPECT_FALSE(pf::owns(g.state(), "frame_arena")) << "the arena's frames are not known here";
    EXPECT_EQ(pf::choices(g.state()), (std::vector<std::string>{"", "frame_bronze", "frame_silver"}));

    json::rec_mut(g.state(), "wallets")["diamond"] = 20000;
    const Dict r = pf::buy(g, "frame_ember");
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Bought. Wear it from Appearance.");
    EXPECT_EQ(diamonds(g), 0) << "exactly the price is enough";
    // Buying writes the cleaned list with the new frame at its end, so the arena id, the number,
    // the unknown id and the repeat are gone from the save from here on.
    EXPECT_EQ(owned_list(g), (List{"frame_silver", "frame_bronze", "frame_ember"}));
}

TEST(PortraitFrames, PurchaseRefusalsComeInOrderAndChangeNothing) {
    OathWorld w;
    GameState &g = w.g();
    AnalyticsRecorder spent(g);
    // One Diamond short of the bronze frame's 3000. The rows then follow the order of the checks:
    // unknown id, already owned, price.
    json::rec_mut(g.state(), "wallets")["diamond"] = 2999;
    json::rec_mut(g.state(), "player_profile")["frames_owned"] = List{"frame_silver"};
    const Dict before = g.state();
    const std::pair<const char *, const char *> cases[] = {
        {"frame_arena", "Unknown item."},
        {"frame_gold", "Unknown item."},
        {"frame_silver", "Already owned."},
        {"frame_bronze", "Not enough diamonds"},
    };
    for (const auto &[id, message] : cases) {
        SCOPED_TRACE(id);
        const Dict r = pf::buy(g, id);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), message);
    }
    // The whole state is compared, so a refusal may not even tidy the list.
    EXPECT_EQ(g.state(), before);

    json::rec_mut(g.state(), "wallets")["diamond"] = 3000;
    // With the price now covered, the failed write is the one thing in the way. Diamonds and list
    // must both be put back, and neither the spending report nor the change signal may go out.
    w.fail_saves();
    const Dict failed = pf::buy(g, "frame_bronze");
    EXPECT_EQ(json::text(failed, "message"), "The purchase could not be saved.");
    EXPECT_EQ(diamonds(g), 3000);
    EXPECT_EQ(owned_list(g), List{"frame_silver"});
    EXPECT_TRUE(spent.events.empty()) << "nothing is reported before the save holds";
    EXPECT_EQ(w.f->rec.changed, 0);

    // The same purchase succeeds once writing works again, and is reported once with its price.
    w.f->faulty.clear();
    ASSERT_TRUE(json::flag(pf::buy(g, "frame_bronze"), "ok"));
    EXPECT_EQ(spent.events, std::vector<std::string>{"spend portrait_frame 3000"});
    EXPECT_EQ(w.f->rec.changed, 1);

    // A game state with no character in it is refused before anything is bought.
    GameState blank(w.f->services, w.data);
    EXPECT_EQ(json::text(pf::buy(blank, "frame_bronze"), "message"), "Create a character first.");
}

TEST(PortraitFrames, WearingNeedsTheFrameAndTheEmptyIdIsNoFrame) {
    OathWorld w;
    GameState &g = w.g();
    EXPECT_EQ(json::text(pf::wear(g, "frame_arena"), "message"), "You do not own this frame.");
    // Bronze is a real shop frame, but it has not been bought; wearing checks ownership and not
    // just the id.
    EXPECT_EQ(json::text(pf::wear(g, "frame_bronze"), "message"), "You do not own this frame.");
    EXPECT_TRUE(json::flag(pf::wear(g, ""), "ok"));
    EXPECT_EQ(pf::display_name(""), "No frame");
    EXPECT_EQ(pf::display_name("frame_gold"), "No frame");
    EXPECT_EQ(pf::display_name("frame_silver"), "Moonsilver Frame");

    // A worn frame this device does not know the owner of shows as none, and the field stays.
    json::rec_mut(g.state(), "player_profile")["portrait_frame"] = "frame_arena";
    // `worn` answers with no frame but does not clear the stored field, so reading a profile
    // cannot lose the choice.
    EXPECT_EQ(pf::worn(g.state()), "");
    EXPECT_EQ(json::text(json::rec(g.state(), "player_profile"), "portrait_frame"), "frame_arena");
}

TEST(PortraitFrames, AFrameCoversItsSlotWithItsOpening) {
    // The opening is three quarters of the frame's side and the frame is centred on the slot. For
    // 72 by 72 the side is 72 / 0.75 = 96 and the offset (72 - 96) / 2 = -12. A 60 by 30 slot goes
    // by its longer edge: side 80, x = 30 - 40 = -10, y = 15 - 40 = -25.
    const std::tuple<double, double, double, double, pf::Square> cases[] = {
        {0, 0, 72, 72, {-12, -12, 96}},
        {10, 20, 56, 56, {10 - 28 / 3.0, 20 - 28 / 3.0, 56 / 0.75}},
        {0, 0, 60, 30, {-10, -25, 80}},
    };
    for (const auto &[x, y, wd, h, square] : cases) {
        SCOPED_TRACE(wd);
        const pf::Square got = pf::place(x, y, wd, h);
        EXPECT_NEAR(got.x, square.x, 1e-9);
        EXPECT_NEAR(got.y, square.y, 1e-9);
        EXPECT_NEAR(got.side, square.side, 1e-9);
    }
}
