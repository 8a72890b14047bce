#pragma once
// Keeps reward and summon screens readable inside scaled-down containers: `apply(box)` gives every
// label, button, picture and skill icon under the box one `RewardReadability` child that raises
// its text size and minimum size to the physical minima (label text 14 sp, button text 16 sp,
// buttons 48 by 48 dp, pictures and skill icons 32 by 32 dp) at the scale the control is drawn at.
// It only raises: a larger control keeps its own size. The adapter recalculates when the window
// changes size, never every frame. Controls marked `skills_density_skip` are left alone, and the
// skill menu's density pass removes the adapters by their name.

#include "engine/geometry.h"
#include "engine/node.h"

#include <string_view>

class Control;

namespace reward_readability {

inline constexpr std::string_view NAME = "RewardReadability";
inline constexpr double LABEL_SP = 14, BUTTON_SP = 16;
inline constexpr double BUTTON_DP = 48, PICTURE_DP = 32;
// A scale never counts as less than this, so no size divides by zero.
inline constexpr double LEAST_SCALE = 0.01;

enum class Kind { None, Label, Button, Picture };

// Physical units: pixels per density-independent pixel and per scale-independent pixel. Zeros
// count as (1, 1).
struct Units {
    double dp = 1, sp = 1;
};

// The screen pixels per canvas unit of a control along each of its axes: the lengths of its
// transform's axes times the window's stretch, each at least `LEAST_SCALE`.
Vec2 effective_scale(const Transform2D &canvas_transform, double stretch);

struct Sizes {
    int font = 0; // 0 for a picture
    Vec2 minimum;
};
// The sizes a control of `kind` takes at `scale`, from the ones it started with.
Sizes raised(Kind kind, const Sizes &start, Vec2 scale, Units units);

// The kind of control the adapter serves, None for any other.
Kind kind_of(const Control &control);

// The adapter: a plain node under the control it serves. It takes the control's text size and
// minimum size as it enters the screen, and raises them at the end of that frame and after each
// change of the window's size; off screen it does nothing.
class RewardReadability : public Node {
public:
    RewardReadability();
    void refresh();
    // Refreshes that reached the control (tests count them).
    int refreshes() const { return refreshes_; }
    const Sizes &start() const { return start_; }

protected:
    void notification(Notice n) override;

private:
    void queue_refresh();
    Sizes start_;
    int refreshes_ = 0;
    bool queued_ = false;
    ScopedConnection resize_link_;
};

// The adapter under `control`, or null.
RewardReadability *adapter_of(const Control &control);

// Adds an adapter to every suitable control under `box` (not the box itself) that has none.
// Answers how many it added.
int apply(Control &box);

} // namespace reward_readability
