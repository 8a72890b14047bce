/*
 * Makes a chip that counts down to the daily or weekly reset. The text is built once at creation
 * and then checked by a one-second timer inside the chip, both times from the same time source and
 * translator.
 */
#include "screens/cloud/reset_clock_ui.h"

#include "base/clock.h"
#include "cloud/reset_clock.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/widgets.h"
#include "ui/dungeon_kit.h"
#include "ui/ui_kit.h"

#include <cmath>
#include <ctime>

namespace reset_clock_ui {

// A social source that exists but answers nullopt falls through to the server clock. A server time
// that is not finite gives 0, because converting it to an integer would be undefined.
int64_t now_of(const SocialNow &social, const ServerClock *server) {
    if (social)
        if (std::optional<int64_t> now = social())
            return *now;
    if (server) {
        const double unix = server->unix();
        return std::isfinite(unix) ? int64_t(std::floor(unix)) : 0;
    }
    return int64_t(std::time(nullptr));
}

Label *chip_label(const Node &chip) {
    return dynamic_cast<Label *>(chip.find(TEXT_NAME));
}

std::unique_ptr<PanelContainer> chip(const Node &near, std::string_view kind, SocialNow social,
                                     const ServerClock *server, const std::string &name) {
    const bool weekly = kind == "weekly";
    const Control *at = dynamic_cast<const Control *>(&near);
    reset_clock::Translate tr;
    // The translator keeps a pointer to `near` and the timer goes on using it, so `near` must
    // outlive the chip. If `near` is not a Control the translator stays empty.
    if (at)
        tr = [at](std::string_view text) { return ui_kit::tr_text(*at, text); };
    const std::string tip =
        weekly ? reset_clock::weekly_day_name(reset_clock::NO_BIAS, tr) + " " + reset_clock::weekly_time()
               : reset_clock::daily_time();
    auto c = dungeon_kit::info_chip(
        near, "clock", reset_clock::countdown_text(kind, now_of(social, server), tr), ui_kit::MUTED, tip);
    c->set_name(name);
    c->set_meta("reset_kind", Value(std::string(kind)));
    Label *label = chip_label(*c);
    const float width = weekly ? WEEKLY_WIDTH : DAILY_WIDTH;
    const int size = ui_kit::FONT_SMALL + 2;
    if (label) {
        // Already translated: the label shows it as it is.
        label->set_auto_translate(AutoTranslate::Off);
        label->add_theme_font_size_override("font_size", size);
        label->set_h_size_flags(EXPAND_FILL);
        ui_kit::fit_font(*label, label->text(), width, size, MIN_FONT);
    }
    c->set_custom_minimum_size(Vec2(width, c->custom_minimum_size().y));
    auto *tick = c->make_child<Timer>(TICK_NAME, 1.0, false);
    tick->set_autostart(true);
    // The handler outlives this call, so it needs its own string; the view passed in may point to
    // text that is gone by then.
    const std::string k(kind);
    // Lets the handler notice that the label no longer exists and do nothing.
    NodeRef held(label);
    tick->timeout.connect([held, k, social, server, tr, width, size] {
        Label *shown = held.as<Label>();
        if (!shown)
            return;
        const std::string text = reset_clock::countdown_text(k, now_of(social, server), tr);
        if (text == shown->text())
            return;
        shown->set_text(text);
        ui_kit::fit_font(*shown, text, width, size, MIN_FONT);
    });
    return c;
}

} // namespace reset_clock_ui
