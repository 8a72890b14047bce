#pragma once
// The summon windows of the equipment collection outside the shop page's counter, and the relics.
// The relic hall lists every relic with its level, copies, next value and LEVEL UP, and leads to the
// relic draws, the relic odds and the hero's legacy (economy_summon_panel.cpp). The talisman window
// draws talismans, the draw odds window shows a category's odds by summon level, and every gear draw
// ends in the card reveal with its repeats (economy_summon_gear.cpp). The milestones window pays the
// cumulative draw rewards of a category (economy_summon_milestones.cpp). Costs, odds, levels and
// messages all come from the game's quotes; the windows keep nothing but the browsed odds level. A
// window reached from the shop page closes itself on back instead of opening another.

#include "base/json.h"
#include "ui/summon_counts.h"
#include "ui/window_kit.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ScreenHost;
class VBoxContainer;

namespace economy_summon_panel {

inline constexpr const char *RELIC_HALL = "RelicHallWindow";
inline constexpr const char *RELIC_HALL_TITLE = "RELIC HALL";
inline constexpr const char *OPEN_LEGACY = "OpenHerosLegacy";
inline constexpr const char *LEGACY_TEXT = "HERO'S LEGACY";
inline constexpr const char *RELIC_ODDS = "RelicOddsWindow";
inline constexpr const char *RELIC_ODDS_TITLE = "RELIC ODDS";
inline constexpr const char *TALISMANS = "TalismanSummons";
inline constexpr const char *TALISMANS_TITLE = "TALISMANS";
inline constexpr const char *DRAW_ODDS = "WeaponOdds";
inline constexpr const char *DRAW_ODDS_TITLE = "DRAW ODDS";
inline constexpr const char *MILESTONES = "SummonMilestonePanel";
// The screen id of the sealed shrine, whose entry shows only once that window is in the table.
inline constexpr const char *SHRINE_ID = "sealed_shrine";
inline constexpr const char *SHRINE_ENTRY_ART = "assets/presentation/sealed_shrine/entry.png";
inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr const char *BAG_ICON = "assets/presentation/ui/icons_px/glyph_bag.png";
inline constexpr int SHOP_ROUTE = 7;

using summon_counts::pct_text;
using summon_counts::repeat_counts;
inline std::string _short_num(double n) {
    return summon_counts::short_num(n);
}

// Relics.
// The relic hall; `message` shows as an error line at its top.
void show_relic_hall(ScreenHost &host);
void show_relic_hall(ScreenHost &host, const std::string &message);
void _relic_odds(ScreenHost &host);
// The reveal of a relic draw's result (`ids`, named by its `received` rows).
void _relic_results(ScreenHost &host, const Dict &result);

// Gear: "weapon" (Blades) and "accessory" (Talismans).
void show_talisman(ScreenHost &host, const std::string &message = "");
// The draw odds of `category` ("" keeps the last); the browsed level stays per category for the run.
void _weapon_odds(ScreenHost &host, std::string_view category = "");
void _gear_results(ScreenHost &host, const Dict &result, std::string_view category);
// Where a gear or relic window leads back to: the relic hall, the talismans or the shop's summons.
void _back(ScreenHost &host, std::string_view family);

// Milestones.
// The button of a category's milestones: "MILESTONES | n" in the primary look while n can be claimed.
window_kit::ButtonSpec _milestone_spec(ScreenHost &host, std::string_view category);
void show_milestones(ScreenHost &host, std::string_view category = "weapon", const std::string &message = "");

// Under a summon quote's wallet: its lock message while `locked`, then `message` as an error line.
void quote_notes(ScreenHost &host, VBoxContainer &box, const Dict &quote, const std::string &message);

// What the odds window browses, kept on the host for the run of the game screen.
struct OddsBrowse {
    std::string category = "weapon";
    int64_t level = 0; // 0: the player's own level
};
OddsBrowse odds_browse(const ScreenHost &host);
void set_odds_browse(ScreenHost &host, const OddsBrowse &browse);

// The grade line of the odds window: "G%d %d%%" per grade, highest first, each its share of all.
std::string grade_line(const std::vector<std::pair<int64_t, double>> &grade_sums);

} // namespace economy_summon_panel
