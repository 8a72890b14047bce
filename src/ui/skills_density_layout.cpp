/*
 * Resizes buttons, labels, skill pictures and grids so that they keep a readable, touchable
 * physical size. apply() walks a surface and gives each qualifying control a SkillsDensity child,
 * which refreshes on entering the tree, when its control or the control's parent is resized, and
 * on screen, resume and focus notices. refresh() reads the pixels per dp and sp, stores them on
 * the control and picks one way of sizing it, converting pixels to drawing units by the control's
 * screen scale. Sizing can itself cause resizes, so a refresh never runs inside itself and the
 * override setters skip unchanged values.
 */
#include "ui/skills_density_layout.h"

#include "base/json.h"
#include "engine/containers.h"
#include "engine/style_box.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/mobile_touch_targets.h"
#include "ui/page_parking.h"
#include "ui/relic_menu_controls.h"
#include "ui/skill_icon.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace skills_density_layout {

namespace {

bool density_leaving(const Node *node) {
    return !node || node->queued_for_freeing() || !node->inside_tree();
}

double finite_or(std::optional<double> v, double def) {
    return v && std::isfinite(*v) ? *v : def;
}

// A physical length in a control's own units on one axis, rounded up.
float to_units(double pixels, float scale) {
    // The small subtraction keeps rounding noise from adding a whole unit: 96 pixels at scale 2
    // that come out as 48.0000001 stay 48, while 97 pixels give 49.
    return float(std::ceil(pixels / double(scale) - 1e-6));
}

// Anything but null and a plain false counts as set, so a mark holding 0 or an empty string
// switches its feature on too.
bool marked_true(const Node &node, std::string_view mark) {
    const Value v = node.get_meta(mark);
    return !v.is_null() && !(v.is_bool() && !v.get_bool());
}

bool is_picture(const Control &c) {
    return dynamic_cast<const TextureRect *>(&c) != nullptr;
}

// A SkillIcon counts wherever it stands, a plain picture only as the direct child of a button
// whose name starts with CELL_PREFIX. Other pictures stay untouched unless they carry a mark.
bool is_skill_art(const Control &c) {
    if (dynamic_cast<const SkillIcon *>(&c))
        return true;
    const auto *button = dynamic_cast<const Button *>(c.parent());
    return is_picture(c) && button && button->name().starts_with(CELL_PREFIX);
}

// The search starts at the control itself, so a button with a QUOTED child is left out together
// with everything below it.
bool under_quoted_button(const Control &c) {
    for (const Node *n = &c; n; n = n->parent())
        if (dynamic_cast<const Button *>(n) && n->find_child(QUOTED))
            return true;
    return false;
}

const GridContainer *catalogue_of(const Node &node) {
    for (const Node *n = node.parent(); n; n = n->parent())
        if (auto *g = dynamic_cast<const GridContainer *>(n); g && n->name() == CATALOGUE)
            return g;
    return nullptr;
}

// A non-empty ELEMENT_COLUMNS list on the grid fixes the count by its length, without limits.
// Otherwise the count is how many columns fit the page, held between 2 and 4; when sp is larger
// than dp the columns widen with the text, so fewer fit.
int catalogue_columns(const Control &grid, Metrics units) {
    const Value v = grid.get_meta(ELEMENT_COLUMNS);
    if (const auto *list = v.if_array(); list && !list->empty())
        return int(list->size());
    const double column = COLUMN_DP * units.dp * std::max(1.0, units.sp / units.dp);
    const double across = std::floor(page_width_pixels(grid, units) / column);
    return int(std::clamp(across, 2.0, 4.0));
}

// The label's text size in sp when it is adapted; below 0 when it gets no adapter.
double label_sp(const Label &label) {
    // The first match wins, so the order matters: a label directly inside a button gets 12
    // whatever its name, and a grandchild of the catalogue grid gets 13 before the names below are
    // looked at.
    const std::string &name = label.name();
    if (name == RANK_BADGE || name == EQUIPPED_BADGE || dynamic_cast<const Button *>(label.parent()))
        return 12;
    if (const Node *p = label.parent(); p && p->parent() && p->parent()->name() == CATALOGUE &&
                                        dynamic_cast<const GridContainer *>(p->parent()))
        return 13;
    if (name == CARD_COUNT)
        return 12;
    if (name == EMPTY_SLOT)
        return -1;
    if (name == UPGRADE_COST || name.starts_with(METRIC_PREFIX))
        return 14;
    if (name == MODAL_TITLE || label.text() == "Skills")
        return 18;
    return LABEL_SP;
}

// Theme overrides set only when they change, so a refresh that decides the same sizes moves
// nothing and sets off no further resize.
void set_font_size(Control &c, int v) {
    if (const int *now = find_item(c.theme_overrides().font_sizes, "font_size"); !now || *now != v)
        c.add_theme_font_size_override("font_size", v);
}

void set_constant(Control &c, std::string_view name, int v) {
    if (const int *now = find_item(c.theme_overrides().constants, name); !now || *now != v)
        c.add_theme_constant_override(name, v);
}

void set_minimum(Control &c, Vec2 min) {
    if (c.custom_minimum_size() != min)
        c.set_custom_minimum_size(min);
}

// Size and result are in the control's drawing units, so callers multiply by the screen scale to
// get pixels. A wrap_width of 0 measures without wrapping; no font or an empty text measures as
// zero.
Vec2 text_extent(const Control &c, const std::string &text, int size, float wrap_width = 0) {
    FontRef font = ui_kit::label_font(c);
    if (!font || text.empty())
        return {};
    TextLayoutOptions o;
    o.size = size;
    if (wrap_width > 0) {
        o.width = wrap_width;
        o.wrap = TextWrap::Word;
    }
    const TextLayout t = layout_text(*font, text, o);
    return {t.width, t.height};
}

// The toolkit's plate or text floor of a button sets the button's text itself; false without one.
bool refresh_text_child(Button &button) {
    if (auto *plate = dynamic_cast<relic_menu_controls::CompactVisualPlate *>(
            button.find_child(relic_menu_controls::PLATE_NAME))) {
        plate->refresh();
        return true;
    }
    if (auto *floor = dynamic_cast<relic_menu_controls::ReadableTargetText *>(
            button.find_child(relic_menu_controls::TEXT_FLOOR_NAME))) {
        floor->refresh();
        return true;
    }
    return false;
}

} // namespace

// A pair stored on the tree's root under TEST_METRICS replaces the platform's values, with
// unreadable or negative numbers becoming 0. Otherwise both units follow the platform's stretch,
// which counts as 1 when it is not finite or there is no tree, and never falls below
// LEAST_STRETCH.
Metrics read_metrics(const Node &viewport) {
    Tree *tree = viewport.tree();
    if (tree) {
        const Value forced = tree->root().get_meta(TEST_METRICS);
        if (const auto *pair = forced.if_array(); pair && pair->size() >= 2) {
            const double dp = finite_or(json::number_of((*pair)[0]), 0);
            const double sp = finite_or(json::number_of((*pair)[1]), 0);
            return {std::max(0.0, dp), std::max(0.0, sp)};
        }
    }
    double stretch = tree ? tree->platform().stretch_scale() : 1.0;
    if (!std::isfinite(stretch))
        stretch = 1.0;
    stretch = std::max(stretch, LEAST_STRETCH);
    return {DP * stretch, SP * stretch};
}

// Measures from the control's left edge to the right edge of the view, so the control's position
// matters and not its width. With the left edge at 20, a view 400 wide, stretch 2 and 2 pixels per
// dp this is 380 × 2 - 16 = 744 pixels. The result is at least one touch target, which keeps it
// positive when the control lies off to the right.
double page_width_pixels(const Control &control, Metrics units) {
    double stretch = 1.0, right = control.global_rect().right();
    if (Tree *tree = control.tree()) {
        stretch = std::max(LEAST_STRETCH, tree->platform().stretch_scale());
        right = tree->platform().view_size().x;
    }
    const double left = control.global_rect().left();
    return std::max(TOUCH_DP * units.dp, (right - left) * stretch - 8 * units.dp);
}

// Answers what the last refresh() stored on the control, not a new measurement; both are 0 before
// the first one.
Metrics metrics(const Node &control) {
    const Value v = control.get_meta(KEY);
    const auto *pair = v.if_array();
    if (!pair || pair->size() < 2)
        return {0, 0};
    return {finite_or(json::number_of((*pair)[0]), 0), finite_or(json::number_of((*pair)[1]), 0)};
}

// The root may hold a table of exact pixel sizes keyed by whole sp, so 14.6 looks up "14". A
// missing or unusable entry falls back to plain multiplication with the unrounded sp, and forced
// test metrics bypass the table so that they alone decide.
double font_pixels(const Node &control, double sp, Metrics units) {
    Tree *tree = control.tree();
    if (!tree || !tree->root().has_meta(TEST_METRICS)) {
        const Value table = tree ? tree->root().get_meta(SP_PIXELS) : Value();
        if (const auto *t = table.if_object())
            if (const Value *px = t->if_contains(std::to_string(int(std::floor(sp)))))
                if (auto n = json::number_of(*px); n && std::isfinite(*n) && *n >= 0)
                    return *n;
    }
    return sp * units.sp;
}

// An existing ADAPTER child rules a control out, which keeps a second adapter from being added to
// it.
bool qualifies(const Control &control) {
    if (control.queued_for_freeing() || control.find_child(ADAPTER) || marked_true(control, SKIP))
        return false;
    const bool kind = dynamic_cast<const Button *>(&control) || dynamic_cast<const Label *>(&control) ||
                      is_skill_art(control) ||
                      (control.name() == CATALOGUE && dynamic_cast<const GridContainer *>(&control)) ||
                      marked_true(control, BEARER_PREVIEW) || marked_true(control, METRIC_ICON);
    if (!kind || under_quoted_button(control) || control.name() == AUTO_CAPTION)
        return false;
    if (const auto *label = dynamic_cast<const Label *>(&control); label && label->name() == EMPTY_SLOT)
        return dynamic_cast<const Button *>(label->parent()) != nullptr;
    return !read_metrics(control).off();
}

SkillsDensity *adapter_of(const Control &control) {
    for (Node *child : control.children())
        if (auto *a = dynamic_cast<SkillsDensity *>(child); a && !a->queued_for_freeing())
            return a;
    return nullptr;
}

SkillsDensity *apply_control(Control &control) {
    if (SkillsDensity *adapter = adapter_of(control)) {
        adapter->refresh();
        return adapter;
    }
    if (!qualifies(control))
        return nullptr;
    auto adapter = std::make_unique<SkillsDensity>();
    // Set before add(), because entering the tree already runs refresh(), which sizes the label by
    // font_sp.
    if (const auto *label = dynamic_cast<const Label *>(&control))
        adapter->font_sp = label_sp(*label);
    SkillsDensity *added = control.add(std::move(adapter));
    if (added)
        added->refresh();
    return added;
}

void apply(Control &surface) {
    if (page_parking::parked(&surface) || read_metrics(surface).off())
        return;
    // Controls that have an adapter are passed over here, since theirs refreshes on its own
    // triggers.
    for (Control *c : page_parking::live<Control>(&surface))
        if (!c->queued_for_freeing() && !c->find_child(ADAPTER))
            apply_control(*c);
}

} // namespace skills_density_layout

namespace skills_density_layout {

namespace {

// The parent decides how the art is sized. In a button it fills the button, and in a margin
// container it fills the box with the margins removed. Elsewhere it is wrapped once in a fixed
// square with a frame; later refreshes recognise that holder by its name and only update its size.
void size_art(Control &art, Metrics units, Vec2 scale) {
    if (auto *icon = dynamic_cast<SkillIcon *>(&art); icon && !icon->full_art) {
        icon->full_art = true;
        icon->queue_redraw();
    }
    Node *parent = art.parent();
    if (dynamic_cast<Button *>(parent)) {
        art.set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        return;
    }
    if (auto *box = dynamic_cast<MarginContainer *>(parent)) {
        if (box->margins() != Sides(0))
            box->set_margins(Sides(0));
        art.set_h_size_flags(FILL);
        art.set_v_size_flags(FILL);
        return;
    }
    const double side = (art.name() == DETAIL_PORTRAIT ? PORTRAIT_ART_DP : ART_DP) * units.dp;
    Control *holder = parent && parent->name() == ART_SQUARE ? dynamic_cast<Control *>(parent) : nullptr;
    if (!holder) {
        if (!parent)
            return;
        auto square = std::make_unique<Control>(std::string(ART_SQUARE));
        square->set_mouse_filter(MouseFilter::Ignore);
        square->set_position(art.position());
        auto frame = std::make_unique<Panel>(std::string(ART_FRAME));
        auto style = std::make_shared<StyleBoxFlat>();
        style->bg_color = Color(0, 0, 0, 0);
        style->set_border_width_all(std::max(1.0f, to_units(units.dp, scale.x)));
        style->border_color = ART_FRAME_COLOR;
        frame->add_theme_stylebox_override("panel", style);
        frame->set_mouse_filter(MouseFilter::Ignore);
        frame->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        // Taken before the insertion, so that the square gets the art's place among its siblings.
        const int at = art.index();
        holder = static_cast<Control *>(parent->insert_child(at, std::move(square)));
        holder->add(std::move(frame));
        // The move can make the art's adapter leave and enter the tree in the middle of its own
        // refresh. running_ holds back the nested refresh(), and link() then listens to the new
        // parent.
        art.reparent(holder);
    }
    holder->set_h_size_flags(SizeFlags{Place::Center, false});
    holder->set_v_size_flags(SizeFlags{Place::Begin, false});
    set_minimum(*holder, {to_units(side, scale.x), to_units(side, scale.y)});
    art.set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    if (auto *row = dynamic_cast<HBoxContainer *>(holder->parent()))
        set_constant(*row, "separation", int(to_units(8 * units.dp, scale.x)));
}

void size_grid(GridContainer &grid, Metrics units, Vec2 scale) {
    // The same 4 dp gap is subtracted when size_button() works out a cell's side; change both
    // together or the cells no longer fit the page.
    set_constant(grid, "h_separation", int(to_units(4 * units.dp, scale.x)));
    set_constant(grid, "v_separation", int(to_units(8 * units.dp, scale.y)));
    if (grid.name() == CATALOGUE) {
        const int columns = catalogue_columns(grid, units);
        if (grid.columns() != columns)
            grid.set_columns(columns);
        return;
    }
    grid.set_v_size_flags(SizeFlags{Place::Begin, false});
    if (auto *scroller = dynamic_cast<ScrollContainer *>(grid.parent())) {
        set_minimum(*scroller, {scroller->custom_minimum_size().x, to_units(TOUCH_DP * units.dp, scale.y)});
        scroller->set_h_size_flags(EXPAND_FILL);
    }
}

// Width and height are worked out in physical pixels and converted only at the end, one axis at a
// time, because the two scales may differ. own_min is the builder's minimum in drawing units.
void size_button(Button &button, Vec2 own_min, Metrics units, Vec2 scale) {
    const double dp = units.dp;
    // Leaves room for 16 sp of text plus 16 dp, so large text raises the button: 3 pixels per sp
    // and 2 per dp give 48 + 32 = 80 pixels.
    double height = std::max(TOUCH_DP * dp, 16 * units.sp + 16 * dp);
    double width = TOUCH_DP * dp;
    // The font has to be settled before the text is measured below, since the measurement reads
    // the button's current font size.
    if (!refresh_text_child(button))
        set_font_size(button, int(to_units(font_pixels(button, LABEL_SP, units), scale.y)));
    const bool check = dynamic_cast<CheckBox *>(&button) != nullptr;
    if (!button.text().empty()) {
        const int font = button.theme_font_size();
        const double icon_room = check ? 26 * dp : button.icon() ? 22 * dp : 0;
        const double text_px = double(text_extent(button, button.text(), font).x) * scale.x;
        // Text, icon room, 20 dp of padding and 4 dp to spare: 100 pixels of text with an icon at
        // 2 pixels per dp need 100 + 44 + 40 + 8 = 192.
        const double natural = text_px + icon_room + 20 * dp + 4 * dp;
        double available = natural;
        if (const Control *parent = button.parent_control())
            available = double(parent->size().x) * parent->screen_scale().x;
        if (marked_true(button, BOUNDED))
            available = std::min(available, BOUNDED_DP * dp);
        // The inner max matters when the parent is narrower than a touch target, or not laid out
        // yet and 0 wide: std::clamp needs an upper bound that is not below the lower one.
        width = std::clamp(natural, TOUCH_DP * dp, std::max(TOUCH_DP * dp, available));
        // Otherwise the button keeps the place its builder gave it: a window's main action built
        // to span its row keeps spanning it.
        if (marked_true(button, FILL_WIDTH))
            button.set_h_size_flags(EXPAND_FILL);
        height = std::max(height, BUTTON_DP * dp);
        if (!check && natural > available) {
            // Text that does not fit is measured again, wrapped to what padding and icon leave:
            // 200 pixels at 2 per dp, without an icon and at scale 2, leave (200 - 40) / 2 = 80
            // drawing units.
            const float inner = float((width - 20 * dp - icon_room) / scale.x);
            const double text_h = double(text_extent(button, button.text(), font, inner).y) * scale.y;
            height = std::max(height, text_h + 12 * dp);
            button.set_meta(PLATE_HEIGHT,
                            double(to_units(std::max(BUTTON_DP * dp, text_h + 12 * dp), scale.y)));
        }
    }
    const std::string &name = button.name();
    if (name.starts_with(CELL_PREFIX)) {
        const GridContainer *grid = catalogue_of(button);
        const int columns = grid ? catalogue_columns(*grid, units) : 2;
        const double page = grid ? page_width_pixels(*grid, units) : page_width_pixels(button, units);
        // The page less the gaps between the columns, shared out evenly: 744 pixels, 3 columns and
        // 2 pixels per dp give (744 - 16) / 3, about 242, before the limits. The square replaces
        // the text-based size from above.
        const double side =
            std::clamp((page - (columns - 1) * 4 * dp) / columns, CELL_MIN_DP * dp, CELL_MAX_DP * dp);
        width = height = side;
        button.set_clip_contents(true);
    } else if (name.starts_with(SLOT_PREFIX)) {
        // DOCK_EDGE is taken as physical pixels. Without a usable number the width found so far
        // stands in, and the slot never gets smaller than a touch target.
        const double edge = finite_or(json::number_of(button.get_meta(DOCK_EDGE)), width);
        width = height = std::max(edge, TOUCH_DP * dp);
    } else if (name == AUTO_TOGGLE) {
        if (auto *caption = dynamic_cast<Label *>(button.find(AUTO_CAPTION))) {
            caption->set_autowrap(TextWrap::None);
            // The caption is measured with its own screen scale, which need not equal the
            // button's.
            const Vec2 cs = caption->screen_scale();
            set_font_size(*caption, int(to_units(font_pixels(*caption, 14, units), cs.y)));
            const Vec2 text = text_extent(*caption, caption->text(), caption->theme_font_size());
            width = std::max(width, double(text.x) * cs.x + 8 * dp);
            // The gear takes 2 + 28 dp and the caption starts 2 dp below it, so 40 dp plus the
            // text leave about 8 dp under the caption.
            height = std::max(height, 40 * dp + double(text.y) * cs.y);
            if (auto *gear = dynamic_cast<Control *>(button.find(AUTO_GEAR))) {
                const float side_x = to_units(28 * dp, scale.x), side_y = to_units(28 * dp, scale.y);
                const float w = to_units(width, scale.x);
                gear->set_rect(Rect2((w - side_x) / 2, to_units(2 * dp, scale.y), side_x, side_y));
                gear->set_pivot(gear->size() / 2); // it turns about its centre
                caption->set_rect(
                    Rect2(0, gear->rect().bottom() + to_units(2 * dp, scale.y), w, float(text.y)));
            }
        }
    }
    // The builder's own minimum stays a floor: a tall card keeps its height.
    const Vec2 min(std::max(own_min.x, to_units(width, scale.x)),
                   std::max(own_min.y, to_units(height, scale.y)));
    if (auto *target = dynamic_cast<mobile_touch_targets::MobileTouchTarget *>(
            button.find_child(mobile_touch_targets::NODE_NAME))) {
        target->own_min = own_min;
        target->physical = Vec2(float(width), float(height));
        target->apply();
    }
    // Replaces whatever minimum the touch target's apply() left, so this step has to come after
    // it.
    set_minimum(button, min);
    if (auto *plate = dynamic_cast<relic_menu_controls::CompactVisualPlate *>(
            button.find_child(relic_menu_controls::PLATE_NAME))) {
        plate->own_min = min;
        plate->refresh();
    }
}

void size_label(Label &label, double sp, Metrics units, Vec2 scale) {
    const std::string &name = label.name();
    const bool badge = name == RANK_BADGE || name == EQUIPPED_BADGE;
    if (badge)
        label.set_autowrap(TextWrap::None);
    const GridContainer *grid = label.parent() ? catalogue_of(*label.parent()) : nullptr;
    // Only labels exactly two levels below the catalogue grid are cut to one line with an
    // ellipsis, so a long name cannot widen its column.
    if (!badge && grid && label.parent()->parent() == grid) {
        label.set_horizontal_alignment(TextAlign::Center);
        label.set_autowrap(TextWrap::None);
        label.set_clip_text(true);
        label.set_overrun(TextOverrun::Ellipsis);
    }
    // A label that keeps fitting its text shrinks from the new size instead of being set to it.
    const int size = int(to_units(font_pixels(label, sp, units), scale.y));
    if (!ui_kit::refit_from(label, size))
        set_font_size(label, size);
    if (!badge)
        return;
    // Badges are placed by offsets, so their box has to follow the text. For text 20 by 12 the
    // rank badge gets top -15 and right 25; the equipped badge gets its left plus 20 as right, and
    // bottom 15. The other offsets stay as they were.
    const Vec2 text = text_extent(label, label.displayed_text(), label.theme_font_size());
    Sides o = label.anchor_layout().offsets;
    if (name == RANK_BADGE) {
        o.top = -(text.y + 3);
        o.right = text.x + 5;
    } else {
        o.right = o.left + text.x;
        o.bottom = text.y + 3;
    }
    if (o != label.anchor_layout().offsets)
        label.set_offsets(o);
}

} // namespace

Control *SkillsDensity::control() const {
    return dynamic_cast<Control *>(parent());
}

// The control's own resize is ignored while a refresh runs, since that refresh is what causes it
// and would otherwise keep queueing the next one. The parent's resizes always queue, because they
// change the width a button may take.
void SkillsDensity::link() {
    Control *c = control();
    own_link_ = c ? c->resized.connect([this] {
        if (!running_)
            queue();
    })
                  : Connection();
    Control *p = c ? c->parent_control() : nullptr;
    parent_link_ = p ? p->resized.connect([this] { queue(); }) : Connection();
}

// Triggers that arrive close together share one deferred refresh through queued_.
void SkillsDensity::queue() {
    ui_kit::defer_once(*this, queued_, [this] { refresh(); });
}

void SkillsDensity::notification(Notice notice) {
    Node::notification(notice);
    switch (notice) {
    case Notice::Enter:
        link();
        // The direct refresh gives usable sizes at once, but the parent may not have its final
        // size yet, so the queued one measures again.
        refresh();
        queue();
        break;
    case Notice::Exited:
        // Dropping both links keeps a former parent's resizes from reaching this adapter; link()
        // makes new ones on the next entry.
        own_link_ = Connection();
        parent_link_ = Connection();
        break;
    case Notice::ViewResized:
    case Notice::AppResumed:
    case Notice::FocusIn:
        queue();
        break;
    default:
        break;
    }
}

// Does nothing while already running, while the adapter or its control is leaving or outside the
// tree, while the page is parked, or when the metrics are off. The control then keeps its last
// sizes.
void SkillsDensity::refresh() {
    Control *c = control();
    if (running_ || density_leaving(this) || density_leaving(c) || page_parking::parked(c))
        return;
    const Metrics units = read_metrics(*c);
    if (units.off())
        return;
    running_ = true;
    ++refreshes_;
    c->set_meta(KEY, boost::json::array{units.dp, units.sp});
    const Vec2 scale = c->screen_scale();
    // Marks are tested before types, so a button marked BEARER_PREVIEW gets only the preview
    // height and never reaches size_button().
    if (marked_true(*c, BEARER_PREVIEW)) {
        set_minimum(*c, {c->custom_minimum_size().x, to_units(PREVIEW_DP * units.dp, scale.y)});
    } else if (marked_true(*c, METRIC_ICON) && is_picture(*c)) {
        set_minimum(
            *c, {to_units(METRIC_ICON_DP * units.dp, scale.x), to_units(METRIC_ICON_DP * units.dp, scale.y)});
        c->set_v_size_flags(SizeFlags{Place::Center, false});
    } else if (auto *grid = dynamic_cast<GridContainer *>(c)) {
        size_grid(*grid, units, scale);
    } else if (dynamic_cast<SkillIcon *>(c) || is_picture(*c)) {
        size_art(*c, units, scale);
    } else if (auto *button = dynamic_cast<Button *>(c)) {
        // A minimum someone else set since the last refresh is the builder's new own one.
        if (!own_min_ || button->custom_minimum_size() != applied_min_)
            own_min_ = button->custom_minimum_size();
        // Sizing starts from the builder's minimum and not from the last result, or a button could
        // only grow: one built at 40 and raised to 120 could never come back below 120.
        size_button(*button, *own_min_, units, scale);
        // Read back from the button instead of computed, since the plate or touch target may have
        // set it too. The next refresh compares against this to notice a minimum set from outside.
        applied_min_ = button->custom_minimum_size();
    } else if (auto *label = dynamic_cast<Label *>(c)) {
        size_label(*label, font_sp, units, scale);
    }
    // Every branch above must arrive here; an early return after running_ was set would block all
    // later refreshes of this control.
    running_ = false;
}

} // namespace skills_density_layout
