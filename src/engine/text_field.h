#pragma once
// A one-line text field: text, a placeholder shown while it is empty, a maximum length in code
// points, an editable switch, a caret and the keyboard focus. It takes the focus when a tap ends
// on it, and while it has the focus SDL's text input runs (on a phone, the on-screen keyboard).
// Typed text and keys come through the input router (input.h); code changing the text says so
// through the same signal as typing does.

#include "engine/control.h"

#include <string>
#include <string_view>

class TextField : public Control {
public:
    explicit TextField(std::string name = "TextField");
    ~TextField() override;
    std::string_view theme_kind() const override { return "TextField"; }

    // Text is cut to the maximum length (whole code points); every change emits `text_changed`.
    void set_text(std::string text);
    const std::string &text() const { return text_; }
    void set_placeholder(std::string text);
    const std::string &placeholder() const { return placeholder_; }
    // In code points; 0 for no limit. Text already longer is cut.
    void set_max_length(int code_points);
    int max_length() const { return max_length_; }
    // A field that is not editable keeps its text and never takes the focus.
    void set_editable(bool editable);
    bool editable() const { return editable_; }

    // The caret, in code points from the start.
    int caret() const { return caret_; }
    void set_caret(int position);
    // Inserts at the caret as much of `text` as the maximum length allows (line breaks and other
    // control characters are dropped); true when anything was inserted.
    bool insert_text(std::string_view text);
    void delete_before_caret();
    void delete_after_caret();
    // Emits `text_submitted` with the current text.
    void submit();

    // The focus, through the tree's input router.
    void grab_focus();
    void release_focus();
    bool has_focus() const { return focused_; }

    Signal<const std::string &> text_changed;
    Signal<const std::string &> text_submitted;
    Signal<bool> focus_changed;

protected:
    bool input_event(const InputEvent &e) override;
    void notification(Notice notice) override;
    void draw(Canvas &canvas) override;
    Vec2 content_minimum_size() override;

private:
    void set_focused(bool on);
    void change(std::string text, int caret);
    size_t byte_at(int code_point) const;

    std::string text_;
    std::string placeholder_;
    int length_ = 0; // code points of `text_`
    int max_length_ = 0;
    bool editable_ = true;
    int caret_ = 0;
    bool focused_ = false;
    ScopedConnection focus_link_;
};

// The on-screen keyboard's height in screen pixels, 0 when it is hidden (always on the desktop;
// tests set it on the tree's input router).
int keyboard_px(const Tree *tree);
