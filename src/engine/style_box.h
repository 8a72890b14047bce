#pragma once
// Style boxes: what a control paints behind its content (a button's plate, a panel's frame, a
// progress bar's fill). Each answers the margins its content keeps and its minimum size, and draws
// itself into a rectangle. Expand margins grow the drawn plate past the control's rect (negative
// ones shrink it) without changing where the control takes touches. Held by shared pointer in the
// theme and in controls' overrides; treat a box as a value and copy it before changing one that is
// shared.

#include "engine/canvas.h"
#include "engine/geometry.h"
#include "engine/layout.h"
#include "engine/texture.h"

#include <array>
#include <functional>
#include <memory>

class StyleBox;
using StyleBoxRef = std::shared_ptr<const StyleBox>;

class StyleBox {
public:
    virtual ~StyleBox() = default;

    // Content margins: a side set below zero takes the box kind's own (a flat box's border width, a
    // texture's slice margins).
    void set_content_margins(const Sides &m) { content_ = m; }
    void set_content_margin_all(float v) { content_ = Sides(v); }
    Sides content_margins() const;
    // The least size that shows the content margins.
    virtual Vec2 minimum_size() const { return content_margins().total(); }
    // Where the content sits when the box is drawn over `rect`.
    Rect2 content_rect(const Rect2 &rect) const { return inset(rect, content_margins()); }

    // Grows (positive) or shrinks (negative) the drawn plate around the rect.
    void set_expand_margins(const Sides &m) { expand_ = m; }
    const Sides &expand_margins() const { return expand_; }
    Rect2 drawn_rect(const Rect2 &rect) const { return outset(rect, expand_); }

    virtual void draw(Canvas &canvas, const Rect2 &rect) const = 0;
    virtual std::shared_ptr<StyleBox> clone() const = 0;

protected:
    virtual Sides own_content_margins() const { return {}; }

private:
    Sides content_{-1, -1, -1, -1};
    Sides expand_;
};

// Draws nothing; only margins.
class StyleBoxEmpty : public StyleBox {
public:
    void draw(Canvas &, const Rect2 &) const override {}
    std::shared_ptr<StyleBox> clone() const override { return std::make_shared<StyleBoxEmpty>(*this); }
};

// A filled rectangle with borders, rounded corners and a shadow.
class StyleBoxFlat : public StyleBox {
public:
    enum Corner { TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT };

    Color bg_color{0.6f, 0.6f, 0.6f, 1};
    bool draw_center = true;
    Sides border_width; // whole units look best
    Color border_color{0.8f, 0.8f, 0.8f, 1};
    std::array<float, 4> corner_radius{0, 0, 0, 0}; // by `Corner`
    int corner_detail = 8;                          // segments per rounded corner
    Color shadow_color{0, 0, 0, 0.6f};
    float shadow_size = 0; // how far the shadow fades out past the plate
    Vec2 shadow_offset;
    bool anti_aliased = true; // a one-unit soft outer edge

    void set_border_width_all(float w) { border_width = Sides(w); }
    void set_corner_radius_all(float r) { corner_radius = {r, r, r, r}; }

    void draw(Canvas &canvas, const Rect2 &rect) const override;
    std::shared_ptr<StyleBox> clone() const override { return std::make_shared<StyleBoxFlat>(*this); }

protected:
    Sides own_content_margins() const override { return border_width; }
};

// A nine-slice picture: the corners keep their size, the edges and the centre stretch or tile.
class StyleBoxTexture : public StyleBox {
public:
    TextureRef texture;
    Rect2 region;          // empty: the whole texture
    Sides texture_margins; // the slices, in texels
    SliceMode horizontal = SliceMode::Stretch;
    SliceMode vertical = SliceMode::Stretch;
    Color modulate = WHITE;
    bool draw_center = true;

    void draw(Canvas &canvas, const Rect2 &rect) const override;
    std::shared_ptr<StyleBox> clone() const override { return std::make_shared<StyleBoxTexture>(*this); }

protected:
    Sides own_content_margins() const override { return texture_margins; }
};

// A rule or separator line across the middle of the rect.
class StyleBoxLine : public StyleBox {
public:
    Color color{0.5f, 0.5f, 0.5f, 1};
    float thickness = 1;
    bool vertical = false;
    float grow_begin = 0; // past the start of the rect (negative: short of it)
    float grow_end = 0;

    Vec2 minimum_size() const override;
    void draw(Canvas &canvas, const Rect2 &rect) const override;
    std::shared_ptr<StyleBox> clone() const override { return std::make_shared<StyleBoxLine>(*this); }
};

// Painted by a callback (panels drawn by code, such as a stone frame).
class StyleBoxCustom : public StyleBox {
public:
    using Painter = std::function<void(Canvas &, const Rect2 &)>;
    StyleBoxCustom() = default;
    explicit StyleBoxCustom(Painter painter) : painter(std::move(painter)) {}
    Painter painter;
    Vec2 min_size;

    Vec2 minimum_size() const override;
    void draw(Canvas &canvas, const Rect2 &rect) const override;
    std::shared_ptr<StyleBox> clone() const override { return std::make_shared<StyleBoxCustom>(*this); }
};

// The outline of a rectangle with rounded corners, clockwise from the top-left corner's start, with
// `detail + 1` points per corner (coinciding where a radius is 0), so outlines of the same detail
// pair up point by point. Radii are per corner and per axis, kept to what the sides allow.
std::vector<Vec2> rounded_rect_outline(const Rect2 &rect, const std::array<Vec2, 4> &radii, int detail);
