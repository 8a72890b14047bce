#pragma once
// The invite window: the player's own code with COPY and SHARE, the two rewards, how many friends
// have paid, and either the field for a friend's code or the state of the code already used. The
// numbers come from the server at every opening; the window only shows them. Opened from the
// settings' INVITE button while invites are enabled, and from the FRIENDS window's invite tile, to
// which its back then returns.

#include "base/json.h"

#include <string>
#include <string_view>

class CloudSync;
class ScreenHost;
class VBoxContainer;

namespace invite_ui {

inline constexpr const char *NAME = "InviteWindow";
inline constexpr const char *TITLE = "INVITE FRIENDS";
inline constexpr const char *RULES =
    "Share your code. A new player enters it in Settings > Invite within their first 7 days (a Google or "
    "Apple account is needed). When they reach Stage %d, you get %s Diamonds and they get %s. Up to %d "
    "friends pay you. One code per player and per device.";
inline constexpr const char *COPIED = "Invite copied. Paste it to a friend.";
// Filled with the stage of the invite record the window was filled from.
inline constexpr const char *ACCEPTED = "Code accepted. Your reward comes at Stage %d.";
inline constexpr const char *CLOSED_FOR_GOOD = "Codes can be used in your first 7 days.";
inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr int CODE_FIELD_MAX = 9;

// The cloud node of the host's game, or null.
CloudSync *cloud_of(const ScreenHost &host);
// Opens (or opens again) the window; its back goes to `back_to`: "settings" or "community".
void show(ScreenHost &host, std::string_view back_to = "settings");
// Fills the window's body from an invite record.
void _fill(ScreenHost &host, CloudSync &cloud, VBoxContainer &box, const Dict &v, const std::string &back_to);
// The settings' button, shown only while invites are enabled.
void settings_row(ScreenHost &host, VBoxContainer &box);

} // namespace invite_ui
