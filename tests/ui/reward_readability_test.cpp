// The readability adapter: its sizes as a pure function over scales and units, then on a bare tree
// with fake fonts: which controls get one, a second `apply`, the marked controls it leaves alone,
// the scaled container it reads, and one refresh per change of the window's size.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "ui/reward_readability.h"
#include "ui/skills_density_layout.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace rr = reward_readability;

TEST(RewardReadabilitySizes, RaiseSmallControlsToThePhysicalMinimaAndKeepLargerOnes) {
    struct Case {
        const char *name;
        rr::Kind kind;
        rr::Sizes start;
        Vec2 scale;
        rr::Units units;
        rr::Sizes want;
    };
    const rr::Units phone{1, 1.375};
    // The label rows fit 14 * 1.375 / scale, rounded up: 19.25 gives 20, and at half scale 38.5
    // gives 39. Buttons use 16 for the font and 48 for each side, pictures 32 for each side. Fonts
    // are multiplied by the second unit, sides by the first, and a start value that is already
    // larger is kept.
    const Case cases[] = {
        {"a label at scale 1", rr::Kind::Label, {16, {}}, {1, 1}, phone, {20, {}}},
        {"a label at half scale", rr::Kind::Label, {16, {}}, {0.5f, 0.5f}, phone, {39, {}}},
        {"a large label keeps its size", rr::Kind::Label, {28, {}}, {1, 1}, phone, {28, {}}},
        {"a small button grows to the touch size",
         rr::Kind::Button,
         {16, {40, 30}},
         {1, 1},
         phone,
         {22, {48, 48}}},
        {"a large button keeps its size", rr::Kind::Button, {30, {200, 64}}, {1, 1}, phone, {30, {200, 64}}},
        {"a button squeezed on one axis", rr::Kind::Button, {16, {40, 30}}, {1, 0.5f}, phone, {44, {48, 96}}},
        {"a picture at half scale", rr::Kind::Picture, {0, {20, 80}}, {0.5f, 0.5f}, phone, {0, {64, 80}}},
        {"units of zero count as one", rr::Kind::Button, {0, {}}, {1, 1}, {0, 0}, {16, {48, 48}}},
        {"a dense screen", rr::Kind::Label, {16, {}}, {2.25f, 2.25f}, {3, 4.125}, {26, {}}},
        {"a vanishing scale is held", rr::Kind::Picture, {0, {}}, {0, 0}, {1, 1}, {0, {3200, 3200}}},
        {"another control is left as it is", rr::Kind::None, {12, {5, 5}}, {0.5f, 0.5f}, phone, {12, {5, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const rr::Sizes got = rr::raised(c.kind, c.start, c.scale, c.units);
        EXPECT_EQ(got.font, c.want.font);
        EXPECT_EQ(got.minimum, c.want.minimum);
    }
}

TEST(RewardReadabilitySizes, TheScaleIsTheTransformsAxesTimesTheWindowsStretch) {
    EXPECT_EQ(rr::effective_scale(Transform2D(), 1), Vec2(1, 1));
    // Each axis is multiplied on its own: 0.5 * 2 = 1 and 0.25 * 2 = 0.5.
    EXPECT_EQ(rr::effective_scale(Transform2D::scaling({0.5f, 0.25f}), 2), Vec2(1, 0.5f));
    // 0.5 * 1.5 = 0.75 on both axes. Reading only the matrix diagonal would give about 0.62,
    // because the turn of 0.6 radians shortens it by its cosine.
    const Vec2 turned = rr::effective_scale(Transform2D::make({30, 40}, 0.6f, {0.5f, 0.5f}), 1.5);
    EXPECT_NEAR(turned.x, 0.75f, 1e-5) << "a turn keeps the axes' lengths";
    EXPECT_NEAR(turned.y, 0.75f, 1e-5);
    // A zero scale and a stretch that is not a number both end at the floor of 0.01. This keeps
    // the later division finite: a picture's 32 / 0.01 gives the 3200 in the table above.
    EXPECT_EQ(rr::effective_scale(Transform2D::scaling({0, 0}), NAN), Vec2(0.01f, 0.01f));
}

// A box as large as the 720 by 1280 window, so the scale passed in is the only shrinking the
// controls below it see.
struct ReadableScreen {
    ui_test::FakeScreen screen;
    VBoxContainer *box = nullptr;
    explicit ReadableScreen(float scale = 1) {
        screen.platform.pixels = Vec2i(720, 1280);
        box = screen.root->make_child<VBoxContainer>("Box");
        box->set_rect(Rect2(0, 0, 720, 1280));
        box->set_scale({scale, scale});
    }
    void frame() { screen.frame(); }
};

// Counts the node itself and then everything below it, so adapters inside nested rows are found as
// well.
int adapters_under(const Node &node) {
    int n = node.name() == rr::NAME;
    for (int i = 0; i < node.child_count(); ++i)
        n += adapters_under(*node.child(i));
    return n;
}

TEST(RewardReadability, AppliesOncePerControlOfTheKindsItServes) {
    ReadableScreen s(0.5f);
    auto *label = s.box->make_child<Label>("Caption", "Gold");
    label->set_font_size(16);
    auto *button = s.box->make_child<Button>("Claim", "Claim");
    button->set_custom_minimum_size({200, 64});
    auto *picture = s.box->make_child<TextureRect>("Icon");
    auto *row = s.box->make_child<HBoxContainer>("Row");
    auto *inner = row->make_child<Label>("Inner", "x");
    auto *skipped = row->make_child<Label>("Skipped", "y");
    skipped->set_meta(skills_density_layout::SKIP, true);
    skipped->set_font_size(12);

    // apply() returns how many adapters it added, not how many controls it visited, which is why a
    // repeated call can return 0.
    EXPECT_EQ(rr::apply(*s.box), 4) << "label, button, picture and the nested label";
    EXPECT_FALSE(s.box->find_child(rr::NAME)) << "not the box itself";
    EXPECT_FALSE(row->find_child(rr::NAME)) << "containers get none";
    EXPECT_FALSE(skipped->find_child(rr::NAME));
    EXPECT_EQ(rr::apply(*s.box), 0) << "a second apply adds nothing";
    auto *later = row->make_child<Label>("Later", "z");
    EXPECT_EQ(rr::apply(*s.box), 1) << "only the new control";
    // Four from the first call and one for Later.
    EXPECT_EQ(adapters_under(*s.box), 5);

    // The sizes are read only after a frame, since attaching the adapters does not promise a
    // finished measurement.
    s.frame();
    // Drawn at half scale: the physical minima need twice the units.
    EXPECT_EQ(label->theme_font_size(), 39);
    // 16 * 1.375 / 0.5 = 44.
    EXPECT_EQ(button->theme_font_size(), 44);
    // The touch size asks for 48 / 0.5 = 96 on both axes. The width of 200 already exceeds that
    // and stays, while the height goes from 64 to 96.
    EXPECT_EQ(button->custom_minimum_size(), Vec2(200, 96)) << "wider than needed, taller to the touch size";
    EXPECT_EQ(picture->custom_minimum_size(), Vec2(64, 64));
    EXPECT_EQ(inner->theme_font_size(), 39);
    EXPECT_EQ(later->theme_font_size(), 39);
    EXPECT_EQ(skipped->theme_font_size(), 12) << "a marked control is left alone";
}

TEST(RewardReadability, RecalculatesOncePerWindowResizeAndNeverPerFrame) {
    ReadableScreen s;
    auto *button = s.box->make_child<Button>("Claim", "Claim");
    button->set_custom_minimum_size({40, 30});
    rr::apply(*s.box);
    s.frame();
    rr::RewardReadability *adapter = rr::adapter_of(*button);
    ASSERT_TRUE(adapter);
    // The first frame after apply() accounts for this one refresh, and the counts below build on
    // it.
    EXPECT_EQ(adapter->refreshes(), 1);
    EXPECT_EQ(button->custom_minimum_size(), Vec2(48, 48));
    s.frame();
    s.frame();
    EXPECT_EQ(adapter->refreshes(), 1) << "idle frames refresh nothing";

    // Now drawn smaller: the same window shows the box at a quarter.
    s.box->set_scale({0.25f, 0.25f});
    // Sent by hand because the window's pixels have not changed, only the box's scale.
    s.screen.tree.notify(Notice::ViewResized);
    s.screen.tree.notify(Notice::ViewResized);
    s.frame();
    EXPECT_EQ(adapter->refreshes(), 2) << "two notices in a frame, one refresh";
    // 48 / 0.25 = 192 on both axes.
    EXPECT_EQ(button->custom_minimum_size(), Vec2(192, 192));
    // Each refresh starts from the size the button had before the adapter touched it. If it
    // started from its own raised size, a control could grow but never shrink back.
    EXPECT_EQ(adapter->start().minimum, Vec2(40, 30)) << "the starting size is kept";

    // A hidden control is not refreshed.
    button->hide();
    s.screen.tree.notify(Notice::ViewResized);
    s.frame();
    EXPECT_EQ(adapter->refreshes(), 2);
}

} // namespace
