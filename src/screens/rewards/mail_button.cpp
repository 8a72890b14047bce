/*
 * An invisible control that polls the mailbox and shows whether unread mail exists through its own
 * dot and those in two menus. Each poll after the first refreshes the mailbox and saves if needed,
 * before counting unread mail. The clock, unsaved flag and retry time carry over between frames.
 */
#include "screens/rewards/mail_button.h"

#include "base/log.h"
#include "game/game_state.h"
#include "shop/mailbox.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <cmath>

MailButton::MailButton(ScreenHost &host_screen) : Control(NODE_NAME), host(&host_screen) {
    set_visible(false);
    set_mouse_filter(MouseFilter::Ignore);
    set_size({52, 52});
    _dot = ui_kit::red_dot(*this);
    _dot->set_name("MailButtonDot");
    _dot->set_visible(false);
    set_process(true);
}

void MailButton::process(double dt) {
    set_visible(false);
    GameState *game = host ? host->session().game() : nullptr;
    if (!game || game->state().empty())
        return;
    const double before = _clock;
    _clock += std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    const bool first = !_ran;
    _ran = true;
    // Goes on only when the clock crosses a whole second: 0.98 to 1.01 passes, 1.01 to 1.03
    // returns.
    if (!first && std::floor(_clock) == std::floor(before))
        return;
    // The first frame only lights the dots; the mailbox is refreshed from the first whole second on.
    if (!first) {
        if (mailbox::refresh(*game))
            _unsaved = true;
        // A failed save leaves _unsaved set, so later polls retry even if refresh reports nothing
        // new, but not before _retry_at.
        if (_unsaved && _clock >= _retry_at) {
            _unsaved = !json::flag(game->save_game(true), "ok");
            if (_unsaved) {
                _retry_at = _clock + RETRY_SECONDS;
                log_line::warn("MORVANE_MAIL",
                               "the mailbox's refresh was not saved; trying again in a minute");
            }
        }
    }
    const bool on = mailbox::unread(game->state(), mailbox::now(*game)) > 0;
    _dot->set_visible(on);
    _menu_dots(on);
}

void MailButton::_menu_dots(bool on) {
    // Looked up afresh each time, so a menu that is absent is skipped.
    if (auto *entry = dynamic_cast<Control *>(host->find("TopMenuMail")))
        if (auto *dot = dynamic_cast<Control *>(entry->find("MailDot", false)))
            dot->set_visible(on);
    if (auto *menu = dynamic_cast<Control *>(host->find("HamburgerMenu")))
        if (auto *space = dynamic_cast<Control *>(menu->parent()))
            if (auto *dot = dynamic_cast<Control *>(space->find("MailDot")))
                dot->set_visible(on);
}

namespace mail_button {

MailButton *setup(ScreenHost &host) {
    // A repeated call returns the button already under the host instead of adding a second poller.
    if (auto *up = dynamic_cast<MailButton *>(host.find_child(MailButton::NODE_NAME)))
        return up;
    return host.add(std::make_unique<MailButton>(host));
}

} // namespace mail_button
