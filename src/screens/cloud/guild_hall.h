#pragma once
// The guild hall, the page a member sees: the header (crest, level ring, name, notice, the member chip,
// EDIT and CREST by role), the daily row (check-in, donation, guild coins, the beast's bonus), the tab
// bar and the chosen tab; the donation confirmation, the notice editor and the beast's explanation.
// Built from the held guild view every time the guild window is shown.

#include "base/json.h"
#include "cloud/reset_clock.h"

#include <string>
#include <string_view>

class OnlineSocial;
class ScreenHost;
class VBoxContainer;

namespace guild_hall {

inline constexpr const char *DONATE_TEXT = "Donate %d diamonds";
inline constexpr const char *COINS_GAIN = "+%d guild coins";
inline constexpr const char *BEAST_LEVEL = "Beast level %d/%d";
inline constexpr const char *BEAST_NEXT = "Next: +%s%% at %s / %s beast EXP";
inline constexpr const char *BEAST_ABOUT = "The guild beast grows with check-ins and donations. Its Combat "
                                           "ATK bonus counts while you are in the guild.";
inline constexpr const char *NOTICE_HINT = "Max 80 characters";
inline constexpr const char *TABS[] = {"MEMBERS", "BOSS", "SHOP", "RANKING"};
inline constexpr const char *TAB_NAMES[] = {"GuildTabMembers", "GuildTabBoss", "GuildTabShop",
                                            "GuildTabRanking"};
inline constexpr const char *LATER_TAB = "This tab opens in a later update.";

// What the header offers a role: EDIT for the leader and the vices, CREST for the leader.
struct Offers {
    bool edit = false;
    bool crest = false;
};
Offers offers(std::string_view role);

// The beast chip's text: "+0.5%", "+2.0%" (at least one decimal).
std::string bonus_text(double pct);
// The beast's explanation for the beast record `bv` in a guild of level `guild_level`.
std::string beast_line(const Dict &bv, int guild_level, const reset_clock::Translate &tr = {});
// "12/80": the notice editor's counter, every character counted.
std::string notice_count(std::string_view text);

void build(ScreenHost &host, OnlineSocial &social, VBoxContainer &box, const Dict &guild);

} // namespace guild_hall
