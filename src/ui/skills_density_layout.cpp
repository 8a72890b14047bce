#include "ui/skills_density_layout.h"

#include "base/json.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/screen_pass.h"

#include <algorithm>
#include <cmath>

namespace skills_density_layout {

Metrics read_metrics(const Node &viewport) {
    Tree *tree = viewport.tree();
    double stretch = tree ? tree->platform().stretch_scale() : 1.0;
    if (!std::isfinite(stretch) || stretch <= 0)
        stretch = 1.0;
    return {stretch, SP_PER_DP * stretch};
}

void SkillsDensity::refresh() {
    auto *control = dynamic_cast<Control *>(parent());
    if (!control)
        return;
    ++refreshes_;
    const Metrics units = read_metrics(*control);
    // Other readers of the density units (the relic plates' text sizes) take them from here.
    control->set_meta(screen_pass::METRICS, boost::json::array{units.dp, units.sp});
    if (!control->name().starts_with(SLOT_PREFIX) || !dynamic_cast<Button *>(control))
        return;
    const double floor_px = SLOT_MIN_DP * units.dp;
    const auto recorded = json::number_of(control->get_meta(DOCK_EDGE));
    const double edge_px = recorded && std::isfinite(*recorded) ? std::max(*recorded, floor_px) : floor_px;
    const Vec2 scale = control->screen_scale();
    control->set_custom_minimum_size({float(edge_px / scale.x), float(edge_px / scale.y)});
}

void SkillsDensity::notification(Notice notice) {
    Node::notification(notice);
    if (notice == Notice::ViewResized || notice == Notice::Enter)
        refresh();
}

void apply(Control & /*surface*/) {}

SkillsDensity *adapter_of(const Control &control) {
    for (Node *child : control.children())
        if (auto *a = dynamic_cast<SkillsDensity *>(child); a && !a->queued_for_freeing())
            return a;
    return nullptr;
}

SkillsDensity *apply_control(Control &control) {
    if (const Value skip = control.get_meta(SKIP, false); skip.is_bool() && skip.get_bool())
        return nullptr;
    SkillsDensity *adapter = adapter_of(control);
    if (!adapter)
        adapter = control.make_child<SkillsDensity>();
    adapter->refresh();
    return adapter;
}

} // namespace skills_density_layout
