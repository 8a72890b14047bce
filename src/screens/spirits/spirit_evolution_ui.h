#pragma once
// The spirit evolution window; leaving it returns to the spirit window.

class ScreenHost;

namespace spirit_evolution_ui {
void show(ScreenHost &host);
} // namespace spirit_evolution_ui
