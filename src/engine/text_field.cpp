/*
 * Holds one line of UTF-8 text with a caret, edits them from input events or calls, and draws
 * them. Positions and lengths count code points, and `byte_at` converts them before the string is
 * cut. Every edit builds a whole new string and passes it to `change`, the one place that replaces
 * the text, refreshes the stored length and emits the signal. Focus takes a detour: the field asks
 * the input router, whose signal comes back to `set_focused`, where SDL's text input is switched.
 */
#include "engine/text_field.h"

#include "engine/input.h"
#include "engine/text_draw.h"
#include "engine/ui.h"
#include "engine/utf8.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// SDL's text input belongs to the video subsystem; a tree without an app has none to start.
void set_text_input(bool on) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

} // namespace

int keyboard_px(const Tree *tree) {
    InputRouter *router = InputRouter::of(tree);
    return router ? router->keyboard_px() : 0;
}

TextField::TextField(std::string name) : Control(std::move(name)) {}

TextField::~TextField() {
    // The connected lambda captures `this`, so the link is cut before the members go.
    focus_link_.disconnect();
}

// Walks from the start, so the cost grows with the position. In "aéb" code point 2 is byte 3, as é
// takes two bytes; a position past the end gives the string's size.
size_t TextField::byte_at(int code_point) const {
    size_t pos = 0;
    for (int i = 0; i < code_point && pos < text_.size(); ++i)
        utf8_next(text_, pos);
    return pos;
}

void TextField::change(std::string text, int caret) {
    caret_ = std::clamp(caret, 0, int(utf8_length(text)));
    // Equal text may still move the caret, but emits nothing, so a `text_changed` handler that
    // writes the same text back does not loop.
    if (text == text_) {
        queue_redraw();
        return;
    }
    text_ = std::move(text);
    length_ = int(utf8_length(text_));
    caret_ = std::min(caret_, length_);
    update_minimum_size();
    queue_redraw();
    // Comes last, when text, length and caret agree, because handlers may read or edit the field.
    text_changed.emit(text_);
}

void TextField::set_text(std::string text) {
    if (max_length_ > 0)
        text = truncate_chars(text, size_t(max_length_));
    // Must be worked out before `text` is moved away. The caret keeps its place unless the new
    // text is shorter: from 5 it goes to 3 for "abc".
    int caret = std::min(caret_, int(utf8_length(text)));
    change(std::move(text), caret);
}

void TextField::set_placeholder(std::string text) {
    placeholder_ = std::move(text);
    update_minimum_size();
    queue_redraw();
}

void TextField::set_max_length(int code_points) {
    max_length_ = std::max(0, code_points);
    // `set_text` does the cutting, so a lower limit also emits `text_changed`.
    if (max_length_ > 0 && length_ > max_length_)
        set_text(text_);
}

void TextField::set_editable(bool editable) {
    editable_ = editable;
    if (!editable_)
        release_focus();
    queue_redraw();
}

void TextField::set_caret(int position) {
    // Clamping here lets the arrow keys pass one less or one more without checking the ends.
    caret_ = std::clamp(position, 0, length_);
    queue_redraw();
}

bool TextField::insert_text(std::string_view text) {
    // Room is counted in code points, and dropped characters use none of it: with a limit of 10
    // and 8 present, "a\nbcd" inserts "ab".
    int room = max_length_ > 0 ? max_length_ - length_ : INT_MAX;
    std::string add;
    int added = 0;
    for (size_t pos = 0; pos < text.size() && added < room;) {
        char32_t cp = utf8_next(text, pos);
        // One line: no breaks, tabs or other control characters.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0x2028 || cp == 0x2029)
            continue;
        utf8_append(add, cp);
        ++added;
    }
    if (added == 0)
        return false;
    std::string next = text_;
    next.insert(byte_at(caret_), add);
    // The caret ends up behind the inserted part, counting only what was really added.
    change(std::move(next), caret_ + added);
    return true;
}

void TextField::delete_before_caret() {
    if (caret_ == 0)
        return;
    // Removes one whole code point, however many bytes it has. A letter with a separate combining
    // accent therefore takes two presses.
    size_t from = byte_at(caret_ - 1), to = byte_at(caret_);
    std::string next = text_;
    next.erase(from, to - from);
    change(std::move(next), caret_ - 1);
}

void TextField::delete_after_caret() {
    if (caret_ >= length_)
        return;
    size_t from = byte_at(caret_), to = byte_at(caret_ + 1);
    std::string next = text_;
    next.erase(from, to - from);
    change(std::move(next), caret_);
}

void TextField::submit() {
    text_submitted.emit(text_);
}

void TextField::grab_focus() {
    // A field that is read-only, hidden or outside a tree ignores the request.
    if (!editable_ || !inside_tree() || !is_visible_in_tree())
        return;
    if (InputRouter *router = InputRouter::of(tree()))
        router->grab_focus(this); // tells every field through `focus_changed`
    else
        set_focused(true);
}

void TextField::release_focus() {
    if (InputRouter *router = InputRouter::of(tree()))
        router->release_focus(this);
    // Covers a tree without a router; if the router's signal has already cleared the flag, this
    // does nothing.
    set_focused(false);
}

void TextField::set_focused(bool on) {
    // The router's signal reaches fields whose state does not change, so only real changes may
    // touch the keyboard or emit.
    if (on == focused_)
        return;
    focused_ = on;
    if (on) {
        set_text_input(true);
    } else {
        // Another field taking the focus keeps the keyboard up.
        InputRouter *router = InputRouter::of(tree());
        // The field gaining the focus may have started text input before this one hears of its
        // loss, and a stop here would undo that. This relies on the router already naming the new
        // owner.
        if (!router || !dynamic_cast<TextField *>(router->focus_owner()))
            set_text_input(false);
    }
    queue_redraw();
    focus_changed.emit(on);
}

bool TextField::input_event(const InputEvent &e) {
    switch (e.kind) {
    case InputKind::Pointer:
        if (e.hover)
            return false;
        // Only a release inside the field takes the focus, and the caret goes to the end. A tap on
        // a field already focused leaves the caret alone.
        if (e.phase == PointerPhase::Up && has_point(e.local) && editable_ && !focused_) {
            grab_focus();
            set_caret(length_);
        }
        return true;
    case InputKind::Text:
        if (!focused_ || !editable_)
            return false;
        // Counts as handled even when the field is full and nothing goes in.
        insert_text(e.text);
        return true;
    case InputKind::Key:
        if (!focused_ || !e.key_down)
            return false;
        switch (e.key) {
        case SDLK_BACKSPACE:
            delete_before_caret();
            return true;
        case SDLK_DELETE:
            delete_after_caret();
            return true;
        case SDLK_LEFT:
            set_caret(caret_ - 1);
            return true;
        case SDLK_RIGHT:
            set_caret(caret_ + 1);
            return true;
        case SDLK_HOME:
            set_caret(0);
            return true;
        case SDLK_END:
            set_caret(length_);
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Holding Enter submits once; the repeats are still consumed.
            if (!e.repeat)
                submit();
            return true;
        default:
            return false;
        }
    case InputKind::Wheel:
        return false;
    }
    return false;
}

void TextField::notification(Notice notice) {
    Control::notification(notice);
    switch (notice) {
    case Notice::Enter:
        if (InputRouter *router = InputRouter::of(tree()))
            focus_link_ =
                router->focus_changed.connect([this](Control *owner) { set_focused(owner == this); });
        break;
    case Notice::Exiting:
        // A field leaving the tree gives up the focus, so the router does not keep it as owner and
        // its listeners hear of the loss.
        release_focus();
        focus_link_.disconnect();
        break;
    default:
        break;
    }
}

// Reserves the height of one line, rounded up, whether or not there is text. Width comes from the
// frame alone, so long text never widens the field.
Vec2 TextField::content_minimum_size() {
    Vec2 frame;
    if (StyleBoxRef s = theme_stylebox("normal"))
        frame = s->minimum_size();
    float h = 0;
    if (FontRef f = theme_font())
        h = std::ceil(f->height(theme_font_size()));
    return frame + Vec2(0, h);
}

void TextField::draw(Canvas &canvas) {
    Rect2 r(Vec2(), size());
    StyleBoxRef style = theme_stylebox(focused_ ? "focus" : "normal");
    if (!style)
        style = theme_stylebox("normal");
    if (style)
        style->draw(canvas, r);
    Rect2 area = style ? style->content_rect(r) : r;
    FontRef f = theme_font();
    UiContext *u = ui();
    // Leaves before the clip is pushed, so each push has its pop.
    if (!f)
        return;
    int size = theme_font_size();
    float th = f->height(size);
    float top = area.top() + std::floor((area.size.y - th) / 2);
    canvas.push_clip(area);
    bool empty = text_.empty();
    const std::string &shown = empty ? placeholder_ : text_;
    if (!shown.empty() && u && u->text()) {
        TextPaint paint;
        paint.color = empty ? theme_color("font_placeholder_color", Color(1, 1, 1, 0.45f))
                            : theme_color("font_color", WHITE);
        // The colour chosen above is the fallback when the theme has none for read-only fields.
        if (!editable_)
            paint.color = theme_color("font_uneditable_color", paint.color);
        u->text()->draw_text(canvas, *f, shown, Vec2(area.left(), top + f->ascent(size)), size, paint);
    }
    if (focused_) {
        // Measures the real text, not the placeholder, so in an empty field the caret stands at
        // the left edge.
        float x = area.left() + f->string_width(std::string_view(text_).substr(0, byte_at(caret_)), size);
        canvas.draw_rect(Rect2(std::floor(x), top, 2, th), theme_color("caret_color", WHITE));
    }
    canvas.pop_clip();
}
