// Windows far from a phone's shape, a short landscape one and a narrow one: the battle page keeps
// its stage plate and a fight worth watching in sight, nothing a player taps lies over another,
// every tap target is a finger wide and tall on the screen, and the tabs' captions stay readable.

#include "engine/platform.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "shell/main_screen.h"
#include "sized_run.h"
#include "ui/mobile_touch_targets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sized_run::Phone;

// Half a pixel of rounding.
constexpr float SMALL_SLACK = 0.5f;

struct Window {
    const char *what;
    Vec2i pixels;
};
constexpr Window WINDOWS[] = {{"a short landscape window", {700, 420}}, {"a narrow window", {300, 1300}}};

// The creation window may not fit such a window whole: its button is pressed where it is.
void start_playing(Phone &run) {
    if (auto *awaken = run.find<Button>("AWAKEN")) {
        awaken->press();
        awaken->release();
    }
    // The opening story scene is not what these windows are about.
    run.screen()._finish_story_scene("skipped");
    run.frames(6);
}

// Where a control is on the screen, in pixels.
Rect2 pixels_of(Phone &run, const Control &c) {
    const Platform &platform = run.tree().platform();
    const float s = float(platform.stretch_scale());
    const Rect2 r = c.global_rect();
    return Rect2(r.position * s + platform.canvas_origin(), r.size * s);
}

bool overlap(const Rect2 &a, const Rect2 &b) {
    return a.left() < b.right() - SMALL_SLACK && b.left() < a.right() - SMALL_SLACK &&
           a.top() < b.bottom() - SMALL_SLACK && b.top() < a.bottom() - SMALL_SLACK;
}

// The buttons a player can tap: shown, taking the pointer and not inside another one.
void gather_targets(Node &node, std::vector<Button *> &out) {
    for (Node *child : node.children()) {
        auto *control = dynamic_cast<Control *>(child);
        if (control && (!control->is_visible_in_tree() || child->queued_for_freeing()))
            continue;
        auto *button = dynamic_cast<Button *>(child);
        if (button && button->mouse_filter() != MouseFilter::Ignore && button->size().x > 0 &&
            button->size().y > 0) {
            out.push_back(button);
            continue;
        }
        gather_targets(*child, out);
    }
}

} // namespace

TEST(SmallWindows, TheStagePlateAndAnArenaStayInSight) {
    for (const Window &window : WINDOWS) {
        SCOPED_TRACE(window.what);
        Phone run(window.pixels);
        start_playing(run);
        auto *arena = run.find("CombatArena");
        auto *host = run.find("FixedBattleHost");
        ASSERT_TRUE(arena && host);
        const Rect2 shown = pixels_of(run, *arena).intersection(pixels_of(run, *host));
        // The fight's own HUD lies whole in the part of the arena that shows.
        for (const char *name : {"BattleStageOverlay", "FieldProgress", "AutoSkills"}) {
            SCOPED_TRACE(name);
            auto *part = run.find(name);
            ASSERT_TRUE(part);
            const Rect2 r = pixels_of(run, *part);
            EXPECT_GE(r.left(), shown.left() - SMALL_SLACK);
            EXPECT_GE(r.top(), shown.top() - SMALL_SLACK);
            EXPECT_LE(r.right(), shown.right() + SMALL_SLACK);
            EXPECT_LE(r.bottom(), shown.bottom() + SMALL_SLACK);
        }
        // And the arena is more than its HUD: at least a third of the page's height.
        const Vec2 page = run.tree().platform().view_size() * float(run.tree().platform().stretch_scale());
        EXPECT_GE(shown.size.y, page.y / 3);
        // The page itself is all on the screen, a landscape window's between two bars.
        const Vec2 origin = run.tree().platform().canvas_origin();
        EXPECT_GE(origin.x, 0);
        EXPECT_LE(origin.x + page.x, float(window.pixels.x) + SMALL_SLACK);
        EXPECT_LE(page.y, float(window.pixels.y) + SMALL_SLACK);
    }
}

TEST(SmallWindows, EveryTapTargetIsAFingerAndNoneCoversAnother) {
    for (const Window &window : WINDOWS) {
        SCOPED_TRACE(window.what);
        Phone run(window.pixels);
        start_playing(run);
        std::vector<Button *> targets;
        gather_targets(run.screen(), targets);
        ASSERT_GE(targets.size(), 15u) << "the tabs, the slots and the HUD's buttons";
        for (size_t i = 0; i < targets.size(); ++i) {
            const Rect2 a = pixels_of(run, *targets[i]);
            SCOPED_TRACE(targets[i]->name());
            EXPECT_GE(a.size.x, mobile_touch_targets::FINGER_PIXELS - SMALL_SLACK);
            EXPECT_GE(a.size.y, mobile_touch_targets::FINGER_PIXELS - SMALL_SLACK);
            for (size_t j = i + 1; j < targets.size(); ++j)
                EXPECT_FALSE(overlap(a, pixels_of(run, *targets[j]))) << "under " << targets[j]->name();
        }
    }
}

TEST(SmallWindows, TheTabsCaptionsStayReadableAndWhole) {
    for (const Window &window : WINDOWS) {
        SCOPED_TRACE(window.what);
        Phone run(window.pixels);
        start_playing(run);
        auto *row = run.find("NavigationBar");
        ASSERT_TRUE(row);
        const float stretch = float(run.tree().platform().stretch_scale());
        int tabs = 0;
        for (Node *child : row->children()) {
            auto *tab = dynamic_cast<Button *>(child);
            if (!tab)
                continue;
            ++tabs;
            SCOPED_TRACE(tab->name());
            EXPECT_GE(float(tab->theme_font_size()) * stretch, MainScreen::NAV_TEXT_LEAST_PIXELS - 0.01f);
            EXPECT_LE(tab->combined_minimum_size().x, tab->size().x + SMALL_SLACK) << "the caption is cut";
        }
        EXPECT_EQ(tabs, 7);
        // The tabs stay on the screen.
        EXPECT_LE(row->global_rect().right(), run.tree().platform().view_size().x + SMALL_SLACK);
    }
}
