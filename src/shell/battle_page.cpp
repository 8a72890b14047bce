// The battle page: so far only the fixed host and the arena the fight is drawn in.

#include "shell/main_screen.h"

void MainScreen::_build_battle_page(VBoxContainer &page) {
    // The fight shows where the arena and the fixed host overlap.
    auto *host = page.make_child<VBoxContainer>("FixedBattleHost");
    host->set_v_size_flags(EXPAND_FILL);
    host->set_mouse_filter(MouseFilter::Ignore);
    host->set_clip_contents(true);
    auto *box = host->make_child<VBoxContainer>("BattlePageBox");
    box->set_v_size_flags(EXPAND_FILL);
    box->set_mouse_filter(MouseFilter::Ignore);
    auto *arena = box->make_child<Control>("CombatArena");
    arena->set_v_size_flags(EXPAND_FILL);
    arena->set_custom_minimum_size({0, 560});
    arena->set_mouse_filter(MouseFilter::Ignore);
    _battle_space = arena;
}

// The auto-cast gear's animation arrives with the battle page's controls.
void MainScreen::_sync_auto_gear(double /*delta*/) {}
