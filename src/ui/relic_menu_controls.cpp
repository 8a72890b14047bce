/*
 * Restyles the buttons under a node in two steps: `treatment` classifies a button from its marks,
 * name and children, and `apply_now` carries out the choice. What a pass leaves behind, a plate, a
 * text floor or a tile mark, is what `treatment` looks for the next time, so a repeated pass
 * leaves finished buttons alone. `apply` and `reset_targets` only queue their work through
 * `screen_pass::later`, each under its own pending key.
 */
#include "ui/relic_menu_controls.h"

#include "engine/tree.h"
#include "ui/button_skin_v2.h"
#include "ui/mobile_touch_targets.h"
#include "ui/page_parking.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace relic_menu_controls {

namespace {

constexpr std::string_view APPLY_PENDING = "relic_controls_pending";
constexpr std::string_view RESET_PENDING = "relic_reset_pending";

// The walk begins at the parent, so the bar may be at any height above the button, but the
// button's own name does not count.
bool in_page_bar(const Node &node) {
    for (const Node *n = node.parent(); n; n = n->parent())
        if (n->name() == PAGE_BAR)
            return true;
    return false;
}

// The role is read back from the box the button wears now, so this has to run before a plate
// dresses the button.
bool primary_look(const Button &button) {
    return button.theme_stylebox("normal") == button_skin_v2::box("ember", "normal");
}

// The touch target's remembered minimum follows a minimum set after it.
void retarget(Button &button) {
    if (auto *t = dynamic_cast<mobile_touch_targets::MobileTouchTarget *>(
            button.find_child(mobile_touch_targets::NODE_NAME))) {
        t->own_min = button.custom_minimum_size();
        t->apply();
    }
}

} // namespace

std::string_view variant_of(std::string_view category) {
    return category == "gear" ? "bronze" : "iron";
}

// The order of the tests matters. Check boxes are settled before names and captions, so none of
// them ends up with a plate, and a catalogue cell is recognised by name before the empty-text
// test, so a cell without a caption still becomes a tile.
Treatment treatment(const Button &button) {
    if (screen_pass::marked(button, screen_pass::COMPACT_MARKER) || in_page_bar(button))
        return Treatment::Leave;
    if (dynamic_cast<const CheckBox *>(&button))
        return screen_pass::marked(button, SKILL_AUTO_BOX) && !button.find_child(TEXT_FLOOR_NAME)
                   ? Treatment::TextFloor
                   : Treatment::Leave;
    if (button.name().starts_with(CATALOGUE_CELL))
        return button.has_meta(ICON_TILE) ? Treatment::Leave : Treatment::IconTile;
    if (button.find_child(PLATE_NAME))
        return Treatment::Leave;
    if (button.text().empty() && !button.find_child(ICON_TEXT_FACE))
        return Treatment::Leave;
    return Treatment::Plate;
}

float plate_height(const Button &button) {
    // A mark that is not a finite number above zero falls back to 56.
    std::optional<double> h = json::number_of(button.get_meta(screen_pass::SKILLS_PLATE_HEIGHT));
    return h && std::isfinite(*h) && *h > 0 ? float(*h) : PLATE_HEIGHT;
}

int text_pixels(const Control &control, float sp) {
    // The units pair [dp, sp] in screen pixels; sizes are set in the control's own units.
    const Value v = control.get_meta(screen_pass::METRICS);
    const boost::json::array *units = v.if_array();
    if (!units || units->size() < 2)
        return 0;
    std::optional<double> unit = json::number_of((*units)[1]);
    if (!unit || !std::isfinite(*unit) || *unit <= 0)
        return 0;
    // Dividing by the screen scale turns screen pixels into the control's own units, and rounding
    // up keeps the text from landing under the asked size. With sp 14, a unit of 2.6 and a scale
    // of 1.25 the result is 29.12, so 30.
    return int(std::ceil(sp * *unit / control.screen_scale().y));
}

// The plated button's minimum: its own, at least the plate height, with the touch target after it.
static void fit_plated(Button &button, const CompactVisualPlate &plate) {
    button.set_custom_minimum_size({plate.own_min.x, std::max(plate.own_min.y, plate_height(button))});
    retarget(button);
}

void ReadableTargetText::refresh() {
    auto *box = dynamic_cast<Button *>(parent());
    if (!box)
        return;
    // Captured once, because later the theme size reads back the override set below. With an own
    // size of 12, a floor of 30 that drops to 20 then gives 20 and does not stick at 30.
    if (own_size <= 0)
        own_size = box->theme_font_size();
    // Without density units `text_pixels` gives 0 and FONT_SMALL alone is the floor.
    const int floor = std::max(text_pixels(*box, FLOOR_SP), ui_kit::FONT_SMALL);
    box->add_theme_font_size_override("font_size", std::max(own_size, floor));
}

// Selection wins over the tone: a selected tile is gold even when "ember" is asked. All the button
// states share one box, and the ICON_TILE mark keeps a later pass from dressing a catalogue cell
// again with the defaults.
Button &icon(Button &button, bool selected, std::string_view tone) {
    Color rim = window_kit::TILE_RIM;
    if (selected || tone == "gold")
        rim = ui_kit::GOLD;
    else if (tone == "ember")
        rim = window_kit::GLOW_EMBER;
    auto style = window_kit::_cell_style(window_kit::TILE_FILL, rim, selected ? 3 : 2);
    for (std::string_view s : button_skin_v2::STATES)
        button.add_theme_stylebox_override(s, style);
    button.set_meta(ICON_TILE, true);
    button.set_meta("selected", selected);
    return button;
}

void apply_now(Node &root, std::string_view category) {
    const std::string variant(variant_of(category));
    for (Button *button : page_parking::live<Button>(&root)) {
        switch (treatment(*button)) {
        case Treatment::Leave:
            break;
        case Treatment::IconTile:
            icon(*button);
            break;
        case Treatment::TextFloor:
            // `refresh` finds its check box through `parent()`, so the node must be attached
            // before the call.
            button->make_child<ReadableTargetText>()->refresh();
            break;
        case Treatment::Plate: {
            // Fitted first, because the touch target it provides is looked up below for the
            // button's own minimum and again when `fit_plated` updates it.
            mobile_touch_targets::fit(*button);
            auto plate = std::make_unique<CompactVisualPlate>();
            plate->role = primary_look(*button) ? "primary" : "action";
            plate->variant = variant;
            auto *target = dynamic_cast<mobile_touch_targets::MobileTouchTarget *>(
                button->find_child(mobile_touch_targets::NODE_NAME));
            // Where a touch target exists it holds the button's own minimum, so the value is taken
            // from there and not from the button.
            plate->own_min = target ? target->own_min : button->custom_minimum_size();
            plate->text_sp = TEXT_SP;
            plate->fill_button = true;
            plate->drawn_plates = true;
            CompactVisualPlate *added = button->add(std::move(plate));
            added->refresh();
            fit_plated(*button, *added);
            break;
        }
        }
    }
}

void apply(const NodeRef &surface, std::string_view category) {
    // The category is copied into a string because the pass runs later, when the caller's view may
    // no longer point at live text.
    screen_pass::later(surface, APPLY_PENDING,
                       [category = std::string(category)](Node &root) { apply_now(root, category); });
}

void reset_targets(const NodeRef &surface, bool confirmation) {
    screen_pass::later(surface, RESET_PENDING, [confirmation](Node &root) {
        for (Button *button : page_parking::live<Button>(&root))
            if (confirmation || button->text().starts_with(RESET_CAPTION))
                mobile_touch_targets::fit(*button);
    });
}

} // namespace relic_menu_controls
