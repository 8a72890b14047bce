#pragma once
// A skill's brand in two places: the brand card under the MODS window's option rows (the slot, what
// it holds or why it is shut, and a shelf of every brand), and the brand window of one brand on one
// skill, from which the player sets it for Oath Sigils or a rewarded advert, or removes it. Neither
// keeps state: every action toasts, closes and runs the holder's `reopen`, which builds it again.

#include <functional>
#include <string>
#include <string_view>

class Control;
class ScreenHost;

namespace skill_brands_ui {

inline constexpr const char *NAME = "SkillBrandDetail";
inline constexpr const char *CARD = "SkillBrandCard";
inline constexpr std::string_view AD_BADGE = "assets/presentation/ui/ad_gold/ad_play_badge.png";
inline constexpr const char *NO_ADVERT = "No ad available right now. Try again soon.";

void card(ScreenHost &host, Control &box, const std::string &id, std::function<void()> reopen);
void detail(ScreenHost &host, const std::string &id, const std::string &brand, std::function<void()> reopen);

// The window of the first brand on the first learned attack skill (else the catalogue's first), its
// way back that skill's MODS window; nothing without a brand or an attack skill. What the window
// list opens.
void show_sample(ScreenHost &host);

// The effect and limit lines of a brand, filled from its row; "" for a brand of no known kind.
std::string effect_line(const ScreenHost &host, std::string_view brand);
std::string weak_line(const ScreenHost &host, std::string_view brand);

// A value as the lines show it: whole when whole, else to the nearest tenth.
std::string _number(double v);

} // namespace skill_brands_ui
