/*
 * Draws a round vessel whose liquid level follows a ratio, and lays out its caption and numbers
 * around it. The setters store state, then redraw the well, lay out or call `sync_motion`,
 * according to what the change touches. `sync_motion` turns per-frame processing on or off; while
 * it is on, `advance` tracks whether the orb overlaps the view and turns elapsed time into the
 * wave's phase. The well reads ratio, kind and effects back from the orb as it draws, so a change
 * to one of those has to queue the redraw itself.
 */
#include "ui/liquid_orbs/liquid_orb.h"

#include "engine/canvas.h"
#include "engine/platform.h"
#include "engine/tree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr Color LIQUID_RIM = Color::bytes(0x5a, 0x4a, 0x36);
constexpr Color LIQUID_RIM_LIGHT = Color::bytes(0xb0, 0x98, 0x70);
constexpr float LIQUID_RIM_WIDTH = 5;
constexpr int LIQUID_ARC_POINTS = 40;
constexpr int LIQUID_WAVE_POINTS = 28;

// A value printed in full: the shortest text that reads back as it.
std::string liquid_full_number(double v) {
    // The shortest text of a double takes at most 24 characters, so 40 leave room to spare.
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Moves each channel the fraction `by` of its way to 1 and keeps alpha: 0.2 with `by` 0.35 becomes
// 0.2 + 0.8 * 0.35 = 0.48.
Color liquid_lighter(Color c, float by) {
    return Color(c.r + (1 - c.r) * by, c.g + (1 - c.g) * by, c.b + (1 - c.b) * by, c.a);
}

// The vessel's inside: the liquid up to its level under a sine wave, over the empty vessel.
class LiquidWell : public Control {
public:
    // Keeps a reference, so the orb must outlive the well; the orb passes itself and adds the well
    // as its own child.
    explicit LiquidWell(const LiquidOrb &orb) : Control("LiquidWell"), orb_(orb) {
        set_mouse_filter(MouseFilter::Ignore);
    }
    void set_phase(double phase) {
        if (phase == phase_)
            return;
        phase_ = phase;
        queue_redraw();
    }

protected:
    void draw(Canvas &canvas) override {
        const float r = std::min(size().x, size().y) / 2;
        // Also keeps the division by `r` in the wave number below away from zero.
        if (r <= 1)
            return;
        const Vec2 c = size() * 0.5f;
        canvas.draw_circle(c, r, LiquidOrb::EMPTY, LIQUID_ARC_POINTS);
        const double ratio = orb_.resource_ratio();
        const Color liquid = orb_.kind() == "focus" ? LiquidOrb::FOCUS_LIQUID : LiquidOrb::HEALTH_LIQUID;
        // Within a thousandth of full the vessel is drawn as a plain disc, without a wave or a
        // surface band.
        if (ratio >= 0.999) {
            canvas.draw_circle(c, r, liquid, LIQUID_ARC_POINTS);
            return;
        }
        if (ratio <= 0)
            return;
        // y grows downward: ratio 0 puts the level at the bottom (c.y + r), ratio 1 at the top
        // (c.y - r). With c.y 72, r 70 and ratio 0.25 it is 72 + 70 - 35 = 107.
        const float level = c.y + r - 2 * r * float(ratio);
        // The wave fades out toward an empty or a full vessel, where no surface shows.
        const float swell = std::min({1.0f, float(ratio) * 8, float(1 - ratio) * 8});
        // At most 6% of the radius, reached between ratios 1/8 and 7/8; at ratio 0.05 the swell is
        // 0.4, which leaves 2.4%.
        const float amp = r * 0.06f * swell;
        // One wave is 1.3 radii long, so the vessel's width shows about one and a half.
        const float k = 2 * std::numbers::pi_v<float> / (r * 1.3f);
        // Half the circle's height at offset `x` from the centre; the max keeps rounding at the
        // edges from giving a negative root.
        auto half = [&](float x) { return std::sqrt(std::max(0.0f, r * r - x * x)); };
        struct Sample {
            float x, y;
            bool inside;
        };
        std::vector<Sample> samples;
        samples.reserve(LIQUID_WAVE_POINTS + 1);
        for (int i = 0; i <= LIQUID_WAVE_POINTS; ++i) {
            const float x = -r + 2 * r * float(i) / LIQUID_WAVE_POINTS;
            const float y = level + amp * std::sin(k * x + float(phase_));
            // Tests only against the bottom arc, with half a pixel to spare. A sample above the
            // top arc still counts as inside and is pulled down onto that arc when the outline is
            // built.
            samples.push_back({x, y, y < c.y + half(x) - 0.5f});
        }
        int first = -1, last = -1;
        for (int i = 0; i <= LIQUID_WAVE_POINTS; ++i)
            if (samples[size_t(i)].inside) {
                if (first < 0)
                    first = i;
                last = i;
            }
        if (first < 0)
            return;
        // From where the wave leaves the vessel's bottom on the left, along the wave (held inside
        // the vessel's top), to where it meets the bottom on the right, then back round the bottom.
        std::vector<Vec2> poly, surface;
        // acos yields 0 to pi, where the sine is not negative; with y downward that is the lower
        // half of the circle. x = -r gives pi, x = 0 gives pi/2 (the very bottom), x = r gives 0.
        auto bottom_angle = [&](float x) { return std::acos(std::clamp(x / r, -1.0f, 1.0f)); };
        float left = std::numbers::pi_v<float>, right = 0;
        // The arc ends at the nearest sample outside the liquid. If the wave reaches the vessel's
        // side, no such sample exists and the angle stays at pi on the left or 0 on the right.
        if (first > 0)
            left = bottom_angle(samples[size_t(first - 1)].x);
        if (last < LIQUID_WAVE_POINTS)
            right = bottom_angle(samples[size_t(last + 1)].x);
        if (first > 0)
            poly.push_back(c + Vec2(r * std::cos(left), r * std::sin(left)));
        for (int i = first; i <= last; ++i) {
            const Sample &s = samples[size_t(i)];
            const Vec2 p{c.x + s.x, std::max(s.y, c.y - half(s.x))};
            poly.push_back(p);
            // The band stays inside the rim, which covers the vessel's edge.
            if (std::fabs(s.x) < r - LIQUID_RIM_WIDTH - 1 && p.y > c.y - half(s.x) + LIQUID_RIM_WIDTH)
                surface.push_back(p);
        }
        // Angles rise from `right` to `left`, which runs along the bottom from right to left and
        // closes the outline. The last point is skipped because the polygon began there; the first
        // is skipped when the wave ran to the right edge, since its last sample already is that
        // point.
        for (int i = 0; i <= LIQUID_ARC_POINTS; ++i) {
            const float a = right + (left - right) * float(i) / LIQUID_ARC_POINTS;
            const Vec2 p = c + Vec2(r * std::cos(a), r * std::sin(a));
            if (i == 0 && last < LIQUID_WAVE_POINTS)
                poly.push_back(p);
            else if (i > 0 && i < LIQUID_ARC_POINTS)
                poly.push_back(p);
        }
        canvas.draw_colored_polygon(poly, liquid);
        if (!orb_.low_fx() && surface.size() > 1)
            canvas.draw_polyline(surface, liquid_lighter(liquid, 0.35f), 3);
    }

private:
    const LiquidOrb &orb_;
    double phase_ = 0;
};

// The vessel's rim: a dark ring with a lighter inner line, over the well.
class LiquidRim : public Control {
public:
    LiquidRim() : Control("LiquidRim") { set_mouse_filter(MouseFilter::Ignore); }

protected:
    void draw(Canvas &canvas) override {
        const float r = std::min(size().x, size().y) / 2;
        if (r <= LIQUID_RIM_WIDTH)
            return;
        const Vec2 c = size() * 0.5f;
        const float full = 2 * std::numbers::pi_v<float>;
        // The stroke's middle lies half its width in from the edge, so it covers r - 5 to r; the
        // light line then fills the next pixel inward.
        canvas.draw_arc(c, r - LIQUID_RIM_WIDTH / 2, 0, full, LIQUID_ARC_POINTS + 1, LIQUID_RIM,
                        LIQUID_RIM_WIDTH);
        canvas.draw_arc(c, r - LIQUID_RIM_WIDTH - 0.5f, 0, full, LIQUID_ARC_POINTS + 1, LIQUID_RIM_LIGHT, 1);
    }
};

std::unique_ptr<Label> liquid_label(std::string name) {
    auto label = std::make_unique<Label>(std::move(name));
    label->set_font_color(LiquidOrb::TEXT_COLOR);
    label->set_shadow(Color(0, 0, 0, 1), {1, 1});
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_vertical_alignment(TextVAlign::Center);
    label->set_mouse_filter(MouseFilter::Ignore);
    return label;
}

} // namespace

LiquidOrb::LiquidOrb(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
    // The well goes in before the rim, which is to cover the liquid's edge.
    well_ = add(std::make_unique<LiquidWell>(*this));
    rim_ = add(std::make_unique<LiquidRim>());
    value_label_ = add(liquid_label("LiquidValue"));
    caption_ = add(liquid_label("LiquidCaption"));
    visibility_changed.connect([this] { sync_motion(); });
    // Comes last because it writes the caption and lays out all four children. During construction
    // the virtual `_layout` call reaches this class's version, not a derived one.
    set_kind(kind_);
}

void LiquidOrb::set_resource(double current, double maximum, const std::string &value_text) {
    current = std::isfinite(current) ? current : 0;
    maximum = std::isfinite(maximum) ? maximum : 0;
    current_value_ = current;
    maximum_value_ = maximum;
    // A maximum of 0 or less gives an empty vessel, and values outside the range are held: 150 of
    // 100 gives 1, -5 of 100 gives 0.
    const double ratio = maximum > 0 ? std::clamp(current / maximum, 0.0, 1.0) : 0.0;
    // Level and text are compared separately, so a new ratio redraws the well even when the given
    // text stays the same.
    if (ratio != resource_ratio_) {
        resource_ratio_ = ratio;
        well_->queue_redraw();
    }
    const std::string text =
        !value_text.empty() ? value_text : liquid_full_number(current) + " / " + liquid_full_number(maximum);
    if (text == value_label_->text())
        return;
    value_label_->set_text(text);
    _layout();
}

void LiquidOrb::set_kind(std::string_view kind) {
    kind_ = kind == "focus" ? "focus" : "health";
    caption_->set_text(kind_ == "focus" ? "Mana" : "HP");
    well_->queue_redraw();
    _layout();
}

void LiquidOrb::set_effects(bool reduce, bool low) {
    reduced_motion_ = reduce;
    // Only low effects change what the well draws (its surface band); reduced motion matters to
    // `sync_motion` alone.
    if (low != low_fx_) {
        low_fx_ = low;
        well_->queue_redraw();
    }
    sync_motion();
}

void LiquidOrb::set_motion_enabled(bool enabled) {
    requested_motion_ = enabled;
    sync_motion();
}

void LiquidOrb::set_render_time(double seconds) {
    // Sets the phase directly, so it works on a standing orb too, and `advance` counts on from
    // this time.
    fixed_time_ = std::isfinite(seconds) ? seconds : 0;
    static_cast<LiquidWell *>(well_)->set_phase(fixed_time_ * WAVE_SPEED);
}

void LiquidOrb::set_display_font(FontRef font, int size) {
    for (Label *label : {value_label_, caption_}) {
        // Without a font the labels keep theirs, but the size still applies.
        if (font)
            label->set_font(font);
        label->set_font_size(size);
    }
    _layout();
}

void LiquidOrb::set_orb_size(float side) {
    if (side == orb_size_)
        return;
    orb_size_ = side;
    _layout();
}

void LiquidOrb::set_side_labels(bool beside) {
    if (beside == side_labels_)
        return;
    side_labels_ = beside;
    _layout();
}

float LiquidOrb::_reserved_numeric_width() {
    const FontRef font = value_label_->theme_font();
    const int size = value_label_->theme_font_size();
    const double top = std::ceil(std::fabs(maximum_value_));
    // Digits of the whole maximum; past what a double counts exactly, the count of its exponent.
    const int digits = top < 1e15 ? std::max(1, int(liquid_full_number(top).size())) : 16;
    // The stored digit count and size start at -1, which no real count matches, so the first call
    // measures.
    if (font == _reserve_font && size == _reserve_size && digits == _reserve_digits)
        return _reserve_width;
    float widest = 0;
    if (font)
        for (char d = '0'; d <= '9'; ++d)
            widest = std::max(widest, font->string_width(std::string_view(&d, 1), size));
    const float joint = font ? font->string_width(". / .", size) : 0;
    _reserve_font = font;
    _reserve_size = size;
    _reserve_digits = digits;
    // Room for two numbers as long as the maximum, each with one decimal. A maximum of 250 has 3
    // digits, so 2 * 3 + 2 = 8 of the widest digit, plus the points and the slash in `joint`, plus
    // 8 pixels of slack.
    _reserve_width = std::ceil(widest * float(2 * digits + 2)) + joint + 8;
    return _reserve_width;
}

void LiquidOrb::_layout() {
    ++layouts_;
    const FontRef font = value_label_->theme_font();
    const float line = font ? font->height(value_label_->theme_font_size()) : 0;
    const float h = std::max(32.0f, line + 4);
    const float w = std::ceil(std::max(_reserved_numeric_width(), caption_->combined_minimum_size().x)) + 12;
    const float width = size().x;
    if (side_labels_) {
        well_->set_rect(Rect2(0, 0, orb_size_, orb_size_));
        const float tx = orb_size_ + 12;
        // Centres the two lines and their 2 pixel gap on the vessel: side 96 and line height 32
        // give (96 - 64 - 2) / 2 = 15.
        const float ty = std::max(0.0f, (orb_size_ - 2 * h - 2) / 2);
        const float tw = std::max(w, width - tx);
        caption_->set_rect(Rect2(tx, ty, tw, h));
        value_label_->set_rect(Rect2(tx, ty + h + 2, tw, h));
        set_custom_minimum_size({tx + w, std::max(orb_size_, 2 * h + 2)});
    } else {
        // The vessel shrinks to a narrower control; a width of 0, as before any sizing, keeps the
        // full size.
        const float s = width > 0 ? std::min(orb_size_, width) : orb_size_;
        well_->set_rect(Rect2((std::max(width, s) - s) / 2, 0, s, s));
        const float tw = std::max(width, w);
        value_label_->set_rect(Rect2(0, s + 2, tw, h));
        caption_->set_rect(Rect2(0, s + h + 4, tw, h));
        // Uses the full orb size rather than the shrunken `s`, so the minimum does not depend on
        // the current width. Side 144 with lines of 32 asks for a height of 144 + 64 + 6 = 214.
        set_custom_minimum_size({std::max(orb_size_, w), orb_size_ + 2 * h + 6});
    }
    // Must follow both branches, since it copies the rectangle they gave the well.
    rim_->set_rect(well_->rect());
}

void LiquidOrb::notification(Notice n) {
    if (n == Notice::Enter) {
        // Set before `sync_motion`, which reads it.
        in_viewport_ = overlaps_view();
        sync_motion();
        _layout();
    }
}

void LiquidOrb::on_resized() {
    _layout();
}

bool LiquidOrb::overlaps_view() const {
    // Checked first because the view size is reached through the tree.
    if (!tree() || !is_visible_in_tree())
        return false;
    const Vec2 view = tree()->platform().view_size();
    return global_rect().intersects(Rect2({}, view));
}

void LiquidOrb::sync_motion() {
    const bool active = requested_motion_ && !reduced_motion_ && !low_fx_ && is_visible();
    // Being off screen does not stop processing: `advance` has to keep running to notice the orb's
    // return. Only the motion value below drops to 0.
    set_process(active);
    const float motion = active && in_viewport_ ? 1.0f : 0.0f;
    if (motion != last_motion_)
        last_motion_ = motion;
}

void LiquidOrb::process(double dt) {
    advance(dt);
}

void LiquidOrb::advance(double dt) {
    const bool seen = overlaps_view();
    if (seen != in_viewport_) {
        in_viewport_ = seen;
        // Brings `last_motion_` up to date before the test below, so the wave moves in the same
        // frame in which the orb comes back into view.
        sync_motion();
    }
    if (last_motion_ > 0 && std::isfinite(dt) && dt > 0) {
        // Time that is not finite, zero or negative is dropped. A `dt` of 0.5 adds 0.5 * 2.4 = 1.2
        // radians to the phase.
        fixed_time_ += dt;
        static_cast<LiquidWell *>(well_)->set_phase(fixed_time_ * WAVE_SPEED);
    }
}
