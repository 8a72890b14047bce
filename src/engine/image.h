#pragma once
// CPU images: 8-bit RGBA pixels in memory. Loaded from PNG (or SVG at a size), edited (crop, mirror,
// resize, blit, fill), read pixel by pixel and saved as PNG. The resource workers decode into these;
// textures are made from them on the main thread. Also the generated pictures: a radial gradient and
// 2D gradient noise.

#include "engine/geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Image {
public:
    enum class Interpolation { Nearest, Bilinear };

    Image() = default;
    // A w x h image filled with `fill` (transparent black by default). Sizes below 0 give an empty image.
    Image(int width, int height, Color fill = Color(0, 0, 0, 0));

    // PNG bytes, or SVG text rasterised at `svg_size` (0 = its own size). nullopt when the bytes do
    // not decode; `error` (when given) gets the reason.
    static std::optional<Image> decode(std::string_view bytes, std::string *error = nullptr,
                                       Vec2i svg_size = {});
    // PNG bytes of the image; nullopt when encoding fails.
    std::optional<std::string> encode_png() const;
    // Writes a PNG file at a real path (screenshots, tools); false on failure.
    bool save_png(const std::string &file) const;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    size_t byte_size() const { return pixels_.size(); }
    // Rows top to bottom, RGBA bytes, pitch = 4 * width.
    const uint8_t *data() const { return pixels_.data(); }
    uint8_t *data() { return pixels_.data(); }

    // Pixel access; outside the image get gives transparent black and set does nothing.
    Color get_pixel(int x, int y) const;
    void set_pixel(int x, int y, Color c);
    uint32_t get_rgba(int x, int y) const; // 0xRRGGBBAA
    void set_rgba(int x, int y, uint32_t rgba);

    // The part inside `r` (clipped to the image).
    Image cropped(Rect2i r) const;
    // Flipped left to right, or top to bottom.
    Image mirrored_x() const;
    Image mirrored_y() const;
    // Scaled to w x h (each at least 1 when the image is not empty).
    Image resized(int w, int h, Interpolation mode) const;
    // Copies the source rectangle of `src` to `at` (no blending), clipped to both images.
    void blit(const Image &src, Rect2i src_rect, Vec2i at);
    void fill(Color c);
    void fill_rect(Rect2i r, Color c);

    // The smallest rectangle holding every pixel whose alpha is above `alpha_threshold` (0..1);
    // an empty rectangle at (0, 0) when there is none.
    Rect2i opaque_bounds(float alpha_threshold = 0.0f) const;
    // The highest alpha byte that is not above `alpha_threshold` (-1: every pixel counts), so
    // thresholds that pick the same pixels give the same answer.
    static int alpha_cutoff(float alpha_threshold);

    // A size x size image whose colour runs through `stops` from the centre (offset 0) to the
    // middle of the edge (offset 1); beyond the rim the last stop holds.
    struct Stop {
        float offset;
        Color color;
    };
    static Image radial_gradient(int size, const std::vector<Stop> &stops);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

// Smooth 2D gradient noise in -1..1. The permutation is shuffled by the game's SplitMix64 generator
// seeded with `seed`, so a seed always gives the same field. Octaves add finer layers, each
// `lacunarity` times the frequency and `gain` times the amplitude of the one before.
class GradientNoise {
public:
    explicit GradientNoise(uint64_t seed = 0, double frequency = 0.01, int octaves = 1,
                           double lacunarity = 2.0, double gain = 0.5);

    void set_seed(uint64_t seed);
    void set_frequency(double f) { frequency_ = f; }
    void set_octaves(int n) { octaves_ = std::clamp(n, 1, 16); }
    void set_lacunarity(double l) { lacunarity_ = l; }
    void set_gain(double g) { gain_ = g; }
    uint64_t seed() const { return seed_; }

    double get(double x, double y) const;

private:
    double single(double x, double y) const;
    uint64_t seed_ = 0;
    double frequency_;
    int octaves_;
    double lacunarity_;
    double gain_;
    uint8_t perm_[512] = {};
};
