// The windows the stage plate opens: the stage map with its stage detail, moving to a stage, and the
// field cycle's efficiency. The windows themselves are built in src/ui.

#include "combat/combat_state.h"
#include "game/game_state.h"
#include "screens/trials/stage_efficiency_ui.h"
#include "screens/trials/stage_select_ui.h"
#include "shell/main_screen.h"

void MainScreen::_show_stages(std::string_view region_id) {
    if (!game() || game()->state().empty())
        return;
    // A boss, a trial or an arena fight is left through its own end, not by moving away.
    const FightMode mode = game()->combat().mode;
    if (mode != FightMode::Field && mode != FightMode::Dungeon) {
        _toast_message("Finish this fight to choose another stage.");
        play_ui_cue("error");
        return;
    }
    stage_select_ui::show(*this, region_id);
}

void MainScreen::_show_stage_drop_info(int64_t number) {
    stage_select_ui::detail(*this, number);
}

void MainScreen::_select_stage(int64_t number) {
    stage_select_ui::select(*this, number);
}

void MainScreen::_show_stage_efficiency() {
    stage_efficiency_ui::show(*this);
}
