/*
 * Chooses between a picture tile and a lettered plate that stands in for it. Both come from the
 * same window kit tile, so size and badge match; the plate then gets its own fill, a mark and a
 * letter, derived from the name alone.
 */
#include "ui/letter_plate.h"

#include "base/ascii_case.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <array>
#include <cstdint>

namespace letter_plate {

namespace {

// The order and number of these decide which name gets which tint, so a change here recolours
// existing plates.
constexpr std::array<Color, 6> TINTS = {Color::bytes(0x5a, 0x2e, 0x24), Color::bytes(0x2e, 0x4a, 0x3a),
                                        Color::bytes(0x2c, 0x3a, 0x5a), Color::bytes(0x4e, 0x32, 0x58),
                                        Color::bytes(0x5a, 0x4a, 0x24), Color::bytes(0x24, 0x4e, 0x52)};

} // namespace

// Works on ASCII bytes, so accented letters are skipped: "Émile" gives "M".
std::string initial(std::string_view name) {
    for (char c : name)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return ascii_case::upper(std::string_view(&c, 1));
    return "?";
}

Color tint(std::string_view name) {
    uint32_t sum = 0;
    // Unsigned arithmetic wraps on long names. Example: "Ab" gives 65 * 31 + 98 = 2113, and 2113 %
    // 6 = 1 picks the second tint.
    for (unsigned char c : name)
        sum = sum * 31u + c;
    return TINTS[sum % TINTS.size()];
}

std::unique_ptr<PanelContainer> tile(ScreenHost &host, const std::string &path, std::string_view name,
                                     float px, const std::string &badge) {
    const window_kit::Icon icon(path);
    if (!path.empty() && window_kit::_tex(host, icon))
        return window_kit::icon_tile(host, icon, window_kit::TILE_RIM, px, badge);
    auto plate = window_kit::icon_tile(host, window_kit::Icon(), window_kit::TILE_RIM, px, badge);
    auto style = ui_kit::flat(tint(name), window_kit::TILE_RIM, 2, 4);
    style->set_content_margin_all(4);
    plate->add_theme_stylebox_override("panel", style);
    plate->set_meta(MARK, true);
    // A badge needs room at the bottom, so the letter shrinks and moves up: at 60 px it is 30
    // without a badge and 20 with one.
    auto letter =
        ui_kit::label(host, initial(name), int(px * (badge.empty() ? 0.5f : 0.34f)), ui_kit::BONE, 3);
    letter->set_name(LETTER);
    letter->set_auto_translate(AutoTranslate::Off);
    letter->set_horizontal_alignment(TextAlign::Center);
    letter->set_vertical_alignment(badge.empty() ? TextVAlign::Center : TextVAlign::Top);
    plate->add_child(std::move(letter));
    return plate;
}

} // namespace letter_plate
