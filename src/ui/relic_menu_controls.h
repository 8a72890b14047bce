#pragma once
// Relic menu controls: the screen-wide restyling of a page's or window's buttons. `apply` gives
// every live text button of a surface that has no plate yet a compact plate ("CompactVisualPlate")
// sized for a thumb and read at the text size the density layout measured, and fits its touch
// target; catalogue cells become framed icon tiles instead. Buttons marked `compact_marker`, those
// in a page bar, empty buttons and check boxes keep the look they were built with, except the
// skill detail's auto box (mark `skill_auto_box`), which gets a readable text floor
// ("ReadableTargetText"). `reset_targets` gives the points-reset buttons (every button of a
// confirmation) native touch targets. Every pass runs at the end of the frame, after layout, and
// acts once per button.

#include "engine/widgets.h"
#include "ui/growth_visual_layout.h"

#include <string>
#include <string_view>

namespace relic_menu_controls {

inline constexpr std::string_view PLATE_NAME = growth_visual_layout::PLATE_NAME;
inline constexpr std::string_view TEXT_FLOOR_NAME = "ReadableTargetText";
inline constexpr std::string_view ICON_TILE = "relic_icon_tile";
inline constexpr std::string_view SKILL_AUTO_BOX = "skill_auto_box";
inline constexpr std::string_view ICON_TEXT_FACE = "IconTextContent";
inline constexpr std::string_view PAGE_BAR = "PageBar";
inline constexpr std::string_view CATALOGUE_CELL = "SkillCatalogue_";
inline constexpr std::string_view RESET_CAPTION = "RESET POINTS";
// A plate's height without a density layout's, and the text sizes read in the measured text unit.
inline constexpr float PLATE_HEIGHT = 56;
inline constexpr float TEXT_SP = 16;
inline constexpr float FLOOR_SP = 14;

// The plate of a restyled button (growth_visual_layout.h): it remembers the button's own minimum and
// dresses the button in the plate of its role ("primary" ember, else the category's variant), at
// the plate height and text size; a selected plate shows a gold rim.
using CompactVisualPlate = growth_visual_layout::CompactVisualPlate;

// The text floor of a check box that keeps its look: its caption never below the readable size.
class ReadableTargetText : public Node {
public:
    ReadableTargetText() : Node(std::string(TEXT_FLOOR_NAME)) {}
    int own_size = 0;
    void refresh();
};

// The variant of a category's plain plates: "gear" pages take "bronze", others "iron".
std::string_view variant_of(std::string_view category);
// What `apply` does with one button.
enum class Treatment { Leave, Plate, TextFloor, IconTile };
Treatment treatment(const Button &button);
// The plate height a button asks (its `skills_plate_height` mark, else 56) and its text size in
// pixels from the density layout's units, 0 without them.
float plate_height(const Button &button);
int text_pixels(const Control &control, float sp);

void apply(const NodeRef &surface, std::string_view category = "");
// The plate pass itself, now, on a laid-out surface.
void apply_now(Node &surface, std::string_view category = "");
void reset_targets(const NodeRef &surface, bool confirmation = false);
// Dresses the button as a framed icon tile (the gold frame when selected; `tone` "ember" or "gold"
// tints the rim). Returns the button.
Button &icon(Button &button, bool selected = false, std::string_view tone = "");

} // namespace relic_menu_controls
