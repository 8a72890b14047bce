#pragma once
// The familiars screen's pieces that other screens show: the element tints and the fused art of the
// battle and weapon familiars. Until the screen itself arrives, opening it is only logged.

#include "base/json.h"
#include "engine/geometry.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class Control;
class ResourceCache;
class ScreenHost;

namespace familiars_ui {

inline constexpr std::array<std::pair<std::string_view, Color>, 4> ELEMENT_TINT = {{
    {"fire", Color::bytes(0xff, 0x7a, 0x3a)},
    {"water", Color::bytes(0x5f, 0xb0, 0xff)},
    {"wind", Color::bytes(0x7f, 0xe0, 0xa0)},
    {"earth", Color::bytes(0xe0, 0xb0, 0x60)},
}};
inline constexpr Color NO_ELEMENT_TINT = Color::bytes(0xb4, 0x8c, 0xff);
inline constexpr std::string_view ART_DIR = "assets/presentation/familiars/";

Color element_tint(std::string_view element);
// A familiar's picture path; "" for an id that cannot name a file.
std::string art_path(std::string_view id);
// The battle familiar with the weapon familiar over its right side, 1.5 × `px` wide and `px` high;
// none without a battle familiar. Pictures missing from `art` are left out, so the holder may be
// empty of pictures (`has_art` says).
std::unique_ptr<Control> fused_preview(const Dict &state, float px, ResourceCache *art);
bool has_art(const Control &fused);

// Opens the familiars screen.
void show(ScreenHost &host);

} // namespace familiars_ui
