#pragma once
// The ranking window on its stage tab, opened from the top bar's menu with the cloud node's social
// client (none without a live cloud node): every signed-in player by highest stage, the weekly
// rewards the board pays by mail, the player's own place, and the LEAGUE tab while the server has the
// league on. Signed out it shows only the way to sign in. A row opens that player's card.

#include "cloud/online_social.h"
#include "engine/geometry.h"

#include <string>

class Button;
class Container;
class VBoxContainer;
class OnlineSocial;
class ScreenHost;

namespace leaderboard_ui {

inline constexpr const char *TITLE = "RANKING";
inline constexpr const char *MODAL = "RankingModal";
inline constexpr const char *SIGN_IN_NOTE = "Sign in to join the ranking.";
inline constexpr const char *BOARD_PLATE = "Highest stage";
inline constexpr const char *REWARDS_TIP = "Weekly rewards";
inline constexpr const char *REWARDS_RULE =
    "Weekly rewards: every week on %s at %s the board closes and rewards arrive by mail.";
inline constexpr const char *UPDATES_NOTE = "* The ranking updates every 30 minutes.";
inline constexpr const char *YOUR_RANK = "Your rank";
inline constexpr const char *UNRANKED = "Unranked";
inline constexpr const char *NO_ENTRIES = "No entries yet";
inline constexpr const char *LOADING = "...";
inline constexpr const char *TROPHY = "assets/presentation/icons/social/ranking_trophy.png";
// The icons and the plain row's look both ranking tabs show.
inline constexpr const char *DIAMOND = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr const char *SKILL_TICKET = "assets/presentation/icons/errands/skill_ticket.png";
inline constexpr const char *HOLLOW_JADE = "assets/presentation/icons/hollow_jade.png";
inline constexpr const char *MAILBOX = "assets/presentation/icons/mailbox.png";
inline constexpr Color ROW_FILL = Color(0.06f, 0.045f, 0.035f, 0.98f);
inline constexpr Color ROW_EDGE = Color::bytes(0x54, 0x41, 0x2e);
inline constexpr float ROW_H = 54, MEDAL = 38, PLACE_W = 70, EMBLEM = 40;
inline constexpr float MORE_W = 200, MORE_H = 56, SIGN_IN_W = 240, SIGN_IN_H = 64;

void show(ScreenHost &host, OnlineSocial *social);
// Fills the open window's list from a board answer (clearing it first); nothing once it closed.
void fill(ScreenHost &host, OnlineSocial *social, const OnlineSocial::Board &board);
// Empties a list at once (its rows are freed at the end of the frame), so a refill finds only its own.
void clear_list(Container &list);
// The tab bar both ranking tabs share: "STAGE" and "LEAGUE" (only while the league is on).
void tabs(ScreenHost &host, VBoxContainer &box, OnlineSocial *social, int active);

// The host's social node, signed in when it runs on the emulated server (samples and scenes only).
OnlineSocial *sample_social(ScreenHost &host);
// A board of `count` sample players, the own account at place `own` (0: not on it).
OnlineSocial::Board sample_board(const OnlineSocial *social, int count, int own);
// The window over a sample board of 32 players with the player fourth.
void show_sample(ScreenHost &host);

} // namespace leaderboard_ui
