#pragma once
// The companions' advancement duels and costumes: the duel card of the support window's DUEL page,
// the Advancement board of every grade (seven to a tier, one column per companion), the window of
// one grade, and the APPEARANCE page's costume grid with EQUIP.
//
// The board's tier and each companion's picked costume are kept under the host for the running
// game (`kept`), never saved.

#include "engine/containers.h"
#include "engine/widgets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class ScreenHost;

namespace witness_support_duel_ui {

inline constexpr const char *BOARD_NAME = "SupportAdvancement";
inline constexpr const char *DUEL_NAME = "SupportDuelWindow";
inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr const char *PEDESTAL = "assets/presentation/companions/ui/advancement_pedestal_v1.png";
inline constexpr int TIERS = 7;
inline constexpr std::array<std::string_view, 7> TIER_NAMES = {"I", "II", "III", "IV", "V", "VI", "VII"};
inline constexpr Color NEXT_FRAME = Color::bytes(0xe6, 0xb0, 0x4a);
inline constexpr Color BELOW_STAGE = Color::bytes(0xe0, 0x5a, 0x4a);
inline constexpr Color WORN_FRAME = Color::bytes(0xf0, 0xa0, 0x20);
inline constexpr Color PICKED_FRAME = Color::bytes(0xe6, 0xd2, 0xa0);
inline constexpr Color CELL_FRAME = Color::bytes(0x6a, 0x4c, 0x32);
// A costume not yet won is a black shape.
inline constexpr Color SILHOUETTE{0, 0, 0};
inline constexpr Color CLOSED_COSTUME{0.35f, 0.35f, 0.35f};
inline constexpr float STAND_ART = 84;
// A stand: the plinth and two lines of its name.
inline constexpr float STAND_H = STAND_ART + 52;
inline constexpr float CARD_ART = 150;
inline constexpr float CELL_ART = 60;

// What the windows keep for the running game.
struct Kept {
    int64_t adv_tier = -1;
    std::map<std::string, std::string, std::less<>> look_pick;
};
Kept &kept(ScreenHost &host);

// "%s Costume %d" with the companion's translated name.
std::string costume_name(ScreenHost &host, std::string_view id, int64_t grade);
// The effect of wearing a costume of `grade`: "Base look", "Promotion option +1", or
// "Option line %d x%s".
std::string costume_effect(int64_t grade);
// The board's tier: the one asked for (0 to 6), else the kept one, else the lowest step div 7.
int board_tier(int asked, int64_t kept_tier, int64_t lowest_step);

// The duel card of the companion's next grade, added to `parent`; `on_done` runs after a refused
// start.
PanelContainer *duel_card(ScreenHost &host, Control &parent, std::string_view id,
                          std::function<void()> on_done = {});
// The DUEL page of the support window.
void _duel(ScreenHost &host, VBoxContainer &body, std::string_view id);
// The Advancement board at `tier` (−1: the kept or the lowest companions' tier).
void advancement(ScreenHost &host, int tier = -1);
// The window of one grade of one companion; its back returns to the board.
void duel_window(ScreenHost &host, std::string_view id, int64_t grade);
// The costume the APPEARANCE page shows: the kept pick while it is a costume of the companion, else
// the worn one ("" when none).
std::string _look_pick(ScreenHost &host, std::string_view id);
// The APPEARANCE page of the support window.
void _appearance(ScreenHost &host, VBoxContainer &body, std::string_view id, const std::string &picked);

} // namespace witness_support_duel_ui
