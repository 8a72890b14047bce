// The two windows the stage plate opens: the stage map (the stage in play and the best one cleared)
// and the field cycle's efficiency. Stage selection and the efficiency samples grow these.

#include "base/format.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "ui/ui_kit.h"

void MainScreen::_show_stages() {
    if (!game() || game()->state().empty())
        return;
    const int64_t stage = game()->combat().stage;
    // Shown again unbuilt while nothing it shows has changed, where the screen keeps windows.
    const List extra{Value(_battle_region_id()), stage};
    if (window_reuse("map", extra))
        return;
    VBoxContainer *box = _modal("STAGE MAP", true);
    if (!box)
        return;
    box->set_name("StageMapWindow");
    const std::string region = db_ ? db_->region_name(int(std::clamp<int64_t>(stage, 1, INT32_MAX))) : "";
    box->add_child(_label(fill("Stage %d · %s", {stage, region}), ui_kit::FONT_BODY, ui_kit::BONE));
    box->add_child(_label(fill("Best cleared: Stage %d", {json::whole(game()->state(), "highest_stage")}),
                          ui_kit::FONT_BODY, ui_kit::MUTED));
    window_park_mark("map", box, extra);
}

void MainScreen::_show_stage_efficiency() {
    if (!game() || game()->state().empty())
        return;
    VBoxContainer *box = _modal("STAGE EFFICIENCY", true);
    if (!box)
        return;
    box->set_name("StageEfficiencyWindow");
    const Dict field = game()->field_cycle_snapshot();
    box->add_child(
        _label(fill("Field cycle · %d / %d kills",
                    {json::whole(field, "kills"), std::max<int64_t>(1, json::whole(field, "target"))}),
               ui_kit::FONT_BODY, ui_kit::BONE));
    box->add_child(_label(fill("Cycles completed: %d", {json::whole(field, "cycle")}), ui_kit::FONT_BODY,
                          ui_kit::MUTED));
}
