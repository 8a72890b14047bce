#pragma once
// The equipment detail windows. `show` is the window of a collection weapon or talisman on its
// "Enhance" (0) or "Combine" (1) tab: the effect lines, ENHANCE, and for the Deathless pieces
// AWAKEN and for the refinable ones REFINE; the combination of copies; EQUIP. Every action carries
// the collection revision the window showed, so a window left open over a change is refused and
// built again from the state. `show_item` is the window of one bag item: its stats, the hero's
// stats with it worn, EQUIP, UPGRADE and the protection switch.
//
// `_effect_line` and `Arrow`, shared with the relic and rune screens, are in the ui kit.

#include "ui/equipment_detail_ui.h"

#include <string>

class Canvas;
class HBoxContainer;
class ScreenHost;

namespace equipment_detail_ui {
inline constexpr const char *NAME = "EquipmentDetailWindow";
inline constexpr const char *ITEM_NAME = "BagItemWindow";

void show(ScreenHost &host, const std::string &id, int tab = 0);
void show_item(ScreenHost &host, const std::string &uid);

} // namespace equipment_detail_ui
