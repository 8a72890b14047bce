/*
 * Sizes a row of skill slots to the visible width and dresses the slots, their scroll area and the
 * mana readout to match. The watcher that install() puts under the surface queues itself on
 * entering the tree, on a view change and when the surface or its reference resizes; recompute()
 * then does the work. Values pass between dp, screen pixels and the surface's drawing units, so
 * the unit matters at each step. Writing sizes can set off more resizes, hence the comparisons
 * before some writes and the running_ flag.
 */
#include "ui/skill_dock_layout.h"

#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/relic_menu_controls.h"
#include "ui/skill_icon.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace skill_dock_layout {

namespace {

inline constexpr std::string_view BUTTON_STATES[] = {"normal",        "hover",    "pressed",
                                                     "hover_pressed", "disabled", "focus"};

Control *find_control(Node &under, std::string_view name) {
    return dynamic_cast<Control *>(under.find(name));
}

bool leaving(const Node *node) {
    return !node || node->queued_for_freeing() || !node->inside_tree();
}

// The part of a control's on-screen rectangle that lies on the visible screen, in canvas units.
float visible_width(Control &control) {
    // Clipped to the view: a control from 100 to 900 on a view 800 wide counts as 700, and one
    // wholly off screen as 0. Without a tree there is no view, and the full width counts.
    Rect2 r = control.global_rect();
    float right = r.position.x + r.size.x;
    float left = r.position.x;
    if (Tree *tree = control.tree()) {
        const Vec2 view = tree->platform().view_size();
        left = std::max(left, 0.0f);
        right = std::min(right, view.x);
    }
    return std::max(0.0f, right - left);
}

// Theme overrides set only when they change, so a recompute that decides the same sizes moves
// nothing (and sets off no further resize).
void constant(Control &c, std::string_view name, int v) {
    if (const int *now = find_item(c.theme_overrides().constants, name); !now || *now != v)
        c.add_theme_constant_override(name, v);
}

void font_size(Control &c, int v) {
    if (const int *now = find_item(c.theme_overrides().font_sizes, "font_size"); !now || *now != v)
        c.add_theme_font_size_override("font_size", v);
}

void dress_slot_content(Control &content, float edge, Vec2 per_dp) {
    for (Node *child : content.children()) {
        auto *c = dynamic_cast<Control *>(child);
        if (!c)
            continue;
        if (c->name() == PLUS) {
            font_size(*c, plus_font_size(edge));
        } else if (dynamic_cast<SkillIcon *>(c) || c->name() == SKILL_ICON) {
            // Tested before the plain picture case, so an icon that is also a TextureRect does not
            // get the lock's size.
            skills_density_layout::apply_control(*c);
        } else if (dynamic_cast<TextureRect *>(c)) {
            // The lock glyph of a locked slot.
            c->set_custom_minimum_size(
                {std::ceil(float(LOCK_DP) * per_dp.x), std::ceil(float(LOCK_DP) * per_dp.y)});
        }
    }
}

} // namespace

// Shares the room among the slots after taking off the gaps, one fewer than the slots: with 5
// slots, gaps of 8 and room for 432, the edge is (432 - 32) / 5 = 80. Too little or negative room
// gives the least edge, so the row may then be wider than the room.
float edge_for(float room, float unit) {
    const float gap = std::ceil(float(GAP_DP) * unit);
    const float least = std::ceil(float(SLOT_DP) * unit);
    const float edge = std::floor((room - float(SLOTS_ACROSS - 1) * gap) / float(SLOTS_ACROSS));
    // The upper bound is raised to the least edge when that is larger, because std::clamp needs
    // its bounds in order.
    return std::clamp(edge, least, std::max(least, FILL_MAX_CANVAS));
}

int plus_font_size(float edge) {
    return std::max(PLUS_MIN_FONT, int(std::lround(edge * PLUS_RATIO)));
}

SkillDockLayout::SkillDockLayout(Control &surface, Control *width_reference)
    : Node(std::string(WATCHER)), reference_(width_reference) {
    surface_link_ = surface.resized.connect([this] { queue(); });
    if (width_reference)
        reference_link_ = width_reference->resized.connect([this] { queue(); });
}

// Taken from the parent on each call, so it is null while the watcher is detached.
Control *SkillDockLayout::surface() const {
    return dynamic_cast<Control *>(parent());
}

void SkillDockLayout::notification(Notice notice) {
    Node::notification(notice);
    // Entering the tree brings the first layout; without it the slots would wait for a resize.
    if (notice == Notice::Enter || notice == Notice::ViewResized)
        queue();
}

void SkillDockLayout::queue() {
    ui_kit::defer_once(*this, queued_, [this] { recompute(); });
}

void SkillDockLayout::recompute() {
    Control *surface = this->surface();
    if (running_ || leaving(this) || leaving(surface))
        return;
    // Stops a nested call while sizes are being written. A return added between here and the reset
    // at the end would leave the flag set and block later recomputes.
    running_ = true;
    ++recomputes_;
    const skills_density_layout::Metrics units = skills_density_layout::read_metrics(*surface);
    // The scale turns drawing units into screen pixels, so dividing goes the other way: 3 pixels
    // per dp at scale 1.5 is 2 drawing units per dp.
    const Vec2 scale = surface->screen_scale();
    // Drawing units per dp on each axis.
    const Vec2 per_dp(float(units.dp / scale.x), float(units.dp / scale.y));

    Result r;
    r.edge_pixels = SLOT_DP * units.dp;
    Control *reference = reference_.as<Control>();
    // Without a reference, or once it is leaving the tree, the surface's own width has to do.
    Control *measured = reference && !leaving(reference) ? reference : surface;
    // Never cleared again: after a scroller has been seen once, fill stays off for this watcher,
    // even if the scroller is later gone.
    if (find_control(*surface, SCROLLER))
        saw_scroller_ = true;
    {
        const float stretch = float(units.dp); // screen pixels per canvas unit
        const float gutter = std::ceil(float(GUTTER_DP) * per_dp.x);
        // The surface sits inside the page's padding: the visible reference less that inset on
        // both sides is what the slots may take (the surface's own width follows its slots).
        const float seen_left = std::max(0.0f, measured->global_rect().left());
        const float inset =
            measured == surface ? 0.0f : std::max(0.0f, surface->global_rect().left() - seen_left);
        // Canvas units times stretch are screen pixels, and dividing by the scale gives drawing
        // units, the unit of the gutters. With 360 visible, inset 10, stretch 3, scale 1.5 and
        // gutter 20, the room is 340 * 3 / 1.5 - 40 = 640.
        const float room = (visible_width(*measured) - 2 * inset) * stretch / scale.x - 2 * gutter;
        r.gap = std::ceil(float(GAP_DP) * per_dp.x);
        r.fill = !saw_scroller_;
        r.edge = edge_for(room, per_dp.x);
        // Kept in screen pixels as well, so the scroller's height can be derived with the vertical
        // scale, which may differ from the horizontal one.
        r.edge_pixels = double(r.edge) * scale.x;
    }

    if (auto *inset = dynamic_cast<MarginContainer *>(surface->find(INSET))) {
        const float side = std::ceil(float(GUTTER_DP) * per_dp.x);
        Sides m = inset->margins();
        // Written only on a change, so an unchanged result does not start another round of
        // resizing.
        if (m.left != side || m.right != side) {
            m.left = side;
            m.right = side;
            inset->set_margins(m);
        }
    }

    // The stored references are replaced only when the lookup succeeds; otherwise the scroller and
    // grid found earlier go on being sized.
    if (auto *s = dynamic_cast<ScrollContainer *>(surface->find(SCROLLER)))
        scroller_ = s;
    if (auto *g = dynamic_cast<GridContainer *>(surface->find(GRID)))
        grid_ = g;

    if (auto *scroller = scroller_.as<ScrollContainer>()) {
        scroller->set_h_size_flags(EXPAND_FILL);
        // The scroll indicator needs height of its own below the slots, unless horizontal
        // scrolling is off.
        const float bar = scroller->horizontal_mode() == ScrollMode::Off
                              ? 0.0f
                              : float(scroller->theme_constant("indicator_width", 4));
        scroller->set_custom_minimum_size(
            {scroller->custom_minimum_size().x, float(r.edge_pixels / scale.y) + bar});
    }

    if (auto *grid = grid_.as<GridContainer>()) {
        grid->set_h_size_flags(SizeFlags{Place::Center, false});
        constant(*grid, "h_separation", int(std::ceil(float(GAP_DP) * per_dp.x)));
        constant(*grid, "v_separation", int(std::ceil(float(GAP_DP) * per_dp.y)));
        for (Node *child : grid->children()) {
            auto *button = dynamic_cast<Button *>(child);
            if (!button || button->queued_for_freeing())
                continue;
            if (!button->has_meta(relic_menu_controls::ICON_TILE))
                relic_menu_controls::icon(*button);
            // The edge is handed over in screen pixels, not in the drawing units that
            // dress_slot_content() takes below.
            button->set_meta(skills_density_layout::DOCK_EDGE, r.edge_pixels);
            button->set_meta(skills_density_layout::DOCK_FILL, r.fill);
            skills_density_layout::apply_control(*button);
            // Only the first container in a button is dressed; the loop stops there.
            for (Node *inner : button->children())
                if (auto *content = dynamic_cast<Container *>(inner)) {
                    dress_slot_content(*content, r.edge, per_dp);
                    break;
                }
        }
    }

    Control *value = nullptr;
    Control *gauge = nullptr;
    // The mana readout comes in two forms. Under this node the parts go by position among its
    // controls, first the value and then the gauge; without the node they are looked up by name.
    // Reordering the children would therefore swap their roles.
    if (Node *mana = surface->find(BATTLE_MANA)) {
        std::vector<Control *> parts;
        for (Node *child : mana->children())
            if (auto *c = dynamic_cast<Control *>(child))
                parts.push_back(c);
        value = parts.size() > 0 ? parts[0] : nullptr;
        gauge = parts.size() > 1 ? parts[1] : nullptr;
    } else {
        value = find_control(*surface, PANEL_MANA_VALUE);
        gauge = find_control(*surface, PANEL_MANA_GAUGE);
    }
    if (value) {
        // A caption held at a reserved width shows nothing without it: it keeps that width.
        if (!value->has_meta("mana_caption_width"))
            value->set_custom_minimum_size({0, value->custom_minimum_size().y});
        skills_density_layout::apply_control(*value);
    }
    // The gauge's height follows the vertical scale; its minimum width is left as it was.
    if (gauge)
        gauge->set_custom_minimum_size(
            {gauge->custom_minimum_size().x, std::ceil(float(GAUGE_DP) * per_dp.y)});

    // Stored at the very end, so last_ never holds a half-computed result.
    last_ = r;
    running_ = false;
}

// Installing twice is harmless: a watcher already under the surface is returned as it is. It keeps
// its first width reference, and the one passed now is ignored.
SkillDockLayout *install(Control &surface, Control *width_reference) {
    for (Node *child : surface.children())
        if (auto *w = dynamic_cast<SkillDockLayout *>(child); w && child->name() == WATCHER)
            return w;
    return surface.make_child<SkillDockLayout>(surface, width_reference);
}

} // namespace skill_dock_layout
