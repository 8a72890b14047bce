/*
 * Separates taps from drags on a button and finds the modal lying over a node. Presses reach
 * begin() and end() through the press signals, while pointer events, hiding and leaving the tree
 * can close a gesture as well. The active_ flag lets these paths overlap without a second report.
 */
#include "ui/scroll_tap_button.h"

#include "engine/input.h"
#include "ui/host_modals.h"
#include "ui/screen_host.h"

#include <cmath>

ScrollTapButton::ScrollTapButton(std::string name, std::string text)
    : Button(std::move(name), std::move(text)) {
    press_started.connect([this] { begin(); });
    press_ended.connect([this] { end(); });
    visibility_changed.connect([this] {
        if (!is_visible())
            taken_away();
    });
}

void ScrollTapButton::taken_away() {
    if (!active_)
        return;
    // Cancelling may already reach end() through press_ended; the call after it covers the case
    // where it does not, and active_ keeps the report single.
    cancel();
    end();
}

void ScrollTapButton::begin() {
    // Reset ahead of the guard, so a new press never inherits the hold or drag of the last one,
    // even if that gesture is still open.
    hold_used = false;
    dragged_ = false;
    if (active_)
        return;
    active_ = true;
    gesture_feedback.emit(true);
}

void ScrollTapButton::end() {
    if (!active_)
        return;
    active_ = false;
    gesture_feedback.emit(false);
}

bool ScrollTapButton::input_event(const InputEvent &e) {
    if (e.kind != InputKind::Pointer || e.hover)
        return Button::input_event(e);
    switch (e.phase) {
    case PointerPhase::Move: {
        // A press that travels as far as a list's drag claim is a drag, with or without a list.
        const Vec2 moved = e.pixels - e.press_pixels;
        const float claim = InputRouter::DRAG_CLAIM_PIXELS;
        // Travel is compared per axis, not along the diagonal: with a claim of 10, a move of (8,
        // 8) stays a tap and (10, 0) is a drag. Once dragged_ is set, further moves do not cancel
        // again.
        if (pressing() && !dragged_ && (std::abs(moved.x) >= claim || std::abs(moved.y) >= claim)) {
            dragged_ = true;
            cancel();
        }
        return true;
    }
    case PointerPhase::Up:
        if (pressing() && hold_used) {
            // The hold took this press: it ends without a tap.
            release(false);
            end();
            return true;
        }
        Button::input_event(e);
        end();
        return true;
    case PointerPhase::Cancel:
        Button::input_event(e);
        end();
        return true;
    case PointerPhase::Down:
        return Button::input_event(e);
    }
    return true;
}

void ScrollTapButton::notification(Notice notice) {
    Button::notification(notice);
    if (notice == Notice::Exiting)
        taken_away();
}

namespace scroll_tap_button {

bool active_gesture(ScrollContainer *scroller) {
    return scroller && scroller->active_gesture();
}

namespace {

// A visible "AdventureNodeDetails" panel under `root`, or null.
Control *detail_panel(Node &root) {
    auto *panel = dynamic_cast<Control *>(root.find(NODE_DETAIL_PANEL));
    return panel && panel->is_visible_in_tree() ? panel : nullptr;
}

} // namespace

Control *modal_for(const Node &node) {
    ScreenHost *host = nullptr;
    // The search starts at the node itself, so passing the host works too.
    for (const Node *n = &node; n && !host; n = n->parent())
        host = dynamic_cast<ScreenHost *>(const_cast<Node *>(n));
    if (!host)
        return nullptr;
    Control *top = nullptr;
    // A visible overlay window wins outright; the drawing layers of the host's children are not
    // compared with it.
    if (Control *window = host->modals().overlay(); window && window->is_visible_in_tree()) {
        top = window;
    } else {
        for (Node *child : host->children()) {
            auto *c = dynamic_cast<Control *>(child);
            if (!c || !c->is_visible_in_tree() || c->mouse_filter() != MouseFilter::Stop ||
                c->z_index() < MODAL_LAYER_MIN || c->queued_for_freeing())
                continue;
            // On equal layers the later child wins: with layers 80, 90 and 90 the third is taken.
            if (!top || c->z_index() >= top->z_index())
                top = c;
        }
    }
    if (!top)
        return nullptr;
    if (Control *panel = detail_panel(*top))
        return panel;
    return top;
}

} // namespace scroll_tap_button
