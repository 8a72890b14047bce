#pragma once
// The shared look of the four combat elements: their pictures, a small element badge that keeps one
// physical size on every screen, the text of an element multiplier, density-scaled labels, and the
// help section that lays out which element is strong or weak against which. The relations and the
// factors are the element affinity rules' (combat/element_affinity.h), read from the game's content.
//
// Users: the boss bar's `BossElementBadge`, the defeat panel's element hint, the attribute sheet,
// the stage screens and the skill rules cards.

#include "base/json.h"
#include "engine/containers.h"
#include "engine/widgets.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ScreenHost;

namespace element_matchup_ui {

struct ElementIcon {
    std::string_view element;
    std::string_view path;
    Color color; // the drawn disc's, when the picture is not packaged
};
inline constexpr std::array<ElementIcon, 4> ICONS = {{
    {"water", "assets/presentation/icons/skill_01_ice.png", Color::bytes(0x28, 0x45, 0xd6)},
    {"fire", "assets/presentation/icons/skill_01.png", Color::bytes(0xd6, 0x28, 0x28)},
    {"earth", "assets/presentation/icons/skill_12.png", Color::bytes(0xd6, 0xa8, 0x28)},
    {"wind", "assets/presentation/icons/catalogue/skill_04.png", Color::bytes(0x00, 0xd9, 0xd9)},
}};
// The picture of an element, "" for none.
std::string_view icon_path(std::string_view element);
Color element_color(std::string_view element);

// The remembered element of a badge or picture ("?" before any).
inline constexpr std::string_view ELEMENT_MARK = "affinity_element";
inline constexpr std::string_view BADGE_NAME = "AffinityIcon";
inline constexpr float BADGE_DP = 22;

// An element badge: a picture of `dp` density points a side, drawn without smoothing and kept in
// proportion. Without its packaged picture it draws a disc in the element's colour with the
// element's initial, so the four stay apart.
class AffinityBadge : public TextureRect {
public:
    explicit AffinityBadge(float dp = BADGE_DP, std::string name = std::string(BADGE_NAME));
    float dp;
    // Sizes the badge from the density unit now (nothing while it leaves the screen).
    void resize_to_density();
    // The picture path it shows, and how many times it was loaded.
    const std::string &path() const { return path_; }
    int picture_loads() const { return loads_; }
    // Shows the picture of `path` ("" for none), loaded once it is in a tree.
    void show_picture(std::string path);

protected:
    void notification(Notice notice) override;
    void draw(Canvas &canvas) override;

private:
    void load();
    std::string path_;
    bool loaded_ = false;
    int loads_ = 0;
};

// A new badge named "AffinityIcon", shrink-centred both ways, showing `value`.
std::unique_ptr<AffinityBadge> badge(std::string_view value, float dp = BADGE_DP);
// One of the four element ids, else "" (any other value, or a value that is not text).
std::string element_of(const Value &value);
// Shows an element on a badge (or any picture control): its picture, visible only with an element,
// named for screen readers "<Element> element" or "No elemental affinity".
void set_element(Control &icon, const Value &value);
// The text of a multiplier: two decimals, trailing zeros and point dropped (1.5, 2, 1.25, 0.8).
std::string number(double value);
// The element with its first letter in upper case.
std::string title_case(std::string_view text);

// A host label of body role at 24 in bone, added to `parent`, sized `sp` by the density layout.
Label *label(ScreenHost &host, std::string text, Control &parent, double sp = 14);
// The same, never wrapped, trimmed or clipped (marked `affinity_full_name`).
Label *full_name(ScreenHost &host, std::string text, Control &parent);
// One column "Affinity_<element>_<kind>" of matchup rows of `element` attacking each target:
// the arrow ("↑" strong, "↓" weak), the target's badge, its name and "×" with the factor.
VBoxContainer *target_cell(ScreenHost &host, std::string_view element,
                           const std::vector<std::string> &targets, Control &parent, std::string_view kind);
// The element matchup help section "ElementMatchupHelp" for skill `id`, added to `parent`.
VBoxContainer *build_help(ScreenHost &host, Control &parent, std::string_view id);

} // namespace element_matchup_ui
