#pragma once
// Skill rarity tiers: the fixed table that turns a catalogue row's `rarity` name into its tier, its
// shown name, its colour and the time a reveal spends on it. Card prices and the summon pool read the
// tier; the skill screens, reveals and effects read the rest. Holds no state and reads no file.

#include <array>
#include <cstdint>
#include <string_view>

namespace skill_rarity {

// The stored names, lowest first; content rows and saves carry these (compared exactly).
inline constexpr std::array<std::string_view, 7> ORDER = {"Common",    "Great",  "Rare",    "Epic",
                                                          "Legendary", "Mythic", "Immortal"};
// One colour per tier, as 0xRRGGBB.
inline constexpr std::array<uint32_t, 7> COLORS = {0xb7b8b3, 0x51ba89, 0xd49a4c, 0xad6fdb,
                                                   0xdd6556, 0x67d6de, 0xe6cf78};

// The index in ORDER; an empty or unlisted name is 0.
int tier(std::string_view rarity);
// Whether ORDER lists the name: screens that must not colour an unknown rarity ask first.
bool listed(std::string_view rarity);
// The shown name: "Immortal" is shown "Deathless"; any other text comes back unchanged.
std::string_view display(std::string_view rarity);
// COLORS of the tier, so an unlisted name gets the Common grey.
uint32_t color(std::string_view rarity);
// Seconds a reveal spends on one result of the rarity.
double duration(std::string_view rarity, bool low_fx = false);

} // namespace skill_rarity
