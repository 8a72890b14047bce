#pragma once
// Small value types of the engine's drawing: points, rectangles, colours and 2D affine transforms.
// Everything the canvas, the images and the nodes exchange is expressed in these.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2 &operator+=(Vec2 o) { return *this = *this + o; }
    Vec2 &operator-=(Vec2 o) { return *this = *this - o; }
    Vec2 &operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec2 &) const = default;

    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float length_squared() const { return x * x + y * y; }
    Vec2 normalized() const {
        float l = length();
        return l > 0.0f ? Vec2{x / l, y / l} : Vec2{};
    }
    // The left-hand normal in screen coordinates (y down).
    constexpr Vec2 perpendicular() const { return {-y, x}; }
    Vec2 floor() const { return {std::floor(x), std::floor(y)}; }
};

inline constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

struct Vec2i {
    int x = 0;
    int y = 0;
    constexpr bool operator==(const Vec2i &) const = default;
};

struct Rect2 {
    Vec2 position;
    Vec2 size;

    constexpr Rect2() = default;
    constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}
    constexpr Rect2(Vec2 p, Vec2 s) : position(p), size(s) {}
    constexpr bool operator==(const Rect2 &) const = default;

    constexpr float left() const { return position.x; }
    constexpr float top() const { return position.y; }
    constexpr float right() const { return position.x + size.x; }
    constexpr float bottom() const { return position.y + size.y; }
    constexpr Vec2 end() const { return position + size; }
    constexpr Vec2 center() const { return position + size * 0.5f; }
    constexpr bool empty() const { return size.x <= 0.0f || size.y <= 0.0f; }

    // The same rectangle with a non-negative size (a mirrored rect flipped back).
    constexpr Rect2 abs() const {
        Rect2 r = *this;
        if (r.size.x < 0)
            r.position.x += r.size.x, r.size.x = -r.size.x;
        if (r.size.y < 0)
            r.position.y += r.size.y, r.size.y = -r.size.y;
        return r;
    }
    constexpr bool contains(Vec2 p) const {
        return p.x >= left() && p.x < right() && p.y >= top() && p.y < bottom();
    }
    constexpr bool intersects(const Rect2 &o) const {
        return left() < o.right() && o.left() < right() && top() < o.bottom() && o.top() < bottom();
    }
    // The common part; empty (zero size) when they do not meet.
    Rect2 intersection(const Rect2 &o) const {
        float l = std::max(left(), o.left()), t = std::max(top(), o.top());
        float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        if (r <= l || b <= t)
            return Rect2(l, t, 0, 0);
        return Rect2(l, t, r - l, b - t);
    }
    Rect2 merged(const Rect2 &o) const {
        float l = std::min(left(), o.left()), t = std::min(top(), o.top());
        float r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return Rect2(l, t, r - l, b - t);
    }
    Rect2 grown(float by) const { return Rect2(position - Vec2(by, by), size + Vec2(2 * by, 2 * by)); }
};

struct Rect2i {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    constexpr bool operator==(const Rect2i &) const = default;
    constexpr bool empty() const { return w <= 0 || h <= 0; }
};

// Colours are RGBA reals, 0..1 for a plain colour; multipliers may exceed 1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color &) const = default;

    constexpr Color operator*(const Color &o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    // The painters' colour arithmetic: darkened by k multiplies red, green and blue by 1 - k;
    // lightened by k moves each toward 1 by the fraction k; alpha stays. `blended` interpolates all
    // four channels toward `o` by t.
    constexpr Color darkened(float k) const { return {r * (1 - k), g * (1 - k), b * (1 - k), a}; }
    constexpr Color lightened(float k) const {
        return {r + (1 - r) * k, g + (1 - g) * k, b + (1 - b) * k, a};
    }
    constexpr Color blended(const Color &o, float t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    constexpr Color clamped() const {
        return {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f),
                std::clamp(a, 0.0f, 1.0f)};
    }
    // Colour channels from bytes.
    static constexpr Color bytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // "rrggbb" or "rrggbbaa", with or without a leading '#'; nullopt for anything else.
    static std::optional<Color> from_hex(std::string_view text);
    // One channel as a byte, rounded and clamped.
    static uint8_t to_byte(float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
};

inline constexpr Color WHITE{1, 1, 1, 1};
inline constexpr Color BLACK{0, 0, 0, 1};

// An affine map: p' = x * p.x + y * p.y + origin. Column vectors x and y are the images of the axes.
struct Transform2D {
    Vec2 x{1, 0};
    Vec2 y{0, 1};
    Vec2 origin{0, 0};

    constexpr Transform2D() = default;
    constexpr Transform2D(Vec2 x_, Vec2 y_, Vec2 o) : x(x_), y(y_), origin(o) {}
    constexpr bool operator==(const Transform2D &) const = default;

    static constexpr Transform2D translation(Vec2 t) { return {{1, 0}, {0, 1}, t}; }
    static constexpr Transform2D scaling(Vec2 s) { return {{s.x, 0}, {0, s.y}, {0, 0}}; }
    static Transform2D rotation(float radians) {
        float c = std::cos(radians), s = std::sin(radians);
        return {{c, s}, {-s, c}, {0, 0}};
    }
    // Translate, then rotate, then scale, as a node's position, rotation and scale combine.
    static Transform2D make(Vec2 position, float rotation_radians, Vec2 scale) {
        float c = std::cos(rotation_radians), s = std::sin(rotation_radians);
        return {{c * scale.x, s * scale.x}, {-s * scale.y, c * scale.y}, position};
    }

    constexpr Vec2 apply(Vec2 p) const { return x * p.x + y * p.y + origin; }
    constexpr Vec2 apply_vector(Vec2 v) const { return x * v.x + y * v.y; }
    // this * o: o applied first.
    constexpr Transform2D operator*(const Transform2D &o) const {
        return {apply_vector(o.x), apply_vector(o.y), apply(o.origin)};
    }
    constexpr float determinant() const { return x.x * y.y - x.y * y.x; }
    Transform2D inverse() const {
        float d = determinant();
        if (d == 0.0f)
            return {};
        float id = 1.0f / d;
        Vec2 ix{y.y * id, -x.y * id};
        Vec2 iy{-y.x * id, x.x * id};
        Vec2 io = -(ix * origin.x + iy * origin.y);
        return {ix, iy, io};
    }
    // No rotation or shear: rectangles stay axis-aligned rectangles.
    constexpr bool axis_aligned() const { return x.y == 0.0f && y.x == 0.0f; }
    // The bounding box of a transformed rectangle.
    Rect2 apply_rect(const Rect2 &r) const {
        Vec2 a = apply(r.position), b = apply({r.right(), r.top()});
        Vec2 c = apply({r.left(), r.bottom()}), d = apply(r.end());
        float l = std::min({a.x, b.x, c.x, d.x}), t = std::min({a.y, b.y, c.y, d.y});
        float rr = std::max({a.x, b.x, c.x, d.x}), bb = std::max({a.y, b.y, c.y, d.y});
        return Rect2(l, t, rr - l, bb - t);
    }
};
