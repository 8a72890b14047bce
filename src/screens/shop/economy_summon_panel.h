#pragma once
// The relic hall: every relic of the draw rules in their order, with the level, the copies and the
// effect the relic ledger holds for it now, and the way to the hero's legacy. Reading only; a relic
// never drawn shows at level 0.

class ScreenHost;

namespace economy_summon_panel {
inline constexpr const char *RELIC_HALL = "RelicHallWindow";
inline constexpr const char *RELIC_HALL_TITLE = "RELIC HALL";
inline constexpr const char *OPEN_LEGACY = "OpenHerosLegacy";
inline constexpr const char *LEGACY_TEXT = "HERO'S LEGACY";

void show_relic_hall(ScreenHost &host);
} // namespace economy_summon_panel
