#include "screens/skills/skill_detail_ui.h"

#include "game/saved_state.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/window_kit.h"

namespace skill_detail_ui {

void show(ScreenHost &host, const std::string &id) {
    // A learned skill opens the host's detail; any other is described as a reward.
    const SavedState *state = host.session().saved_state();
    if (state && json::rec(*state, "skill_ranks").contains(id)) {
        host.routes()._show_skill_detail(id);
        return;
    }
    window_kit::reward_info(host, Dict{{"type", "skill"}, {"item", id}}, NAME);
}

} // namespace skill_detail_ui
