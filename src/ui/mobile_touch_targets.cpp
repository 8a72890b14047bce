/*
 * Raises a control's minimum size through a helper node that sits among its children, and
 * recomputes it from the remembered own minimum each time.
 */
#include "ui/mobile_touch_targets.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace mobile_touch_targets {

Control *MobileTouchTarget::control() const {
    return dynamic_cast<Control *>(parent());
}

Vec2 MobileTouchTarget::target() const {
    Control *c = control();
    if (!c)
        return {};
    if (physical.x <= 0 && physical.y <= 0)
        return {DEFAULT_SIDE, DEFAULT_SIDE};
    // Dividing by the scale turns screen pixels into the control's units: 48 pixels at scale 0.5
    // ask for 96.
    const Vec2 scale = c->screen_scale();
    return {physical.x > 0 ? std::ceil(physical.x / scale.x) : 0.0f,
            physical.y > 0 ? std::ceil(physical.y / scale.y) : 0.0f};
}

void MobileTouchTarget::apply() {
    Control *c = control();
    if (!c)
        return;
    // Someone set another minimum since: that is the control's own now.
    if (c->custom_minimum_size() != applied_)
        own_min = c->custom_minimum_size();
    const Vec2 want = target();
    // Built from the control's own minimum, not from the last result, so the size can shrink
    // again: with 30 of its own, a wish of 96 gives 96 and a later wish of 40 gives 40.
    applied_ = {std::max(own_min.x, want.x), std::max(own_min.y, want.y)};
    c->set_custom_minimum_size(applied_);
}

void MobileTouchTarget::notification(Notice notice) {
    if (notice == Notice::ViewResized || notice == Notice::Enter)
        apply();
}

MobileTouchTarget &fit(Control &control, Vec2 physical) {
    auto *t = dynamic_cast<MobileTouchTarget *>(control.find_child(NODE_NAME));
    if (!t) {
        // Set up before it enters the tree, where it applies itself.
        auto made = std::make_unique<MobileTouchTarget>();
        made->own_min = control.custom_minimum_size();
        made->physical = physical;
        t = control.add(std::move(made));
    }
    // A node that already existed takes the new size here.
    t->physical = physical;
    t->apply();
    return *t;
}

} // namespace mobile_touch_targets
