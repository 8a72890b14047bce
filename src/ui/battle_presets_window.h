#pragma once
// The battle presets window, opened from the entry screens' gear button. The presets themselves
// arrive with the companion and beast screens; until then the window says there are none.

class ScreenHost;

namespace battle_presets_window {

// Opens the window with its modal layer drawn at `z`.
void open(ScreenHost &host, int z);

} // namespace battle_presets_window
