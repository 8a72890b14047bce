/*
 * Opens the shared reward window on a reward record built on the spot from the skill's id.
 */
#include "ui/skill_detail_ui.h"

#include "ui/window_kit.h"

namespace skill_detail_ui {

void show(ScreenHost &host, const std::string &id) {
    window_kit::reward_info(host, Dict{{"type", "skill"}, {"item", id}}, NAME);
}

} // namespace skill_detail_ui
