/*
 * Stores theme items in two levels, widget kind and then item name, and builds the default look
 * out of them. Setters go through `kind`, which creates a missing kind, while getters go through
 * `items`, which leaves the maps untouched. A miss comes back as nullopt or null, except that
 * fonts fall back to `default_font`. `make_default` fills a fresh theme through the same setters,
 * and `builtin` keeps one such theme for the whole process.
 */
#include "engine/theme.h"

// The reference stays valid when more kinds are added, since a std::map doesn't move its nodes.
ThemeItems &Theme::kind(std::string_view k) {
    // The map's `std::less<>` lets a string_view be looked up directly; a std::string key is built
    // only when the kind is new.
    auto it = kinds_.find(k);
    if (it == kinds_.end())
        it = kinds_.emplace(std::string(k), ThemeItems{}).first;
    return it->second;
}

const ThemeItems *Theme::items(std::string_view k) const {
    auto it = kinds_.find(k);
    return it == kinds_.end() ? nullptr : &it->second;
}

// As in the other setters, `operator[]` adds the item or replaces the one already there, so the
// last call for a name wins.
void Theme::set_color(std::string_view k, std::string_view n, Color c) {
    kind(k).colors[std::string(n)] = c;
}
void Theme::set_constant(std::string_view k, std::string_view n, int v) {
    kind(k).constants[std::string(n)] = v;
}
void Theme::set_font_size(std::string_view k, std::string_view n, int v) {
    kind(k).font_sizes[std::string(n)] = v;
}
void Theme::set_font(std::string_view k, std::string_view n, FontRef f) {
    kind(k).fonts[std::string(n)] = std::move(f);
}
void Theme::set_stylebox(std::string_view k, std::string_view n, StyleBoxRef s) {
    kind(k).styles[std::string(n)] = std::move(s);
}

std::optional<Color> Theme::color(std::string_view k, std::string_view n) const {
    if (const ThemeItems *t = items(k))
        if (auto *v = find_item(t->colors, n))
            return *v;
    return std::nullopt;
}

// An optional keeps a stored 0, such as the default "outline_size", distinct from an item that was
// never set.
std::optional<int> Theme::constant(std::string_view k, std::string_view n) const {
    if (const ThemeItems *t = items(k))
        if (auto *v = find_item(t->constants, n))
            return *v;
    return std::nullopt;
}

std::optional<int> Theme::font_size(std::string_view k, std::string_view n) const {
    if (const ThemeItems *t = items(k))
        if (auto *v = find_item(t->font_sizes, n))
            return *v;
    return std::nullopt;
}

FontRef Theme::font(std::string_view k, std::string_view n) const {
    // A null font stored under the name counts as unset and also falls through to `default_font`,
    // which may itself be null.
    if (const ThemeItems *t = items(k))
        if (auto *v = find_item(t->fonts, n); v && *v)
            return *v;
    return default_font;
}

StyleBoxRef Theme::stylebox(std::string_view k, std::string_view n) const {
    // Unlike fonts, a stored null box is returned as it is, so callers can't tell it from a
    // missing one.
    if (const ThemeItems *t = items(k))
        if (auto *v = find_item(t->styles, n))
            return *v;
    return nullptr;
}

std::shared_ptr<StyleBoxFlat> flat_box(Color bg, float radius, float border, Color border_color,
                                       float content_margin) {
    auto b = std::make_shared<StyleBoxFlat>();
    b->bg_color = bg;
    b->set_corner_radius_all(radius);
    b->set_border_width_all(border);
    b->border_color = border_color;
    // A negative margin, the default, leaves the box's own content margin setting alone; 0 is
    // passed on as a real margin.
    if (content_margin >= 0)
        b->set_content_margin_all(content_margin);
    return b;
}

// Sets no fonts and no font sizes: on the result `font` returns `default_font`, null until the
// host sets it, and `font_size` returns nullopt. Each call makes new style boxes, so two default
// themes share none.
Theme Theme::make_default() {
    Theme t;
    const Color text(0.94f, 0.90f, 0.80f);
    const Color muted(0.74f, 0.68f, 0.57f);
    const Color dim(0.50f, 0.47f, 0.42f);
    const Color plate(0.18f, 0.13f, 0.10f);
    const Color edge(0.43f, 0.32f, 0.21f);
    const Color clear(0, 0, 0, 0);

    for (const char *k : {"Label", "Button", "CheckBox"}) {
        t.set_color(k, "font_color", text);
        t.set_color(k, "font_outline_color", Color(0, 0, 0, 1));
        // The shadow starts fully transparent even though its offsets are already 1 by 1.
        t.set_color(k, "font_shadow_color", clear);
        t.set_constant(k, "outline_size", 0);
        t.set_constant(k, "shadow_offset_x", 1);
        t.set_constant(k, "shadow_offset_y", 1);
        t.set_constant(k, "line_spacing", 0);
    }
    for (const char *k : {"Button", "CheckBox"}) {
        t.set_color(k, "font_hover_color", Color(1, 0.97f, 0.90f));
        t.set_color(k, "font_pressed_color", Color(0.93f, 0.72f, 0.37f));
        t.set_color(k, "font_hover_pressed_color", Color(0.93f, 0.72f, 0.37f));
        t.set_color(k, "font_disabled_color", dim);
        t.set_constant(k, "h_separation", 8);
        t.set_constant(k, "icon_max_width", 0);
    }

    // The "normal", "hover", "pressed", "hover_pressed" and "disabled" boxes keep radius 6, border
    // 2 and margin 8 and differ only in colour, so a change of state doesn't change the button's
    // metrics.
    t.set_stylebox("Button", "normal", flat_box(plate, 6, 2, edge, 8));
    t.set_stylebox("Button", "hover",
                   flat_box(Color(0.23f, 0.17f, 0.13f), 6, 2, Color(0.55f, 0.42f, 0.27f), 8));
    t.set_stylebox("Button", "pressed",
                   flat_box(Color(0.12f, 0.09f, 0.07f), 6, 2, Color(0.93f, 0.72f, 0.37f), 8));
    t.set_stylebox("Button", "hover_pressed",
                   flat_box(Color(0.14f, 0.10f, 0.08f), 6, 2, Color(0.93f, 0.72f, 0.37f), 8));
    t.set_stylebox("Button", "disabled", flat_box(Color(0.15f, 0.13f, 0.12f, 0.8f), 6, 2, dim, 8));
    // Same radius and border as the other button boxes, so the outline follows their edge; the
    // centre is switched off to leave just the border.
    auto focus = flat_box(clear, 6, 2, Color(0.93f, 0.72f, 0.37f, 0.8f));
    focus->draw_center = false;
    t.set_stylebox("Button", "focus", focus);

    // Every state gets the same margin of 2 but an object of its own.
    for (const char *state : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"}) {
        auto empty = std::make_shared<StyleBoxEmpty>();
        empty->set_content_margin_all(2);
        t.set_stylebox("CheckBox", state, empty);
    }
    t.set_color("CheckBox", "check_color", Color(0.93f, 0.72f, 0.37f));
    t.set_stylebox("CheckBox", "box", flat_box(plate, 3, 2, edge));
    t.set_constant("CheckBox", "check_size", 24);

    t.set_stylebox("Panel", "panel", flat_box(Color(0.18f, 0.13f, 0.10f, 0.96f), 8, 2, edge));
    // Looks the same as the "Panel" box; only this one sets a content margin, 12.
    t.set_stylebox("PanelContainer", "panel", flat_box(Color(0.18f, 0.13f, 0.10f, 0.96f), 8, 2, edge, 12));
    t.set_stylebox("ScrollContainer", "panel", std::make_shared<StyleBoxEmpty>());
    t.set_color("ScrollContainer", "indicator_color", Color(0.94f, 0.90f, 0.80f, 0.35f));
    t.set_constant("ScrollContainer", "indicator_width", 4);
    t.set_constant("ScrollContainer", "wheel_step", 60);

    t.set_stylebox("ProgressBar", "background", flat_box(Color(0.08f, 0.06f, 0.05f), 4, 1, edge));
    t.set_stylebox("ProgressBar", "fill", flat_box(Color(0.56f, 0.82f, 0.44f), 4));
    t.set_stylebox("HSlider", "slider", flat_box(Color(0.08f, 0.06f, 0.05f), 3, 1, edge, 3));
    // Border 0 and the clear colour are spelled out only to reach the last argument, a content
    // margin of 3 equal to that of "slider".
    t.set_stylebox("HSlider", "grabber_area", flat_box(Color(0.93f, 0.72f, 0.37f), 3, 0, clear, 3));
    t.set_color("HSlider", "grabber_color", text);
    t.set_constant("HSlider", "grabber_size", 24);

    auto hline = std::make_shared<StyleBoxLine>();
    hline->color = muted.with_alpha(0.5f);
    t.set_stylebox("HSeparator", "separator", hline);
    t.set_constant("HSeparator", "separation", 4);
    // Copied from `*hline` to take over its colour; setting `vertical` through the shared pointer
    // itself would turn the HSeparator's line as well.
    auto vline = std::make_shared<StyleBoxLine>(*hline);
    vline->vertical = true;
    t.set_stylebox("VSeparator", "separator", vline);
    t.set_constant("VSeparator", "separation", 4);

    t.set_constant("BoxContainer", "separation", 4);
    t.set_constant("GridContainer", "h_separation", 4);
    t.set_constant("GridContainer", "v_separation", 4);
    for (const char *side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        t.set_constant("MarginContainer", side, 0);
    return t;
}

const Theme &Theme::builtin() {
    // Built on the first call and, as a function-local static, initialised once even if several
    // threads arrive together. Copying the returned theme copies its pointers, so the copy shares
    // these style boxes.
    static const Theme theme = make_default();
    return theme;
}
