#pragma once
// The best-gear drawer's battle presets button: the active preset's numeral, kept current, which opens
// the battle presets window.

#include <memory>

class Button;
class ScreenHost;

namespace battle_presets_button {

std::unique_ptr<Button> drawer(ScreenHost &host);

} // namespace battle_presets_button
