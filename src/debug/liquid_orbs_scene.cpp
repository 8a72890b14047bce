/*
 * Shows three resource rows with fixed values in one window, to compare the full and compact
 * layouts and the extremes of the fill. The page is built by host_scene once the game screen has
 * settled; it needs no game in play.
 */
#include "debug/liquid_orbs_scene.h"

#include "debug/host_scene.h"
#include "engine/tree.h"
#include "shell/shell.h"
#include "ui/liquid_orbs/liquid_resource_row.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace liquid_orbs_scene {

namespace {

void liquid_scene_row(Control &box, const char *name, bool compact, double hp, double focus, double shield) {
    auto *row = box.add(std::make_unique<LiquidResourceRow>());
    row->set_name(name);
    row->configure_font(ui_kit::label_font(box), LiquidResourceRow::BODY_SIZE);
    row->set_compact(compact);
    // The maxima are the same for all rows, so 90 hp of 120 is three quarters and 30 is a quarter.
    row->set_resources(Dict{{"hp", hp}, {"max_hp", 120}, {"max_mana", 100}, {"shield", shield}}, focus);
}

} // namespace

Control *build(ScreenHost &host) {
    VBoxContainer *box = window_kit::window(host, "LIQUID ORBS", BODY);
    window_kit::page_sheet(host, 0.03, true);
    box->add_theme_constant_override("separation", 28);
    liquid_scene_row(*box, FULL_ROW, false, 90, 40, 35);
    liquid_scene_row(*box, COMPACT_ROW, true, 30, 95, 0);
    // The edge case: no hp, focus at its maximum of 100 and a shield that is not a whole number.
    liquid_scene_row(*box, EDGE_ROW, true, 0, 100, 12.56);
    return box;
}

void register_scene(Tree &tree) {
    host_scene::register_scene(tree, std::string(SCENE), "LiquidOrbsScene", SETTLE_FRAMES, build);
}

} // namespace liquid_orbs_scene
