#pragma once
// The loading backdrop every loading screen lays under its band: the key art with a slow
// breathing zoom and a pulsing glow about the seal, a drifting fog band and rising embers. The
// boot loader and the main screen's boot cover each build one. Pictures come from the art cache
// (the tree's `ResourceCache`); a missing fog or sparkle picture leaves that layer out, and without
// the key art only the plain fill shows.

#include "engine/control.h"
#include "engine/texture.h"

#include <string_view>

class ParticleEmitter;
class ResourceCache;

// GLSL's smoothstep, edges in either order.
float smoothstep(float edge0, float edge1, float x);

class LoadingBackdrop : public Control {
public:
    static constexpr std::string_view KEY_ART = "assets/branding/morvane_tolvar_splash.png";
    static constexpr std::string_view FOG = "assets/presentation/map_v2/map_fog.png";
    static constexpr std::string_view SPARKLE = "assets/presentation/offers/sparkle.png";
    static constexpr Color FILL{0.082f, 0.059f, 0.09f, 1};
    static constexpr float FOG_TOP = 0.52f, FOG_BOTTOM = 0.86f;
    static constexpr int EMBER_COUNT = 30;

    // Names the backdrop, adds it to `parent` (inside the tree, for its pictures) and fills it.
    static LoadingBackdrop *build(Control &parent, bool with_motes = true);

    explicit LoadingBackdrop(bool with_motes);

    bool with_motes() const { return with_motes_; }

protected:
    void on_resized() override;

private:
    void build_children(ResourceCache *art);
    void place_embers();

    bool with_motes_;
    TextureRef sparkle_;
    ParticleEmitter *embers_ = nullptr;
};

// The key art, covering its rect with its aspect kept, zoomed between 1 and 1.025 and back every
// 20 s with nearest-pixel sampling. Its hot orange pixels about the seal glow: that mask is worked
// out once from the picture and added over it with the pulse.
class KeyArt : public Control {
public:
    static constexpr double BREATH_SECONDS = 20.0;
    static constexpr float BREATH_DEPTH = 0.025f;
    // Zoom steps the picture is redrawn at: finer than a pixel of the screen.
    static constexpr float ZOOM_STEPS = 2048.0f;

    // The glow is kept by `files` (the cache that read the art) when given, else worked out here.
    explicit KeyArt(TextureRef art, ResourceCache *files = nullptr);

    // The zoom at a time, and the glow's strength.
    static float zoom_at(double t);
    static float pulse_at(double t);
    // The glow to add over a picture, per texel (alpha 1 where it adds anything), and the bounds
    // of what it adds; an empty image when nothing glows.
    struct Glow {
        Image image;
        Rect2i bounds;
    };
    static Glow glow_mask(const Image &art);

    const TextureRef &art() const { return art_; }
    // The part of the picture shown now, in texels.
    Rect2 shown_source() const;
    double clock() const { return t_; }
    float glow_strength() const;

protected:
    void notification(Notice notice) override;
    void process(double dt) override;
    void draw(Canvas &canvas) override;

private:
    class GlowLayer;
    TextureRef art_;
    TextureRef glow_;
    Rect2 glow_texels_;
    GlowLayer *glow_layer_ = nullptr;
    double t_ = 0;
    float drawn_zoom_ = -1;
};

// The fog band: the fog picture's alpha in one tint, drifting sideways in a mirrored repeat and
// faded toward its top and bottom edges. The tinted, faded repeat is worked out once for the
// band's size, as a strip long enough to slide a whole period under the band; each frame shows
// its part, and the band redraws only when that part has moved by a pixel.
class FogBand : public Control {
public:
    static constexpr float SPEED = 0.006f;
    static constexpr float SPAN = 1.6f;
    static constexpr Color TINT{0.55f, 0.38f, 0.34f, 0.13f};

    explicit FogBand(const Image &fog);
    // How strongly a row shows, 0..1 down the band.
    static float edge_at(float v);
    // The strip for a band of `size` pixels: (2 + SPAN) / SPAN of its width.
    static Image strip(const Image &fog, Vec2i size);
    // Where the band's window into the strip starts at time `t`, in pixels of a band `width` wide.
    static int offset_at(double t, float width);

protected:
    void notification(Notice notice) override;
    void process(double dt) override;
    void draw(Canvas &canvas) override;
    void on_resized() override;

private:
    Image fog_;
    TextureRef strip_;
    double t_ = 0;
    int drawn_offset_ = -1;
};
