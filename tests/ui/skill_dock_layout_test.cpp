// The skill dock's layout on a bare tree with a fake screen density and on-screen scale: the slot
// edge between 48 dp and 136 drawing units, the panel's scroller, the spacings, the "+" size, the
// mana row, the single watcher and what makes it recompute.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "ui/relic_menu_controls.h"
#include "ui/skill_dock_layout.h"
#include "ui/skills_density_layout.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace skill_dock_layout;

// A dock as the battle page builds it: the mana row over the inset that holds the slot grid, on
// a holder whose scale is the surface's scale on screen, beside a page root used as width reference.
struct Dock {
    ui_test::FakeScreen screen;
    Control *holder = nullptr;
    VBoxContainer *surface = nullptr;
    Control *reference = nullptr;
    GridContainer *grid = nullptr;
    Label *plus = nullptr;
    TextureRect *lock = nullptr;
    Label *mana_value = nullptr;
    Control *mana_gauge = nullptr;
    ScrollContainer *scroller = nullptr;

    // `stretch`: screen pixels per canvas unit; `scale`: the surface's own scale; `panel`: the
    // compact panel's form with the horizontal scroller around the grid.
    Dock(double stretch, float scale, float page_x, float page_width, bool panel = false,
         float surface_x = 0) {
        screen.platform.pixels = Vec2i(int(720 * stretch), int(1280 * stretch));
        reference = screen.root->make_child<Control>("PageRoot");
        reference->set_rect(Rect2(page_x, 0, page_width, 1280));
        holder = screen.root->make_child<Control>("Holder");
        holder->set_scale({scale, scale});
        holder->set_position({surface_x, 0});
        surface = holder->make_child<VBoxContainer>("BattleDockColumn");
        surface->set_rect(Rect2(0, 0, 300, 400));
        auto *mana = surface->make_child<HBoxContainer>("BattleFocusProgress");
        mana_value = mana->make_child<Label>("BattleManaValue", "12");
        mana_value->set_custom_minimum_size({56, 0});
        mana_gauge = mana->make_child<Control>("BattleManaGauge");
        auto *inset = surface->make_child<MarginContainer>("SkillDockInset");
        inset->set_margins(Sides(40, 0, 40, 0));
        Control *grid_parent = inset;
        if (panel) {
            scroller = inset->make_child<ScrollContainer>("PanelLoadoutContinuation");
            scroller->set_horizontal_mode(ScrollMode::Auto);
            grid_parent = scroller;
        }
        grid = grid_parent->make_child<GridContainer>("ActiveSkillDock");
        grid->set_columns(5);
        for (int i = 1; i <= 5; ++i) {
            auto *slot = grid->make_child<Button>("SkillSlot" + std::to_string(i));
            auto *content = slot->make_child<MarginContainer>("SlotContent");
            if (i == 4)
                plus = content->make_child<Label>(std::string(PLUS), "+");
            if (i == 5)
                lock = content->make_child<TextureRect>("SlotLock");
        }
    }

    SkillDockLayout *install() { return skill_dock_layout::install(*surface, reference); }
    Button *slot(int i) { return dynamic_cast<Button *>(grid->find("SkillSlot" + std::to_string(i))); }
};

TEST(SkillDockLayout, TheEdgeStaysBetweenFortyEightDpAndTheWideCap) {
    struct Row {
        const char *what;
        double stretch;
        float scale, page_x, page_width;
        float edge;         // drawing units
        double edge_pixels; // physical pixels
        float surface_x = 0;
    };
    const Row rows[] = {
        // 720 - 2 × 8 = 704 across: floor((704 - 16) / 5) = 137, held at 136.
        {"a wide screen stops at 136", 1, 1, 0, 720, 136, 136},
        {"a middling page fills", 1, 1, 0, 300, 53, 53},
        // 200 canvas units are 400 pixels, 200 drawing units: (184 - 16) / 5 = 33, raised to 48 dp.
        {"a narrow screen keeps 48 dp", 2, 1, 0, 200, 48, 96},
        // Drawn at twice the size: a dp is half a drawing unit; 360 canvas units are 180 units wide.
        {"a scaled surface works in its own units", 1, 2, 0, 360, 32, 64},
        // Only the part on the screen counts: 620 of the 720 units.
        {"a page partly off the screen", 1, 1, -100, 720, 117, 117},
        // The page pads its content by 12 on each side: 720 - 24 - 16 = 680 across, an edge of 132,
        // so the dock stays inside the page instead of pushing it 16 past the screen.
        {"a surface inside the page's padding", 1, 1, 0, 720, 132, 132, 12},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Dock dock(row.stretch, row.scale, row.page_x, row.page_width, false, row.surface_x);
        SkillDockLayout *watcher = dock.install();
        dock.screen.frame();
        ASSERT_GE(watcher->recomputes(), 1);
        EXPECT_EQ(watcher->last().edge, row.edge);
        EXPECT_DOUBLE_EQ(watcher->last().edge_pixels, row.edge_pixels);
        EXPECT_TRUE(watcher->last().fill);
        for (int i = 1; i <= 5; ++i) {
            Button *slot = dock.slot(i);
            ASSERT_TRUE(slot);
            EXPECT_DOUBLE_EQ(json::number_of(slot->get_meta(skills_density_layout::DOCK_EDGE)).value_or(0),
                             row.edge_pixels);
            EXPECT_TRUE(slot->has_meta(relic_menu_controls::ICON_TILE)) << "the relic icon frame";
            // The density adapter turns the slot into a square of the recorded edge.
            const Vec2 min = slot->custom_minimum_size();
            EXPECT_FLOAT_EQ(min.x, row.edge);
            EXPECT_FLOAT_EQ(min.y, row.edge);
            EXPECT_TRUE(skills_density_layout::adapter_of(*slot));
        }
    }
}

TEST(SkillDockLayout, ThePanelScrollerTurnsFillOffAndIsOneSlotHighPlusItsBar) {
    Dock dock(1, 1, 0, 720, true);
    SkillDockLayout *watcher = dock.install();
    dock.screen.frame();
    EXPECT_FALSE(watcher->last().fill);
    EXPECT_FALSE(
        json::flag(Dict{{"f", dock.slot(1)->get_meta(skills_density_layout::DOCK_FILL)}}, "f", true));
    const float bar = float(dock.scroller->theme_constant("indicator_width", 4));
    EXPECT_GT(bar, 0);
    EXPECT_FLOAT_EQ(dock.scroller->custom_minimum_size().y, 136 + bar);
    EXPECT_EQ(dock.scroller->h_size_flags(), EXPAND_FILL);
}

TEST(SkillDockLayout, SpacingsInsetAndManaRowFollowTheDensity) {
    struct Row {
        double stretch;
        float scale;
        int gap, inset, gauge;
    };
    // A dp is one drawing unit at scale 1, half of one when the surface is drawn twice as large.
    const Row rows[] = {{1, 1, 4, 8, 14}, {2, 1, 4, 8, 14}, {1, 2, 2, 4, 7}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.scale);
        Dock dock(row.stretch, row.scale, 0, 720);
        dock.install();
        dock.screen.frame();
        EXPECT_EQ(dock.grid->theme_constant("h_separation"), row.gap);
        EXPECT_EQ(dock.grid->theme_constant("v_separation"), row.gap);
        auto *inset = dynamic_cast<MarginContainer *>(dock.surface->find(INSET));
        EXPECT_EQ(inset->margins().left, row.inset);
        EXPECT_EQ(inset->margins().right, row.inset);
        EXPECT_EQ(dock.mana_value->custom_minimum_size().x, 0) << "the value loses its fixed width";
        EXPECT_TRUE(skills_density_layout::adapter_of(*dock.mana_value));
        EXPECT_EQ(dock.mana_gauge->custom_minimum_size().y, row.gauge);
        EXPECT_EQ(dock.lock->custom_minimum_size(),
                  Vec2(float(row.gauge * 24 / 14), float(row.gauge * 24 / 14)));
    }
}

TEST(SkillDockLayout, ThePlusFollowsTheEdgeAboveSixteen) {
    const std::pair<float, int> rows[] = {{30, 16}, {38, 16}, {40, 17}, {100, 42}, {136, 57}};
    for (auto [edge, size] : rows)
        EXPECT_EQ(plus_font_size(edge), size) << edge;
    Dock dock(1, 1, 0, 720);
    dock.install();
    dock.screen.frame();
    EXPECT_EQ(dock.plus->theme_font_size(), 57);
}

TEST(SkillDockLayout, InstallingTwiceAddsOneWatcher) {
    Dock dock(1, 1, 0, 720);
    SkillDockLayout *first = dock.install();
    SkillDockLayout *second = dock.install();
    EXPECT_EQ(first, second);
    int watchers = 0;
    for (Node *child : dock.surface->children())
        watchers += child->name() == WATCHER;
    EXPECT_EQ(watchers, 1);
}

TEST(SkillDockLayout, ItRecomputesOnResizesAndOnNothingElse) {
    Dock dock(1, 1, 0, 720);
    SkillDockLayout *watcher = dock.install();
    dock.screen.frame();
    dock.screen.frame();
    const int settled = watcher->recomputes();
    ASSERT_GE(settled, 1);
    for (int i = 0; i < 5; ++i)
        dock.screen.frame();
    EXPECT_EQ(watcher->recomputes(), settled) << "idle frames recompute nothing";

    dock.reference->set_size({300, 1280});
    dock.screen.frame();
    EXPECT_GT(watcher->recomputes(), settled);
    EXPECT_EQ(watcher->last().edge, 53);

    const int after = watcher->recomputes();
    dock.screen.platform.pixels = Vec2i(1440, 2560);
    dock.screen.tree.notify(Notice::ViewResized);
    dock.screen.frame();
    EXPECT_GT(watcher->recomputes(), after);
    EXPECT_DOUBLE_EQ(watcher->last().edge_pixels, 106) << "53 drawing units at two pixels each";
}

TEST(SkillsDensity, SlotsBecomeSquaresOfAtLeastFortyEightDpAndSkippedControlsStayAsBuilt) {
    ui_test::FakeScreen screen;
    screen.platform.pixels = Vec2i(1440, 2560); // two pixels to the unit: a dp is one unit
    const skills_density_layout::Metrics units = skills_density_layout::read_metrics(*screen.root);
    EXPECT_DOUBLE_EQ(units.dp, 2);
    EXPECT_DOUBLE_EQ(units.sp, 2.75);

    auto *bare = screen.root->make_child<Button>("SkillSlot1");
    skills_density_layout::apply_control(*bare);
    EXPECT_EQ(bare->custom_minimum_size(), Vec2(48, 48)) << "no recorded edge: 48 dp";

    auto *small = screen.root->make_child<Button>("SkillSlot2");
    small->set_meta(skills_density_layout::DOCK_EDGE, 40.0);
    skills_density_layout::apply_control(*small);
    EXPECT_EQ(small->custom_minimum_size(), Vec2(48, 48)) << "40 pixels is under 48 dp";

    auto *big = screen.root->make_child<Button>("SkillSlot3");
    big->set_meta(skills_density_layout::DOCK_EDGE, 200.0);
    skills_density_layout::SkillsDensity *adapter = skills_density_layout::apply_control(*big);
    EXPECT_EQ(big->custom_minimum_size(), Vec2(100, 100));
    EXPECT_EQ(skills_density_layout::apply_control(*big), adapter) << "one adapter per control";

    auto *other = screen.root->make_child<Button>("AutoSkills");
    other->set_custom_minimum_size({80, 30});
    skills_density_layout::apply_control(*other);
    EXPECT_EQ(other->custom_minimum_size(), Vec2(80, 48)) << "other buttons keep their own size above 48 dp";

    auto *kept = screen.root->make_child<Button>("SkillSlot4");
    kept->set_meta(skills_density_layout::SKIP, true);
    EXPECT_FALSE(skills_density_layout::apply_control(*kept));
    EXPECT_FALSE(skills_density_layout::adapter_of(*kept));
    EXPECT_EQ(kept->custom_minimum_size(), Vec2(0, 0));

    // A screen change refreshes the adapters: at one pixel to the unit 48 dp are 48 units again, and
    // the recorded 200 pixels are 200 units.
    screen.platform.pixels = Vec2i(720, 1280);
    screen.tree.notify(Notice::ViewResized);
    screen.frame();
    EXPECT_EQ(big->custom_minimum_size(), Vec2(200, 200));
    EXPECT_GE(adapter->refreshes(), 3);
}

TEST(SkillDockLayout, ARemovedSurfaceIsLeftAlone) {
    Dock dock(1, 1, 0, 720);
    SkillDockLayout *watcher = dock.install();
    dock.surface->queue_free();
    watcher->recompute();
    EXPECT_EQ(watcher->recomputes(), 0);
    dock.screen.frame();
}

} // namespace
