/*
 * Measures, draws and handles pointer input for the basic widgets. A change of text or style goes
 * through `content_changed`, which asks for a new minimum size and a redraw; the
 * `content_minimum_size` methods then measure with the same theme items that the `draw` methods
 * read, so the two must be changed together. Labels keep one cached text layout shared by
 * measuring, line counting and drawing, while buttons measure their single line afresh each time.
 * Pointer events become `press`, `release` and `cancel` on a button, or a value on a slider.
 * Signals are emitted after the state they report is stored, so handlers read the new state.
 */
#include "engine/widgets.h"

#include "engine/input.h"
#include "engine/translation.h"
#include "engine/ui.h"

#include <algorithm>
#include <cmath>

// Walks from the control itself up to the root and takes the first explicit On or Off. Ancestors
// that hold no text, and those set to Inherit, are passed over. For example, a label on Inherit
// inside a button set to Off is not translated, whatever stands above the button.
bool TextHolder::translates(const Control &self) {
    for (const Node *n = &self; n; n = n->parent()) {
        // `Node` and `TextHolder` are unrelated bases of the same widget, so only a dynamic cast
        // can cross from one to the other; it gives null for nodes without text.
        if (auto *h = dynamic_cast<const TextHolder *>(n)) {
            if (h->auto_translate_ == AutoTranslate::On)
                return true;
            if (h->auto_translate_ == AutoTranslate::Off)
                return false;
        }
    }
    // No node on the way up decided, so the text is translated.
    return true;
}

std::string TextHolder::shown_text(const Control &self) const {
    UiContext *u = self.ui();
    TranslationService *tr = u ? u->translations() : nullptr;
    // Without an interface or a translation service the source text is shown as it is.
    std::string out = (tr && translates(self)) ? tr->tr(text_) : text_;
    if (uppercase_) {
        // The widget's own language wins, then the service's locale, then an empty one. The
        // service's locale counts even when this text is not translated, since upper-casing
        // depends on the language.
        std::string locale = !language_.empty() ? language_ : tr ? tr->locale() : std::string();
        out = upper_case(out, locale);
    }
    return out;
}

void TextHolder::set_text(std::string text) {
    if (text == text_)
        return;
    // The text is stored and the widget told before the signal goes out, so a handler that
    // measures the widget gets the new text. The emit stays last because nothing here touches the
    // object after it.
    text_ = std::move(text);
    content_changed();
    text_changed.emit();
}

namespace {
TextPaint paint_for(const Control &c, Color color) {
    TextPaint p;
    p.color = color;
    // A negative theme value counts as no outline.
    p.outline = std::max(0, c.theme_constant("outline_size"));
    p.outline_color = c.theme_color("font_outline_color", BLACK);
    // The default shadow colour is fully transparent, so a theme has to name a colour for a shadow
    // to show.
    p.shadow_color = c.theme_color("font_shadow_color", Color(0, 0, 0, 0));
    p.shadow_offset =
        Vec2(float(c.theme_constant("shadow_offset_x", 1)), float(c.theme_constant("shadow_offset_y", 1)));
    return p;
}
} // namespace

Label::Label(std::string name, std::string text) : Control(std::move(name)) {
    // Written directly rather than through `set_text`, so construction emits no signal and does
    // not call the virtual `content_changed`.
    text_ = std::move(text);
    set_mouse_filter(MouseFilter::Ignore);
}

void Label::content_changed() {
    // The layout key holds neither the text nor the wrap, overrun and line-limit settings. Without
    // this drop, `layout_at` would go on returning the layout of the old content.
    drop_layout();
    update_minimum_size();
    queue_redraw();
}

void Label::theme_changed() {
    // Line spacing comes from the theme but is not part of the layout key, so the layout is
    // dropped before the base class reacts to the change.
    drop_layout();
    Control::theme_changed();
}

void Label::set_horizontal_alignment(TextAlign a) {
    h_align_ = a;
    // Alignment is baked into the layout's lines and missing from its key, hence the explicit
    // drop. The minimum size does not depend on it, so only a redraw is asked for.
    drop_layout();
    queue_redraw();
}

void Label::set_outline(int size, Color c) {
    add_theme_constant_override("outline_size", size);
    add_theme_color_override("font_outline_color", c);
}

void Label::set_shadow(Color c, Vec2 offset) {
    add_theme_color_override("font_shadow_color", c);
    // Theme constants are whole numbers, so the offset is cut towards zero: 1.5 becomes 1.
    add_theme_constant_override("shadow_offset_x", int(offset.x));
    add_theme_constant_override("shadow_offset_y", int(offset.y));
}

TextLayoutOptions Label::options(float width) const {
    TextLayoutOptions o;
    o.size = theme_font_size();
    o.width = width;
    o.wrap = wrap_;
    o.max_lines = max_lines_;
    o.overrun = overrun_;
    o.line_spacing = float(theme_constant("line_spacing"));
    o.align = h_align_;
    return o;
}

// Returns the one cached layout, rebuilding it when the width, font, library generation or font
// size differs from what it was made for. The reference points at the member itself, so a later
// call with another width changes what it refers to; finish with it before asking again.
const TextLayout &Label::layout_at(float width) {
    // One unwrapped, uncut, left-aligned line is the same at every width: the layout made for the
    // minimum size is the one drawn.
    if (wrap_ == TextWrap::None && overrun_ == TextOverrun::None && h_align_ == TextAlign::Left)
        width = 0;
    FontRef f = theme_font();
    if (!f) {
        layout_ = TextLayout{};
        // An empty layout is returned but not marked valid, so a font that turns up later leads to
        // a real one.
        drop_layout();
        return layout_;
    }
    TextLayoutOptions o = options(width);
    // The font pointer alone is not enough: the same font object under a new library generation
    // must also be laid out again.
    LayoutKey key{width, f.get(), f->library().generation(), o.size};
    if (!layout_valid_ || !(key == layout_key_)) {
        layout_ = layout_text(*f, displayed_text(), o);
        layout_key_ = key;
        layout_valid_ = true;
    }
    return layout_;
}

// A wrapping label reports the height of a single line here, because its real height needs a width
// and comes from `height_for_width`. Sizes are rounded up so that a fractional text width still
// fits in the result.
Vec2 Label::content_minimum_size() {
    FontRef f = theme_font();
    if (!f)
        return {};
    int size = theme_font_size();
    float line = f->height(size);
    // A label that clips or trims can be narrower than its text, so it asks for no width at all.
    bool trims = clip_ || overrun_ != TextOverrun::None;
    if (wrap_ != TextWrap::None) {
        // Only plain word wrapping has to keep a whole word on a line; the other wrap modes ask
        // for no width.
        float w = (trims || wrap_ != TextWrap::Word) ? 0 : widest_word(*f, displayed_text(), size);
        return {std::ceil(w), std::ceil(line)};
    }
    const TextLayout &l = layout_at(0);
    // Text without lines still takes one line of height, so clearing a label does not collapse it.
    float h = l.lines.empty() ? line : l.height;
    return {trims ? 0.0f : std::ceil(l.width), std::ceil(h)};
}

float Label::height_for_width(float width) {
    FontRef f = theme_font();
    if (!f)
        return 0;
    const TextLayout &l = layout_at(width);
    float line = f->height(theme_font_size());
    return std::ceil(l.lines.empty() ? line : std::max(line, l.height));
}

int Label::line_count() {
    // Without wrapping the count does not depend on the width, so the width used for the minimum
    // size is asked for and that layout can be reused.
    return layout_at(wrap_ == TextWrap::None ? 0 : size().x).line_count;
}

void Label::notification(Notice notice) {
    Control::notification(notice);
    // Only widgets that translate are measured again; the source text is unchanged, so
    // `text_changed` stays silent.
    if (notice == Notice::LanguageChanged && translates(*this))
        content_changed();
}

void Label::draw(Canvas &canvas) {
    UiContext *u = ui();
    FontRef f = theme_font();
    if (!u || !u->text() || !f)
        return;
    const TextLayout &l = layout_at(size().x);
    float y = 0;
    // Floored to keep the text on a whole pixel: a layout 31 high in a label 100 high gives 34.5
    // and starts at 34. A layout taller than the label gives a negative start and sticks out at
    // both ends.
    if (v_align_ == TextVAlign::Center)
        y = std::floor((size().y - l.height) / 2);
    else if (v_align_ == TextVAlign::Bottom)
        y = size().y - l.height;
    // Must be matched by the pop below under the same condition, or the clip would spill over into
    // whatever is drawn next.
    if (clip_)
        canvas.push_clip(Rect2(Vec2(), size()));
    u->text()->draw_layout(canvas, l, Vec2(0, y), theme_font_size(),
                           paint_for(*this, theme_color("font_color")));
    if (clip_)
        canvas.pop_clip();
}

const char *button_state_style(ButtonState s) {
    switch (s) {
    case ButtonState::Normal:
        return "normal";
    case ButtonState::Hover:
        return "hover";
    case ButtonState::Pressed:
        return "pressed";
    case ButtonState::HoverPressed:
        return "hover_pressed";
    case ButtonState::Disabled:
        return "disabled";
    }
    return "normal";
}

Button::Button(std::string name, std::string text) : Control(std::move(name)) {
    text_ = std::move(text);
}

void Button::content_changed() {
    update_minimum_size();
    queue_redraw();
}

void Button::set_icon(TextureRef icon) {
    icon_ = std::move(icon);
    content_changed();
}

void Button::set_disabled(bool disabled) {
    // Only an actual change clears the press. It does so without `press_ended` or
    // `press_cancelled`, and the later pointer release finds no press and does nothing.
    if (redraw_on_change(disabled_, disabled))
        pressing_ = false; // a press in progress ends quietly
}

// The one place that changes the toggle state. Setting the state it already has emits nothing, and
// `notify` lets callers change it silently.
void Button::set_on(bool on, bool notify) {
    if (redraw_on_change(on_, on) && notify)
        toggled.emit(on_);
}

void Button::set_pressed(bool on) {
    set_on(on, true);
}
void Button::set_pressed_no_signal(bool on) {
    set_on(on, false);
}

// Disabled outranks everything, then comes a held press or a toggle that is on, then hovering. A
// state set on a button that is not in toggle mode is kept but does not show here.
ButtonState Button::draw_state() const {
    if (disabled_)
        return ButtonState::Disabled;
    if (pressing_ || (toggle_ && on_))
        return hovered_ ? ButtonState::HoverPressed : ButtonState::Pressed;
    return hovered_ ? ButtonState::Hover : ButtonState::Normal;
}

// Can still return null when the theme has no "normal" box either, so callers check the result.
StyleBoxRef Button::state_style(ButtonState s) const {
    if (StyleBoxRef b = theme_stylebox(button_state_style(s)))
        return b;
    if (s == ButtonState::HoverPressed)
        if (StyleBoxRef b = theme_stylebox("pressed"))
            return b;
    return theme_stylebox("normal");
}

Color Button::state_font_color(ButtonState s) const {
    Color base = theme_color("font_color");
    switch (s) {
    case ButtonState::Normal:
        return base;
    case ButtonState::Hover:
        return theme_color("font_hover_color", base);
    case ButtonState::Pressed:
        return theme_color("font_pressed_color", base);
    case ButtonState::HoverPressed:
        // Falls back in steps: the state's own colour, then the pressed colour, then the plain
        // font colour.
        return theme_color("font_hover_pressed_color", theme_color("font_pressed_color", base));
    case ButtonState::Disabled:
        return theme_color("font_disabled_color", base);
    }
    return base;
}

void Button::press() {
    // A second press during a running one is ignored, so `press_started` is not sent twice for the
    // same press.
    if (disabled_ || pressing_)
        return;
    pressing_ = true;
    queue_redraw();
    press_started.emit();
}

// Sends `press_ended`, then `toggled` for a toggle button, then `pressed`. Letting go outside the
// button sends only the first and leaves the toggle state alone.
void Button::release(bool over) {
    if (disabled_ || !pressing_)
        return;
    // Cleared before any signal, so a handler that calls `release` or `cancel` again returns at
    // once instead of ending the press twice.
    pressing_ = false;
    queue_redraw();
    // A handler may free the button; nothing more is sent then.
    NodeRef self(this);
    press_ended.emit();
    if (!over || !self)
        return;
    if (toggle_) {
        set_on(!on_, true);
        // Checked again because the `toggled` handlers may have freed the button too, and
        // `pressed` is a member of it.
        if (!self)
            return;
    }
    pressed.emit();
}

void Button::cancel() {
    if (disabled_ || !pressing_)
        return;
    pressing_ = false;
    queue_redraw();
    // Guards the second signal: a `press_ended` handler may free the button, and `press_cancelled`
    // would then be read from a dead object.
    NodeRef self(this);
    press_ended.emit();
    if (self)
        press_cancelled.emit();
}

bool Button::input_event(const InputEvent &e) {
    // Hovering pointers and other kinds of input are left unhandled.
    if (e.kind != InputKind::Pointer || e.hover)
        return false;
    switch (e.phase) {
    case PointerPhase::Down:
        press();
        break;
    case PointerPhase::Up:
        // The release point decides whether this counts as a click, not the path in between:
        // dragging out and back in still fires `pressed`.
        release(has_point(e.local));
        break;
    case PointerPhase::Cancel:
        cancel();
        break;
    case PointerPhase::Move:
        break;
    }
    return true;
}

// The size the icon is drawn at, shared by measuring and drawing. A missing or empty texture gives
// zero, which also removes the gap beside it.
Vec2 Button::icon_size() const {
    if (!icon_ || icon_->width() <= 0 || icon_->height() <= 0)
        return {};
    Vec2 s = icon_->size();
    int cap = theme_constant("icon_max_width");
    // Scales the height with the width to keep the aspect: a 64 by 32 icon under a cap of 48
    // becomes 48 by 24. Smaller icons are not enlarged.
    if (cap > 0 && s.x > float(cap))
        s = Vec2(float(cap), std::round(s.y * float(cap) / s.x));
    return s;
}

Vec2 Button::content_minimum_size() {
    Vec2 frame;
    // Takes the largest frame over all five states, so hovering or pressing does not change the
    // button's size even when the boxes differ.
    for (ButtonState s : {ButtonState::Normal, ButtonState::Hover, ButtonState::Pressed,
                          ButtonState::HoverPressed, ButtonState::Disabled})
        if (StyleBoxRef b = state_style(s))
            frame = Vec2(std::max(frame.x, b->minimum_size().x), std::max(frame.y, b->minimum_size().y));
    Vec2 ic = icon_size();
    std::string shown = shown_text(*this);
    Vec2 text;
    if (FontRef f = theme_font(); f && !shown.empty()) {
        int size = theme_font_size();
        text = Vec2(std::ceil(f->string_width(shown, size)), std::ceil(f->height(size)));
    }
    // The gap counts only between an icon and a text that are both there. An icon 16 wide, a gap
    // of 4 and a text 40 wide need 60.
    float gap = (ic.x > 0 && text.x > 0) ? float(theme_constant("h_separation")) : 0;
    return frame + Vec2(ic.x + gap + text.x, std::max(ic.y, text.y));
}

Rect2 Button::content_rect() const {
    StyleBoxRef s = state_style(draw_state());
    Rect2 r(Vec2(), size());
    return s ? s->content_rect(r) : r;
}

// Lays icon and text out as one row inside `area`, aligned by their joint width. `CheckBox` passes
// a narrower area to leave room for its tick box.
void Button::draw_label(Canvas &canvas, const Rect2 &area, Color color) {
    Vec2 ic = icon_size();
    std::string shown = shown_text(*this);
    FontRef f = theme_font();
    int size = theme_font_size();
    float tw = (f && !shown.empty()) ? f->string_width(shown, size) : 0;
    float gap = (ic.x > 0 && tw > 0) ? float(theme_constant("h_separation")) : 0;
    float total = ic.x + gap + tw;
    float x = area.left();
    // In an area 100 wide a row of 60 starts 20 in. A row wider than the area gives a negative
    // offset and overflows on both sides.
    if (align_ == TextAlign::Center)
        x += std::floor((area.size.x - total) / 2);
    else if (align_ == TextAlign::Right)
        x += area.size.x - total;
    if (ic.x > 0) {
        Rect2 dest(x, area.top() + std::floor((area.size.y - ic.y) / 2), ic.x, ic.y);
        canvas.draw_texture_rect(icon_, dest, disabled_ ? Color(1, 1, 1, 0.5f) : WHITE);
        x += ic.x + gap;
    }
    UiContext *u = ui();
    // A positive text width already implies a font, so `f` needs no further check here.
    if (tw > 0 && u && u->text()) {
        float th = f->height(size);
        // Text is placed by its baseline, so the ascent is added to the top of the centred line.
        // With an area 30 high, a line height of 20 and an ascent of 15, the baseline lies 5 + 15
        // = 20 below the area's top.
        Vec2 baseline(x, area.top() + std::floor((area.size.y - th) / 2) + f->ascent(size));
        u->text()->draw_text(canvas, *f, shown, baseline, size, paint_for(*this, color));
    }
}

void Button::draw(Canvas &canvas) {
    ButtonState s = draw_state();
    Rect2 r(Vec2(), size());
    if (StyleBoxRef b = state_style(s))
        b->draw(canvas, r);
    // Drawn over the state's box but under the label, and in addition to the state rather than
    // instead of it.
    if (focused_)
        if (StyleBoxRef b = theme_stylebox("focus"))
            b->draw(canvas, r);
    draw_label(canvas, content_rect(), state_font_color(s));
}

void Button::notification(Notice notice) {
    Control::notification(notice);
    if (notice == Notice::LanguageChanged && translates(*this))
        content_changed();
}

CheckBox::CheckBox(std::string name, std::string text) : Button(std::move(name), std::move(text)) {
    // Toggle mode is what makes the base class flip the state on release and draw it as pressed.
    set_toggle_mode(true);
    set_alignment(TextAlign::Left);
}

// Adds the tick box to the left of what a plain button needs; the height grows only if the box is
// taller.
Vec2 CheckBox::content_minimum_size() {
    Vec2 m = Button::content_minimum_size();
    float box = float(theme_constant("check_size", 24));
    float gap = text().empty() ? 0 : float(theme_constant("h_separation"));
    return {m.x + box + gap, std::max(m.y, box)};
}

void CheckBox::draw(Canvas &canvas) {
    ButtonState s = draw_state();
    Rect2 r(Vec2(), size());
    if (StyleBoxRef b = state_style(s))
        b->draw(canvas, r);
    Rect2 area = content_rect();
    float box = float(theme_constant("check_size", 24));
    Rect2 tick_box(area.left(), area.top() + std::floor((area.size.y - box) / 2), box, box);
    if (StyleBoxRef b = theme_stylebox("box"))
        b->draw(canvas, tick_box);
    if (is_pressed()) {
        Color c = theme_color("check_color", WHITE);
        if (disabled())
            c = c.with_alpha(c.a * 0.5f);
        Vec2 p = tick_box.position;
        // The tick's three corners as shares of the box, so it scales with "check_size". For a box
        // of 24 they are about (5, 12), (10, 17) and (19, 7), drawn 3 wide.
        Vec2 pts[] = {p + Vec2(box * 0.22f, box * 0.52f), p + Vec2(box * 0.42f, box * 0.72f),
                      p + Vec2(box * 0.78f, box * 0.28f)};
        canvas.draw_polyline(pts, c, std::max(2.0f, box / 8));
    }
    float gap = float(theme_constant("h_separation"));
    // The width stops at zero when the tick box and gap use up the whole content rect.
    Rect2 text_area(tick_box.right() + gap, area.top(), std::max(0.0f, area.right() - tick_box.right() - gap),
                    area.size.y);
    draw_label(canvas, text_area, state_font_color(s));
}

// Starts from the whole source over the whole rect, and each mode changes only the side it needs:
// the keeping and fitting modes move `dest`, the covering mode cuts `source`.
PicturePlacement place_picture(StretchMode mode, Vec2 size, const Rect2 &source) {
    Vec2 tex = source.size;
    PicturePlacement p{Rect2(Vec2(), size), source};
    // An empty source has no aspect, and the divisions below would be by zero.
    if (tex.x <= 0 || tex.y <= 0)
        return p;
    switch (mode) {
    case StretchMode::Scale:
    case StretchMode::Tile:
        break;
    case StretchMode::Keep:
        p.dest = Rect2(Vec2(), tex);
        break;
    case StretchMode::KeepCentered:
        p.dest = Rect2(((size - tex) * 0.5f).floor(), tex);
        break;
    case StretchMode::KeepAspect:
    case StretchMode::KeepAspectCentered: {
        // The smaller scale makes both sides fit. A 50 by 50 picture in a 200 by 100 rect has
        // scales 4 and 2, so it is drawn 100 by 100, at x = 50 when centred.
        float s = std::min(size.x / tex.x, size.y / tex.y);
        Vec2 d = tex * s;
        Vec2 at = mode == StretchMode::KeepAspectCentered ? (size - d) * 0.5f : Vec2();
        p.dest = Rect2(at, d);
        break;
    }
    case StretchMode::KeepAspectCovered: {
        // The larger scale leaves no side uncovered. The same 50 by 50 picture in 200 by 100 takes
        // scale 4, so 50 by 25 texels show, starting 12.5 down in the source.
        float s = std::max(size.x / tex.x, size.y / tex.y);
        // A rect without area gives scale 0, which must not reach the division below.
        if (s <= 0)
            break;
        Vec2 shown = size / s;
        p.source = Rect2(source.position + (tex - shown) * 0.5f, shown);
        break;
    }
    }
    return p;
}

void TextureRect::set_texture(TextureRef texture) {
    texture_ = std::move(texture);
    update_minimum_size();
    queue_redraw();
}

void TextureRect::set_region(const Rect2 &region) {
    region_ = region;
    update_minimum_size();
    queue_redraw();
}

void TextureRect::set_flip(bool h, bool v) {
    flip_h_ = h;
    flip_v_ = v;
    queue_redraw();
}

void TextureRect::set_ignore_texture_size(bool ignore) {
    ignore_size_ = ignore;
    update_minimum_size();
}

Rect2 TextureRect::source() const {
    if (!texture_)
        return {};
    return region_.empty() ? Rect2(Vec2(), texture_->size()) : region_;
}

Vec2 TextureRect::content_minimum_size() {
    return ignore_size_ ? Vec2() : source().size;
}

void TextureRect::draw(Canvas &canvas) {
    if (!texture_)
        return;
    PicturePlacement p = place_picture(mode_, size(), source());
    Rect2 dest = p.dest;
    // A flip is passed on as a negative size starting from the opposite edge: a picture from 0 to
    // 100 becomes one at 100 with width -100. It covers the same pixels, mirrored.
    if (flip_h_)
        dest = Rect2(dest.right(), dest.top(), -dest.size.x, dest.size.y);
    if (flip_v_)
        dest = Rect2(dest.left(), dest.bottom(), dest.size.x, -dest.size.y);
    canvas.draw_texture_region(texture_, dest, p.source, color_, mode_ == StretchMode::Tile);
}

void NinePatchRect::draw(Canvas &canvas) {
    if (!texture)
        return;
    canvas.draw_nine_slice(texture, Rect2(Vec2(), size()), region, to_margins(patch_margins), horizontal,
                           vertical, draw_center, color);
}

void ColorRect::draw(Canvas &canvas) {
    canvas.draw_rect(Rect2(Vec2(), size()), color_);
}

// Ignores the whole call if any number is not finite. A maximum below the minimum is raised to it,
// and a negative step becomes 0, which means no snapping. The current value is fitted into the new
// range without `value_changed`.
void Range::set_range(double min, double max, double step) {
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step))
        return;
    min_ = min;
    max_ = std::max(min, max);
    step_ = std::max(0.0, step);
    value_ = snapped(value_);
    queue_redraw();
}

// Steps are counted from the minimum, not from zero. The clamp comes last, so both ends stay
// reachable even off the grid: with 0 to 10 in steps of 4, 9 becomes 8, while 10 rounds to 12 and
// is clamped back to 10.
double Range::snapped(double v) const {
    // Falls back to the current value, so `set_value` sees no change and emits nothing.
    if (!std::isfinite(v))
        return value_;
    if (step_ > 0)
        v = min_ + std::round((v - min_) / step_) * step_;
    return std::clamp(v, min_, max_);
}

void Range::set_value(double v) {
    double s = snapped(v);
    // Compares the snapped value, so small moves within one step stay silent.
    if (s == value_)
        return;
    value_ = s;
    queue_redraw();
    value_changed.emit(value_);
}

void Range::set_value_no_signal(double v) {
    value_ = snapped(v);
    queue_redraw();
}

double Range::ratio() const {
    // An empty range reports 0 instead of dividing by zero.
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0;
}

Vec2 ProgressBar::content_minimum_size() {
    Vec2 m;
    for (const char *name : {"background", "fill"})
        if (StyleBoxRef s = theme_stylebox(name))
            m = Vec2(std::max(m.x, s->minimum_size().x), std::max(m.y, s->minimum_size().y));
    return m;
}

void ProgressBar::draw(Canvas &canvas) {
    Rect2 r(Vec2(), size());
    if (StyleBoxRef bg = theme_stylebox("background"))
        bg->draw(canvas, r);
    float w = std::round(float(ratio()) * r.size.x);
    if (w <= 0)
        return;
    // The fill is not drawn narrower than its style's minimum: at ratio 0.01 a bar 200 wide would
    // fill 2, but a style that needs 8 gets 8. At zero nothing is drawn.
    if (StyleBoxRef fill = theme_stylebox("fill"))
        fill->draw(canvas, Rect2(0, 0, std::max(w, fill->minimum_size().x), r.size.y));
}

float HSlider::grabber_x() const {
    float g = float(theme_constant("grabber_size", 24));
    // The grabber's centre travels from half its size to half its size before the right end, so it
    // stays inside the control. With a grabber of 24 and a width of 124, ratio 0.5 gives 12 + 50 =
    // 62.
    return g / 2 + float(ratio()) * std::max(0.0f, size().x - g);
}

// The inverse of `grabber_x`, so both must use the same grabber size: at width 124, x = 62 gives
// (62 - 12) / 100 = 0.5. Points past the ends are clamped, and `set_value` then snaps, so the
// grabber may settle beside the pointer.
void HSlider::set_value_at(float x) {
    float g = float(theme_constant("grabber_size", 24));
    float track = size().x - g;
    // A control no wider than its grabber has no track to divide by and yields the minimum value.
    double share = track > 0 ? std::clamp((x - g / 2) / track, 0.0f, 1.0f) : 0.0;
    set_value(min_value() + share * (max_value() - min_value()));
}

bool HSlider::input_event(const InputEvent &e) {
    if (e.kind != InputKind::Pointer || e.hover)
        return false;
    // Down and Move act alike, so a press jumps straight to the point and a drag follows it.
    // Release and cancel leave the last value in place.
    if (e.phase == PointerPhase::Down || e.phase == PointerPhase::Move)
        set_value_at(e.local.x);
    return true;
}

Vec2 HSlider::content_minimum_size() {
    float g = float(theme_constant("grabber_size", 24));
    float track = 0;
    if (StyleBoxRef s = theme_stylebox("slider"))
        track = s->minimum_size().y;
    return {g * 2, std::max(g, track)};
}

void HSlider::draw(Canvas &canvas) {
    float g = float(theme_constant("grabber_size", 24));
    StyleBoxRef track = theme_stylebox("slider");
    float th = std::max(4.0f, track ? track->minimum_size().y : 4.0f);
    Rect2 bar(0, std::floor((size().y - th) / 2), size().x, th);
    if (track)
        track->draw(canvas, bar);
    float gx = grabber_x();
    if (StyleBoxRef area = theme_stylebox("grabber_area"))
        area->draw(canvas, Rect2(bar.left(), bar.top(), gx, bar.size.y));
    canvas.draw_circle(Vec2(gx, size().y / 2), g / 2, theme_color("grabber_color", WHITE));
}

Vec2 Separator::content_minimum_size() {
    float s = float(theme_constant("separation", 4));
    // Only the thickness is asked for; the length is left to whatever sizes the control.
    return vertical_ ? Vec2(s, 0) : Vec2(0, s);
}

void Separator::draw(Canvas &canvas) {
    if (StyleBoxRef s = theme_stylebox("separator"))
        s->draw(canvas, Rect2(Vec2(), size()));
}
