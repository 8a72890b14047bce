#pragma once
// The keyboard lift: attached to one text field of a window, it raises the host's whole window layer
// while that field has the focus, just far enough that the window's bottom edge stands `GAP` above
// the on-screen keyboard, never so far that its top leaves `TOP_MIN` from the top of the view, and
// lowers it again when the focus goes, the keyboard hides or the field goes away. The layer moves
// only when the wanted lift changes. Every window with a text field attaches one to it.

#include "engine/node.h"

class ScreenHost;
class TextField;

namespace keyboard_lift {

inline constexpr const char *NAME = "KeyboardLift";
inline constexpr float GAP = 12.0f;
inline constexpr float TOP_MIN = 8.0f;

// The keyboard's height in view units from its height in screen pixels.
float keyboard_view(int keyboard_px, float view_height, int window_px_height);
// How far the layer must stand raised for a keyboard `kb` high in a view `view_height` high, with the
// window frame's edges as they stand unlifted; 0 when the keyboard is hidden.
float wanted(float kb, float view_height, float frame_top, float frame_bottom);

class Lift : public Node {
public:
    Lift(ScreenHost &host, TextField &field);
    float lifted() const { return lifted_; }

protected:
    void process(double dt) override;
    void notification(Notice notice) override;

private:
    NodeRef host_;
    NodeRef field_;
    float lifted_ = 0.0f;
};

// Makes the field's lift as its child, so it lives exactly as long as the field; returns it.
Lift &attach(ScreenHost &host, TextField &field);

} // namespace keyboard_lift
