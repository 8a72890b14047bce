#pragma once
// The MODS window of one skill: its option rows with their tiers and values, the lock of each row,
// the re-roll's two prices against what the player holds, CHANGE, and the skill's brand card below.
// The skill detail opens it through "MODS". It keeps nothing of its own: every action closes it,
// toasts the result and builds it again for the same skill, so it shows the saved state as it now
// is and, reopened under the same title, keeps where it was scrolled to.

#include <functional>
#include <string>
#include <string_view>

class GameState;
class ScreenHost;

namespace skill_mods_ui {

inline constexpr const char *NAME = "SkillModsWindow";
inline constexpr const char *HELP_PAGE = "skill_mods";
inline constexpr std::string_view GEM_PATH = "assets/presentation/icons/refine_gems/gem_%s.png";
inline constexpr std::string_view SIGIL_ICON = "assets/presentation/icons/oath_sigil.png";
// The frame of a skill without a rarity.
inline constexpr unsigned NO_RARITY_EDGE = 0x6e5235;

void show(ScreenHost &host, const std::string &id);

// The window on the first learned attack skill, else on the catalogue's first attack skill; nothing
// without one. What the window list opens.
void show_sample(ScreenHost &host);
// The skill such a sample opens: the first learned skill of the catalogue that `fits`, else its
// first that fits; "" for none. The brand window picks its sample the same way.
std::string sample_skill(const GameState &game, const std::function<bool(std::string_view)> &fits);

// The shown name and "rrggbb" colour of a tier id: "?" and white for an id the content lacks.
struct TierLook {
    std::string name;
    std::string color;
};
TierLook tier_look(const ScreenHost &host, std::string_view tier);

// CHANGE: enabled only with the Oath Sigils, the skill's Refinement Stones and an open row; else
// the hint of the first that is short, in that order.
struct ChangeState {
    bool enabled = false;
    std::string hint;
};
ChangeState change_state(const ScreenHost &host, std::string_view id);

} // namespace skill_mods_ui
