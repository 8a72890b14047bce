#pragma once
// The tone and the shown name of each gear rarity, which the equipment slots and detail and the stage
// drops' tiles share.

#include "engine/geometry.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace rarity_tones {

// Other names take the plain frame colour.
inline constexpr std::array<std::pair<std::string_view, Color>, 7> TONES = {{
    {"Common", Color::bytes(0xc9, 0xc3, 0xb4)},
    {"Great", Color::bytes(0x6f, 0xcf, 0x5a)},
    {"Rare", Color::bytes(0x4f, 0x9a, 0xe8)},
    {"Epic", Color::bytes(0xb1, 0x6b, 0xe0)},
    {"Legendary", Color::bytes(0xf0, 0xa4, 0x3a)},
    {"Mythic", Color::bytes(0x4f, 0xdd, 0xe8)},
    {"Immortal", Color::bytes(0x8f, 0xd0, 0xff)},
}};
inline constexpr Color OTHER = Color::bytes(0x6e, 0x52, 0x35);

constexpr Color tone(std::string_view rarity) {
    for (const auto &[name, color] : TONES)
        if (name == rarity)
            return color;
    return OTHER;
}

// The name a rarity is shown by.
inline std::string display(std::string_view rarity) {
    if (rarity == "Great")
        return "Uncommon";
    if (rarity == "Immortal")
        return "Deathless";
    return std::string(rarity);
}

} // namespace rarity_tones
