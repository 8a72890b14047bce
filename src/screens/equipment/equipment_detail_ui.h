#pragma once
// The equipment detail windows. `show` is the window of a collection weapon or talisman on its
// "Enhance" (0) or "Combine" (1) tab: the effect lines, ENHANCE, and for the Deathless pieces
// AWAKEN and for the refinable ones REFINE; the combination of copies; EQUIP. Every action carries
// the collection revision the window showed, so a window left open over a change is refused and
// built again from the state. `show_item` is the window of one bag item: its stats, the hero's
// stats with it worn, EQUIP, UPGRADE and the protection switch.
//
// `_effect_line` and `Arrow` are shared with the relic and rune screens.

#include "engine/control.h"
#include "engine/geometry.h"
#include "ui/drawn_arrow.h"

#include <string>

class Canvas;
class HBoxContainer;
class ScreenHost;

namespace equipment_detail_ui {
inline constexpr const char *NAME = "EquipmentDetailWindow";
inline constexpr const char *ITEM_NAME = "BagItemWindow";

void show(ScreenHost &host, const std::string &id, int tab = 0);
void show_item(ScreenHost &host, const std::string &uid);

// The drawn arrow of the effect lines, from the kit.
using Arrow = drawn_arrow::Arrow;

// Fills `row` with the stat's icon, the title, the value now, an arrow and the next value in green
// (no arrow and no next value when `next` is empty).
void _effect_line(ScreenHost &host, HBoxContainer &row, const std::string &title, const std::string &now,
                  const std::string &next, const std::string &stat_key);
} // namespace equipment_detail_ui
