#pragma once
// The hall's MEMBERS tab: open applications for the leader and the vices (ACCEPT / REJECT), the
// members with place, rank, name, role, contribution and last visit, the member menu by the viewer's
// role, the confirmations, RENAME, LEAVE and DISBAND. Every management request is guarded by the
// guild window's busy flag; the server decides, the tab shows its answer.

#include "base/json.h"
#include "cloud/reset_clock.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class OnlineSocial;
class ScreenHost;
class VBoxContainer;

namespace guild_members {

inline constexpr const char *WANTS = "Wants to join · Stage %d";
inline constexpr const char *ONLINE = "Online";
inline constexpr const char *MINUTES = "%d min ago";
inline constexpr const char *HOURS = "%d h ago";
inline constexpr const char *DAYS = "%d days ago";
inline constexpr const char *ASK_LEAVE = "Leave the guild? You can join another guild after 5 minutes.";
inline constexpr const char *ASK_DISBAND = "Disband the guild? Its name stays reserved for 7 days.";
inline constexpr const char *ASK_TRANSFER = "Make %s the leader?";
inline constexpr const char *ASK_KICK = "Remove %s from the guild?";
inline constexpr const char *PASS_FIRST = "Pass the lead to another member first.";
inline constexpr const char *RENAME_NOTE = "The name can be changed once every 7 days.";
// Server seconds from which a last visit reads as milliseconds.
inline constexpr double MS_FROM = 1e11;

// A last visit: the template and its number; an empty template for an unknown visit.
struct Seen {
    std::string pattern;
    int64_t n = 0;
};
Seen last_seen(double raw, int64_t now);
std::string last_seen_text(double raw, int64_t now, const reset_clock::Translate &tr = {});

// Whether a tap on a member row opens the member menu (else the player's card).
bool opens_menu(std::string_view viewer, std::string_view target, bool own);
// The member menu's actions by role: "promote", "demote", "transfer", "kick", then "profile", "back".
std::vector<std::string> menu_actions(std::string_view viewer, std::string_view target);
// The footer's buttons: "rename", "disband", "leave".
std::vector<std::string> footer(std::string_view role, int64_t count);

// The member menu of `target`, named `who`, of role `trole`, for a viewer of role `role`.
void open_menu(ScreenHost &host, OnlineSocial &social, const std::string &target, const std::string &who,
               const std::string &trole, const std::string &role);

void build_tab(ScreenHost &host, OnlineSocial &social, VBoxContainer &box, const Dict &guild,
               const std::string &role);

} // namespace guild_members
