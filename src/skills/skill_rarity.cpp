/*
 * Finds a rarity name's index in ORDER by exact match; colour and reveal time derive from it, so
 * unknown names behave as Common.
 */
#include "skills/skill_rarity.h"

namespace skill_rarity {

int tier(std::string_view rarity) {
    for (size_t i = 0; i < ORDER.size(); ++i)
        if (ORDER[i] == rarity)
            return int(i);
    return 0;
}

bool listed(std::string_view rarity) {
    for (std::string_view name : ORDER)
        if (name == rarity)
            return true;
    return false;
}

std::string_view display(std::string_view rarity) {
    return rarity == "Immortal" ? std::string_view("Deathless") : rarity;
}

uint32_t color(std::string_view rarity) {
    return COLORS[size_t(tier(rarity))];
}

double duration(std::string_view rarity, bool low_fx) {
    const double t = double(tier(rarity));
    // Mythic is tier 5: 0.7 + 0.22 * 5 = 1.8 seconds, or 0.85 with low effects.
    return low_fx ? 0.45 + 0.08 * t : 0.7 + 0.22 * t;
}

} // namespace skill_rarity
