#pragma once
// The bounty lodge: one wanted hunt of one region on a poster with its boss, the boss's stats, the
// region, the bounty, the region's hunt cards and the foot that starts the hunt or says why not. The
// maps open it; a card rebuilds it for that hunt. A started hunt plays on the battle page.

#include <cstdint>
#include <functional>

class ScreenHost;

namespace wanted_ui {

inline constexpr const char *WINDOW = "WantedLodge";
inline constexpr const char *BACKDROP = "assets/presentation/system_backdrops/bounty_lodge.png";

// Hunt `quest` of region `r` (below 0: the region's next). `on_enter` runs after a hunt started;
// `on_resolve` is offered when another entry in progress blocks the hunt.
void show(ScreenHost &host, int64_t r, int64_t quest = -1, std::function<void()> on_enter = {},
          std::function<void()> on_resolve = {});

} // namespace wanted_ui
