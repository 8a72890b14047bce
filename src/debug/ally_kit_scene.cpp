/*
 * Lays out one window that shows the ally kit's widgets together, several of them in an edge
 * state, so a single screenshot covers them. The rows are built from top to bottom, so the order
 * of the calls is the order on the page. The preview is the one part whose file is checked for
 * here.
 */
#include "debug/ally_kit_scene.h"

#include "debug/host_scene.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "screens/companions/companion_preview.h"
#include "shell/shell.h"
#include "ui/ally_menu_kit.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace ally_kit_scene {

namespace {

namespace ak = ally_menu_kit;

HBoxContainer *ally_scene_row(Control &parent, const char *name) {
    auto *row = parent.make_child<HBoxContainer>(name);
    row->add_theme_constant_override("separation", ui_kit::GAP);
    row->set_alignment(BoxAlign::Center);
    row->set_mouse_filter(MouseFilter::Pass);
    return row;
}

} // namespace

Control *build(ScreenHost &host) {
    VBoxContainer *box = window_kit::window(host, "ALLY KIT", BODY);
    window_kit::page_sheet(host, 0.03, true);
    ak::pill_row(*box, {"Spirits", "Relics", "Beasts"}, 0, {{}, {}, {}},
                 {"PillSpirits", "PillRelics", "PillBeasts"});
    ak::text_tabs(*box, {"Stats", "Skills", "Lore"}, 0, {}, {"TabStats", "TabSkills", "TabLore"},
                  {false, false, true});
    HBoxContainer *pager = ally_scene_row(*box, "AllyKitPager");
    pager->add(ak::arrow(host, "‹", {}, "AllyKitPrevious"));
    ak::page_chips(*pager, 3, 0, {}, true);
    pager->add(ak::arrow(host, "›", {}, "AllyKitNext", false));
    // The maximum is 0 here, the case where a plain share of value by maximum would divide by
    // zero.
    auto *empty = box->add(ak::bar(host, 0, 0, "0/0"));
    empty->set_name("AllyKitEmptyBar");
    auto *half = box->add(ak::bar(host, 5, 10, "5/10", ak::BAR_H, ak::BAR_FILL, HALF_BAR_W));
    half->set_name(HALF_BAR);
    // Begin without expanding keeps the bar at its HALF_BAR_W width of 400 instead of spreading it
    // across the column.
    half->set_h_size_flags(SizeFlags{Place::Begin, false});
    // 15 of 10 is a share of 1.5, which shows how the fill behaves past the end of the bar.
    auto *full = box->add(ak::bar(host, 15, 10, "15/10", 40));
    full->set_name("AllyKitFullBar");
    PanelContainer *inset = box->add(ak::inset());
    inset->add(ui_kit::label(host, "An inset panel", ui_kit::FONT_SMALL));
    HBoxContainer *stage = ally_scene_row(*box, "AllyKitStage");
    auto *preview = stage->make_child<CompanionPreview>(PREVIEW, &host);
    preview->set_custom_minimum_size({PREVIEW_SIDE, PREVIEW_SIDE});
    // A host outside a tree has no resource service; then, or when the sheet is absent, the
    // preview keeps its reserved square but is not configured.
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    // Eight frames in four columns make two rows, and at 4 frames a second one pass takes 2
    // seconds.
    if (files && files->exists(RUN_SHEET))
        preview->configure(files->texture(RUN_SHEET), Dict{{"frames", SHEET_FRAMES},
                                                           {"columns", SHEET_COLUMNS},
                                                           {"frame_size", SHEET_CELL},
                                                           {"fps", SHEET_FPS}});
    box->add(ak::spacer(1));
    ak::page_body(*box);
    return box;
}

void register_scene(Tree &tree) {
    host_scene::register_scene(tree, std::string(SCENE), "AllyKitScene", SETTLE_FRAMES, build);
}

} // namespace ally_kit_scene
