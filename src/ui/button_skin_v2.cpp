#include "ui/button_skin_v2.h"

#include "base/format.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace button_skin_v2 {
namespace {

struct Plate {
    Color fill, edge;
};

// Fill and edge of each variant's plate at rest.
Plate plate_of(std::string_view variant) {
    if (variant == "ember")
        return {Color::bytes(0x8a, 0x2e, 0x1c), Color::bytes(0xd8, 0x6a, 0x3c)};
    if (variant == "warm")
        return {Color::bytes(0x3e, 0x2c, 0x1e), Color::bytes(0x8a, 0x6a, 0x40)};
    if (variant == "bronze")
        return {Color::bytes(0x4a, 0x38, 0x24), BRONZE};
    return {Color::bytes(0x2a, 0x26, 0x22), Color::bytes(0x5e, 0x52, 0x44)};
}

std::string_view known_variant(std::string_view v) {
    return v == "ember" || v == "warm" || v == "bronze" ? v : "iron";
}

std::string_view known_state(std::string_view s) {
    for (std::string_view k : STATES)
        if (k == s)
            return k;
    return "normal";
}

Color shade(Color c, float k) {
    return Color(c.r * k, c.g * k, c.b * k, c.a).clamped();
}

Color lift(Color c, float k) {
    return Color(c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a).clamped();
}

// Grey of the same lightness, a little darker: a blocked plate.
Color grey(Color c) {
    float v = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * 0.8f;
    return Color(v, v, v, c.a);
}

std::shared_ptr<StyleBox> make_plate(std::string_view variant, std::string_view state, float scale) {
    Plate p = plate_of(variant);
    auto b = std::make_shared<StyleBoxFlat>();
    b->set_border_width_all(PLATE_EDGE);
    b->set_corner_radius_all(PLATE_RADIUS);
    b->bg_color = p.fill;
    b->border_color = p.edge;
    Sides pad(PAD_X * scale, PAD_Y * scale, PAD_X * scale, PAD_Y * scale);
    if (state == "hover") {
        b->bg_color = lift(p.fill, 0.12f);
        b->border_color = lift(p.edge, 0.12f);
    } else if (state == "pressed" || state == "hover_pressed") {
        b->bg_color = shade(p.fill, 0.7f);
        b->border_color = shade(p.edge, 0.7f);
        // The plate and its content drop together.
        b->set_expand_margins(Sides(0, -PRESS_DROP, 0, PRESS_DROP));
        pad.top += PRESS_DROP;
        pad.bottom = std::max(0.0f, pad.bottom - PRESS_DROP);
    } else if (state == "disabled") {
        b->bg_color = grey(p.fill);
        b->border_color = grey(p.edge);
    } else if (state == "focus") {
        b->draw_center = false;
        b->border_color = BRONZE;
    }
    b->set_content_margins(pad);
    return b;
}

// The same picture in greys of its own lightness, a little darker: a blocked plate.
TextureRef plate_greyed(const TextureRef &picture) {
    const Image *pixels = picture ? picture->image() : nullptr;
    if (!pixels)
        return picture;
    Image out(pixels->width(), pixels->height());
    for (int y = 0; y < pixels->height(); ++y)
        for (int x = 0; x < pixels->width(); ++x)
            out.set_pixel(x, y, grey(pixels->get_pixel(x, y)));
    return Texture::create(std::move(out), true, picture->path() + "#disabled");
}

// The variant's picture as a plate in a state: hover lifted, pressed darker and dropped with its
// content, disabled in greys, focus a bronze frame without its middle. The plates are kept with
// the cache whose pictures they cut; the pictures keep their pixels for each renderer.
std::shared_ptr<StyleBox> make_textured_plate(ResourceCache &files, const std::string &path,
                                              std::string_view state, float scale) {
    auto b = std::make_shared<StyleBoxTexture>();
    b->texture = files.texture(path, true);
    b->texture_margins = Sides(PLATE_SLICE);
    Sides pad(PAD_X * scale, PAD_Y * scale, PAD_X * scale, PAD_Y * scale);
    if (state == "hover") {
        b->modulate = Color(1.12f, 1.12f, 1.12f);
    } else if (state == "pressed" || state == "hover_pressed") {
        b->modulate = Color(0.7f, 0.7f, 0.7f);
        b->set_expand_margins(Sides(0, -PRESS_DROP, 0, PRESS_DROP));
        pad.top += PRESS_DROP;
        pad.bottom = std::max(0.0f, pad.bottom - PRESS_DROP);
    } else if (state == "disabled") {
        b->texture = plate_greyed(b->texture);
    } else if (state == "focus") {
        b->draw_center = false;
        b->modulate = BRONZE;
    }
    b->set_content_margins(pad);
    return b;
}

} // namespace

bool available(ResourceCache *files) {
    // The cache remembers what it found, so this asks the packaged root at most once a while.
    return files && files->exists(PLATE_ART);
}

namespace {

// The drawn plates at scale 1, made once and never changed: the screens compare a button's plate with
// `box(...)` to tell which variant it wears.
const StyleBoxRef &drawn_plate(std::string_view variant, std::string_view state) {
    using Row = std::array<StyleBoxRef, STATES.size()>;
    static const std::array<Row, 4> plates = [] {
        std::array<Row, 4> made;
        const std::string_view variants[] = {"iron", "warm", "ember", "bronze"};
        for (size_t v = 0; v < made.size(); ++v)
            for (size_t s = 0; s < STATES.size(); ++s)
                made[v][s] = make_plate(variants[v], STATES[s], 1);
        return made;
    }();
    const size_t v = variant == "warm" ? 1 : variant == "ember" ? 2 : variant == "bronze" ? 3 : 0;
    size_t s = 0;
    while (s + 1 < STATES.size() && STATES[s] != state)
        ++s;
    return plates[v][s];
}

// The textured plates cut from one cache's pictures, kept with that cache.
struct TexturedPlates {
    std::map<std::tuple<std::string, std::string, float>, StyleBoxRef, std::less<>> boxes;
};

} // namespace

StyleBoxRef box(std::string_view variant, std::string_view state, float scale, ResourceCache *files) {
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    variant = known_variant(variant);
    state = known_state(state);
    // A variant whose picture is packaged where the skin is: its textured plate, kept by that cache.
    if (available(files)) {
        const std::string path = fill(PLATE_ART_OF, {std::string(variant)});
        if (files->exists(path)) {
            auto &boxes = files->kept<TexturedPlates>().boxes;
            auto key = std::make_tuple(std::string(variant), std::string(state), scale);
            auto it = boxes.find(key);
            if (it == boxes.end())
                it = boxes.emplace(std::move(key), make_textured_plate(*files, path, state, scale)).first;
            return it->second;
        }
    }
    return scale == 1 ? drawn_plate(variant, state) : make_plate(variant, state, scale);
}

void apply(const Node &near, Button &button, ResourceCache *files, std::string_view variant, int font_size) {
    // Without the plate art the button keeps the look it was built with.
    if (!available(files))
        return;
    for (std::string_view s : STATES)
        button.add_theme_stylebox_override(s, box(variant, s, 1, files));
    text_colors(near, button, variant);
    if (font_size > 0)
        button.add_theme_font_size_override("font_size", font_size);
}

void plate(const Node &near, Button &button, std::string_view variant, int font_size) {
    for (std::string_view s : STATES)
        button.add_theme_stylebox_override(s, box(variant, s));
    text_colors(near, button, variant);
    if (font_size > 0)
        button.add_theme_font_size_override("font_size", font_size);
}

void text_colors(const Node &near, Button &button, std::string_view variant) {
    button.add_theme_color_override("font_color", known_variant(variant) == "ember" ? TEXT_PRIMARY : TEXT);
    button.add_theme_color_override("font_hover_color", TEXT_HOVER);
    button.add_theme_color_override("font_pressed_color", TEXT_PRESSED);
    button.add_theme_color_override("font_hover_pressed_color", TEXT_PRESSED);
    button.add_theme_color_override("font_disabled_color", TEXT_DISABLED);
    button.add_theme_color_override("font_outline_color", OUTLINE);
    button.add_theme_constant_override("outline_size", OUTLINE_SIZE);
    button.add_theme_color_override("font_shadow_color", OUTLINE.with_alpha(0.8f));
    button.add_theme_constant_override("shadow_offset_x", 0);
    button.add_theme_constant_override("shadow_offset_y", int(SHADOW_DROP));
    if (FontRef bold = ui_kit::face(near, BOLD_WEIGHT))
        button.add_theme_font_override("font", bold);
}

void caption(const Node &near, Label &label, Color color) {
    label.set_font_color(color);
    label.set_outline(OUTLINE_SIZE, OUTLINE);
    label.set_shadow(OUTLINE.with_alpha(0.8f), Vec2(0, SHADOW_DROP));
    if (FontRef bold = ui_kit::face(near, BOLD_WEIGHT))
        label.add_theme_font_override("font", bold);
}

FontRef bold_font(const FontRef &face) {
    if (!face)
        return nullptr;
    if (face->variation().embolden > 0)
        return face;
    FontVariation v = face->variation();
    v.embolden = BOLD_WEIGHT;
    return face->variation(v);
}

StyleBoxRef thin_box(const StyleBoxRef &style) {
    if (!style)
        return style;
    std::shared_ptr<StyleBox> copy = style->clone();
    if (auto *flat = dynamic_cast<StyleBoxFlat *>(copy.get())) {
        flat->set_border_width_all(THIN_EDGE);
    } else if (auto *tex = dynamic_cast<StyleBoxTexture *>(copy.get())) {
        Sides &m = tex->texture_margins;
        m = Sides(std::min(m.left, THIN_SLICE), std::min(m.top, THIN_SLICE), std::min(m.right, THIN_SLICE),
                  std::min(m.bottom, THIN_SLICE));
    }
    copy->set_content_margins(Sides(THIN_PAD, THIN_PAD_Y, THIN_PAD, THIN_PAD_Y));
    return copy;
}

void mark_active(Control &control, bool on) {
    Node *mark = control.find_child(ACTIVE_TAB_MARK);
    if (!on) {
        if (!mark)
            return;
        // Taken out at once so that a mark added again in the same frame is a new one.
        std::unique_ptr<Node> gone = control.remove_child(mark);
        if (Tree *tree = control.tree())
            tree->free_later(std::move(gone));
        return;
    }
    if (mark)
        return;
    auto bar = std::make_unique<ColorRect>(std::string(ACTIVE_TAB_MARK), ui_kit::GOLD);
    bar->set_mouse_filter(MouseFilter::Ignore);
    // A 4 px bar along the bottom edge, inset 8 at the sides.
    bar->set_anchors(Sides(0, 1, 1, 1));
    bar->set_offsets(Sides(8, -4, -8, 0));
    control.add(std::move(bar));
}

} // namespace button_skin_v2
