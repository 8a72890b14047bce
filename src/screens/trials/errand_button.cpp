#include "screens/trials/errand_button.h"

#include "game/game_state.h"
#include "screens/trials/raven_errands_ui.h"
#include "trials/raven_errands.h"
#include "ui/host_session.h"
#include "ui/hud_gate.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

ErrandButton::ErrandButton(ScreenHost &host_screen) : HudEntryButton(host_screen, NODE_NAME, ICON, "Errand") {
    poll_at_start_ = true;
    dot_ = ui_kit::red_dot(*this);
    dot_->set_visible(false);
}

void ErrandButton::process(double dt) {
    sync(dt);
    if (!wanted_)
        set_visible(false);
}

bool ErrandButton::poll() {
    GameState *game = host->session().game();
    if (!game)
        return wanted_ = false;
    if (raven_errands::refresh(*game))
        game->save_game();
    const raven_errands::Status s =
        raven_errands::status(raven_errands::doc(*game), game->state(), raven_errands::now(*game));
    const bool wanted = s == raven_errands::Status::Active || s == raven_errands::Status::Expired;
    // A change of status is a change of layout: the gate's kept check no longer holds.
    if (wanted != wanted_)
        remove_meta(hud_gate::WIDGET_SIGNATURE);
    wanted_ = wanted;
    return s == raven_errands::Status::Active;
}

void ErrandButton::open() {
    raven_errands_ui::show(*host);
}

namespace errand_button {

ErrandButton *setup(ScreenHost &host) {
    if (auto *up = dynamic_cast<ErrandButton *>(host.find_child(ErrandButton::NODE_NAME)))
        return up;
    return host.add(std::make_unique<ErrandButton>(host));
}

} // namespace errand_button
