/*
 * Builds the band's children once, then works from two inputs: the progress callers report and the
 * time each frame adds. A progress value goes through the bar's range, whose change signal moves
 * the lava, glow, embers and seal to the new leading edge, and is then stored in the tree's shared
 * hand-off. Time alone drives the tips, the lava's drift and the glow's flicker. The children must
 * be built before any value, status or tip call, since those use their pointers unchecked.
 */
#include "presentation/loading_band.h"

#include "engine/particles.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "presentation/loading_backdrop.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using LoadBar = LoadingBand::LoadBar;

// The shade's gradient, top to bottom: clear, 0.72 at 0.45, 0.94 at the bottom.
const TextureRef &shade_gradient() {
    // Worked out on the first call and shared by every later band. Dividing the row by 127 rather
    // than 128 makes the last row reach exactly 0.94, and both halves of the ramp give 0.72 where
    // they meet.
    static const TextureRef texture = [] {
        Image img(4, 128);
        for (int y = 0; y < 128; ++y) {
            const float f = float(y) / 127.0f;
            const float a = f <= 0.45f ? 0.72f * f / 0.45f : 0.72f + (0.94f - 0.72f) * (f - 0.45f) / 0.55f;
            for (int x = 0; x < 4; ++x)
                img.set_pixel(x, y, LoadingBand::SHADE.with_alpha(a));
        }
        return Texture::create(std::move(img), false, "loading_band#shade");
    }();
    return texture;
}

// Up is negative y here, so the embers leave upward with a slight lean to the right and the
// negative gravity speeds their rise. The ramp takes each from opaque pale yellow to fully clear
// orange, so none vanishes abruptly.
ParticleSettings edge_ember_settings(const TextureRef &spark) {
    ParticleSettings s;
    s.texture = spark;
    s.amount = 9;
    s.lifetime = 1.3;
    s.preprocess = 1.3;
    s.direction = {0.25f, -1};
    s.spread_degrees = 28;
    s.gravity = {0, -30};
    s.speed_min = 26;
    s.speed_max = 60;
    s.scale_min = 0.45f;
    s.scale_max = 0.9f;
    s.ramp = {{0, Color(1, 0.9f, 0.6f, 1)}, {1, Color(1, 0.35f, 0.1f, 0)}};
    s.additive = true;
    return s;
}

// GLSL's mod: the result takes the sign of the divisor.
double wrap2(double x) {
    // Rounding down keeps the result in 0..2 for negative input too: -0.22 gives 1.78, where fmod
    // would give -0.22. The lava needs this because its drift term falls below zero as time
    // passes.
    return x - 2.0 * std::floor(x / 2.0);
}

// Null stands for both no cache and no such picture, and callers leave the layer out on it.
// `keep_image` is asked for where the pixels are read later on the processor, as the lava and the
// flare are.
TextureRef picture(ResourceCache *art, std::string_view path, bool keep_image = false) {
    return art && art->exists(path) ? art->texture(path, keep_image) : nullptr;
}

// A seed for the first tip that differs from run to run; presentation never draws from the game's
// generator.
uint64_t tip_seed() {
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace

LoadingBand::LoadingBand(bool text) : Control("LoadingBand"), with_text(text) {
    set_mouse_filter(MouseFilter::Ignore);
}

LoadingBand *LoadingBand::build(Control &parent, double start, bool text) {
    auto *band = parent.make_child<LoadingBand>(text);
    // The band joins the parent before its children are built, because the inset and the hand-off
    // are both looked up through the band's own tree.
    band->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    band->build_children(parent.tree() ? parent.tree()->service<ResourceCache>() : nullptr, start);
    return band;
}

double LoadingBand::handoff(Tree &tree) {
    return tree.shared<LoadingHandoff>().value.value_or(0.0);
}

float LoadingBand::bottom_inset_for(std::string_view platform, Vec2i window, SafeArea safe,
                                    float view_height) {
    if (platform != "Android" && platform != "iOS")
        return 0;
    // A window without height, or one the insets cover entirely, counts as having no inset; the
    // first test also keeps the division below from zero.
    const int h = window.y;
    if (h <= 0 || h - safe.top - safe.bottom <= 0)
        return 0;
    // With a window 2400 pixels high, 120 of them unsafe at the bottom, and a view 1280 high, the
    // result is 120 * 1280 / 2400 = 64.
    const int safe_bottom = h - safe.bottom;
    return float(std::max(0, h - safe_bottom)) * view_height / float(h);
}

float LoadingBand::bottom_inset() const {
    if (!tree())
        return 0;
    const Platform &p = tree()->platform();
    return bottom_inset_for(p.platform_name(), p.pixel_size(), p.safe_area(), p.view_size().y);
}

void LoadingBand::build_children(ResourceCache *art, double start) {
    // Measured once, and added to the bottom offsets of the bar, status and tip alike, so the
    // three rise together and keep their spacing.
    _inset = bottom_inset();
    const float inset = _inset;

    auto *shade = make_child<TextureRect>("BandShade");
    shade->set_texture(shade_gradient());
    shade->set_ignore_texture_size(true);
    shade->set_stretch_mode(StretchMode::Scale);
    shade->set_mouse_filter(MouseFilter::Ignore);
    shade->set_anchors(Sides(0, GRADIENT_TOP, 1, 1));
    shade->set_offsets(Sides(0));

    _bar = add(std::make_unique<LoadBar>(art));
    // Both vertical anchors sit on the bottom edge, so the offsets alone give the height, 52. The
    // equal side offsets of 14 move the bar right without changing its width of 0.64 of the band.
    _bar->set_anchors(Sides(0.5f - BAR_WIDTH / 2, 1, 0.5f + BAR_WIDTH / 2, 1));
    _bar->set_offsets(Sides(14, -(104 + inset), 14, -(52 + inset)));
    // Takes the larger of the two so a new screen can't show less than the last one did. The
    // result isn't written to the hand-off here; that waits for the first `set_value`.
    _bar->set_value(std::clamp(std::max(start, tree() ? handoff(*tree()) : 0.0), 0.0, 1.0));

    _status = make_child<Label>("BootStatus");
    _status->set_anchors(Sides(0, 1, 1, 1));
    _status->set_offsets(Sides(0, -(48 + inset), 0, -(16 + inset)));
    _status->set_horizontal_alignment(TextAlign::Center);
    _status->set_vertical_alignment(TextVAlign::Center);
    _status->set_font_size(20);
    _status->set_font_color(STATUS_COLOR);
    _status->set_outline(5, BLACK);
    _status->set_mouse_filter(MouseFilter::Ignore);
    _status->set_visible(with_text);

    _tip = make_child<Label>("LoadingTip");
    _tip->set_anchors(Sides(0, 1, 1, 1));
    _tip->set_offsets(Sides(48, -(196 + inset), -48, -(116 + inset)));
    _tip->set_horizontal_alignment(TextAlign::Center);
    _tip->set_vertical_alignment(TextVAlign::Bottom);
    _tip->set_autowrap(TextWrap::Word);
    _tip->set_max_lines(2);
    _tip->set_font_size(22);
    _tip->set_font_color(TIP_COLOR);
    _tip->set_outline(5, BLACK);
    _tip->set_mouse_filter(MouseFilter::Ignore);
    // Starts clear to agree with `_tip_alpha` being 0: `process` writes the alpha only when it
    // differs from that field.
    _tip->set_modulate(WHITE.with_alpha(0));
    _tip->set_visible(with_text);

    if (!with_text)
        return;
    // A new band goes on with the tip after the stored one, wrapping from 14 to 0. With nothing
    // stored, or an index outside the table, the first tip is picked at random.
    const std::optional<int> stored = tree() ? tree()->shared<LoadingHandoff>().tip : std::nullopt;
    int first = -1;
    if (stored && *stored >= 0 && *stored < int(TIPS.size()))
        first = (*stored + 1) % int(TIPS.size());
    if (first < 0) {
        Rng rng(tip_seed());
        first = int(rng.randi_range(0, int64_t(TIPS.size()) - 1));
    }
    show_tip(first);
}

// The index must lie within `TIPS`; it isn't checked here. Storing it on every change lets the
// next band follow on from whichever tip was last up.
void LoadingBand::show_tip(int index) {
    _tip_index = index;
    _tip->set_text(TIPS[size_t(index)]);
    if (tree())
        tree()->shared<LoadingHandoff>().tip = index;
}

void LoadingBand::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Ready && with_text)
        set_process(true);
}

void LoadingBand::process(double dt) {
    if (!with_text)
        return;
    _tip_clock += dt;
    // The clock restarts at exactly 0, where the alpha below is also 0, so the text changes while
    // it can't be seen. A long frame still moves on by one tip only.
    if (_tip_clock >= TIP_SECONDS) {
        _tip_clock = 0;
        show_tip((_tip_index + 1) % int(TIPS.size()));
    }
    // The nearer end of the tip's time sets the fade: 0.175 s in gives 0.5, 4.9 s in gives 0.1 /
    // 0.35, about 0.29, and the middle clamps to 1.
    const float alpha =
        float(std::clamp(std::min(_tip_clock, TIP_SECONDS - _tip_clock) / TIP_FADE, 0.0, 1.0));
    if (alpha != _tip_alpha) {
        _tip_alpha = alpha;
        _tip->set_modulate(WHITE.with_alpha(alpha));
    }
}

void LoadingBand::set_value(double v) {
    if (v > _bar->value())
        _bar->set_value(std::clamp(v, 0.0, 1.0));
    // Stores what the bar holds rather than `v`, so a lower report leaves the higher value in the
    // hand-off.
    if (tree())
        tree()->shared<LoadingHandoff>().value = _bar->value();
}

double LoadingBand::value() const {
    return _bar->value();
}

void LoadingBand::set_status(const std::string &text) {
    if (_status->text() != text)
        _status->set_text(text);
}

void LoadingBand::set_tip_visible(bool on) {
    // A band built without texts keeps its tip hidden whatever is asked. Hiding doesn't stop the
    // tip clock, so tips go on changing unseen.
    _tip->set_visible(with_text && on);
}

std::string LoadingBand::tip_text() const {
    return _tip->text();
}

LoadBar::LoadBar(ResourceCache *art) : Range("LoadBar") {
    set_range(0, 1, 0);
    set_mouse_filter(MouseFilter::Ignore);
    set_filter(FilterMode::Nearest);
    frame_ = picture(art, FRAME);
    // The lava is computed from the picture's pixels, so a texture without them counts as missing
    // and `draw` paints the flat fill instead.
    if (TextureRef lava = picture(art, LAVA, true); lava && lava->image())
        lava_ = make_child<LavaFill>(lava);
    if (TextureRef flare = picture(art, FLARE, true))
        glow_ = make_child<EdgeGlow>(flare);
    if (TextureRef spark = picture(art, SPARK)) {
        auto emitter = std::make_unique<ParticleEmitter>(edge_ember_settings(spark), id(), "EdgeEmbers");
        embers_ = add(std::move(emitter));
    }
    if (TextureRef seal = picture(art, SEAL)) {
        seal_ = make_child<TextureRect>("SealCap");
        seal_->set_texture(seal);
        seal_->set_ignore_texture_size(true);
        seal_->set_stretch_mode(StretchMode::KeepAspectCentered);
        seal_->set_mouse_filter(MouseFilter::Ignore);
    }
    // Connected last, so a value change can't lay out children that are still being made.
    value_changed.connect([this](double) { relayout(); });
}

Rect2 LoadBar::inner() const {
    // A bar 52 high loses 36 * 0.675 = 24.3 and leaves 27.7 for the lava. A bar smaller than its
    // margins gives a negative size, which the callers test for.
    const float l = FRAME_MARGIN.left * frame_scale, t = FRAME_MARGIN.top * frame_scale;
    return Rect2(l, t, size().x - FRAME_MARGIN.horizontal() * frame_scale,
                 size().y - FRAME_MARGIN.vertical() * frame_scale);
}

double LoadBar::fill_ratio() const {
    return std::clamp(value() / std::max(0.0001, max_value()), 0.0, 1.0);
}

Vec2 LoadBar::edge_point() const {
    const Rect2 r = inner();
    return Vec2(r.position.x + r.size.x * float(fill_ratio()), r.position.y + r.size.y / 2);
}

void LoadBar::relayout() {
    const Rect2 r = inner();
    if (r.size.x <= 0)
        return;
    const double ratio = fill_ratio();
    if (lava_) {
        lava_->set_rect(r);
        // One tile keeps the lava region's 180 to 44 proportion at the bar's height: 27.7 high
        // makes it about 113 wide, so a 440 wide inside holds about 3.9 tiles.
        lava_->tiles = r.size.y > 0 ? r.size.x / (r.size.y * 180.0 / 44.0) : 4.0;
        lava_->ratio = ratio;
        // Needed at ratio 0 as well: the lava's own `process` asks for no redraw there, and the
        // old fill would stay up.
        lava_->queue_redraw();
    }
    const Vec2 e = edge_point();
    if (glow_) {
        const float side = r.size.y * 3.2f;
        glow_->set_rect(Rect2(e - Vec2(side, side) * 0.5f, Vec2(side, side)));
        glow_->set_visible(ratio > 0);
    }
    if (embers_) {
        embers_->set_emission_rect(e, Vec2(2, r.size.y * 0.4f));
        // Embers fly only while the edge is under way, so they stop at a full bar, whereas the
        // glow stays.
        embers_->set_emitting(ratio > 0 && ratio < 1);
    }
    if (seal_) {
        const float side = size().y * 1.3f;
        // The seal is centred about 12.8 from the left end and is 1.3 times the bar's height, so
        // on a 52 high bar it reaches some 21 past that end.
        const float cx = FRAME_MARGIN.left * frame_scale * 0.45f;
        seal_->set_rect(Rect2(cx - side / 2, size().y / 2 - side / 2, side, side));
    }
    queue_redraw();
}

void LoadBar::draw(Canvas &canvas) {
    const Rect2 r = inner();
    if (frame_) {
        // The canvas is shrunk and the rectangle enlarged by the same factor, so the frame still
        // fills the control while its corners are drawn at 0.675. The transform must be reset
        // before the fill below, which uses unscaled coordinates.
        canvas.set_transform(Vec2(), 0, Vec2(frame_scale, frame_scale));
        canvas.draw_nine_slice(frame_, Rect2(Vec2(), size() / frame_scale), Rect2(),
                               to_margins(FRAME_MARGIN));
        canvas.reset_transform();
    } else if (r.size.x > 0 && r.size.y > 0) {
        canvas.draw_rect(r, TRACK);
        canvas.draw_rect(r, TRACK_BORDER, false, TRACK_BORDER_WIDTH);
    }
    // Also runs with a frame but no lava picture. The fill stays 2 inside the track on every side,
    // so the border remains visible.
    if (!lava_ && r.size.x > 0 && r.size.y > 0) {
        const float b = TRACK_BORDER_WIDTH;
        const float w = (r.size.x - 2 * b) * float(fill_ratio());
        if (w > 0)
            canvas.draw_rect(Rect2(r.position.x + b, r.position.y + b, w, r.size.y - 2 * b), FILL);
    }
}

LoadBar::LavaFill::LavaFill(TextureRef lava) : Control("LavaFill"), lava_(std::move(lava)) {
    set_mouse_filter(MouseFilter::Ignore);
}

void LoadBar::LavaFill::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Ready)
        set_process(true);
}

void LoadBar::LavaFill::process(double dt) {
    // The clock runs on while the lava is hidden or empty; only the redraw is skipped.
    t_ += dt;
    if (ratio > 0 && is_visible_in_tree())
        queue_redraw();
}

void LoadBar::LavaFill::draw(Canvas &canvas) {
    const Vec2 s = size();
    if (ratio <= 0 || s.x <= 0 || s.y <= 0)
        return;
    const int w = int(std::ceil(s.x));
    Image img = render(Vec2i{w, int(std::ceil(s.y))}, t_);
    if (img.empty())
        return;
    // The picture has whole columns but the control may not. At 440.4 wide and half full, 221 of
    // 441 columns are lit and are drawn 440.4 * 221 / 441, about 220.7, wide.
    const float drawn = s.x * float(img.width()) / float(w);
    frame_ = Texture::create(std::move(img));
    canvas.draw_texture_rect(frame_, Rect2(0, 0, drawn, s.y));
}

Image LoadBar::LavaFill::render(Vec2i size, double t) const {
    const Image *src = lava_ ? lava_->image() : nullptr;
    if (!src || src->empty() || size.x <= 0 || size.y <= 0)
        return Image();
    const int w = size.x, h = size.y;
    const int pw = src->width(), ph = src->height();
    const Rect2 region = LAVA_REGION;
    // What each column and each row needs, worked out once.
    struct Column {
        int texel;
        float gain, lead;
    };
    struct Row {
        int texel;
        float sheen, shade;
    };
    std::vector<Column> columns(static_cast<size_t>(w));
    std::vector<Row> rows(static_cast<size_t>(h));
    for (int x = 0; x < w; ++x) {
        const double u = (x + 0.5) / w;
        // Folds the position into 0..1..0, so every second tile is mirrored and neighbours meet
        // without a seam: 0.25 stays 0.25 and 1.25 gives 0.75. Subtracting time moves the pattern
        // right at 0.22 tiles a second.
        const double m = 1.0 - std::abs(wrap2(u * tiles - 0.22 * t) - 1.0);
        // The light wave travels at 2.6 / 2.4, about 1.08 tiles a second, so it overtakes the
        // lava's drift. It brightens the picture by 1.25 to 1.70.
        const double wave = 0.5 + 0.5 * std::sin(2.4 * u * tiles - 2.6 * t);
        columns[size_t(x)] = {std::clamp(int(std::floor(region.position.x + m * region.size.x)), 0, pw - 1),
                              float(1.25 + 0.45 * wave),
                              smoothstep(float(ratio - 0.06), float(ratio), float(u)) * 0.45f};
    }
    for (int y = 0; y < h; ++y) {
        const float v = float((y + 0.5) / h);
        rows[size_t(y)] = {std::clamp(int(std::floor(region.position.y + v * region.size.y)), 0, ph - 1),
                           smoothstep(0.42f, 0.0f, v) * 0.32f, 1.0f - smoothstep(0.55f, 1.0f, v) * 0.35f};
    }
    // Only the lit part: the rest is transparent, and an opaque picture draws faster.
    const int lit = std::clamp(int(std::floor(ratio * w + 0.5)), 0, w);
    // Rounding can leave no column at a tiny ratio, as 0.001 of 300 does; the empty image tells
    // `draw` to skip the frame.
    if (lit == 0)
        return Image();
    Image out(lit, h);
    uint8_t *dst = out.data();
    const uint8_t *pixels = src->data();
    // Sums above 1 are common with the gain and the added light, so they are clamped before
    // rounding; converting them directly would overflow the byte.
    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = 0; y < h; ++y) {
        const Row &row = rows[size_t(y)];
        const uint8_t *line = pixels + size_t(row.texel) * size_t(pw) * 4;
        for (int x = 0; x < lit; ++x, dst += 4) {
            const Column &col = columns[size_t(x)];
            const uint8_t *p = line + size_t(col.texel) * 4;
            // The lead is added after the shade, so the leading edge stays bright down to the
            // bottom row. Its smaller green and blue shares keep it warm.
            const float r =
                ((p[0] / 255.0f) * col.gain + 0.10f + 1.0f * row.sheen) * row.shade + 1.0f * col.lead;
            const float g =
                ((p[1] / 255.0f) * col.gain + 0.03f + 0.72f * row.sheen) * row.shade + 0.8f * col.lead;
            const float b = ((p[2] / 255.0f) * col.gain + 0.35f * row.sheen) * row.shade + 0.45f * col.lead;
            dst[0] = byte(r);
            dst[1] = byte(g);
            dst[2] = byte(b);
            dst[3] = 255;
        }
    }
    return out;
}

LoadBar::EdgeGlow::EdgeGlow(TextureRef flare) : Control("EdgeGlow") {
    set_mouse_filter(MouseFilter::Ignore);
    set_additive(true);
    // Stays hidden until the bar's layout finds a ratio above 0.
    set_visible(false);
    if (flare && flare->image())
        glow_ = Texture::create(disc(*flare->image()), false, flare->path() + "#disc");
}

// The cell with its alpha faded out from the middle; only the flicker changes from frame to frame.
Image LoadBar::EdgeGlow::disc(const Image &flare) {
    const Rect2 cell = FLARE_CELL;
    const int w = int(cell.size.x), h = int(cell.size.y);
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Measured from texel centres in shares of the cell, so the middle is 0 and a corner
            // is about 0.7, well past the 0.5 where the fade ends. That hides the cell's square
            // outline.
            const Vec2 l((float(x) + 0.5f) / float(w) - 0.5f, (float(y) + 0.5f) / float(h) - 0.5f);
            const Color c = flare.get_pixel(int(cell.position.x) + x, int(cell.position.y) + y);
            out.set_pixel(x, y, c.with_alpha(c.a * disc_at(l.length())));
        }
    return out;
}

float LoadBar::EdgeGlow::flicker_at(double t) {
    // The product of the sines stays within -1..1, so the strength stays within 0.4..1.0. The two
    // rates differ enough that the pattern repeats only about every 31 s.
    return float(0.70 + 0.30 * std::sin(5.3 * t) * std::sin(2.1 * t + 0.7));
}

float LoadBar::EdgeGlow::disc_at(float distance) {
    // Full out to 0.18, half at 0.34 and nothing from 0.5 on; the edges are given in reverse to
    // make it fall with distance.
    return smoothstep(0.5f, 0.18f, distance);
}

void LoadBar::EdgeGlow::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Ready)
        set_process(true);
}

void LoadBar::EdgeGlow::process(double dt) {
    t_ += dt;
    if (is_visible_in_tree())
        queue_redraw();
}

void LoadBar::EdgeGlow::draw(Canvas &canvas) {
    const Vec2 s = size();
    if (!glow_ || s.x <= 0 || s.y <= 0)
        return;
    const float p = flicker_at(t_);
    // The flicker scales the colour and leaves alpha at 1; with additive drawing a darker colour
    // simply adds less light.
    canvas.draw_texture_rect(glow_, Rect2(Vec2(), s), Color(TINT.r * p, TINT.g * p, TINT.b * p, 1));
}
