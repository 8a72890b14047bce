/*
 * Opens the shared reward window for one look, given by its id.
 */
#include "ui/look_preview_ui.h"

#include "ui/window_kit.h"

namespace look_preview_ui {

void show(ScreenHost &host, const std::string &id) {
    window_kit::reward_info(host, Dict{{"type", "look"}, {"item", id}}, NAME);
}

} // namespace look_preview_ui
