#include "screens/growth/wyrmblood_ui.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/saved_state.h"
#include "growth/wyrmblood.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace wyrmblood_ui {

namespace {
const Dict &wyrmblood_record(const Dict &state) {
    return json::rec(state, wyrmblood::KEY);
}
} // namespace

bool has_page(const Dict &state) {
    return !json::list(wyrmblood_record(state), "pages").empty();
}

bool needs_attention(const Dict &state) {
    const Value *pending = wyrmblood_record(state).if_contains("pending");
    return pending && ((pending->is_array() && !pending->get_array().empty()) ||
                       (pending->is_object() && !pending->get_object().empty()));
}

void show(ScreenHost &host) {
    const SavedState *state = host.session().saved_state();
    if (!state)
        return;
    VBoxContainer *box = window_kit::window(host, "WYRMBLOOD", NAME);
    if (!box)
        return;
    const Dict totals = wyrmblood::totals(*state);
    auto *list = box->make_child<VBoxContainer>("WyrmbloodTotals");
    if (totals.empty()) {
        auto none = ui_kit::label(host, "No Wyrmblood pages yet.", ui_kit::FONT_BODY, ui_kit::MUTED);
        none->set_name("WyrmbloodEmpty");
        list->add(std::move(none));
    }
    for (const auto &entry : totals)
        window_kit::stat_row(*list, std::string(entry.key()),
                             window_kit::fmt_num(json::num(totals, entry.key())));
}

} // namespace wyrmblood_ui
