#pragma once
// The defeat panel shown over the battle page after a lost fight. Built with the battle HUD; the
// warm-up's prebuild has nothing to build until then.

class MainScreen;

namespace defeat_panel {
// Builds the panel's parts once ahead of the first defeat.
void prebuild(MainScreen &host);
} // namespace defeat_panel
