#include "progression/constellation_ui.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "progression/constellation.h"
#include "progression/memory_tree.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <cmath>
#include <numbers>

namespace constellation_ui {

namespace {

constexpr const char *FIRM_PURPOSE = "Forge stars and engrave them into twelve signs for lasting bonuses.";

// The colour of an element's disc, so the ring reads without art.
Color firm_element_color(std::string_view element) {
    if (element == "fire")
        return Color::bytes(0xd9, 0x54, 0x2b);
    if (element == "water")
        return Color::bytes(0x3f, 0x86, 0xd9);
    if (element == "wind")
        return Color::bytes(0x4f, 0xbf, 0x8a);
    return Color::bytes(0xb0, 0x8a, 0x4a);
}

void firm_locked(ScreenHost &host, VBoxContainer &box, const GameState &game, int64_t now) {
    const ContentDB *db = game.data().get();
    const constellation::Firmament &f = constellation::doc(db);
    const std::vector<window_kit::Need> needs{
        {fill(ui_kit::tr_text(box, "Seal mantle awakening %d"), {f.unlock_awakening}),
         constellation::has_last_star(db, game.state())},
        {fill(ui_kit::tr_text(box, "Memory tree levels %d"), {f.memory_tree_levels}),
         constellation::memory_tree_done(db, game.state(), now)},
    };
    window_kit::locked_state(box, window_kit::Icon(), FIRM_PURPOSE, needs);
    window_kit::center_body(box);
    (void)host;
}

// Twelve discs on a circle, sign 1 at the top, then clockwise; the four nebulae in the middle.
void firm_ring(ScreenHost &host, VBoxContainer &box, const GameState &game, int64_t now) {
    const ContentDB *db = game.data().get();
    auto ring = std::make_unique<Control>();
    ring->set_name("FirmamentRing");
    ring->set_custom_minimum_size({RING_SIDE, RING_SIDE});
    ring->set_h_size_flags(SizeFlags{Place::Center, false});
    const float centre = RING_SIDE / 2;
    const float radius = centre - SIGN_SIDE / 2;
    for (int64_t index = 1; index <= 12; ++index) {
        const constellation::Sign *sign = constellation::sign_def(db, index);
        const double angle = -std::numbers::pi / 2 + double(index - 1) * std::numbers::pi / 6;
        auto disc = std::make_unique<PanelContainer>();
        disc->set_name(fill("FirmamentSign%d", {index}));
        const bool open = constellation::sign_open(db, game.state(), now, index);
        Color color = firm_element_color(sign ? sign->element : "");
        if (!open)
            color = color.darkened(0.6f);
        disc->add_theme_stylebox_override("panel", ui_kit::flat(color, ui_kit::GOLD, 2, SIGN_SIDE / 2));
        disc->set_custom_minimum_size({SIGN_SIDE, SIGN_SIDE});
        auto number = ui_kit::plain_label(box, std::to_string(index), ui_kit::FONT_BODY, ui_kit::BONE);
        number->set_horizontal_alignment(TextAlign::Center);
        number->set_vertical_alignment(TextVAlign::Center);
        disc->add_child(std::move(number));
        disc->set_size({SIGN_SIDE, SIGN_SIDE});
        disc->set_position({centre + radius * float(std::cos(angle)) - SIGN_SIDE / 2,
                            centre + radius * float(std::sin(angle)) - SIGN_SIDE / 2});
        ring->add_child(std::move(disc));
    }
    auto nebulae = std::make_unique<GridContainer>();
    nebulae->set_name("FirmamentNebulae");
    nebulae->set_columns(2);
    for (std::string_view element : constellation::ELEMENTS) {
        auto dot = std::make_unique<PanelContainer>();
        dot->add_theme_stylebox_override("panel",
                                         ui_kit::flat(firm_element_color(element), ui_kit::GOLD, 1, 14));
        dot->set_custom_minimum_size({28, 28});
        nebulae->add_child(std::move(dot));
    }
    const Vec2 size = nebulae->combined_minimum_size();
    nebulae->set_size(size);
    nebulae->set_position({centre - size.x / 2, centre - size.y / 2});
    ring->add_child(std::move(nebulae));
    box.add_child(std::move(ring));
    (void)host;
}

} // namespace

void show(ScreenHost &host) {
    GameState *game = host.game();
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    if (!box || !game)
        return;
    constellation::collect(*game);
    const ContentDB *db = game->data().get();
    const int64_t now = memory_tree::now(*game);
    if (!constellation::unlocked(db, game->state(), now)) {
        firm_locked(host, *box, *game, now);
        return;
    }
    const int64_t lv = constellation::level(db, game->state(), now);
    auto level = ui_kit::filled_label(*box, "Firmament Lv.%d", {lv}, ui_kit::FONT_HEADER, ui_kit::GOLD);
    level->set_name("FirmamentLevel");
    level->set_h_size_flags(SizeFlags{Place::Center, false});
    box->add_child(std::move(level));
    const int64_t made = constellation::total_crafted(db, game->state(), now);
    auto progress =
        lv >= constellation::max_level(db)
            ? ui_kit::filled_label(*box, "%d · MAX", {made}, ui_kit::FONT_BODY, ui_kit::BONE)
            : ui_kit::filled_label(*box, "%d / %d", {made, constellation::next_need(db, game->state(), now)},
                                   ui_kit::FONT_BODY, ui_kit::BONE);
    progress->set_name("FirmamentProgress");
    progress->set_h_size_flags(SizeFlags{Place::Center, false});
    box->add_child(std::move(progress));
    firm_ring(host, *box, *game, now);
    window_kit::center_body(*box);
}

} // namespace constellation_ui
