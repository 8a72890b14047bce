#pragma once
// The Wyrmblood window: for now the stat totals its pages give, under its title. The growth points
// card's "Wyrmblood" entry opens it and marks it while a reroll waits.

#include "base/json.h"

class ScreenHost;

namespace wyrmblood_ui {

inline constexpr const char *NAME = "WyrmbloodWindow";

void show(ScreenHost &host);
// A page exists: the entry stays open whatever its gate says.
bool has_page(const Dict &state);
// A reroll choice waits for the player.
bool needs_attention(const Dict &state);

} // namespace wyrmblood_ui
