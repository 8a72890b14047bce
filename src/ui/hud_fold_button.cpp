/*
 * Runs the button that opens and closes the drawer of side icons, together with the plate behind
 * them. The open state lives in the game's settings, so the arrow, the plate and the alert dot all
 * read it from there instead of keeping copies. Each frame `process` defers to `sync`, which
 * closes the drawer after a page change, decides whether the button may show, places it and the
 * plate on the HUD grid, and hides the side icons when it may not. A tap goes through `toggle` to
 * `set_open`, the one place that writes the state and saves the game.
 */
#include "ui/hud_fold_button.h"

#include "base/log.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "ui/button_skin_v2.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/hud_gate.h"
#include "ui/mobile_touch_targets.h"
#include "ui/quest_button.h"
#include "ui/screen_host.h"

#include <algorithm>
#include <vector>

namespace {

constexpr Color ARROW_COLOR = Color::bytes(0xe8, 0xdc, 0xc0);
constexpr Color DOT_FILL = Color::bytes(0xe0, 0x20, 0x20);
constexpr Color DOT_RING = Color::bytes(0x2a, 0x0a, 0x06);
constexpr Color PLATE_FILL = Color(0.05f, 0.04f, 0.035f, 0.8f);
constexpr Color PLATE_EDGE = Color::bytes(0x6e, 0x52, 0x35);

// No host or no game reads as closed, so callers need no check of their own.
bool drawer_open(const ScreenHost *host) {
    return host && host->session().game() && hud_gate::more_open(host->session().game()->state());
}

bool on_screen(const Control *c) {
    return c && !c->queued_for_freeing() && c->inside_tree() && c->is_visible_in_tree();
}

// The arrow over the whole button: down while the drawer is closed, up while it is open.
class MoreArrow : public Control {
public:
    explicit MoreArrow(const ScreenHost *host) : Control(HudFoldButton::ARROW), host_(host) {}
    void draw(Canvas &canvas) override {
        const Vec2 c = size() * 0.5f;
        // The sign flips the triangle about the centre. Closed (1), the flat side is at y - 5 and
        // the tip at y + 7; open (-1), the flat side is at y + 5 and the tip at y - 7.
        const float dir = drawer_open(host_) ? -1.0f : 1.0f;
        const Vec2 points[] = {c + Vec2(-10, -5 * dir), c + Vec2(10, -5 * dir), c + Vec2(0, 7 * dir)};
        canvas.draw_colored_polygon(points, ARROW_COLOR);
    }

private:
    const ScreenHost *host_;
};

class FoldDot : public Control {
public:
    FoldDot() : Control(HudFoldButton::DOT) {}
    void draw(Canvas &canvas) override {
        canvas.draw_circle({7, 7}, 7, DOT_FILL);
        canvas.draw_arc({7, 7}, 7, 0, 6.2831853f, 33, DOT_RING, 1.5f);
    }
};

// A shown button among the host's children, other than this one, that
// meets `r` grown by 4.
bool covers_other(const ScreenHost &host, const Rect2 &r) {
    // Only the button's own visible flag and a non-empty box count. With the margin of 4, a button
    // ending at x = 100 still blocks a rectangle that starts at x = 103.
    for (const Node *child : host.children()) {
        const auto *button = dynamic_cast<const Button *>(child);
        if (!button || child->name() == HudFoldButton::NODE_NAME || !button->is_visible() ||
            child->queued_for_freeing())
            continue;
        const Rect2 b = button->global_rect();
        if (b.size.x > 0 && b.size.y > 0 && b.grown(4).intersects(r))
            return true;
    }
    return false;
}

// The plate under the drawer icons that show now: from the right edge to the leftmost shown slot,
// as many lines as are used, so an empty slot leaves no dark band over the fight. Empty when none
// shows.
Rect2 held_rect(const ScreenHost &host, const Rect2 &view, const Rect2 &field) {
    // The list is in slot order, so the index alone gives the place: k % MORE_COLS counts columns
    // from the right edge and k / MORE_COLS counts lines down. An icon in slot k = MORE_COLS
    // therefore needs two lines but just one column.
    const std::vector<std::string_view> slots = hud_gate::overflow(hud_gate::column_rows(view, field));
    int cols = 0, lines = 0;
    for (size_t k = 0; k < slots.size(); ++k) {
        const auto *icon = dynamic_cast<const Control *>(host.find_child(slots[k]));
        if (!icon || !icon->is_visible() || icon->queued_for_freeing())
            continue;
        cols = std::max(cols, int(k) % hud_gate::MORE_COLS + 1);
        lines = std::max(lines, int(k) / hud_gate::MORE_COLS + 1);
    }
    if (cols == 0)
        return Rect2();
    const Rect2 whole = hud_gate::more_rect(view, field);
    // The same sum as the left edge in `hud_gate::more_rect`, with the used columns in place of
    // all of them. The two must change together or the plate drifts off its icons.
    const float left = view.right() - 1 - float(cols) * hud_gate::PANEL_STEP - 4;
    return Rect2(left, whole.top(), view.right() - left, float(lines) * hud_gate::ROW_H + 6);
}

std::unique_ptr<PanelContainer> make_plate() {
    auto plate = std::make_unique<PanelContainer>(HudFoldButton::PLATE);
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = PLATE_FILL;
    style->border_color = PLATE_EDGE;
    // One side has no border and two corners stay square because the plate runs up to the view's
    // right edge.
    style->border_width = Sides(2, 2, 0, 2);
    style->corner_radius = {10, 0, 0, 10};
    plate->add_theme_stylebox_override("panel", style);
    // Touches on the plate between the icons are not taken by it. It also lies below the button,
    // at z 19 against 21.
    plate->set_mouse_filter(MouseFilter::Ignore);
    plate->set_z_index(HudFoldButton::PLATE_Z);
    plate->set_visible(false);
    return plate;
}

} // namespace

// The host is kept as a plain pointer and must outlive the button. The button starts hidden; the
// first `sync` that finds room shows it.
HudFoldButton::HudFoldButton(ScreenHost &host) : Button(NODE_NAME), host_(&host) {
    tooltip = "Side icons";
    accessible_name = "Side icons";
    set_custom_minimum_size({hud_gate::ICON_PX, hud_gate::ICON_PX});
    set_size({hud_gate::ICON_PX, hud_gate::ICON_PX});
    set_visible(false);
    set_z_index(Z);
    // The iron plate, a little smaller than a window's buttons; the default look without the art.
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    if (button_skin_v2::available(files)) {
        for (std::string_view state : button_skin_v2::STATES)
            if (state != "focus")
                add_theme_stylebox_override(state, button_skin_v2::box("iron", state, 0.6f, files));
        button_skin_v2::text_colors(host, *this, "iron");
    }
    auto arrow = std::make_unique<MoreArrow>(host_);
    arrow->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    arrow->set_mouse_filter(MouseFilter::Ignore);
    arrow_ = add(std::move(arrow));
    auto dot = std::make_unique<FoldDot>();
    dot->set_mouse_filter(MouseFilter::Ignore);
    dot->set_position({44, -2});
    dot->set_size({14, 14});
    dot->set_visible(false);
    dot_ = add(std::move(dot));
    pressed.connect([this] { toggle(); });
    // A finger wide on a small screen too.
    mobile_touch_targets::fit(*this, mobile_touch_targets::FINGER);
    // Frame work has to run while the button is hidden too, since `sync` is what shows it.
    set_process(true);
}

Control *HudFoldButton::plate() const {
    return plate_.as<Control>();
}

void HudFoldButton::toggle() {
    GameState *game = host_ ? host_->session().game() : nullptr;
    // Checked before the click sounds, so a tap with no game or an empty state is silent and
    // changes nothing.
    if (!game || game->state().empty())
        return;
    host_->feedback().play_ui_cue("click");
    set_open(!hud_gate::more_open(game->state()));
}

void HudFoldButton::set_open(bool open) {
    GameState *game = host_ ? host_->session().game() : nullptr;
    if (!game || game->state().empty())
        return;
    // A missing or malformed `settings` is replaced by an empty object first, because the write
    // below needs an object to write into.
    Value &settings = game->state()["settings"];
    if (!settings.is_object())
        settings = Dict();
    settings.get_object()[hud_gate::MORE_KEY] = open;
    arrow_->queue_redraw();
    // The drawer stays as tapped even when the save fails: the next save carries it.
    const Dict saved = game->save_game();
    // Warns once per run of failures: fail, fail, success, fail logs the first and the fourth.
    const bool ok = json::flag(saved, "ok");
    if (!ok && !save_failed_)
        log_line::warn("hud", "The side icons' drawer could not be saved; the next save retries.");
    save_failed_ = !ok;
}

void HudFoldButton::process(double /*dt*/) {
    if (Tree *t = tree())
        t->defer(this, [this] { sync(); });
}

void HudFoldButton::sync() {
    ScreenHost *host = host_;
    if (!host || !host->session().game() || host->session().game()->state().empty())
        return;
    // The drawer belongs to the page it was opened on: another page finds it closed.
    const int page = host->routes().page_index();
    // A `page_` of -1 means no page was seen yet, so a drawer saved as open survives start-up.
    // Going from page 0 to page 2 closes it, which also saves the game.
    if (page != page_ && page_ >= 0 && drawer_open(host))
        set_open(false);
    page_ = page;
    Control *arena = hud_gate::arena_of(*host);
    const bool blocked = on_screen(host->modals().overlay());
    const bool special = hud_gate::special_fight(host);
    // The order matters: `on_screen(arena)` rejects a null arena before its rectangle is read in
    // the last test.
    bool visible = host->session().started() && on_screen(arena) && !blocked && !special &&
                   host->routes().expanded_panel_route() != host->routes().page_index() &&
                   arena->global_rect().size.y >= LEAST_ARENA_H;
    if (visible) {
        const Rect2 view = hud_gate::view_of(*this);
        // MIN_ROWS serves for any arena here, because this button's cell is always the left
        // column's row 0. The button's real size is tested, which may have grown for a finger.
        const Vec2 at = hud_gate::cell_position(view, arena->global_rect(),
                                                hud_gate::cell(NODE_NAME, hud_gate::MIN_ROWS));
        // On a screen so narrow that a finger-wide button meets another one, it gives way.
        visible = !covers_other(*host, Rect2(at, size()));
    }
    set_visible(visible);
    Control *plate_node = plate();
    if (visible) {
        const Rect2 view = hud_gate::view_of(*this);
        const Rect2 field = arena->global_rect();
        const Vec2 at = hud_gate::cell_position(view, field, hud_gate::cell(NODE_NAME, hud_gate::MIN_ROWS));
        // Grid positions are in screen coordinates, while a child's position counts from its host,
        // hence the subtraction.
        const Vec2 origin = host->global_position();
        set_position(at - origin);
        set_z_index(Z);
        // `plate_node` was read before the plate is added, so it stays null for the rest of this
        // frame and the block below is skipped. The next frame finds the node, sets `plate_ready_`
        // and shows it. The host owns the plate; if it is ever gone, this branch makes another.
        if (!plate_node) {
            // Made on the first shown frame; placed and shown from the next one.
            plate_ = NodeRef(host->add(make_plate()));
            plate_ready_ = false;
        } else if (!plate_ready_) {
            plate_ready_ = true;
        }
        if (plate_node && plate_ready_) {
            // Measured only while open: a shut drawer looks up none of its icons each frame.
            const bool open = drawer_open(host);
            const Rect2 r = open ? held_rect(*host, view, field) : Rect2();
            if (open) {
                plate_node->set_position(r.position - origin);
                plate_node->set_size(r.size);
            }
            // An open drawer with no shown icon has an empty rectangle and gets no plate.
            plate_node->set_visible(open && r.size.x > 0);
        }
        arrow_->queue_redraw();
    } else if (plate_node) {
        plate_node->set_visible(false);
    }
    dot_->set_visible(visible && drawer_alert());
    set_text("");
    // While the button shows, the icons' visibility is left alone here.
    if (!visible || special)
        for (std::string_view name : FOLDED)
            if (auto *icon = dynamic_cast<Control *>(host->find_child(name)))
                icon->set_visible(false);
}

bool HudFoldButton::drawer_alert() const {
    if (!host_ || !host_->session().game() || drawer_open(host_))
        return false;
    for (std::string_view name : FOLDED) {
        const auto *icon = dynamic_cast<const Control *>(host_->find_child(name));
        // Icons already on screen show their own dot, so only hidden ones are asked.
        if (!icon || icon->is_visible())
            continue;
        const Control *dot = hud_fold_button::dot_of(*icon);
        // Reads the dot's own flag: under a hidden icon no dot counts as visible in the tree.
        if (dot && !dot->queued_for_freeing() && dot->is_visible())
            return true;
    }
    return false;
}

namespace hud_fold_button {

HudFoldButton *setup(ScreenHost &host) {
    // Safe to call repeatedly: an existing button is found by name and returned, so no second one
    // is added.
    if (auto *up = dynamic_cast<HudFoldButton *>(host.find_child(HudFoldButton::NODE_NAME)))
        return up;
    return host.add(std::make_unique<HudFoldButton>(host));
}

Control *dot_of(const Node &icon) {
    if (const auto *entry = dynamic_cast<const HudEntryButton *>(&icon))
        return entry->dot();
    return dynamic_cast<Control *>(icon.find_child("RedDot"));
}

} // namespace hud_fold_button
