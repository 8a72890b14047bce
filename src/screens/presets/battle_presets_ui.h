#pragma once
// The battle settings window: the five battle presets on a rail of tabs, then what the active preset
// holds (the skills to use, the accompanying spirits, the worn skill stones, the beasts, the wraithkin
// and the oath inscription page), a page switch for the inscriptions and a save button. Opened from
// the skills page's star, the dungeons' settings button, the best-gear drawer's preset button and
// the arena. Every change goes through `battle_presets`; a tap's answer is toasted and the window
// built again.

#include "engine/geometry.h"

#include <string_view>

class ScreenHost;

namespace battle_presets_ui {

inline constexpr const char *NAME = "BattleSettingsWindow";
inline constexpr const char *TITLE = "BATTLE SETTINGS";
// The developer scene that opens the window over the game.
inline constexpr const char *SCENE = "battle_settings";
inline constexpr std::string_view RING = "assets/presentation/spirits/ui/spirit_ring_v1.png";
inline constexpr float TAB_SIDE = 88, SKILL_TILE = 80, SPIRIT_HOLDER = 92, RING_SIDE = 40, STONE_ICON = 64,
                       ALLY_ICON = 76, OATH_LINES_HEIGHT = 136;
inline constexpr int TAB_FONT = 28, SAVE_FONT = 22;
inline constexpr int MIN_SKILL_TILES = 10;
// The ring drawn under a spirit's holder while its picture is not packaged.
inline constexpr Color RING_COLOUR = Color::bytes(0xc9, 0x9a, 0x4b);

// Opens the window; `z` above 0 draws it at that order (over a screen that is itself a layer).
void show(ScreenHost &host, int z = 0);

} // namespace battle_presets_ui
