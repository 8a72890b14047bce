/*
 * Backs the CPU image and noise classes with loops over one packed RGBA byte vector, four bytes a
 * pixel and no row padding. decode has SDL_image read encoded bytes and copies the rows in; the
 * PNG writers lend the same vector back to SDL. Operations that take a rectangle clip it first and
 * then use raw offsets, so the clipping is what keeps them inside the vector. GradientNoise
 * shuffles a table in set_seed, and get only reads it.
 */
#include "engine/image.h"

#include "base/rng.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

std::optional<Color> Color::from_hex(std::string_view text) {
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Alpha is preset to 255, so six digits mean opaque: "#ff8000" fills 255, 128, 0 and leaves
    // the fourth entry alone. The length check above limits the loop to three or four pairs.
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        v[i] = hi * 16 + lo;
    }
    return Color::bytes(v[0], v[1], v[2], v[3]);
}

namespace {

// SDL_image sets up its codecs lazily; doing it once up front keeps worker threads from racing there.
void ensure_codecs() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG); });
}

// Picks the loader in decode. The text must open with '<' after any mark and white space, while
// "<svg" may come later, so an XML declaration or a comment in front is accepted.
bool looks_like_svg(std::string_view bytes) {
    size_t i = 0;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF)
        i = 3; // UTF-8 mark
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == '\t'))
        ++i;
    return i < bytes.size() && bytes[i] == '<' && bytes.find("<svg") != std::string_view::npos;
}

uint8_t byte_of(float v) {
    return Color::to_byte(v);
}

// The image's pixels seen as a surface for the PNG writer (no copy; SDL only reads them).
SDL_Surface *surface_over(const Image &img) {
    // RGBA32 names the byte order in memory, so it matches the vector on either endianness. The
    // surface borrows the pixels: freeing it leaves them alone, and the image must outlive it.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t *>(img.data()), img.width(), img.height(),
                                              32, img.width() * 4, SDL_PIXELFORMAT_RGBA32);
}

// An SDL_RWops that appends whatever is written to a string.
struct StringSink {
    // SDL counts in items: size * num bytes are appended, and returning num reports that all were
    // taken. There is no write position, so this suits a writer that goes front to back.
    static size_t SDLCALL write(SDL_RWops *ctx, const void *ptr, size_t size, size_t num) {
        auto *out = static_cast<std::string *>(ctx->hidden.unknown.data1);
        out->append(static_cast<const char *>(ptr), size * num);
        return num;
    }
    static Sint64 SDLCALL size(SDL_RWops *ctx) {
        return static_cast<Sint64>(static_cast<std::string *>(ctx->hidden.unknown.data1)->size());
    }
    static Sint64 SDLCALL seek(SDL_RWops *ctx, Sint64, int) { return size(ctx); }
    static size_t SDLCALL read(SDL_RWops *, void *, size_t, size_t) { return 0; }
    static int SDLCALL close(SDL_RWops *ctx) {
        SDL_FreeRW(ctx);
        return 0;
    }
};

} // namespace

Image::Image(int width, int height, Color fill_color) {
    if (width <= 0 || height <= 0)
        return;
    width_ = width;
    height_ = height;
    // Fresh pixels are zero bytes already: transparent black needs no fill.
    pixels_.resize(size_t(width) * size_t(height) * 4);
    if (fill_color != Color(0, 0, 0, 0))
        fill(fill_color);
}

// Chooses a loader from the bytes, brings the surface to RGBA32 and copies it into an Image.
// `error` is written on failure alone, so a success leaves the caller's old text in place.
std::optional<Image> Image::decode(std::string_view bytes, std::string *error, Vec2i svg_size) {
    ensure_codecs();
    auto fail = [&](std::string why) -> std::optional<Image> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.empty())
        return fail("empty file");
    // The stream reads the caller's bytes without copying them, so they must stay valid until it
    // is closed.
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw)
        return fail(SDL_GetError());
    SDL_Surface *loaded =
        looks_like_svg(bytes) ? IMG_LoadSizedSVG_RW(rw, svg_size.x, svg_size.y) : IMG_Load_RW(rw, 0);
    // Neither loader closes the stream (the 0 for IMG_Load_RW says so), so it is closed once here,
    // for success and failure alike.
    SDL_RWclose(rw);
    if (!loaded)
        return fail(IMG_GetError());
    // PNGs with alpha (and rasterised SVG) come out as RGBA already: only other layouts (and a
    // colour key, which becomes alpha) need a converted copy.
    SDL_Surface *rgba = loaded;
    if (loaded->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_HasColorKey(loaded)) {
        rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        // Freed before the check, so a failed conversion leaks nothing; from here on `rgba` is the
        // one surface left to free.
        SDL_FreeSurface(loaded);
        if (!rgba)
            return fail(SDL_GetError());
    }
    Image img(rgba->w, rgba->h);
    if (!img.empty()) {
        // Rows are copied one at a time because a surface's pitch may exceed w * 4, while the
        // image has no padding.
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(img.pixels_.data() + size_t(y) * rgba->w * 4,
                        static_cast<const uint8_t *>(rgba->pixels) + size_t(y) * rgba->pitch,
                        size_t(rgba->w) * 4);
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    if (img.empty())
        return fail("image has no pixels");
    return img;
}

std::optional<std::string> Image::encode_png() const {
    if (empty())
        return std::nullopt;
    ensure_codecs();
    SDL_Surface *s = surface_over(*this);
    if (!s)
        return std::nullopt;
    std::string out;
    SDL_RWops *rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(s);
        return std::nullopt;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = StringSink::size;
    rw->seek = StringSink::seek;
    rw->read = StringSink::read;
    rw->write = StringSink::write;
    rw->close = StringSink::close;
    // The 1 hands the stream over: SDL_image closes it whether or not the save works, and
    // StringSink::close frees it. Freeing rw here as well would be a double free.
    int rc = IMG_SavePNG_RW(s, rw, 1);
    SDL_FreeSurface(s);
    if (rc != 0 || out.empty())
        return std::nullopt;
    return out;
}

bool Image::save_png(const std::string &file) const {
    if (empty())
        return false;
    ensure_codecs();
    SDL_Surface *s = surface_over(*this);
    if (!s)
        return false;
    bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// Shifts put red in the top byte on any endianness: bytes 255, 128, 0, 255 read as 0xFF8000FF.
uint32_t Image::get_rgba(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const uint8_t *p = pixels_.data() + (size_t(y) * width_ + x) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void Image::set_rgba(int x, int y, uint32_t rgba) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t *p = pixels_.data() + (size_t(y) * width_ + x) * 4;
    p[0] = uint8_t(rgba >> 24);
    p[1] = uint8_t(rgba >> 16);
    p[2] = uint8_t(rgba >> 8);
    p[3] = uint8_t(rgba);
}

Color Image::get_pixel(int x, int y) const {
    uint32_t v = get_rgba(x, y);
    return Color::bytes(int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255));
}

// Channels are clamped and rounded, so 0.5 is stored as 128 and reads back as about 0.502, and
// values above 1 become 255.
void Image::set_pixel(int x, int y, Color c) {
    set_rgba(x, y,
             uint32_t(byte_of(c.r)) << 24 | uint32_t(byte_of(c.g)) << 16 | uint32_t(byte_of(c.b)) << 8 |
                 byte_of(c.a));
}

Image Image::cropped(Rect2i r) const {
    // Clips by corners, taking a negative size as 0. On an image 10 wide, x = -2 with w = 5 gives
    // x0 = 0 and x1 = 3: the result is 3 wide, and the part lost on the left is not made up on the
    // right.
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(width_, r.x + std::max(0, r.w)), y1 = std::min(height_, r.y + std::max(0, r.h));
    if (x1 <= x0 || y1 <= y0)
        return Image();
    Image out(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y)
        std::memcpy(out.pixels_.data() + size_t(y - y0) * out.width_ * 4,
                    pixels_.data() + (size_t(y) * width_ + x0) * 4, size_t(out.width_) * 4);
    return out;
}

// Reads from the original and writes to the copy, so no pixel is overwritten before it is read. At
// width 4, column 0 takes column 3.
Image Image::mirrored_x() const {
    Image out = *this;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            std::memcpy(out.pixels_.data() + (size_t(y) * width_ + x) * 4,
                        pixels_.data() + (size_t(y) * width_ + (width_ - 1 - x)) * 4, 4);
    return out;
}

Image Image::mirrored_y() const {
    Image out = *this;
    for (int y = 0; y < height_; ++y)
        std::memcpy(out.pixels_.data() + size_t(y) * width_ * 4,
                    pixels_.data() + size_t(height_ - 1 - y) * width_ * 4, size_t(width_) * 4);
    return out;
}

Image Image::resized(int w, int h, Interpolation mode) const {
    if (empty())
        return Image();
    w = std::max(1, w);
    h = std::max(1, h);
    Image out(w, h);
    const double sx = double(width_) / w, sy = double(height_) / h;
    if (mode == Interpolation::Nearest) {
        for (int y = 0; y < h; ++y) {
            // Samples at the target pixel's centre: shrinking 4 rows to 2 gives sy = 2 and picks
            // rows 1 and 3. The min keeps the index inside the image if rounding reaches height_.
            int src_y = std::min(height_ - 1, int((y + 0.5) * sy));
            for (int x = 0; x < w; ++x) {
                int src_x = std::min(width_ - 1, int((x + 0.5) * sx));
                std::memcpy(out.pixels_.data() + (size_t(y) * w + x) * 4,
                            pixels_.data() + (size_t(src_y) * width_ + src_x) * 4, 4);
            }
        }
        return out;
    }
    // Bilinear on premultiplied colour, so transparent neighbours do not darken the edges.
    for (int y = 0; y < h; ++y) {
        // Subtracting 0.5 turns a centre position into a row index with a fraction. Growing 2 rows
        // to 4 gives -0.25, 0.25, 0.75 and 1.25, clamped to 0 and 1 at the ends, so edge pixels
        // are repeated instead of read past.
        double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, double(height_ - 1));
        int y0 = int(fy), y1 = std::min(height_ - 1, y0 + 1);
        double ty = fy - y0;
        for (int x = 0; x < w; ++x) {
            double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, double(width_ - 1));
            int x0 = int(fx), x1 = std::min(width_ - 1, x0 + 1);
            double tx = fx - x0;
            const uint8_t *p[4] = {pixels_.data() + (size_t(y0) * width_ + x0) * 4,
                                   pixels_.data() + (size_t(y0) * width_ + x1) * 4,
                                   pixels_.data() + (size_t(y1) * width_ + x0) * 4,
                                   pixels_.data() + (size_t(y1) * width_ + x1) * 4};
            double wt[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
            double acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                double a = p[k][3] / 255.0;
                acc[0] += wt[k] * p[k][0] * a;
                acc[1] += wt[k] * p[k][1] * a;
                acc[2] += wt[k] * p[k][2] * a;
                acc[3] += wt[k] * a;
            }
            uint8_t *o = out.pixels_.data() + (size_t(y) * w + x) * 4;
            // Dividing by the summed alpha undoes the premultiplication. Half opaque red and half
            // transparent black sum to 127.5 red and 0.5 alpha, which gives red 255 at alpha 128.
            // With no alpha there is nothing to divide by, so the colour becomes black.
            if (acc[3] > 0) {
                for (int c = 0; c < 3; ++c)
                    o[c] = uint8_t(std::clamp(std::lround(acc[c] / acc[3]), 0L, 255L));
            } else {
                o[0] = o[1] = o[2] = 0;
            }
            o[3] = uint8_t(std::clamp(std::lround(acc[3] * 255.0), 0L, 255L));
        }
    }
    return out;
}

void Image::blit(const Image &src, Rect2i r, Vec2i at) {
    // Clip the source rectangle to the source, then the destination to this image.
    int sx0 = std::max(0, r.x), sy0 = std::max(0, r.y);
    int sx1 = std::min(src.width_, r.x + r.w), sy1 = std::min(src.height_, r.y + r.h);
    int dx0 = at.x + (sx0 - r.x), dy0 = at.y + (sy0 - r.y);
    // What hangs off the left or top is skipped in the source too, so the rest keeps its place.
    // Copying 10 columns to at.x = -3 on a 5-wide image gives sx0 = 3, dx0 = 0 and then sx1 =
    // min(10, 3 + 5) = 8: columns 3 to 7 land on 0 to 4. The far edges are limited afterwards
    // because they are measured from the adjusted start.
    if (dx0 < 0)
        sx0 -= dx0, dx0 = 0;
    if (dy0 < 0)
        sy0 -= dy0, dy0 = 0;
    sx1 = std::min(sx1, sx0 + (width_ - dx0));
    sy1 = std::min(sy1, sy0 + (height_ - dy0));
    if (sx1 <= sx0 || sy1 <= sy0)
        return;
    for (int y = sy0; y < sy1; ++y)
        std::memmove(pixels_.data() + (size_t(dy0 + y - sy0) * width_ + dx0) * 4,
                     src.pixels_.data() + (size_t(y) * src.width_ + sx0) * 4, size_t(sx1 - sx0) * 4);
}

void Image::fill(Color c) {
    fill_rect({0, 0, width_, height_}, c);
}

void Image::fill_rect(Rect2i r, Color c) {
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(width_, r.x + r.w), y1 = std::min(height_, r.y + r.h);
    uint8_t v[4] = {byte_of(c.r), byte_of(c.g), byte_of(c.b), byte_of(c.a)};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            std::memcpy(pixels_.data() + (size_t(y) * width_ + x) * 4, v, 4);
}

int Image::alpha_cutoff(float alpha_threshold) {
    // Alpha (as a share of 255) counts when strictly above the threshold.
    int limit = -1;
    // A threshold of 0.5 stops at 127 (127 / 255 is 0.498, 128 / 255 is 0.502). 0 gives 0, a
    // negative one stays at -1, and 1 gives 255, which no alpha byte exceeds.
    while (limit < 255 && float(limit + 1) / 255.0f <= alpha_threshold)
        ++limit;
    return limit;
}

Rect2i Image::opaque_bounds(float alpha_threshold) const {
    const int limit = alpha_cutoff(alpha_threshold);
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y) {
        const uint8_t *row = pixels_.data() + size_t(y) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            if (row[x * 4 + 3] > limit) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    // x1 still at -1 means no pixel counted. Otherwise both corners are inclusive, hence the + 1
    // in the size.
    if (x1 < 0)
        return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Image Image::radial_gradient(int size, const std::vector<Stop> &stops) {
    Image out(size, size);
    if (out.empty() || stops.empty())
        return out;
    const double c = size / 2.0, radius = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Measured to the pixel's centre. At size 4 the corner pixel is 1.5 away on both axes,
            // so t = 2.12 / 2 = 1.06, past a last stop at 1, and it keeps the last colour.
            double dx = x + 0.5 - c, dy = y + 0.5 - c;
            float t = float(std::sqrt(dx * dx + dy * dy) / radius);
            Color col = stops.back().color;
            if (t <= stops.front().offset) {
                col = stops.front().color;
            } else {
                // Takes the first stop at or past t, which relies on ascending offsets. Between
                // stops at 0 and 0.5, t = 0.125 gives k = 0.25. Two stops at the same offset make
                // a hard edge: t equal to it takes the first colour, and a larger t starts from
                // the second.
                for (size_t i = 1; i < stops.size(); ++i) {
                    if (t <= stops[i].offset) {
                        const Stop &a = stops[i - 1];
                        const Stop &b = stops[i];
                        float span = b.offset - a.offset;
                        float k = span > 0 ? (t - a.offset) / span : 1.0f;
                        col = Color(
                            a.color.r + (b.color.r - a.color.r) * k, a.color.g + (b.color.g - a.color.g) * k,
                            a.color.b + (b.color.b - a.color.b) * k, a.color.a + (b.color.a - a.color.a) * k);
                        break;
                    }
                }
            }
            out.set_pixel(x, y, col);
        }
    }
    return out;
}

GradientNoise::GradientNoise(uint64_t seed, double frequency, int octaves, double lacunarity, double gain)
    : frequency_(frequency), octaves_(std::clamp(octaves, 1, 16)), lacunarity_(lacunarity), gain_(gain) {
    set_seed(seed);
}

void GradientNoise::set_seed(uint64_t seed) {
    seed_ = seed;
    Rng rng(seed);
    // Shuffling starts from the identity each time, so the table depends on the new seed alone,
    // not on earlier ones.
    uint8_t p[256];
    for (int i = 0; i < 256; ++i)
        p[i] = uint8_t(i);
    for (int i = 255; i > 0; --i)
        std::swap(p[i], p[rng.randi_range(0, i)]);
    // The second copy saves wrapping in single, where perm_[xi] + yi + 1 reaches 255 + 255 + 1 =
    // 511 at most.
    for (int i = 0; i < 512; ++i)
        perm_[i] = p[i & 255];
}

namespace {
// Runs from 0 to 1 with 0.5 at the middle. Its first and second derivatives are 0 at both ends, so
// no creases show where cells meet.
double fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}
// Eight unit gradient directions.
double grad(uint8_t hash, double x, double y) {
    constexpr double D = 0.70710678118654752;
    // The low three bits choose the direction, and D scales the diagonals to length 1. The result
    // is the dot product with (x, y).
    switch (hash & 7) {
    case 0:
        return x;
    case 1:
        return -x;
    case 2:
        return y;
    case 3:
        return -y;
    case 4:
        return (x + y) * D;
    case 5:
        return (x - y) * D;
    case 6:
        return (-x + y) * D;
    default:
        return (-x - y) * D;
    }
}
} // namespace

double GradientNoise::single(double x, double y) const {
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0;
    double fx = std::floor(x), fy = std::floor(y);
    // Wrap into the table without casting a huge double to an integer.
    double mx = std::fmod(fx, 256.0), my = std::fmod(fy, 256.0);
    // Negative cells wrap upward: x = -1.25 floors to -2, uses index 254 and leaves the fraction
    // 0.75. The field therefore repeats after 256 cells on each axis.
    int xi = int(mx < 0 ? mx + 256 : mx) & 255, yi = int(my < 0 ? my + 256 : my) & 255;
    double xf = x - fx, yf = y - fy;
    double u = fade(xf), v = fade(yf);
    // One hash per cell corner, x letter first: `ab` is the near x and the far y. Neighbouring
    // cells compute the same hash for a shared corner, which keeps the field continuous.
    uint8_t aa = perm_[perm_[xi] + yi], ab = perm_[perm_[xi] + yi + 1];
    uint8_t ba = perm_[perm_[xi + 1] + yi], bb = perm_[perm_[xi + 1] + yi + 1];
    // Each gradient is dotted with the offset from its own corner, hence the - 1 for the far ones.
    // At a lattice point the result is 0.
    double x1 = grad(aa, xf, yf) + u * (grad(ba, xf - 1, yf) - grad(aa, xf, yf));
    double x2 = grad(ab, xf, yf - 1) + u * (grad(bb, xf - 1, yf - 1) - grad(ab, xf, yf - 1));
    // Unit gradients peak near 1/sqrt(2); scale that up to the full range.
    return (x1 + v * (x2 - x1)) * 1.41421356237309505;
}

double GradientNoise::get(double x, double y) const {
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0;
    double sum = 0, amp = 1, norm = 0, f = frequency_;
    for (int i = 0; i < octaves_; ++i) {
        sum += amp * single(x * f, y * f);
        norm += amp;
        amp *= gain_;
        f *= lacunarity_;
    }
    // Dividing by the summed amplitudes keeps the range independent of the octave count: three
    // octaves at gain 0.5 weigh 1, 0.5 and 0.25 and are divided by 1.75. A negative gain can bring
    // the sum to 0 or below, which yields 0.
    if (norm <= 0)
        return 0;
    return std::clamp(sum / norm, -1.0, 1.0);
}
