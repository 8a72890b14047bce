/*
 * Keeps a floating button in step with the battle view by checking again on every process tick
 * instead of listening for changes. Each pass picks the arena on show, decides whether the button
 * may appear, places it by the arena's top edge and finally tests it for overlap. Pressing it
 * plays a click and enters the power saving overlay.
 */
#include "ui/power_saving_button.h"

#include "engine/style_box.h"
#include "engine/tree.h"
#include "game/saved_state.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/hud_gate.h"
#include "ui/mobile_touch_targets.h"
#include "ui/power_saving_overlay.h"
#include "ui/quest_button.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

// It wears the HUD entry buttons' face.
static_assert(PowerSavingButton::SIZE == HudEntryButton::SIZE);

PowerSavingButton::PowerSavingButton(ScreenHost &host_screen) : Button(NODE_NAME), host(&host_screen) {
    tooltip = "Power saving";
    accessible_name = "Power saving";
    set_visible(false);
    set_z_index(Z);
    caption_ =
        hud_entry::face(*this, host_screen, "PowerSavingGlyph", GLYPH, "PowerSavingCaption", "Saver", 16);
    // The caption follows the button's foot.
    resized.connect([this] {
        caption_->set_position({0, size().y - 14});
        caption_->set_size({size().x, 18});
    });

    pressed.connect([this] {
        host->feedback().play_ui_cue("click");
        power_saving_overlay::enter(*host);
    });
    // Processing is switched on although the button starts hidden, since sync is what reveals it.
    set_process(true);
}

void PowerSavingButton::process(double /*dt*/) {
    sync();
}

void PowerSavingButton::sync() {
    // Without a loaded save the button keeps its current visibility.
    if (!host || !host->session().saved_state() || host->session().saved_state()->empty())
        return;
    if (hud_gate::settled(this, host))
        return;
    Control *arena = host->routes().page_index() == HostRoutes::ROUTE_BATTLE ? host->battle().battle_space()
                                                                             : host->battle().context_arena();
    // Blocked by a visible modal overlay, or by an expanded panel belonging to the current page.
    const bool blocked = (host->modals().overlay() && host->modals().overlay()->is_visible_in_tree()) ||
                         host->routes().expanded_panel_route() == host->routes().page_index();
    const bool shown = arena && arena->is_visible_in_tree() && !blocked && host->session().started();
    set_visible(shown);
    if (!shown)
        return;
    const Vec2 view = tree() ? tree()->platform().view_size() : host->size();
    set_position(hud_gate::corner_position(*this, Rect2({0, 0}, view), arena->global_rect().top()));
    set_z_index(Z);
    // Grown to a finger on a small screen, it gives way to the grid's icons.
    if (hud_gate::covers_earlier(*this, *host))
        set_visible(false);
}

namespace power_saving_button {

PowerSavingButton *setup(ScreenHost &host) {
    // Repeated calls return the existing button, so a host gets just one.
    if (auto *up = dynamic_cast<PowerSavingButton *>(host.find_child(PowerSavingButton::NODE_NAME)))
        return up;
    return host.add(std::make_unique<PowerSavingButton>(host));
}

} // namespace power_saving_button
