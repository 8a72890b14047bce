#pragma once
// The dense layout of the skills screens: sizes live controls in density units, 1 dp and 1 sp in
// physical pixels as the screen's stretch gives them. `apply_control` attaches the adapter
// `SkillsDensity` to one control (the skill dock's slots, icons and mana row); it turns a skill slot
// button into a square of the edge the dock layout recorded on it, never under 48 dp, and follows
// screen changes. The whole-surface pass `apply` waits for the skill screens' measured metrics; until
// then it changes nothing.

#include "engine/control.h"
#include "engine/node.h"

#include <string_view>

namespace skills_density_layout {

// Physical pixels per dp and per sp.
struct Metrics {
    double dp = 1.0;
    double sp = 1.375;
};
inline constexpr double SP_PER_DP = 1.375;
inline constexpr double SLOT_MIN_DP = 48;

inline constexpr std::string_view ADAPTER = "SkillsDensity";
// A control marked so keeps its own sizes.
inline constexpr std::string_view SKIP = "skills_density_skip";
// What the dock layout records on each slot button: its edge in pixels and whether the dock fills.
inline constexpr std::string_view DOCK_EDGE = "skills_dock_edge_pixels";
inline constexpr std::string_view DOCK_FILL = "skills_dock_fill";
inline constexpr std::string_view SLOT_PREFIX = "SkillSlot";

// The metrics of the screen `viewport` is shown on (1 × the stretch, 1.375 × the stretch; a
// control outside a tree reads a stretch of 1).
Metrics read_metrics(const Node &viewport);

// The adapter of one control: a child node that sizes its parent and refreshes on screen changes.
class SkillsDensity : public Node {
public:
    SkillsDensity() : Node(std::string(ADAPTER)) {}
    // Sizes the parent now.
    void refresh();
    int refreshes() const { return refreshes_; }

protected:
    void notification(Notice notice) override;

private:
    int refreshes_ = 0;
};

void apply(Control &surface);
// Attaches the adapter (unless the control has one or is marked `skills_density_skip`) and
// refreshes it. Answers the control's adapter, or null when it is skipped.
SkillsDensity *apply_control(Control &control);
SkillsDensity *adapter_of(const Control &control);

} // namespace skills_density_layout
