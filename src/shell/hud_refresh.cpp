// The HUD refresh: the header blocks (the top bar), the battle area and the page signature.

#include "game/game_state.h"
#include "presentation/battle_view.h"
#include "shell/main_screen.h"
#include "ui/player_top_bar.h"

namespace {

// What the current page shows, so the page is rebuilt only when it changed.
std::string page_signature(const GameState *game) {
    if (!game || game->state.empty())
        return {};
    const Dict &s = game->state;
    return std::to_string(json::whole(s, "level")) + "|" + std::to_string(json::whole(s, "highest_stage")) +
           "|" + json::text(s, "class_id") + "|" + json::text(s, "gender");
}

} // namespace

void MainScreen::_update_hud() {
    if (_top_bar)
        _top_bar->refresh(game ? game->state : Dict());
    _sync_battle_arena();
    if (!_started)
        return;
    const std::string signature = page_signature(game);
    if (_signature.empty()) {
        _signature = signature;
    } else if (signature != _signature && _page_index != ROUTE_BATTLE) {
        _rebuild_page();
    }
}
