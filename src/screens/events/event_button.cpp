#include "screens/events/event_button.h"

#include "events/monthly_event.h"
#include "game/game_state.h"
#include "screens/events/monthly_event_ui.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/hud_gate.h"
#include "ui/screen_host.h"

#include <algorithm>
#include <cmath>

EventButton::EventButton(ScreenHost &host_screen) : HudEntryButton(host_screen, NODE_NAME, "", "EVENT") {
    if (auto *caption = dynamic_cast<Label *>(find_child(std::string(NODE_NAME) + "Caption")))
        caption->add_theme_color_override("font_color", CAPTION_COLOR);
    add_circle_dot("EventDot");
}

void EventButton::take_icon() {
    GameState *game = host->session().game();
    if (icon_taken_ || !game)
        return;
    icon_taken_ = true;
    const std::string &icon = monthly_event::doc(*game).hud_icon;
    auto *picture = dynamic_cast<TextureRect *>(find_child(std::string(NODE_NAME) + "Icon"));
    if (!picture || icon.empty())
        return;
    if (TextureRef art = widgets::hud_picture(host->kit(), icon))
        picture->set_texture(std::move(art));
}

bool EventButton::look() {
    GameState *game = host->session().game();
    const bool live = game && !game->state().empty() && monthly_event::visible(*game);
    // A change of visibility is a change of layout: the gate's kept placement no longer holds.
    if (live != live_)
        remove_meta(hud_gate::WIDGET_SIGNATURE);
    live_ = live;
    return live;
}

void EventButton::process(double dt) {
    if (!host || !host->session().game() || host->session().game()->state().empty())
        return;
    take_icon();
    look();
    // The poll keeps its own clock: the first frame after each whole second.
    const double before = clock_;
    clock_ += std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    if (std::floor(clock_) > std::floor(before))
        dot_->set_visible(poll());
    const bool live = look();
    if (hud_gate::settled(this, host) && is_visible() == live)
        return;
    // Its own rules, not the family's: only a quit button over its cell hides it, never a neighbour
    // nor the best-gear prompt.
    if (!hud_gate::place_grid_button(*this, *host, live && !hud_gate::special_fight(host), true))
        return;
    const Rect2 mine = global_rect().grown(4);
    for (std::string_view name : hud_gate::QUIT_NAMES)
        if (Control *quit = hud_gate::quit_node(*host, name); quit && quit->is_visible_in_tree()) {
            if (quit->global_rect().intersects(mine))
                set_visible(false);
            break;
        }
}

bool EventButton::poll() {
    GameState *game = host->session().game();
    if (!game || game->state().empty())
        return false;
    if (monthly_event::tick(*game))
        game->save_game();
    return monthly_event::visible(*game) && monthly_event::any_ready(*game);
}

void EventButton::open() {
    monthly_event_ui::show(*host);
}
