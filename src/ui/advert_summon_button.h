#pragma once
// The free summon a rewarded advert pays for, as the summon windows offer it: the button
// "FREE ×1  %d/%d" with the pulls left today, disabled when none are, wearing the advert badge unless
// the player is ad-free and a red dot while pulls are left; building it reports the advert offer to
// analytics. `play` runs the advert through the host's advert service and calls back on the host once
// the reward is earned, if the host still stands.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Button;
class Control;
class ScreenHost;

namespace advert_summon_button {

inline constexpr const char *AD_BADGE = "assets/presentation/ui/ad_gold/ad_play_badge.png";
inline constexpr const char *NO_ADVERT = "No ad available right now. Try again soon.";

struct Spec {
    std::string name;
    std::string badge_name;
    std::string placement;
    int64_t left = 0;
    int64_t daily = 0;
    float width = 300, height = 64;
    std::function<void()> tap;
};

// The button, added to `parent`.
Button *add(ScreenHost &host, Control &parent, const Spec &spec);
// Plays the advert for `placement` and hands the host to `earned`; toasts when no advert can play.
void play(ScreenHost &host, std::string_view placement, std::function<void(ScreenHost &)> earned);

} // namespace advert_summon_button
