#pragma once
// The hero page's growth-points card: which stats can be raised, the points on each and the growth
// step the card raises by (the host mark `growth_request`, 1 by default). The page cache keys the
// hero page's growth tab by the card's structure and asks the card to rewrite its texts when a kept
// page comes back.

#include "base/json.h"

#include <string>

class ScreenHost;
class Node;

namespace growth_points_panel {

inline constexpr const char *CARD = "GrowthPointsCard";
inline constexpr const char *AVAILABLE = "GrowthPointsAvailable";
// The structure the card was built for, kept on the card.
inline constexpr const char *STRUCTURE_MARK = "growth_structure";

// The growth step the card raises by.
int64_t growth_step(const ScreenHost &host);
// A text describing the card's structure for a growth summary (`GameState::growth_points_summary`):
// the stats that can be raised, their ids and points, and the growth step.
std::string _structure(const ScreenHost &host, const Dict &summary);
// Rewrites the texts of the card below `parent` in place; false when there is no card or its
// structure changed (the page must be built again).
bool refresh(ScreenHost &host, Node &parent);

} // namespace growth_points_panel
