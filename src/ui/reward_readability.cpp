/*
 * Converts physical minimum sizes into a control's own units and applies them through a child
 * adapter node. Entering the tree records the control's sizes and queues a refresh, which reads
 * the current scale and units, asks `raised` for the wanted sizes and writes those that differ.
 * Each calculation starts from the recorded sizes, not from the last result, so repeated refreshes
 * do not add up and a raise shrinks back when the scale grows.
 */
#include "ui/reward_readability.h"

#include "engine/control.h"
#include "engine/defer_once.h"
#include "engine/platform.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/skill_icon.h"
#include "ui/skills_density_layout.h"

#include <algorithm>
#include <cmath>

namespace reward_readability {

namespace {

// A mark of any type counts as a skip except an explicit false.
bool readability_skipped(const Node &node) {
    const Value v = node.get_meta(skills_density_layout::SKIP);
    return !v.is_null() && !(v.is_bool() && !v.get_bool());
}

// A physical length in a control's own units along one axis, rounded up.
float readability_units(double physical, double scale) {
    // The small subtraction stops rounding noise from adding a whole unit: 48 at scale 0.5 gives
    // 96, not 97. At scale 0.7 it is 68.57, which becomes 69.
    return float(std::ceil(physical / scale - 1e-6));
}

void readability_walk(Node &node, int &added) {
    for (int i = 0; i < node.child_count(); ++i) {
        Node *child = node.child(i);
        if (auto *control = dynamic_cast<Control *>(child);
            control && kind_of(*control) != Kind::None && !control->find_child(NAME) &&
            !readability_skipped(*control) && !control->queued_for_freeing()) {
            // The adapter goes under the child, not under `node`, so the count this loop runs over
            // does not change.
            control->add(std::make_unique<RewardReadability>());
            ++added;
        }
        // Children of a skipped or already served control are still visited; only the adapters are
        // not entered.
        if (child->name() != NAME)
            readability_walk(*child, added);
    }
}

} // namespace

// A stretch that is zero, negative or not finite counts as 1. An axis of length 0.5 with a stretch
// of 1.5 gives 0.75.
Vec2 effective_scale(const Transform2D &t, double stretch) {
    const double s = std::isfinite(stretch) && stretch > 0 ? stretch : 1.0;
    auto axis = [&](Vec2 v) {
        const double l = double(v.length()) * s;
        return float(std::isfinite(l) ? std::max(l, LEAST_SCALE) : LEAST_SCALE);
    };
    return {axis(t.x), axis(t.y)};
}

Sizes raised(Kind kind, const Sizes &start, Vec2 scale, Units units) {
    if (units.dp <= 0 && units.sp <= 0)
        units = Units{1, 1};
    auto held = [](float v) { return std::isfinite(v) ? std::max(LEAST_SCALE, double(v)) : LEAST_SCALE; };
    const double sx = held(scale.x), sy = held(scale.y);
    Sizes out = start;
    auto font = [&](double sp) {
        // Text follows the vertical scale: 14 sp at 1.5 pixels per sp and a scale of 0.5 wants 42.
        // The cap below bounds the result when the scale is tiny.
        const double want = std::ceil(sp * units.sp / sy - 1e-6);
        return std::max(start.font, int(std::min(want, 4096.0)));
    };
    auto least = [&](double dp) {
        return Vec2(std::max(start.minimum.x, readability_units(dp * units.dp, sx)),
                    std::max(start.minimum.y, readability_units(dp * units.dp, sy)));
    };
    switch (kind) {
    case Kind::Label:
        out.font = font(LABEL_SP);
        break;
    case Kind::Button:
        out.font = font(BUTTON_SP);
        out.minimum = least(BUTTON_DP);
        break;
    case Kind::Picture:
        out.minimum = least(PICTURE_DP);
        break;
    case Kind::None:
        break;
    }
    return out;
}

Kind kind_of(const Control &control) {
    if (dynamic_cast<const Label *>(&control))
        return Kind::Label;
    if (dynamic_cast<const Button *>(&control))
        return Kind::Button;
    if (dynamic_cast<const TextureRect *>(&control) || dynamic_cast<const SkillIcon *>(&control))
        return Kind::Picture;
    return Kind::None;
}

RewardReadability::RewardReadability() : Node(std::string(NAME)) {}

void RewardReadability::notification(Notice n) {
    if (n == Notice::Enter) {
        auto *control = dynamic_cast<Control *>(parent());
        if (!control || !tree())
            return;
        start_.font = kind_of(*control) == Kind::Picture ? 0 : control->theme_font_size();
        start_.minimum = control->custom_minimum_size();
        resize_link_ = tree()->notified.connect([this](Notice seen) {
            if (seen == Notice::ViewResized)
                queue_refresh();
        });
        queue_refresh();
    } else if (n == Notice::Exited) {
        // Ends the resize calls while off the tree. Clearing the flag lets the next entry queue a
        // refresh even if the pending one did not run.
        resize_link_ = ScopedConnection();
        queued_ = false;
    }
}

void RewardReadability::queue_refresh() {
    if (tree())
        defer_once(*tree(), this, queued_, [this] { refresh(); });
}

void RewardReadability::refresh() {
    auto *control = dynamic_cast<Control *>(parent());
    // A hidden control gets no retry from here; the next refresh comes with a window resize, a new
    // entry or a direct call.
    if (!control || !tree() || !control->is_visible_in_tree())
        return;
    const Kind kind = kind_of(*control);
    if (kind == Kind::None)
        return;
    ++refreshes_;
    const skills_density_layout::Metrics m = skills_density_layout::read_metrics(*control);
    const Units units = m.off() ? Units{1, 1} : Units{m.dp, m.sp};
    const Vec2 scale = effective_scale(control->global_transform(), tree()->platform().stretch_scale());
    const Sizes want = raised(kind, start_, scale, units);
    // Pictures are left out because their recorded font size is 0, which would otherwise be
    // written as an override.
    if (kind != Kind::Picture && want.font != control->theme_font_size())
        control->add_theme_font_size_override("font_size", want.font);
    if (want.minimum != control->custom_minimum_size())
        control->set_custom_minimum_size(want.minimum);
}

RewardReadability *adapter_of(const Control &control) {
    return dynamic_cast<RewardReadability *>(control.find_child(NAME));
}

int apply(Control &box) {
    int added = 0;
    readability_walk(box, added);
    return added;
}

} // namespace reward_readability
