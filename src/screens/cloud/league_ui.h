#pragma once
// The ranking window's league tab: the player's tier, the time left in the week, the group's 30 seats
// with promotion and relegation marks (shadow seats dimmed), the own place and points, and the rules
// with the tier's weekly rewards in the help layer. Shown only while the server has the league on.

#include "base/json.h"
#include "ui/window_kit.h"

#include <array>
#include <string>
#include <vector>

class OnlineSocial;
class ScreenHost;

namespace league_ui {

inline constexpr const char *MODAL = "LeagueModal";
inline constexpr const char *WEEKLY_LEAGUE = "WEEKLY LEAGUE";
inline constexpr const char *SHADOW = "Shadow";
inline constexpr const char *JOIN_NOTE = "You join this week's league with your next saved progress.";
inline constexpr const char *RULE_POINTS =
    "Points: 10 per stage cleared this week, 15 per World Boss attack.";
inline constexpr const char *RULE_WEEK =
    "Top 5 climb a league, the last 5 fall. Rewards arrive by mail every week on %s at %s.";
inline constexpr const char *RULE_SHADOWS =
    "Dim rows are shadows: seats without a player this week, at last week's scores.";
inline constexpr std::array<const char *, 5> TIER_NAMES = {"ASH LEAGUE", "IRON LEAGUE", "SILVER LEAGUE",
                                                           "GOLD LEAGUE", "EMBER LEAGUE"};
inline constexpr std::array<Color, 5> TIER_COLORS = {
    Color::bytes(0x8f, 0x8a, 0x86), Color::bytes(0xa7, 0xa2, 0xa0), Color::bytes(0xd6, 0xd8, 0xde),
    Color::bytes(0xd9, 0xb2, 0x5f), Color::bytes(0xe0, 0x78, 0x2f)};
inline constexpr float ROW_H = 48, PLACE_W = 92;
inline constexpr float SHADOW_ALPHA = 0.6f;
inline constexpr Color UP = Color(0.11f, 0.2f, 0.1f, 0.98f);
inline constexpr Color UP_EDGE = Color::bytes(0x4f, 0x9a, 0x45);
inline constexpr Color DOWN = Color(0.22f, 0.08f, 0.07f, 0.98f);
inline constexpr Color DOWN_EDGE = Color::bytes(0xb0, 0x46, 0x3a);

// Where a tier id stands in the tiers, lowest first (0 for an unknown id), and -1 when unknown.
int tier_index(std::string_view tier);
// A seat's marks: promotion in the top places unless in the top tier, relegation in the last places
// unless in the bottom tier; a seat that is both (a small group) is drawn as promotion only.
struct Marks {
    bool up = false;
    bool down = false;
};
Marks marks(int place, int tier, int seats);
// The weekly reward bands of tier index `tier` (held to the tiers).
std::vector<window_kit::LadderTier> ladder(int tier);

void show(ScreenHost &host, OnlineSocial *social);
// Fills the open league tab from a league view (`ok`, `joined`, `tier`, `rows`, `position`); nothing
// once it closed.
void fill(ScreenHost &host, OnlineSocial *social, const Dict &view);
// The rules and rewards of tier index `tier` in the help layer.
void help(ScreenHost &host, int tier);

// A league view of `seats` seats in `tier`: players first, then `shadows` shadow seats, the own
// account at place `own` (0: not seated).
Dict sample_view(const OnlineSocial *social, std::string_view tier, int seats, int shadows, int own);
// The league tab, the league switched on for the session, over 30 iron seats with the player seventh.
void show_sample(ScreenHost &host);

} // namespace league_ui
