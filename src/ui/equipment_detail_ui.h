#pragma once
// The equipment detail window of a collection weapon or talisman id, on its enhance (0) or combine
// (1) tab. Until the equipment screens arrive it shows the generic reward information of the item.

#include <string>

class ScreenHost;

namespace equipment_detail_ui {
inline constexpr const char *NAME = "EquipmentDetailWindow";
void show(ScreenHost &host, const std::string &id, int tab = 0);
} // namespace equipment_detail_ui
