/*
 * Builds an animated loading picture in layers: a plain fill, a key art that slowly zooms under a
 * pulsing glow, a drifting band of fog and, on request, embers. LoadingBackdrop assembles the
 * layers from the resource cache and leaves out those whose art it cannot get. KeyArt and FogBand
 * each advance their own clock in process and ask for a redraw only when the rounded zoom or the
 * whole-pixel offset differs from the one their last draw recorded. The glow and the fog strip are
 * computed from image pixels ahead of drawing, so a frame only places textures.
 */
#include "presentation/loading_backdrop.h"

#include "engine/particles.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"

#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

// Equal edges act as a hard step, avoiding a division by zero. The edges may also be given in
// falling order, which turns the curve round: from 1.0 to 0.7, an x of 0.85 gives 0.5 and an x of
// 1 gives 0.
float smoothstep(float edge0, float edge1, float x) {
    if (edge0 == edge1)
        return x < edge0 ? 0.0f : 1.0f;
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

ParticleSettings ember_settings(const TextureRef &sparkle) {
    ParticleSettings s;
    s.texture = sparkle;
    s.amount = LoadingBackdrop::EMBER_COUNT;
    s.lifetime = 7.0;
    s.preprocess = 7.0;
    s.direction = {0.15f, -1};
    s.spread_degrees = 18;
    s.gravity = {4, -6};
    s.speed_min = 22;
    s.speed_max = 48;
    s.angular_speed_min = -40;
    s.angular_speed_max = 40;
    s.scale_min = 0.7f;
    s.scale_max = 1.4f;
    // Alpha is zero at both ends of the ramp, so embers fade in and out instead of popping.
    s.ramp = {{0.0f, Color(1.0f, 0.75f, 0.4f, 0.0f)},
              {0.15f, Color(1.0f, 0.7f, 0.35f, 0.9f)},
              {0.7f, Color(1.0f, 0.45f, 0.15f, 0.55f)},
              {1.0f, Color(0.9f, 0.3f, 0.1f, 0.0f)}};
    s.additive = true;
    return s;
}

// The glow of each key art, worked out once for the resource cache that read it: both loading
// screens show it.
struct KeyArtGlows {
    struct Entry {
        // A weak reference, so remembering a glow does not keep its texture alive.
        std::weak_ptr<const Texture> art;
        KeyArt::Glow glow;
    };
    std::map<uint64_t, Entry> entries;
};

// Returns a pointer into the cache's map. It stays valid while other entries come and go, but not
// after its own texture has expired and a later call has swept the entry out.
const KeyArt::Glow *cached_glow(const TextureRef &art, ResourceCache &files) {
    auto &cache = files.kept<KeyArtGlows>().entries;
    // Expired entries go first, so the lookup by id cannot meet the glow of a texture that no
    // longer exists.
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.art.expired() ? cache.erase(it) : std::next(it);
    auto it = cache.find(art->id());
    if (it == cache.end()) {
        // Nothing is stored when the pixels are unavailable, so a later call can still compute the
        // glow.
        if (!art->image())
            return nullptr;
        it = cache.emplace(art->id(), KeyArtGlows::Entry{art, KeyArt::glow_mask(*art->image())}).first;
    }
    return &it->second.glow;
}

} // namespace

LoadingBackdrop::LoadingBackdrop(bool with_motes) : Control("LoadingBackdrop"), with_motes_(with_motes) {
    set_mouse_filter(MouseFilter::Ignore);
}

// The resource cache comes from the parent's tree. A parent outside a tree still gets a backdrop,
// but with the fill alone visible.
LoadingBackdrop *LoadingBackdrop::build(Control &parent, bool with_motes) {
    auto *backdrop = parent.make_child<LoadingBackdrop>(with_motes);
    backdrop->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    backdrop->build_children(parent.tree() ? parent.tree()->service<ResourceCache>() : nullptr);
    return backdrop;
}

void LoadingBackdrop::build_children(ResourceCache *art) {
    auto *fill = make_child<ColorRect>("BackdropFill", FILL);
    fill->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    fill->set_mouse_filter(MouseFilter::Ignore);

    // Made even without art; it then draws nothing and the fill below stays visible.
    auto *key = make_child<KeyArt>(art ? art->texture(KEY_ART, true) : nullptr, art);
    key->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // An opaque key art covers the fill whole: drawing the fill under it would be wasted.
    fill->set_visible(!key->art() || !key->art()->opaque());

    if (art && art->exists(FOG)) {
        // The fog band is baked from pixels, so a texture without its image is of no use here.
        if (TextureRef fog = art->texture(FOG, true); fog && fog->image()) {
            auto *smoke = make_child<FogBand>(*fog->image());
            smoke->set_anchors(Sides(0, FOG_TOP, 1, FOG_BOTTOM));
            smoke->set_offsets(Sides(0));
        }
    }
    // The embers start once the backdrop has its size, so they are born where they belong.
    if (with_motes_ && art && art->exists(SPARKLE))
        sparkle_ = art->texture(SPARKLE);
    // Does nothing if the backdrop has no size yet; on_resized then makes the call that counts.
    place_embers();
}

void LoadingBackdrop::on_resized() {
    place_embers();
}

// The first call with a real size creates the emitter; later ones only move its area, so a resize
// does not start a second one.
void LoadingBackdrop::place_embers() {
    const Vec2 s = size();
    if (!sparkle_ || s.x <= 0 || s.y <= 0)
        return;
    if (!embers_) {
        auto emitter = std::make_unique<ParticleEmitter>(ember_settings(sparkle_), id(), "Embers");
        emitter->set_filter(FilterMode::Nearest);
        embers_ = add(std::move(emitter));
    }
    embers_->set_emission_rect(Vec2(s.x * 0.5f, s.y * 0.82f), Vec2(s.x * 0.55f, s.y * 0.16f));
}

// The glow is its own item so that its pulse redraws only the seal's part of the screen.
class KeyArt::GlowLayer : public CanvasItem {
public:
    GlowLayer() : CanvasItem("SealGlow") { set_additive(true); }
    TextureRef glow;
    // Set by KeyArt::draw each time, since the glow must follow the zoomed art.
    Rect2 dest;

protected:
    void draw(Canvas &canvas) override {
        if (glow)
            canvas.draw_texture_rect(glow, dest);
    }
};

KeyArt::KeyArt(TextureRef art, ResourceCache *files) : Control("KeyArt"), art_(std::move(art)) {
    set_mouse_filter(MouseFilter::Ignore);
    set_filter(FilterMode::Nearest);
    set_clip_contents(true);
    if (!art_)
        return;
    // Holds the glow when there is no cache, so that g still points at something alive when the
    // texture is made below.
    std::optional<Glow> own;
    const Glow *g = nullptr;
    if (files)
        g = cached_glow(art_, *files);
    else if (art_->image())
        g = &own.emplace(glow_mask(*art_->image()));
    if (g && !g->bounds.empty()) {
        glow_ = Texture::create(g->image, false, std::string(art_->path()) + "#glow");
        // Kept in texels of the whole art, because the glow image itself is cropped to these
        // bounds.
        glow_texels_ = Rect2(float(g->bounds.x), float(g->bounds.y), float(g->bounds.w), float(g->bounds.h));
        glow_layer_ = make_child<GlowLayer>();
        glow_layer_->glow = glow_;
    }
}

// Eases from 1 up to 1 plus BREATH_DEPTH at half the period and back, so the loop has no jump.
// Wrapping the time first keeps the phase small however long the screen stays up.
float KeyArt::zoom_at(double t) {
    const double phase = TAU * std::fmod(t, BREATH_SECONDS) / BREATH_SECONDS;
    return 1.0f + BREATH_DEPTH * float(0.5 - 0.5 * std::cos(phase));
}

// The product of two sines of different rates gives an uneven flicker. It lies within minus 1 and
// 1, so the result stays between 0.1 and 1.0.
float KeyArt::pulse_at(double t) {
    return float(0.55 + 0.45 * std::sin(1.7 * t) * std::sin(0.63 * t + 1.3));
}

float KeyArt::glow_strength() const {
    return pulse_at(t_);
}

// Picks out the bright, warm pixels in an ellipse a little above the middle of the art and crops
// the result to them. If none qualify, the bounds stay empty and KeyArt adds no glow layer.
KeyArt::Glow KeyArt::glow_mask(const Image &art) {
    Glow out;
    const int w = art.width(), h = art.height();
    if (w <= 0 || h <= 0)
        return out;
    Image mask(w, h);
    // The box starts inside out, so the first kept pixel sets all four sides and an r still below
    // zero means none was found.
    int l = w, t = h, r = -1, b = -1;
    for (int y = 0; y < h; ++y) {
        const float v = (float(y) + 0.5f) / float(h);
        for (int x = 0; x < w; ++x) {
            const Color c = art.get_pixel(x, y);
            // The three factors are multiplied, so a pixel must be red enough, redder than it is
            // blue, and have some green. Red at 0.6 fails whatever the rest.
            const float hot = smoothstep(0.62f, 0.92f, c.r) * smoothstep(0.28f, 0.55f, c.r - c.b) *
                              smoothstep(0.18f, 0.45f, c.g);
            if (hot <= 0)
                continue;
            const float u = (float(x) + 0.5f) / float(w);
            const Vec2 d((u - 0.5f) / 0.24f, (v - 0.465f) / 0.135f);
            // Full strength up to three quarters of the way to the ellipse's edge, then falling to
            // zero, so the glow has no hard rim.
            const float near = 1.0f - smoothstep(0.75f, 1.0f, d.length());
            const float k = hot * near * 0.75f;
            if (k <= 0)
                continue;
            // Strength goes into the colour and alpha stays 1: the layer is additive, so darker
            // simply adds less.
            mask.set_pixel(x, y, Color(c.r * k, c.g * 0.62f * k, c.b * 0.28f * k, 1));
            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        }
    }
    if (r < 0)
        return out;
    // Both corners are inclusive, hence the plus one: columns 10 to 19 are 10 wide.
    out.bounds = {l, t, r - l + 1, b - t + 1};
    out.image = mask.cropped(out.bounds);
    return out;
}

// Takes the crop that covers the control and shrinks it about its centre. A crop 1600 wide at a
// zoom of 1.25 shows 1280.
Rect2 KeyArt::shown_source() const {
    if (!art_)
        return {};
    const PicturePlacement cover =
        place_picture(StretchMode::KeepAspectCovered, size(), Rect2(Vec2(), art_->size()));
    // Zoom moves in steps of 1 / ZOOM_STEPS. process and draw round in the same way, and all three
    // must agree or redraws would not match what is shown.
    const float z = std::round(zoom_at(t_) * ZOOM_STEPS) / ZOOM_STEPS;
    const Vec2 shown = cover.source.size / z;
    return Rect2(cover.source.center() - shown * 0.5f, shown);
}

void KeyArt::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Ready)
        set_process(art_ != nullptr);
}

void KeyArt::process(double dt) {
    t_ += dt;
    const float z = std::round(zoom_at(t_) * ZOOM_STEPS) / ZOOM_STEPS;
    if (z != drawn_zoom_)
        queue_redraw();
    if (glow_layer_) {
        const float p = pulse_at(t_);
        // The pulse only changes the layer's modulation, so the large art is not redrawn for it.
        glow_layer_->set_self_modulate(Color(p, p, p, 1));
    }
}

void KeyArt::draw(Canvas &canvas) {
    if (!art_ || size().x <= 0 || size().y <= 0)
        return;
    const Rect2 source = shown_source();
    drawn_zoom_ = std::round(zoom_at(t_) * ZOOM_STEPS) / ZOOM_STEPS;
    canvas.draw_texture_region(art_, Rect2(Vec2(), size()), source);
    if (glow_layer_) {
        // The glow goes through the same mapping as the art, so it stays on its spot during the
        // zoom. If 800 texels fill 1600 pixels, k is 2, and a glow at texel 500 with the source
        // starting at 100 lands at 800.
        const Vec2 k(size().x / source.size.x, size().y / source.size.y);
        glow_layer_->dest = Rect2((glow_texels_.position - source.position) * k, glow_texels_.size * k);
        glow_layer_->queue_redraw();
    }
}

FogBand::FogBand(const Image &fog) : Control("Smoke"), fog_(fog) {
    set_mouse_filter(MouseFilter::Ignore);
}

// Rises over the top quarter and falls over the last 30 percent, reaching zero at both edges so
// the band has no visible border.
float FogBand::edge_at(float v) {
    return smoothstep(0.0f, 0.25f, v) * smoothstep(1.0f, 0.7f, v);
}

// Bakes the tinted, faded fog once for a given size, wide enough that scrolling is just a moving
// source rectangle.
Image FogBand::strip(const Image &fog, Vec2i size) {
    if (fog.empty() || size.x <= 0 || size.y <= 0)
        return Image();
    // The pattern repeats every 2 units and the view shows SPAN of them, so one period plus one
    // view covers any offset. With a SPAN of 0.5 and a width of 100 that is 400 plus 100 pixels.
    const int w = int(std::ceil(size.x * (2.0f + SPAN) / SPAN));
    Image out(w, size.y);
    std::vector<int> columns(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i) {
        const float x = (float(i) + 0.5f) * SPAN / float(size.x);
        // Mirrors every other copy of the fog: x of 0.25 and of 1.75 both read 0.25. Neighbouring
        // copies meet at the same column, so no seam shows.
        const float m = 1.0f - std::abs(std::fmod(x, 2.0f) - 1.0f);
        columns[size_t(i)] = std::clamp(int(m * float(fog.width())), 0, fog.width() - 1);
    }
    for (int y = 0; y < size.y; ++y) {
        const float v = (float(y) + 0.5f) / float(size.y);
        const int row = std::clamp(int(v * float(fog.height())), 0, fog.height() - 1);
        const float fade = TINT.a * edge_at(v);
        // Only the fog's alpha is used; the colour comes from TINT.
        for (int i = 0; i < w; ++i)
            out.set_pixel(i, y, TINT.with_alpha(fog.get_pixel(columns[size_t(i)], row).a * fade));
    }
    return out;
}

// Wraps after 2 units, exactly one mirrored period, so the jump back to zero cannot be seen.
// Rounding down to whole pixels lets process skip frames in which nothing moved.
int FogBand::offset_at(double t, float width) {
    const double x = std::fmod(double(SPEED) * t, 2.0);
    return int(std::floor(x * width / SPAN));
}

void FogBand::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::Ready)
        set_process(true);
}

void FogBand::on_resized() {
    const Vec2 s = size();
    // A strip fits one size only. If no new one can be made, the null strip makes draw do nothing.
    strip_ = nullptr;
    if (s.x >= 1 && s.y >= 1)
        if (Image img = strip(fog_, Vec2i{int(std::ceil(s.x)), int(std::ceil(s.y))}); !img.empty())
            strip_ = Texture::create(std::move(img));
    queue_redraw();
}

void FogBand::process(double dt) {
    t_ += dt;
    if (offset_at(t_, size().x) != drawn_offset_)
        queue_redraw();
}

void FogBand::draw(Canvas &canvas) {
    const Vec2 s = size();
    if (!strip_ || s.x <= 0 || s.y <= 0)
        return;
    drawn_offset_ = offset_at(t_, s.x);
    // The source is rounded up just as on_resized rounded the strip's size, so it matches the
    // baked height.
    canvas.draw_texture_region(strip_, Rect2(Vec2(), s),
                               Rect2(float(drawn_offset_), 0, std::ceil(s.x), std::ceil(s.y)));
}
