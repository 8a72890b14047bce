#pragma once
// The basic widgets: labels, buttons and check boxes, pictures (stretched, tiled, kept, fitted or
// covering), nine-slice rects, colour rects, progress bars, a horizontal slider and separators.
// Texts are translated through the interface's translation service when automatic translation is
// on, and drawn through its text renderer. Pointer input reaches buttons and sliders through their
// entry points (press, release, cancel), which the input layer drives.

#include "engine/control.h"
#include "engine/text_draw.h"
#include "engine/text_layout.h"

#include <algorithm>
#include <optional>
#include <string>

// Whether a control's text goes through the translation table: on, off, or as its parent control
// (the top of a tree translates).
enum class AutoTranslate : uint8_t { Inherit, On, Off };

// Text shared by labels and buttons: the source text, translation and upper-casing.
class TextHolder {
public:
    void set_text(std::string text);
    void set_auto_translate(AutoTranslate mode) { reshow(auto_translate_, mode); }
    void set_uppercase(bool on) { reshow(uppercase_, on); }
    const std::string &text() const { return text_; }
    AutoTranslate auto_translate() const { return auto_translate_; }
    bool uppercase() const { return uppercase_; }
    // The locale that upper-cases and shapes the text; "" follows the interface's language.
    const std::string &language() const { return language_; }

    // After `set_text` changed the text (the same text again sends nothing).
    Signal<> text_changed;

protected:
    ~TextHolder() = default;
    // What is shown changed: the control measures and draws anew.
    virtual void content_changed() = 0;
    // Stores a property of what is shown, which is then measured and drawn anew.
    template <class T> void reshow(T &field, T value) {
        field = std::move(value);
        content_changed();
    }
    // What is shown: translated first, then upper-cased.
    std::string shown_text(const Control &self) const;
    static bool translates(const Control &self);

    std::string text_;
    AutoTranslate auto_translate_ = AutoTranslate::Inherit;
    bool uppercase_ = false;
    std::string language_;
};

class Label : public Control, public TextHolder {
public:
    explicit Label(std::string name = "Label", std::string text = "");
    std::string_view theme_kind() const override { return "Label"; }

    void set_language(std::string locale) { reshow(language_, std::move(locale)); }
    // The text as drawn (translated, upper-cased).
    std::string displayed_text() const { return shown_text(*this); }

    void set_horizontal_alignment(TextAlign a);
    void set_vertical_alignment(TextVAlign a) { redraw_with(v_align_, a); }
    TextAlign horizontal_alignment() const { return h_align_; }
    // Wrapping needs a width: a wrapping label's minimum width is its widest word (0 with an
    // overrun mode) and its height follows the width its container gives it.
    void set_autowrap(TextWrap wrap) { reshow(wrap_, wrap); }
    TextWrap autowrap() const { return wrap_; }
    void set_overrun(TextOverrun overrun) { reshow(overrun_, overrun); }
    TextOverrun overrun() const { return overrun_; }
    // Cut what falls outside the rect (and need no width for it).
    void set_clip_text(bool on) { reshow(clip_, on); }
    // At most this many lines (0: all).
    void set_max_lines(int lines) { reshow(max_lines_, std::max(0, lines)); }
    // Size, colours, outline, shadow and spacing are theme items; these set overrides.
    void set_font_size(int size) { add_theme_font_size_override("font_size", size); }
    void set_font(FontRef font) { add_theme_font_override("font", std::move(font)); }
    void set_font_color(Color c) { add_theme_color_override("font_color", c); }
    void set_outline(int size, Color c);
    void set_shadow(Color c, Vec2 offset);
    void set_line_spacing(int spacing) { add_theme_constant_override("line_spacing", spacing); }

    // Lines the text wraps into at the current width (before the line limit).
    int line_count();
    bool has_height_for_width() override { return wrap_ != TextWrap::None; }

protected:
    void notification(Notice notice) override;
    void draw(Canvas &canvas) override;
    Vec2 content_minimum_size() override;
    float height_for_width(float width) override;
    void on_resized() override {}
    void theme_changed() override;
    void content_changed() override;

private:
    TextLayoutOptions options(float width) const;
    const TextLayout &layout_at(float width);

    TextAlign h_align_ = TextAlign::Left;
    TextVAlign v_align_ = TextVAlign::Top;
    TextWrap wrap_ = TextWrap::None;
    TextOverrun overrun_ = TextOverrun::None;
    bool clip_ = false;
    int max_lines_ = 0;
    // The last layout and what it was made for; any change of text or style drops it.
    struct LayoutKey {
        float width = -1;
        const Font *font = nullptr;
        uint64_t generation = 0;
        int size = 0;
        bool operator==(const LayoutKey &) const = default;
    };
    void drop_layout() { layout_valid_ = false; }
    LayoutKey layout_key_;
    bool layout_valid_ = false;
    TextLayout layout_;
};

// The states a button draws.
enum class ButtonState : uint8_t { Normal, Hover, Pressed, HoverPressed, Disabled };
const char *button_state_style(ButtonState state); // "normal", "hover", ...

class Button : public Control, public TextHolder {
public:
    explicit Button(std::string name = "Button", std::string text = "");
    std::string_view theme_kind() const override { return "Button"; }

    void set_icon(TextureRef icon);
    const TextureRef &icon() const { return icon_; }
    // Icon width is capped by the theme constant "icon_max_width" (0: none); the gap between icon
    // and text is "h_separation".
    void set_alignment(TextAlign a) { redraw_with(align_, a); }
    TextAlign alignment() const { return align_; }

    void set_disabled(bool disabled);
    bool disabled() const { return disabled_; }
    // A toggle button keeps its pressed state between presses.
    void set_toggle_mode(bool on) { toggle_ = on; }
    bool toggle_mode() const { return toggle_; }
    // The toggle state; `set_pressed_no_signal` leaves `toggled` silent.
    void set_pressed(bool on);
    void set_pressed_no_signal(bool on);
    bool is_pressed() const { return on_; }
    void set_hovered(bool on) { redraw_on_change(hovered_, on); }
    bool hovered() const { return hovered_; }
    void set_focused(bool on) { redraw_on_change(focused_, on); }
    bool focused() const { return focused_; }
    ButtonState draw_state() const;
    // The style box drawn in a state: the state's own, "pressed" for a missing "hover_pressed",
    // else "normal".
    StyleBoxRef state_style(ButtonState state) const;
    Color state_font_color(ButtonState state) const;

    // Pointer entry points. A disabled button ignores them all. `release` ends the press and
    // fires `pressed` (and `toggled`) when it ends over the button; `cancel` ends it without
    // either, as when a drag takes the press away.
    void press();
    void release(bool over = true);
    void cancel();
    bool pressing() const { return pressing_; }

    Signal<> pressed;
    Signal<bool> toggled;
    Signal<> press_started;
    Signal<> press_ended;
    Signal<> press_cancelled;

protected:
    // The pointer's press, release and cancel.
    bool input_event(const InputEvent &e) override;
    void notification(Notice notice) override;
    void draw(Canvas &canvas) override;
    Vec2 content_minimum_size() override;
    // Where the text and the icon go: the content rect of the current style.
    Rect2 content_rect() const;
    Vec2 icon_size() const;
    void draw_label(Canvas &canvas, const Rect2 &area, Color color);
    void content_changed() override;

private:
    void set_on(bool on, bool notify);

    TextureRef icon_;
    TextAlign align_ = TextAlign::Center;
    bool disabled_ = false;
    bool toggle_ = false;
    bool on_ = false;
    bool hovered_ = false;
    bool focused_ = false;
    bool pressing_ = false;
};

// A toggle button drawn as a tick box ("box" style, "check_color") before its text.
class CheckBox : public Button {
public:
    explicit CheckBox(std::string name = "CheckBox", std::string text = "");
    std::string_view theme_kind() const override { return "CheckBox"; }

protected:
    void draw(Canvas &canvas) override;
    Vec2 content_minimum_size() override;
};

// How a picture fills its rect.
enum class StretchMode : uint8_t {
    Scale,              // stretched over the rect
    Tile,               // repeated at its own size
    Keep,               // own size at the top-left corner
    KeepCentered,       // own size, centred
    KeepAspect,         // as large as fits with its aspect, at the top-left corner
    KeepAspectCentered, // as large as fits with its aspect, centred
    KeepAspectCovered,  // covering the rect with its aspect, the overflow cropped
};

// Where a picture of `picture` size (a region of `source` in texels) lands in a rect of `size`,
// and which part of it shows. Tiling is the caller's.
struct PicturePlacement {
    Rect2 dest;
    Rect2 source;
};
PicturePlacement place_picture(StretchMode mode, Vec2 size, const Rect2 &source);

class TextureRect : public Control {
public:
    explicit TextureRect(std::string name = "TextureRect") : Control(std::move(name)) {}
    std::string_view theme_kind() const override { return "TextureRect"; }

    void set_texture(TextureRef texture);
    const TextureRef &texture() const { return texture_; }
    // A part of the texture in texels (empty: all of it).
    void set_region(const Rect2 &region);
    const Rect2 &region() const { return region_; }
    void set_stretch_mode(StretchMode mode) { redraw_with(mode_, mode); }
    StretchMode stretch_mode() const { return mode_; }
    void set_flip(bool horizontal, bool vertical);
    // Without it the picture's own size is the minimum size.
    void set_ignore_texture_size(bool ignore);
    void set_modulate_color(Color c) { redraw_with(color_, c); }

protected:
    void draw(Canvas &canvas) override;
    Vec2 content_minimum_size() override;

private:
    Rect2 source() const;
    TextureRef texture_;
    Rect2 region_;
    StretchMode mode_ = StretchMode::Scale;
    bool flip_h_ = false, flip_v_ = false;
    bool ignore_size_ = false;
    Color color_ = WHITE;
};

class NinePatchRect : public Control {
public:
    explicit NinePatchRect(std::string name = "NinePatchRect") : Control(std::move(name)) {}
    std::string_view theme_kind() const override { return "NinePatchRect"; }
    TextureRef texture;
    Rect2 region;
    Sides patch_margins;
    SliceMode horizontal = SliceMode::Stretch;
    SliceMode vertical = SliceMode::Stretch;
    bool draw_center = true;
    Color color = WHITE;
    // After changing the fields above.
    void changed() {
        update_minimum_size();
        queue_redraw();
    }

protected:
    void draw(Canvas &canvas) override;
    Vec2 content_minimum_size() override { return patch_margins.total(); }
};

class ColorRect : public Control {
public:
    explicit ColorRect(std::string name = "ColorRect", Color color = WHITE)
        : Control(std::move(name)), color_(color) {}
    void set_color(Color c) { redraw_on_change(color_, c); }
    Color color() const { return color_; }

protected:
    void draw(Canvas &canvas) override;

private:
    Color color_;
};

// A value in a range, snapped to a step.
class Range : public Control {
public:
    explicit Range(std::string name) : Control(std::move(name)) {}
    void set_range(double min, double max, double step = 0);
    double min_value() const { return min_; }
    double max_value() const { return max_; }
    double step() const { return step_; }
    double value() const { return value_; }
    // Clamped and snapped; `value_changed` fires only when the value changes.
    void set_value(double v);
    // The same without `value_changed`.
    void set_value_no_signal(double v);
    // Where the value lies in the range, 0..1.
    double ratio() const;
    Signal<double> value_changed;

protected:
    double snapped(double v) const;

private:
    double min_ = 0, max_ = 100, step_ = 1, value_ = 0;
};

// "background" behind, "fill" over the done share. No percentage text.
class ProgressBar : public Range {
public:
    explicit ProgressBar(std::string name = "ProgressBar") : Range(std::move(name)) {}
    std::string_view theme_kind() const override { return "ProgressBar"; }

protected:
    void draw(Canvas &canvas) override;
    Vec2 content_minimum_size() override;
};

// A horizontal slider: a "slider" track, "grabber_area" up to the grabber, and the grabber.
class HSlider : public Range {
public:
    explicit HSlider(std::string name = "HSlider") : Range(std::move(name)) {}
    std::string_view theme_kind() const override { return "HSlider"; }
    // The value under a point along the track (the input layer's drag calls it).
    void set_value_at(float x);
    float grabber_x() const;

protected:
    // A press or drag puts the value under the pointer.
    bool input_event(const InputEvent &e) override;
    void draw(Canvas &canvas) override;
    Vec2 content_minimum_size() override;
};

// A line across the middle, from the "separator" style; the minimum is "separation" across it.
class Separator : public Control {
public:
    Separator(bool vertical, std::string name) : Control(std::move(name)), vertical_(vertical) {}
    std::string_view theme_kind() const override { return vertical_ ? "VSeparator" : "HSeparator"; }

protected:
    void draw(Canvas &canvas) override;
    Vec2 content_minimum_size() override;

private:
    bool vertical_;
};

class HSeparator : public Separator {
public:
    explicit HSeparator(std::string name = "HSeparator") : Separator(false, std::move(name)) {}
};

class VSeparator : public Separator {
public:
    explicit VSeparator(std::string name = "VSeparator") : Separator(true, std::move(name)) {}
};
