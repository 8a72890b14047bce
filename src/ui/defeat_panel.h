#pragma once
// The defeat panel shown over the battle page after a lost fight. Built with the battle HUD; the
// warm-up's prebuild has nothing to build until then.

class MainScreen;

namespace defeat_panel {
// Builds the panel's parts once ahead of the first defeat.
void prebuild(MainScreen &host);
} // namespace defeat_panel

namespace defeat_panel {
// The host mark the prebuilt panel is kept under.
inline constexpr const char *CACHE_MARK = "_defeat_panel_cache";
// Drops the prebuilt panel from the host's marks and frees it now (the host is going).
void free_cache(MainScreen &host);
} // namespace defeat_panel
