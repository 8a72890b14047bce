#pragma once
// The quest board window "QUEST": the board's four families in tabs with their red dots, a row per
// quest with its progress, reward and claim, "Claim all" for the open tab, and a tap on a pending row
// that leads to the page where it is advanced. The window keeps one height whichever tab is open. It is
// reused under the id "quests", keyed by the tab; the tab is kept on the host, so the board reopens on
// the last tab used. Opened by the HUD quest button and warmed once under the boot cover.

#include "base/json.h"
#include "quests/quest_board.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class GameState;
class ScreenHost;

namespace quest_board_ui {
inline constexpr const char *NAME = "QuestBoardWindow";
inline constexpr const char *TITLE = "QUEST";
inline constexpr const char *PARK_ID = "quests";
inline constexpr std::array<std::string_view, 4> TABS = quest_board::TABS;
inline constexpr std::array<std::string_view, 4> TAB_LABELS = {"DAILY", "WEEKLY", "ENDLESS", "DEEDS"};
inline constexpr float TAB_H = 64, ROW_H = 98, ICON = 72, REWARD_W = 140, REWARD_H = 68, BAR_H = 24;
inline constexpr float CLAIM_ALL_W = 240, CLAIM_ALL_H = 56;
inline constexpr int PAGE_GEAR = 1, PAGE_SKILL = 2, PAGE_HERO = 5, PAGE_SHOP = 7;
inline constexpr int MAX_CLAIMS = quest_board::MAX_CLAIMS;
inline constexpr const char *STREAK_NOTE = "The streak chest opens with the daily bonus.";

// The open tab, kept on the host ("daily" until one is chosen); an unknown tab is not taken.
std::string tab(const ScreenHost &host);
void set_tab(ScreenHost &host, std::string_view tab);

// The row art of a quest id (the quest scroll for any other), and the page a pending row leads to
// (-1: none).
std::string art(std::string_view id);
int go_page(std::string_view id);
// The window's fixed height: the tab bar, a gap and the longest tab's rows, with room for
// "Claim all" while any tab has something ready.
float fixed_height(int64_t rows, bool any_dot);

// Rolls the board, then shows the reused window of the tab or builds it.
void show(ScreenHost &host);
// Claims every ready quest of `tab` (at most 500 claims), then its bonus; answers the claims made.
int claim_all(GameState &game, std::string_view tab);
} // namespace quest_board_ui
