#pragma once
// The ACCOUNT card of the settings window: who is signed in and how the progress is kept ("Guest ·
// cloud save on", "Guest · saved on this phone"), the SIGN IN or SIGN OUT button, and under it the
// Notices switch. Every action goes through the cloud sync node; signing out of a Google account
// asks first ("SIGN OUT?"). The card follows the node's status while it shows.

#include "engine/containers.h"

#include <functional>
#include <string>
#include <string_view>

class CloudSync;
class ScreenHost;

namespace account_card_ui {

inline constexpr const char *CARD = "AccountCard";
inline constexpr const char *CONFIRM_TITLE = "SIGN OUT?";
inline constexpr const char *CONFIRM_TEXT =
    "Your progress stays with this account. Sign in with it again to continue.";
inline constexpr float BUTTON_W = 200, BUTTON_H = 60;
inline constexpr int TEXT_SIZE = 24;
// The diamond chip beside SIGN IN while the sign-in bonus is not in the save yet.
inline constexpr const char *BONUS_CHIP_NAME = "AccountBonusChip";
inline constexpr const char *BONUS_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr float BONUS_CHIP = 72;

// The account's status as one text, before translation; `online_name` is the player's name online
// ("" while there is none).
std::string status_text(const CloudSync &cloud, std::string_view online_name = "");
// A translated status text with every " · " turned into a line break.
std::string status_lines(std::string_view translated);

// What the row shows: the name line ("" hides it), the status line, and the button's caption
// ("" hides it) and tooltip.
struct RowView {
    std::string name;
    std::string status;
    std::string caption;
    std::string tooltip;
};
RowView row_view(const CloudSync &cloud, std::string_view online_name = "",
                 const std::function<std::string(std::string_view)> &tr = {});

// The account button: a sign-in, or the sign-out question on `host` (at once without one).
void press(ScreenHost *host, CloudSync &cloud);
// The sign-out question: SIGN OUT signs out and closes it, CANCEL only closes it.
void confirm_sign_out(ScreenHost &host, CloudSync &cloud);

// The Notices switch: its saved value and how a toggle stores it.
struct Notices {
    bool on = true;
    std::function<void(bool)> set;
};
// Fills the settings window's cloud section (`section`) with the card and its extras row
// (`extras`, the "AccountExtras" row the guest note sits before).
void build_settings_section(ScreenHost &host, CloudSync &cloud, Control &section, Control &extras,
                            Notices notices);

} // namespace account_card_ui
