#pragma once
// Taps inside scrolling lists. `ScrollTapButton` is a button that tells a tap from a drag: it
// reports the start and the end of a press through `gesture_feedback`, a press that moves
// `InputRouter::DRAG_CLAIM_PIXELS` screen pixels is a drag (the list scrolls, the button does not
// fire), and a tap fires `pressed` unless `hold_used` was set during the press (a hold behaviour
// took it). A disabled one only lets the list scroll and reports nothing.
//
// Also what the touch adapters ask of a scroll area and of the screen: whether a control still owns
// a drag on an area, and which modal lies on top of a node.

#include "base/signal.h"
#include "engine/containers.h"
#include "engine/widgets.h"

#include <string>

class ScrollTapButton : public Button {
public:
    explicit ScrollTapButton(std::string name = "ScrollTapButton", std::string text = "");

    // True when a press starts on the enabled button; false when it ends, is cancelled, turns into
    // a drag or is taken away (the button hidden, disabled or leaving the tree). Once per press each.
    Signal<bool> gesture_feedback;
    // Set by a behaviour that used the press (a hold card): its release is no tap.
    bool hold_used = false;
    // Between the two feedbacks.
    bool gesture_active() const { return active_; }

protected:
    bool input_event(const InputEvent &e) override;
    void notification(Notice notice) override;

private:
    void begin();
    void end();
    // The press ends without a tap (hidden or leaving the tree mid-press).
    void taken_away();
    bool active_ = false;
    bool dragged_ = false;
};

namespace scroll_tap_button {
// True while a control still owns a drag gesture on the scroll area; a stale owner is cleared and
// gives false. False for no area.
bool active_gesture(ScrollContainer *scroller);
// The modal on top of the game screen above `node`, or null: the screen's open window when it is
// visible; else the visible child of the screen that stops input with the highest drawing layer of
// 80 or more; in either case an open adventure node detail panel inside it, when there is one.
Control *modal_for(const Node &node);
inline constexpr int MODAL_LAYER_MIN = 80;
inline constexpr const char *NODE_DETAIL_PANEL = "AdventureNodeDetails";
} // namespace scroll_tap_button
