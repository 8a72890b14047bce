#pragma once
// Touch targets of a physical size. `fit` keeps a control at least as large on screen as a finger
// needs: its child "MobileTouchTarget" remembers the control's own minimum and raises the minimum
// to the physical size divided by the control's scale on screen (`Control::screen_scale`), again
// whenever the view is resized or the control enters a tree. Without a physical size the target is
// 48 by 48 logical units.

#include "engine/control.h"

#include <string_view>

namespace mobile_touch_targets {

inline constexpr std::string_view NODE_NAME = "MobileTouchTarget";
inline constexpr float DEFAULT_SIDE = 48;
// A fingertip on the screen, in pixels: the least side of anything a player taps.
inline constexpr float FINGER_PIXELS = 48;
inline constexpr Vec2 FINGER = {FINGER_PIXELS, FINGER_PIXELS};

class MobileTouchTarget;
// Adds the control's target, or updates its physical size. Returns it.
MobileTouchTarget &fit(Control &control, Vec2 physical = {});

class MobileTouchTarget : public Node {
public:
    MobileTouchTarget() : Node(std::string(NODE_NAME)) {}
    // Screen pixels on each axis; 0 on both: `DEFAULT_SIDE` logical units; 0 on one axis leaves it.
    Vec2 physical;
    // The control's own minimum before the target raised it.
    Vec2 own_min;
    // Sets the control's minimum now.
    void apply();
    // The minimum the target asks at the control's present scale.
    Vec2 target() const;

protected:
    void notification(Notice notice) override;

private:
    Control *control() const;
    Vec2 applied_{-1, -1}; // the minimum this target last set
};

} // namespace mobile_touch_targets
