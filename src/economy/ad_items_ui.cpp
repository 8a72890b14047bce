/*
 * Builds a modal with one row per entry of `ad_items::ITEMS`: icon, title, multiplier and the time
 * left. The times are worked out once, when the window opens, from the server clock and the game
 * state; nothing here refreshes them afterwards.
 */
#include "economy/ad_items_ui.h"

#include "base/format.h"
#include "economy/ad_items.h"
#include "game/game_state.h"
#include "ui/buff_tray.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

namespace ad_items_ui {

namespace {

std::string_view title_of(std::string_view id) {
    if (id == "gold")
        return "Gold";
    if (id == "xp")
        return "EXP";
    if (id == "cube")
        return "Soul Splinters";
    // Every id not matched above gets this title, so a new entry in ITEMS needs its own case.
    return "Equipment drops";
}

} // namespace

std::string_view icon(std::string_view id) {
    for (const IconRow &row : ICONS)
        if (row.id == id)
            return row.path;
    return "";
}

void show(ScreenHost &host) {
    VBoxContainer *box = host._modal(TITLE);
    // Without a modal box there is nowhere to put the rows, so nothing is shown.
    if (!box)
        return;
    const double now = host.services().server_clock ? host.services().server_clock->unix() : 0.0;
    for (const ad_items::Item &item : ad_items::ITEMS) {
        auto *row = box->make_child<HBoxContainer>("Blessing_" + std::string(item.id));
        row->add_theme_constant_override("separation", 12);
        row->add_child(host._hud_glyph(icon(item.id), 48));
        // The format supplies its own "x", so the first character of the multiplier text is cut
        // off.
        std::string line =
            fill("%s x%s", {std::string(title_of(item.id)), BuffTray::mult_text(item.mult).substr(1)});
        const int64_t left = host.game() ? ad_items::remaining(host.game()->state(), item.id, now) : 0;
        line += left > 0 ? " · " + BuffTray::time_text(double(left)) : std::string(" · Not active");
        auto label = host._label(line, ui_kit::FONT_BODY, ui_kit::BONE);
        label->set_name("BlessingText");
        row->add_child(std::move(label));
    }
}

} // namespace ad_items_ui
