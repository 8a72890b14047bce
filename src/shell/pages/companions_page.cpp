#include "base/format.h"
#include "companions/companions_v2.h"
#include "companions/witness_support.h"
#include "game/saved_state.h"
#include "screens/companions/witness_support_ui.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "shell/route_pages.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/locked_entry.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <string>

// The spirits' entry behind their gate, then one button per support companion, in roster order: its
// level once joined, else the boss that brings it. A tap opens its support window.
void route_pages::build_companions(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "ALLIES");
    const SavedState *state = host.session().saved_state();
    if (!state)
        return;
    ScreenHost *h = &host;
    auto spirits = widgets::small_button(host.kit(), "SPIRITS", {}, true, 0, ui_kit::CONTROL_LG);
    spirits->set_name("AlliesSpirits");
    spirits->set_h_size_flags(EXPAND_FILL);
    Button &entry = *spirits;
    page.add_child(std::move(spirits));
    locked_entry::gate(host, entry, "spirits", [h] { bound_lanterns_ui::show(*h); });
    auto *list = page.make_child<VBoxContainer>("CompanionSlots");
    list->add_theme_constant_override("separation", 12);
    list->set_h_size_flags(EXPAND_FILL);
    for (const witness_support::Definition &d : witness_support::DEFINITIONS) {
        const bool joined = witness_support::joined(*state, d.id);
        const std::string status =
            joined ? fill(ui_kit::tr_text(host, "Lv.%d"), {companions_v2::companion_level(*state, d.id)})
                   : fill(ui_kit::tr_text(host, "Stage %d boss"), {d.stage});
        const std::string id(d.id);
        auto slot = widgets::small_button(
            host.kit(), fill("%s · %s", {std::string(d.name), status}),
            [h, id] { witness_support_ui::show_page(*h, id); }, joined, 0, ui_kit::CONTROL_LG);
        slot->set_name("CompanionSlot_" + id);
        slot->set_auto_translate(AutoTranslate::Off);
        slot->set_h_size_flags(EXPAND_FILL);
        list->add_child(std::move(slot));
    }
}
