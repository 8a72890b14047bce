// The battle HUD's drawn widgets. Texts draw through the interface's text renderer in the theme's
// label font; a widget outside an interface (no renderer) draws its shapes only.

#include "ui/hud_gauges.h"

#include "combat/element_affinity.h"
#include "engine/canvas.h"
#include "engine/text_draw.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "ui/element_matchup_ui.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Paints the battle HUD's skill cooldown veil, its paired time and health gauges, a focus bar and
// a scrolling page's backdrop. Each widget's draw reads state set beforehand (ratios, counts,
// captions, textures), so a new value shows at the next redraw. The helpers in hud_gauges turn
// plain numbers and rectangles into captions, colours and strips, and the draw methods call them.
// The encounter gauges also own child glyphs, which a separate layout pass places with the same
// row geometry that the painting uses.
constexpr Color GAUGE_BACK = Color::bytes(0x17, 0x11, 0x0d);
constexpr Color GAUGE_EDGE = Color::bytes(0x8a, 0x6a, 0x45);
constexpr Color SEAL_INNER = Color::bytes(0x1d, 0x15, 0x10);
constexpr Color CAPTION_INK = Color::bytes(0x1a, 0x12, 0x0d);
constexpr Color CAPTION_FILL = Color::bytes(0xf1, 0xe8, 0xd0);
constexpr Color LAYER_CAPTION_FILL = Color::bytes(0xff, 0xd3, 0x6a);
constexpr Color VEIL_TEXT = Color::bytes(0xf6, 0xef, 0xdc);
constexpr Color VEIL_LIGHT = Color::bytes(0xef, 0xe3, 0xc4);
constexpr Color TRACK_FILL = Color::bytes(0x23, 0x1c, 0x17);
constexpr Color TRACK_EDGE = Color::bytes(0x6b, 0x56, 0x47);

// Null is a normal answer here, so callers test it before they measure or draw a caption.
TextRenderer *renderer(const Control &c) {
    UiContext *u = c.ui();
    return u ? u->text() : nullptr;
}

// One outlined line, centred at `center_x` on `baseline`.
void outlined(Canvas &canvas, TextRenderer &text, const Font &font, const std::string &line, float x,
              float baseline, int size, int outline, Color ink, Color fill) {
    TextPaint under;
    under.color = ink;
    under.outline = outline;
    under.outline_color = ink;
    TextPaint over;
    over.color = fill;
    // The outline is a run of its own under the fill.
    text.draw_text(canvas, font, line, Vec2(x, baseline), size, under);
    // Must come second at the same origin: drawn first, the letters would be thinned by the
    // outline's inner half.
    text.draw_text(canvas, font, line, Vec2(x, baseline), size, over);
}

// Builds a new box on each call, so a caller may pass a colour that changes from draw to draw.
std::shared_ptr<StyleBoxFlat> rounded(Color color, float radius) {
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = color;
    box->set_corner_radius_all(radius);
    return box;
}

} // namespace

namespace hud_gauges {

// A charge_count of 0 or more selects charge mode and gives the charges still missing, never below
// 0: 3 of 5 gives "2". A negative count selects seconds, with a NaN or infinite time read as 0.
std::string veil_caption(double remaining_seconds, int charge_count, int charge_needed) {
    if (charge_count >= 0)
        return std::to_string(std::max(0, charge_needed - charge_count));
    const double s = std::isfinite(remaining_seconds) ? std::max(0.0, remaining_seconds) : 0.0;
    char buf[32];
    // Under ten seconds shows tenths, as 4.26 gives "4.3"; from ten on it rounds up, so 12.2 gives
    // "13". The 1e12 cap keeps the text to 13 digits, well inside the buffer.
    if (s < 10.0)
        std::snprintf(buf, sizeof buf, "%.1f", s);
    else
        std::snprintf(buf, sizeof buf, "%.0f", std::ceil(std::min(s, 1e12)));
    return buf;
}

LayerColors layer_colors(int layer) {
    // The remainder of a negative number can be negative in C++, so 2 is added before the second
    // modulo: layer -1 gives 1, a valid index. The colour beneath is the other of the pair,
    // darkened, which previews the next layer.
    const int at = ((layer % 2) + 2) % 2;
    return {EncounterGauges::LAYER_COLORS[at], EncounterGauges::LAYER_COLORS[1 - at].darkened(0.45f)};
}

// Steps down from 30 one pixel at a time until the caption fits. It stops at 16 even when the text
// is still too wide, so a very long caption can overrun.
int layer_caption_size(const std::function<float(int size)> &width_at) {
    int size = 30;
    while (size > 16 && width_at(size) > EncounterGauges::SEAL + 8.0f)
        --size;
    return size;
}

// Step i shrinks the view evenly about its centre and fades the shade. For a view 400 wide and i =
// 5, the inset is 100, the left edge moves in by 35, the width becomes 330 and the alpha is
// 0.0375. At i = 0 the inner rectangle is the view itself, leaving nothing to shade.
VignetteBand vignette_band(const Rect2 &view, int i) {
    const float t = float(i) / 10.0f;
    const Vec2 inset = view.size * 0.5f * t;
    return {Rect2(view.position + inset * 0.35f, view.size - inset * 0.7f),
            Color(0.08f, 0.06f, 0.05f, 0.075f * (1.0f - t))};
}

// The frame between view and r, cut into top, bottom, left and right. The side strips take only
// r's height, so the corners are not painted twice, which would darken them with a translucent
// shade.
std::array<Rect2, 4> band_rects(const Rect2 &view, const Rect2 &r) {
    return {Rect2(view.left(), view.top(), view.size.x, r.top() - view.top()),
            Rect2(view.left(), r.bottom(), view.size.x, view.bottom() - r.bottom()),
            Rect2(view.left(), r.top(), r.left() - view.left(), r.size.y),
            Rect2(r.right(), r.top(), view.right() - r.right(), r.size.y)};
}

} // namespace hud_gauges

SkillCooldownVeil::SkillCooldownVeil(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
    set_process(true);
}

// Fades the flash by elapsed time and asks for a redraw only while it lasts. The step that reaches
// 0 still queues one, which wipes the last tint off.
void SkillCooldownVeil::process(double dt) {
    if (_flash <= 0.0)
        return;
    _flash = std::max(0.0, _flash - FLASH_FADE * std::max(0.0, dt));
    queue_redraw();
}

void SkillCooldownVeil::draw(Canvas &canvas) {
    const Vec2 s = size();
    const bool waiting = remaining_ratio > 0.0;
    // The end of a wait is detected here, by comparing with the previous draw. The widget
    // therefore has to be drawn once after remaining_ratio falls to 0 for the flash to start;
    // process then carries it on.
    if (_was_waiting && !waiting)
        _flash = 1.0;
    _was_waiting = waiting;
    if (waiting) {
        // The shade hangs from the top and its lower edge climbs as the wait runs down: at height
        // 100 and ratio 0.3 it covers the top 30. The bright edge line is left out within 4 px of
        // the foot.
        const float h = s.y * float(std::clamp(remaining_ratio, 0.0, 1.0));
        canvas.draw_rect(Rect2(0, 0, s.x, h), Color(0.02f, 0.025f, 0.035f, 0.66f));
        if (h < s.y - 4)
            canvas.draw_line(Vec2(0, h), Vec2(s.x, h), Color(1, 0.9f, 0.6f, 0.4f), 2);
        TextRenderer *text = renderer(*this);
        const FontRef font = ui_kit::label_font(*this);
        if (text && font) {
            const std::string caption =
                hud_gauges::veil_caption(remaining_seconds, charge_count, charge_needed);
            const float w = font->string_width(caption, CAPTION_SIZE);
            outlined(canvas, *text, *font, caption, (s.x - w) / 2, s.y / 2 + 0.36f * CAPTION_SIZE,
                     CAPTION_SIZE, 8, Color(0.02f, 0.02f, 0.03f, 0.95f), VEIL_TEXT);
        }
        // The corner mark tells the two kinds of wait apart: a stroke mark when charges are
        // counted, an hourglass when seconds are. It scales with the shorter side and stays 7 px
        // in from the top and right.
        const float g = std::min(s.x, s.y) * 0.16f;
        const Vec2 o(s.x - g - 7, 7);
        const Color ink(0.03f, 0.03f, 0.04f, 0.9f);
        if (charge_count >= 0) {
            canvas.draw_line(o + Vec2(1, g), o + Vec2(g, 1), ink, 5);
            canvas.draw_line(o + Vec2(1, g), o + Vec2(g, 1), VEIL_LIGHT, 2.5f);
            canvas.draw_line(o + Vec2(0.12f * g, 0.55f * g), o + Vec2(0.45f * g, 0.88f * g), VEIL_LIGHT,
                             2.5f);
        } else {
            // One path draws both halves by passing through the centre twice.
            const Vec2 glass[] = {o,
                                  o + Vec2(g, 0),
                                  o + Vec2(g / 2, g / 2),
                                  o + Vec2(g, g),
                                  o + Vec2(0, g),
                                  o + Vec2(g / 2, g / 2)};
            canvas.draw_polyline(glass, ink, 4, true);
            canvas.draw_polyline(glass, VEIL_LIGHT, 2, true);
        }
    } else if (unavailable) {
        canvas.draw_rect(Rect2(Vec2(), s), Color(0.08f, 0.12f, 0.25f, 0.35f));
    }
    if (_flash > 0.0)
        canvas.draw_rect(Rect2(Vec2(), s), Color(1, 0.97f, 0.88f, 0.55f * float(_flash)));
}

EncounterGauges::EncounterGauges(std::string name) : Control(std::move(name)) {
    // Touches reach it for its tooltip and go on to the arena.
    set_mouse_filter(MouseFilter::Pass);
    // Ownership moves to the child list with add; boss_badge_ is only a pointer for later
    // placement and element changes.
    auto badge = element_matchup_ui::badge("", BOSS_BADGE_DP);
    badge->set_name(std::string(BOSS_BADGE));
    boss_badge_ = add(std::move(badge));
}

// Built at first use and shared by every gauge and both rows, so changing the returned box would
// restyle them all.
StyleBoxRef EncounterGauges::gauge_frame() {
    static const StyleBoxRef frame = [] {
        auto box = ui_kit::edged(GAUGE_BACK, GAUGE_EDGE, 2, 5);
        box->shadow_color = Color(0, 0, 0, 0.45f);
        box->shadow_size = 3;
        return box;
    }();
    return frame;
}

// Row 0 is time and row 1 is health; other indices are clamped to these. Positions are shares of
// the height, so the rows scale with the control.
Rect2 EncounterGauges::bar_rect(int i) const {
    const float h = size().y;
    return Rect2(0, BAR_STARTS[size_t(std::clamp(i, 0, 1))] * h, size().x, BAR_HEIGHT * h);
}

// The x is negative: seals lie to the left of the control's own rectangle, and the surrounding
// layout needs to leave room there.
Vec2 EncounterGauges::seal_center(int i) const {
    return Vec2(-SEAL / 2 - 6, bar_rect(i).center().y);
}

// Set the base tooltip before calling this, since the affinity words are appended to it and the
// accessible name copies the result. An element that normalizes to empty adds no words.
void EncounterGauges::set_boss_element(const ContentDB &db, const Value &value) {
    boss_element = element_affinity::normalize(db, value);
    if (!boss_element.empty()) {
        std::string words = boss_element;
        bool start = true;
        // Underscores become spaces and each word's first letter a capital, so "dark_ice" reads
        // "Dark Ice". Only ASCII a to z is changed.
        for (char &ch : words) {
            if (ch == '_') {
                ch = ' ';
                start = true;
            } else {
                if (start && ch >= 'a' && ch <= 'z')
                    ch = char(ch - 'a' + 'A');
                start = false;
            }
        }
        tooltip += " · " + words + " affinity";
    }
    accessible_name = tooltip;
    if (boss_badge_)
        element_matchup_ui::set_element(*boss_badge_, Value(boss_element));
    lay_out_glyphs();
}

// Does nothing outside the tree; the Enter notice runs it again once the control is inside.
void EncounterGauges::lay_out_glyphs() {
    if (!inside_tree())
        return;
    if (boss_badge_) {
        // At the right end of the boss's health bar, inside it.
        const Vec2 side = boss_badge_->size();
        const Rect2 bar = bar_rect(1);
        boss_badge_->set_position(Vec2(bar.right() - side.x - 4, bar.center().y - side.y / 2));
    }
    for (Node *child : children()) {
        auto *art = dynamic_cast<Control *>(child);
        // Only texture children and those marked hud_glyph are placed, so other children keep
        // their own position. A name containing "Health" picks the lower index's counterpart, row
        // 1; any other name goes to the time row.
        if (!art || child == boss_badge_ ||
            !(dynamic_cast<TextureRect *>(child) || child->has_meta("hud_glyph")))
            continue;
        const bool health = child->name().find("Health") != std::string::npos;
        art->set_size(Vec2(ICON, ICON));
        art->set_position(seal_center(health ? 1 : 0) - Vec2(ICON, ICON) / 2);
        if (auto *tex = dynamic_cast<TextureRect *>(child))
            tex->set_filter(CanvasItem::FilterMode::Linear);
        // Hidden while a layer is set, because the layer caption is drawn over that same spot.
        if (child->name() == "EncounterHealthSymbol")
            art->set_visible(health_layer < 0);
    }
}

void EncounterGauges::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Enter) {
        lay_out_glyphs();
        // Once the badge has taken its density size.
        tree()->defer(this, [this] { lay_out_glyphs(); });
    } else if (notice == Notice::ViewResized && tree())
        tree()->defer(this, [this] { lay_out_glyphs(); });
}

void EncounterGauges::on_resized() {
    lay_out_glyphs();
    queue_redraw();
}

void EncounterGauges::draw(Canvas &canvas) {
    draw_row(canvas, 0);
    draw_row(canvas, 1);
}

void EncounterGauges::draw_row(Canvas &canvas, int i) {
    const bool health = i == 1;
    const double ratio = std::clamp(health ? health_ratio : time_ratio, 0.0, 1.0);
    const Rect2 r = bar_rect(i);
    gauge_frame()->draw(canvas, r);
    // The fill runs inside a 4 px margin, floored at 0 for tiny bars: a bar 200 wide at ratio 0.25
    // has 192 inside and fills 48.
    const Rect2 inside(r.position + Vec2(4, 4),
                       Vec2(std::max(0.0f, r.size.x - 8), std::max(0.0f, r.size.y - 8)));
    const Rect2 fill(inside.position, Vec2(inside.size.x * float(ratio), inside.size.y));
    const bool layered_bar = health && health_layer >= 0;
    Color color = ROW_COLORS[i];
    if (layered_bar) {
        const hud_gauges::LayerColors layers = hud_gauges::layer_colors(health_layer);
        color = layers.fill;
        // Painted over the full inner width before the fill, so that a shrinking fill uncovers the
        // next layer's colour.
        rounded(layers.beneath, 3)->draw(canvas, inside);
    }
    if (fill.size.x > 0) {
        rounded(color, 3)->draw(canvas, fill);
        canvas.draw_rect(
            Rect2(fill.position + Vec2(2, 1), Vec2(std::max(0.0f, fill.size.x - 4), 0.32f * fill.size.y)),
            Color(1, 1, 1, 0.22f));
        canvas.draw_rect(
            Rect2(fill.position + Vec2(0, 0.72f * fill.size.y), Vec2(fill.size.x, 0.28f * fill.size.y)),
            Color(0, 0, 0, 0.22f));
    }
    // A layered bar without a caption still gets its seal; only a caption to draw in its place
    // removes it.
    const bool layered = layered_bar && !layer_caption.empty();
    if (!layered) {
        const Vec2 c = seal_center(i);
        canvas.draw_circle(c + Vec2(0, 2), 19, Color(0, 0, 0, 0.45f));
        canvas.draw_circle(c, 19, GAUGE_EDGE);
        canvas.draw_circle(c, 16.5f, SEAL_INNER);
    }
    TextRenderer *text = renderer(*this);
    const FontRef font = ui_kit::label_font(*this);
    if (!text || !font)
        return;
    const float mid = r.center().y;
    const std::string caption = health ? health_caption : translated(*this, time_caption);
    const int size_px = layered_bar ? 22 : 20;
    if (!caption.empty()) {
        const float w = font->string_width(caption, size_px);
        // Centres the line's full height on the bar: with mid 50, ascent 18 and descent 6 the
        // baseline is 56 and the text spans 38 to 62.
        const float baseline = mid + (font->ascent(size_px) - font->descent(size_px)) / 2;
        outlined(canvas, *text, *font, caption, (size().x - w) / 2, baseline, size_px, 4, CAPTION_INK,
                 CAPTION_FILL);
    }
    if (layered) {
        const int s =
            hud_gauges::layer_caption_size([&](int px) { return font->string_width(layer_caption, px); });
        const float w = font->string_width(layer_caption, s);
        const float baseline = mid + (font->ascent(s) - font->descent(s)) / 2;
        // Right-aligned to end 4 px left of the bar, so longer captions grow away from it.
        outlined(canvas, *text, *font, layer_caption, -4 - w, baseline, s, 6, CAPTION_INK,
                 LAYER_CAPTION_FILL);
    }
}

FocusGauge::FocusGauge(std::string name) : ProgressBar(std::move(name)) {
    // Blank boxes keep the base progress bar's themed look from showing, as draw paints the whole
    // gauge.
    add_theme_stylebox_override("fill", std::make_shared<StyleBoxEmpty>());
    add_theme_stylebox_override("background", std::make_shared<StyleBoxEmpty>());
    set_custom_minimum_size({0, 30});
}

void FocusGauge::draw(Canvas &canvas) {
    const Vec2 s = size();
    const Rect2 whole(Vec2(), s);
    const Rect2 inner(Vec2(2, 2), Vec2(std::max(0.0f, s.x - 4), std::max(0.0f, s.y - 4)));
    if (track) {
        canvas.draw_texture_rect(track, whole);
    } else {
        static const StyleBoxRef stand_in_track = ui_kit::edged(TRACK_FILL, TRACK_EDGE, 2, 2);
        stand_in_track->draw(canvas, whole);
    }
    // The floor of 1 on the maximum prevents a division by zero, and the clamp keeps the fill
    // inside the track.
    const double ratio = std::clamp(value() / std::max(1.0, max_value()), 0.0, 1.0);
    if (ratio > 0.0) {
        const Rect2 dest(inner.position, Vec2(inner.size.x * float(ratio), inner.size.y));
        if (fill) {
            const Vec2 art = fill->size();
            // Source and destination are cut by the same ratio, so the art is revealed rather than
            // squeezed: at 0.4, art 300 wide gives its left 120 px.
            canvas.draw_texture_region(fill, dest, Rect2(0, 0, art.x * float(ratio), art.y));
        } else {
            // The stand-in is cropped like the art: the fill's right end is the share, never squeezed.
            canvas.draw_rect(dest, STAND_IN_FILL);
        }
    }
    for (int i = 1; i <= 9; ++i) {
        // Nine marks split the bar into tenths, each offset floored to a whole pixel: 196 wide
        // inside, the third falls at 58 + 2 = 60.
        const float x = inner.position.x + std::floor(inner.size.x * float(i) / 10.0f);
        canvas.draw_line(Vec2(x, 5), Vec2(x, s.y - 5), Color(0.55f, 0.7f, 0.8f, 0.1f), 1);
    }
}

QuietPage::QuietPage(std::string name) : VBoxContainer(std::move(name)) {}

// The part of the page seen through a directly enclosing scroll container, in page coordinates:
// scrolled by 300 in an 800 high window, a long page gives y 300 to 1100. With any other parent it
// is the whole page.
Rect2 QuietPage::visible_view() const {
    const Rect2 page(Vec2(), size());
    auto *scroll = dynamic_cast<ScrollContainer *>(parent());
    if (!scroll)
        return page;
    return Rect2(Vec2(0, scroll->scroll_vertical()), Vec2(size().x, std::min(size().y, scroll->size().y)));
}

void QuietPage::on_resized() {
    VBoxContainer::on_resized();
    queue_redraw();
}

void QuietPage::draw(Canvas &canvas) {
    if (!quiet_background)
        return;
    canvas.draw_rect(Rect2(Vec2(), size()), BACKGROUND);
    if (!backdrop)
        return;
    const Rect2 view = visible_view();
    const Vec2 art = backdrop->size();
    if (view.empty() || art.x <= 0 || art.y <= 0)
        return;
    // The larger ratio makes the art cover the view with no gaps, and the excess is cropped. View
    // 400 by 400 with art 1000 by 2000 gives 0.4 and a 1000 by 1000 source; of the 1000 px left
    // over in height, 650 are cut above, favouring the lower part.
    const float cover = std::max(view.size.x / art.x, view.size.y / art.y);
    const Vec2 source_size = view.size / cover;
    const Vec2 source_at((art.x - source_size.x) * 0.5f, (art.y - source_size.y) * 0.65f);
    canvas.draw_texture_region(backdrop, view, Rect2(source_at, source_size), backdrop_tint);
    // The strips overlap towards the edges, so their faint shades add up there and thin out
    // towards the centre.
    for (int i = 0; i < 10; ++i) {
        const hud_gauges::VignetteBand band = hud_gauges::vignette_band(view, i);
        for (const Rect2 &r : hud_gauges::band_rects(view, band.inner))
            if (!r.empty())
                canvas.draw_rect(r, band.shade);
    }
}
