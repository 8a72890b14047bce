/*
 * Builds the page showing the sigil balance as a centred row of icon, name and amount. The balance
 * is read once while building, so a later change appears when the page is built again.
 */
#include "progression/oath_inscriptions_ui.h"

#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "progression/oath_inscriptions.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace oath_inscriptions_ui {

void show_page(ScreenHost &host) {
    GameState *game = host.game();
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    // Without a game there is no state to read the balance from, so no row is added.
    if (!box || !game)
        return;
    auto *row = box->make_child<HBoxContainer>("OathSigilBalance");
    row->set_h_size_flags(SizeFlags{Place::Center, false});
    row->add_theme_constant_override("separation", 8);
    row->add_child(window_kit::_art(window_kit::Icon(SIGIL_ART), window_kit::WALLET_ICON));
    // Both labels are created with box as an argument but handed over to row by move.
    auto name = ui_kit::label(*box, "Oath Sigils", ui_kit::FONT_BODY, ui_kit::MUTED);
    row->add_child(std::move(name));
    auto amount =
        ui_kit::plain_label(*box, window_kit::fmt_num(double(oath_inscriptions::balance(game->state()))),
                            ui_kit::FONT_HEADER, ui_kit::GOLD);
    amount->set_name("OathSigilAmount");
    row->add_child(std::move(amount));
    window_kit::center_body(*box);
}

} // namespace oath_inscriptions_ui
