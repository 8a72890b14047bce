#include "ui/locked_entry.h"

#include "engine/widgets.h"
#include "game/game_state.h"
#include "progression/content_unlocks.h"
#include "ui/screen_host.h"

namespace locked_entry {

namespace {
constexpr const char *LOCKED_ENTRY_ART = "assets/presentation/ui/icons_px/glyph_lock.png";
}

bool lock(ScreenHost &host, Button &entry, std::function<bool()> is_open, std::string why,
          std::function<void()> action) {
    if (is_open()) {
        entry.pressed.connect(std::move(action));
        return false;
    }
    entry.set_modulate(Color(0.6f, 0.6f, 0.6f, 1));
    entry.tooltip = why;
    entry.set_meta("locked", true);
    auto badge = host._hud_glyph(LOCKED_ENTRY_ART, 20);
    badge->set_name(BADGE);
    badge->set_anchors_and_offsets_preset(LayoutPreset::TopRight);
    badge->set_offsets(Sides(-22, 2, -2, 22));
    badge->set_meta("skills_density_skip", true);
    entry.add_child(std::move(badge));
    ScreenHost *h = &host;
    entry.pressed.connect(
        [h, is_open = std::move(is_open), why = std::move(why), action = std::move(action)] {
            if (is_open()) {
                action();
                return;
            }
            h->play_ui_cue("error");
            h->_toast_message(why);
        });
    return true;
}

bool gate(ScreenHost &host, Button &entry, std::string_view id, std::function<void()> action) {
    ScreenHost *h = &host;
    const std::string gate_id(id);
    const std::string why = host.db()
                                ? content_unlocks::message(content_unlocks::gates(*host.db()), id, host.db())
                                : std::string();
    return lock(
        host, entry, [h, gate_id] { return !h->game() || content_unlocks::open(*h->game(), gate_id); }, why,
        std::move(action));
}

} // namespace locked_entry
