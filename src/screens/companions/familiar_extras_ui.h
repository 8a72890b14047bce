#pragma once
// The screens of the familiars' extras: the kinship (mastery per slot and the totals), the ossuary
// (collection stars and altar levels), the crypt (the placed familiar, its harvest and the familiars
// that may take its place) and the covens (saved sets of the three equipped familiars). The kin page's
// four doors open them; going back from any of them reopens the familiar window. Each change goes
// through the extras' operations and the window is then built again from the new state.

#include <array>
#include <string>
#include <string_view>
#include <utility>

class ScreenHost;

namespace familiar_extras_ui {

inline constexpr const char *MASTERY_NAME = "FamiliarMastery";
inline constexpr const char *ALTAR_NAME = "FamiliarAltar";
inline constexpr const char *SANCTUARY_NAME = "FamiliarSanctuary";
inline constexpr const char *PRESETS_NAME = "FamiliarPresets";
// The familiar whose picture stands for each slot on the kinship cards.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> KINSHIP_ICON_IDS = {{
    {"attribute", "fire"},
    {"battle", "fox"},
    {"weapon", "spear"},
}};

void mastery(ScreenHost &host);
void altar(ScreenHost &host);
void sanctuary(ScreenHost &host);
void presets(ScreenHost &host);

// A bonus rounded to 0.1 with a trailing ".0" dropped ("2.5", "3").
std::string tenth_text(double v);

} // namespace familiar_extras_ui
