/*
 * Assembles one effect line by appending children to the caller's row from left to right: optional
 * icon, title, current value, then optionally an arrow and the next value. The texts all go
 * through `_detail_text`, so they share one size and stay unwrapped. Nothing is removed from the
 * row first, so filling the same row twice would append a second set.
 */
#include "ui/equipment_detail_ui.h"

#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/stat_icons.h"
#include "ui/ui_kit.h"

#include <array>
#include <utility>

namespace equipment_detail_ui {

namespace {
constexpr int EQUIPMENT_DETAIL_FONT = 20;
} // namespace

std::unique_ptr<Label> _detail_text(const Node &near, const std::string &text, Color color,
                                    const char *name) {
    auto label = ui_kit::label(near, text, EQUIPMENT_DETAIL_FONT, color, 3);
    label->set_name(name);
    label->set_autowrap(TextWrap::None);
    return label;
}

void _effect_line(ScreenHost &host, HBoxContainer &row, const std::string &title, const std::string &now,
                  const std::string &next, const std::string &stat_key) {
    row.add_theme_constant_override("separation", 8);
    const ScreenContent *content = host.session().screen_content();
    // Without a pack or screen content the icon stays empty, so the block below dereferences
    // `content` only when it is non-null.
    const std::string icon =
        host.session().services().pack && content
            ? stat_icons::for_id(content->stat_icons, *host.session().services().pack, stat_key)
            : "";
    if (!icon.empty()) {
        auto picture = widgets::hud_glyph(host.kit(), icon, 32);
        picture->set_name("EffectIcon");
        // The picture takes the mouse itself because it carries the tooltip.
        picture->set_mouse_filter(MouseFilter::Stop);
        picture->tooltip = stat_icons::line(content->stat_icons, stat_key);
        row.add_child(std::move(picture));
    }
    auto name = _detail_text(host, title, ui_kit::BONE, "EffectTitle");
    // The title takes the spare width, which pushes the values to the row's far end.
    name->set_h_size_flags(EXPAND_FILL);
    row.add_child(std::move(name));
    row.add_child(_detail_text(host, now, ui_kit::GOLD, "EffectNow"));
    if (next.empty())
        return;
    row.add_child(std::make_unique<Arrow>("EffectArrow"));
    row.add_child(_detail_text(host, next, ui_kit::GREEN, "EffectNext"));
}

} // namespace equipment_detail_ui
