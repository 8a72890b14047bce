// The three forge screens drawn on the developer scenes' forge state, headless, and probed by their
// pixels: a ready FORGE wears the ember plate, a placed gem lights its cell, the exchange slider's
// grabber follows the units chosen.

#include "debug/forge_scene.h"
#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/equipment/engraving_ui.h"
#include "screens/equipment/essence_ui.h"
#include "screens/equipment/soul_forge_ui.h"

#include <gtest/gtest.h>

namespace {

using namespace game_run;

// The scratch folder is declared before the run because members are built in order and the run
// takes its path. Each test starts from its own created hero with the forge scene seeded, before a
// forge screen is opened.
struct ForgeShots {
    Scratch data;
    GameRun run{data.str()};
    ForgeShots() {
        create(run);
        forge_scene::seed(run.game());
    }
    // Reads the pixel at a fraction of the control's width and height, so 0.5, 0.5 is its centre
    // and 0.15 across a 200 wide button is 30 in from its left edge.
    Color at(const Image &shot, const Control &c, float fx = 0.5f, float fy = 0.5f) {
        const Rect2 r = c.global_rect();
        return shot.get_pixel(int(r.position.x + r.size.x * fx), int(r.position.y + r.size.y * fy));
    }
};

// Mean of the three colour channels, alpha left out.
float shots_light(Color c) {
    return (c.r + c.g + c.b) / 3;
}

TEST(ForgeShots, AReadyForgeWearsTheEmberPlate) {
    ForgeShots s;
    s.run.game().part<EquipmentCollection>().grant_copies(s.run.game().state(), "weapon_rare_g2", 2);
    EquipmentCollection::raise_revision(s.run.game().state());
    soul_forge_ui::_detail(s.run.screen(), "soul_cinderbrand");
    s.run.frames(20);
    auto *forge = s.run.find<Button>("SoulForgeCraft");
    ASSERT_TRUE(forge);
    // A disabled button would make the colour check below meaningless, so the test stops here and
    // prints the tooltip.
    ASSERT_FALSE(forge->disabled()) << forge->tooltip;
    const Image shot = s.run.shot("forge_soul");
    const Color plate = s.at(shot, *forge, 0.15f);
    // A grey plate has red and green about equal and fails this margin; red has to lead clearly.
    EXPECT_GT(plate.r, plate.g + 0.15f) << "ember, not iron";
    const Color plain = s.at(shot, *s.run.find("SoulDisassemble"), 0.1f);
    EXPECT_LT(plain.r, plain.g + 0.1f) << "DISASSEMBLE stays plain";
}

TEST(ForgeShots, APlacedGemLightsItsCell) {
    ForgeShots s;
    engraving_ui::show(s.run.screen());
    s.run.frames(20);
    Control *placed = s.run.find("Cell_1_0");
    Control *free = s.run.find("Cell_1_2");
    ASSERT_TRUE(placed && free);
    // Confirms the seeded state put a gem here, so the two cells really differ before their
    // brightness is compared within one shot.
    ASSERT_TRUE(placed->has_meta("gem"));
    const Image shot = s.run.shot("forge_engraving");
    EXPECT_GT(shots_light(s.at(shot, *placed)), shots_light(s.at(shot, *free)) + 0.2f);
}

TEST(ForgeShots, TheSliderGrabberFollowsTheUnits) {
    ForgeShots s;
    essence_ui::exchange(s.run.screen(), "essence_grave");
    s.run.frames(20);
    auto *slider = s.run.find<HSlider>("ExchangeSlider");
    ASSERT_TRUE(slider);
    const Rect2 r = slider->global_rect();
    const int y = int(r.position.y + r.size.y / 2);
    // One fixed point, 12 in from the right end, is read in both shots.
    const int right = int(r.position.x + r.size.x - 12);
    const Image first = s.run.shot("forge_exchange_one");
    // grabber_x counts from the slider's left edge, hence the added position. The colour is kept
    // as the reference for both exact comparisons.
    const Color grabber = first.get_pixel(int(r.position.x + slider->grabber_x()), y);
    EXPECT_NE(first.get_pixel(right, y), grabber) << "one unit: the grabber is at the left";
    s.run.tap("ExchangeShareMax");
    s.run.frames(2);
    const Image most = s.run.shot("forge_exchange_most");
    EXPECT_EQ(most.get_pixel(right, y), grabber) << "the most units: the grabber is at the right";
}

} // namespace
