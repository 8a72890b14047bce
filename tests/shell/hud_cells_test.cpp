// The battle HUD's corner button and its grid of icon buttons at every size the layout walk uses: with
// every grid button placed through the HUD gate and the drawer open, no button or caption covers
// another one, on the battle page and over the battle strip of another page.

#include "engine/widgets.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "sized_run.h"
#include "ui/host_routes.h"
#include "ui/hud_gate.h"
#include "ui/power_saving_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A shown HUD button and what it draws: the button and each of its shown captions.
struct HudPart {
    std::string name;
    std::vector<Rect2> parts;
};

HudPart placed_of(const Control &button) {
    HudPart out{button.name(), {button.global_rect()}};
    for (const Node *child : button.children())
        if (const auto *label = dynamic_cast<const Label *>(child);
            label && label->is_visible() && !label->text().empty())
            out.parts.push_back(label->global_rect());
    return out;
}

bool touches(const HudPart &a, const HudPart &b) {
    for (const Rect2 &x : a.parts)
        for (const Rect2 &y : b.parts)
            if (x.intersects(y))
                return true;
    return false;
}

// Every button the gate places in its grid or its drawer.
std::vector<std::string_view> grid_names() {
    std::vector<std::string_view> out(hud_gate::COLUMN.begin(), hud_gate::COLUMN.end());
    for (std::string_view name : hud_gate::ORDER)
        if (std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    return out;
}

// Places every grid button as if it wanted to show, and the corner button, then lists what shows.
std::vector<HudPart> place_all(sized_run::Phone &phone) {
    MainScreen &screen = phone.screen();
    std::vector<HudPart> out;
    for (std::string_view name : grid_names()) {
        auto *button = dynamic_cast<Control *>(screen.find_child(name));
        if (!button)
            continue;
        if (hud_gate::place_grid_button(*button, screen, true))
            out.push_back(placed_of(*button));
    }
    if (auto *fold = dynamic_cast<Control *>(screen.find_child(hud_gate::FOLD_BUTTON));
        fold && fold->is_visible())
        out.push_back(placed_of(*fold));
    if (auto *corner = dynamic_cast<PowerSavingButton *>(screen.find_child(PowerSavingButton::NODE_NAME))) {
        corner->remove_meta(hud_gate::WIDGET_SIGNATURE);
        corner->sync();
        if (corner->is_visible())
            out.push_back(placed_of(*corner));
    }
    return out;
}

struct Where {
    const char *name;
    int route;
};

} // namespace

TEST(HudCells, NoCornerOrGridButtonCoversAnotherAtAnySize) {
    const Where PAGES[] = {{"battle page", HostRoutes::ROUTE_BATTLE}, {"hero page over the strip", 1}};
    for (const Vec2i size : sized_run::PLAYER_SIZES) {
        for (const Where &where : PAGES) {
            SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y) + ", " + where.name);
            sized_run::Phone phone(size);
            phone.make_character();
            MainScreen &screen = phone.screen();
            ASSERT_NE(screen.game(), nullptr);
            Dict settings = json::rec(phone.game().state(), "settings");
            settings[hud_gate::MORE_KEY] = true;
            phone.game().state()["settings"] = settings;
            screen._navigate(where.route);
            phone.frames(3);
            const std::vector<HudPart> shown = place_all(phone);
            // Grown to a finger on a small screen, the corner button may give way; at its own size it
            // keeps its corner.
            const auto *corner = phone.find(PowerSavingButton::NODE_NAME);
            ASSERT_TRUE(corner);
            if (corner->size().y <= PowerSavingButton::SIZE)
                EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const HudPart &p) {
                    return p.name == PowerSavingButton::NODE_NAME;
                })) << "the corner button shows";
            for (size_t i = 0; i < shown.size(); ++i)
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(touches(shown[i], shown[j])) << shown[i].name << " covers " << shown[j].name;
        }
    }
}
