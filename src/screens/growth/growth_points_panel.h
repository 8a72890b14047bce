#pragma once
// The hero page's growth-points card, under the training rows of the "Growth" tab: the entries of
// the drill ledger, Wyrmblood and the Vigil Font in the amount row with the points left and the
// reset, then one row per growth stat with its level, its effect now and after the next purchase
// and a "+" that spends as many points as the amount request asks (the host mark `growth_request`),
// and under the card the way to the oath inscriptions.
// It keeps no state: every text is read from `GameState::growth_points_summary`. A spend rewrites
// the texts in place while the card's structure (which "+" buys, the stats, the entry marks and the
// request) stays the same; otherwise the page is built again. The page cache keys the Growth tab by
// that structure and asks the card to rewrite itself when a kept page comes back.

#include "base/json.h"
#include "engine/geometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class ContentDB;
class GameState;
class Node;
class ScreenHost;
class VBoxContainer;

namespace growth_points_panel {

inline constexpr const char *CARD = "GrowthPointsCard";
inline constexpr const char *AVAILABLE = "GrowthPointsAvailable";
inline constexpr const char *RESET = "GrowthPointsReset";
inline constexpr const char *MECHANICS = "GrowthMechanics";
inline constexpr const char *LEDGER = "DrillLedgerOpen";
inline constexpr const char *WYRMBLOOD = "WyrmbloodOpen";
inline constexpr const char *FONT = "VigilFontOpen";
inline constexpr const char *OATHS = "OathInscriptionsOpen";
inline constexpr const char *ROW_PREFIX = "GrowthPoints_";
inline constexpr const char *ADD_PREFIX = "GrowthPointsAdd_";
inline constexpr const char *RESET_WINDOW = "GrowthResetWindow";
// The structure the card was built for, kept on the card.
inline constexpr const char *STRUCTURE_MARK = "growth_structure";
inline constexpr float TILE = 76, TOOL_SLOT_W = 100, TOOL_SLOT_H = 26;
inline constexpr Color MAXED = Color::bytes(0x5f, 0xb4, 0xff);

// The short label and the art of a growth stat (the content's name and the attack art for an id
// the table does not know).
struct StatLook {
    std::string label;
    std::string art;
};
StatLook look(std::string_view id, std::string_view content_name = "");

// The amount request the "+" buttons spend: 1, 10, 100 or -1 (as many as fit).
int64_t growth_step(const ScreenHost &host);
// Points one tap spends: the request (all the room for -1) within the points left and the room.
int64_t tap_count(int64_t request, int64_t max_level, int64_t spent, int64_t available);

// The four entry marks: ledger open, ledger waiting, Wyrmblood waiting, Font waiting.
std::array<bool, 4> entry_flags(const GameState &game);

// The structure text for a summary: which "+" would buy, the stat ids, the entry marks, the request.
std::string _structure(const ScreenHost &host, const Dict &summary);

// The effect text of `points` points at `per` a point ("+0" for none); `owned` points of it are
// already in the hero's totals (-1: all of them).
std::string value_text(GameState *game, std::string_view id, double per, int64_t points, int64_t owned = -1);
std::string percent_part(const ContentDB *db, std::string_view id, int64_t points);

// Builds the tools, the points, the reset and the card into `parent`, below the training rows.
void build(ScreenHost &host, VBoxContainer &parent);
// Rewrites the texts of the card below `parent` in place; false when there is no card, a part of
// it is missing or its structure changed (the page must be built again).
bool refresh(ScreenHost &host, Node &parent);
// The reset confirmation ("Nothing to reset." when nothing is spent).
void _confirm_reset(ScreenHost &host);

} // namespace growth_points_panel
