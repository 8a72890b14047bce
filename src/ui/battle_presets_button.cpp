/*
 * Makes a button that polls the active preset from its own `process` instead of waiting for a
 * signal, so a change made anywhere shows on the next processed frame. The button and its press
 * handler both hold on to the host, which must outlive them.
 */
#include "ui/battle_presets_button.h"

#include "base/format.h"
#include "engine/widgets.h"
#include "game/saved_state.h"
#include "presets/battle_presets.h"
#include "ui/button_skin_v2.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/mobile_touch_targets.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"

#include <string>

namespace battle_presets_button {

namespace {

// The numeral of the drawer's button follows the active preset, checked each frame (one look-up).
class DrawerPresetButton : public Button {
public:
    explicit DrawerPresetButton(ScreenHost &host) : Button("BattlePresetDrawer"), host_(host) {
        set_process(true);
        refresh();
    }
    void process(double) override { refresh(); }

private:
    // Writes the texts only when the index has moved, so the per-frame call is normally a single
    // comparison. Without a saved state it shows preset 0.
    void refresh() {
        const SavedState *state = host_.session().saved_state();
        const int64_t at = state ? battle_presets::active(*state) : 0;
        if (at == shown_)
            return;
        shown_ = at;
        set_text(std::string(battle_presets::NAMES[size_t(at)]));
        accessible_name = fill("Preset %s", {std::string(battle_presets::NAMES[size_t(at)])});
        tooltip = "Battle settings";
    }
    ScreenHost &host_;
    // No preset has index -1, so the constructor's first refresh always writes the texts.
    int64_t shown_ = -1;
};

} // namespace

std::unique_ptr<Button> drawer(ScreenHost &host) {
    auto button = std::make_unique<DrawerPresetButton>(host);
    button_skin_v2::plate(host, *button, "iron");
    button->set_meta("compact_marker", true);
    // A finger wide however small the screen.
    mobile_touch_targets::fit(*button, mobile_touch_targets::FINGER);
    ScreenHost *h = &host;
    button->pressed.connect([h] {
        h->feedback().play_ui_cue("click");
        screen_registry::open(*h, "battle_presets");
    });
    return button;
}

} // namespace battle_presets_button
