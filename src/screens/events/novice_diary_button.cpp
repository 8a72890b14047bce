#include "screens/events/novice_diary_button.h"

#include "events/novice_diary.h"
#include "game/game_state.h"
#include "screens/events/novice_diary_ui.h"
#include "ui/host_session.h"
#include "ui/hud_gate.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

NoviceDiaryButton::NoviceDiaryButton(ScreenHost &host_screen)
    : HudEntryButton(host_screen, NODE_NAME, ICON, "Diary") {
    dot_ = ui_kit::red_dot(*this);
    dot_->set_visible(false);
}

void NoviceDiaryButton::process(double dt) {
    sync(dt);
    if (!wanted_)
        set_visible(false);
}

bool NoviceDiaryButton::poll() {
    GameState *game = host->session().game();
    if (!game || game->state().empty())
        return wanted_ = false;
    // A diary not started yet is started by its window, never by the button.
    if (!novice_diary::view(game->state()).empty())
        novice_diary::ensure(*game);
    const bool wanted = !novice_diary::closed(*game);
    // A change of visibility is a change of layout: the gate's kept check no longer holds.
    if (wanted != wanted_)
        remove_meta(hud_gate::WIDGET_SIGNATURE);
    wanted_ = wanted;
    return novice_diary::any_ready(*game);
}

void NoviceDiaryButton::open() {
    novice_diary_ui::show(*host);
}

namespace novice_diary_button {

NoviceDiaryButton *setup(ScreenHost &host) {
    if (auto *up = dynamic_cast<NoviceDiaryButton *>(host.find_child(NoviceDiaryButton::NODE_NAME)))
        return up;
    return host.add(std::make_unique<NoviceDiaryButton>(host));
}

} // namespace novice_diary_button
