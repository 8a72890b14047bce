#include "screens/quests/guide_button.h"

#include "game/game_state.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

GuideButton::GuideButton(ScreenHost &host_screen) : HudEntryButton(host_screen, NODE_NAME, ICON, "Guide") {
    poll_at_start_ = true;
    dot_ = ui_kit::red_dot(*this);
    dot_->set_visible(false);
}

bool GuideButton::poll() {
    GameState *game = host->session().game();
    if (!game)
        return false;
    for (const Value &row : game->quest_reward_rows())
        if (row.is_object() && json::flag(row.get_object(), "ready") &&
            !json::flag(row.get_object(), "claimed"))
            return true;
    return false;
}

void GuideButton::open() {
    host->routes()._show_morvane_guide();
}

namespace guide_button {

GuideButton *setup(ScreenHost &host) {
    if (auto *up = dynamic_cast<GuideButton *>(host.find_child(GuideButton::NODE_NAME)))
        return up;
    return host.add(std::make_unique<GuideButton>(host));
}

} // namespace guide_button
