/*
 * Every style here comes from `box`, so the inner margins are decided in one place. `button_role`
 * puts overrides on a single button, while `install` fills a theme and hands it back for the
 * caller to apply. Nothing is kept between calls; each one builds fresh style boxes.
 */
#include "ui/battle_gear_skin.h"

#include <algorithm>

namespace battle_gear_skin {

std::shared_ptr<StyleBoxFlat> box(Color fill, Color border, float width) {
    auto b = std::make_shared<StyleBoxFlat>();
    b->bg_color = fill;
    b->border_color = border;
    b->set_border_width_all(width);
    b->set_content_margins(Sides(PAD_X, PAD_Y, PAD_X, PAD_Y));
    return b;
}

void button_role(Button &button, std::string_view role, bool selected) {
    const bool navigation = role == "navigation";
    const Color fill = navigation ? INK : PANEL;
    // A navigation button's edge matches its fill, so its frame shows only when selected, in gold.
    Color edge = navigation ? INK : EDGE;
    if (selected)
        edge = navigation ? GOLD : ACTIVE;
    // One box serves both pressed styles, so hovering doesn't change a held button.
    auto pressed = box(fill.darkened(0.15f), ACTIVE, 2);
    button.add_theme_stylebox_override("normal", box(fill, edge, selected ? 2.0f : 1.0f));
    button.add_theme_stylebox_override("hover", box(fill.lightened(0.08f), GOLD));
    button.add_theme_stylebox_override("pressed", pressed);
    button.add_theme_stylebox_override("hover_pressed", pressed);
    button.add_theme_stylebox_override("disabled", box(INK, EDGE.darkened(0.5f)));
    auto focus = box(Color(0, 0, 0, 0), GOLD, 2);
    // With a clear fill and no centre, only the 2-wide frame is drawn, leaving the state's own
    // fill readable.
    focus->draw_center = false;
    button.add_theme_stylebox_override("focus", focus);

    const Color disabled_text = MUTED.darkened(0.25f);
    for (const char *name :
         {"font_color", "font_hover_color", "font_pressed_color", "font_hover_pressed_color"})
        button.add_theme_color_override(name, TEXT);
    button.add_theme_color_override("font_disabled_color", disabled_text);
    button.set_filter(CanvasItem::FilterMode::Nearest);
    // Raises the height only: a minimum of 40 becomes 96, one of 120 stays, and the width is
    // untouched, so restyling is harmless.
    const Vec2 min = button.custom_minimum_size();
    button.set_custom_minimum_size({min.x, std::max(min.y, ROLE_MIN_HEIGHT)});
}

Theme install(FontRef font) {
    Theme t = Theme::make_default();
    t.default_font = std::move(font);
    t.default_font_size = THEME_FONT_SIZE;
    for (const char *kind : {"Label", "Button"})
        t.set_color(kind, "font_color", TEXT);
    t.set_stylebox("Panel", "panel", box(PANEL, EDGE));
    t.set_stylebox("PanelContainer", "panel", box(PANEL, EDGE));
    t.set_stylebox("ProgressBar", "background", box(INK, EDGE));
    t.set_stylebox("ProgressBar", "fill", box(BLOOD, BLOOD, 0));
    // Vertical and horizontal boxes read one kind's spacing.
    t.set_constant("BoxContainer", "separation", THEME_SPACING);
    return t;
}

} // namespace battle_gear_skin
