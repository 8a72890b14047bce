// The battle page: so far only the arena the fight is drawn in.

#include "shell/main_screen.h"

void MainScreen::_build_battle_page(VBoxContainer &page) {
    auto *box = page.make_child<VBoxContainer>("BattlePageBox");
    box->set_v_size_flags(EXPAND_FILL);
    box->set_mouse_filter(MouseFilter::Ignore);
    auto *arena = box->make_child<Control>("CombatArena");
    arena->set_v_size_flags(EXPAND_FILL);
    arena->set_custom_minimum_size({0, 560});
    arena->set_mouse_filter(MouseFilter::Ignore);
    _battle_space = arena;
}
