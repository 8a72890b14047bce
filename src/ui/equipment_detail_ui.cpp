#include "ui/equipment_detail_ui.h"

#include "ui/window_kit.h"

namespace equipment_detail_ui {

void show(ScreenHost &host, const std::string &id, int /*tab*/) {
    window_kit::reward_info(host, Dict{{"type", "weapon"}, {"item", id}}, NAME);
}

} // namespace equipment_detail_ui
