#pragma once
// The raven errands window "RavenErrand" (parked and reused under the id "errands"): the raven's
// words, the errand clock, the target's portrait, the reward, and the one action the status allows:
// "Battle", which plays the errand in the chronicle player, or the Diamond time extension.

#include <cstdint>
#include <string>
#include <string_view>

class ScreenHost;

namespace raven_errands_ui {

inline constexpr const char *PARK_ID = "errands";
inline constexpr const char *NAME = "RavenErrand";
inline constexpr const char *RAVEN_ART = "assets/presentation/menu_art_flow/raven_messenger.png";
inline constexpr const char *RAVEN_ICON = "assets/presentation/icons/errands/raven.png";

// Opens the window, or re-attaches the parked one; refused during a dungeon, trial or advance.
void show(ScreenHost &host);
// The time-extension confirmation.
void _recharge(ScreenHost &host);
// The art of a reward wallet.
std::string icon(std::string_view wallet);
// The display name of a reward wallet.
std::string reward_name(std::string_view wallet);
// "%02d : %02d : %02d" of whole hours (past 24 kept), minutes and seconds.
std::string clock(int64_t seconds);

} // namespace raven_errands_ui
