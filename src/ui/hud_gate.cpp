/*
 * Works out where each HUD button goes and whether there is room for it. A button's name gives a
 * cell, the view and the arena turn that cell into a screen position, and `place_grid_button` runs
 * the whole path, hiding the button when a test refuses it. The number of rows depends on the
 * arena's height, and column names that do not fit move into the drawer, so every measure must be
 * taken with the same view and arena. `layout_signature` and `settled` let widgets skip this work
 * while nothing has moved; their results are kept as metadata on the host and on the widget.
 */
#include "ui/hud_gate.h"

#include "base/clock.h"
#include "base/log.h"
#include "combat/combat_state.h"
#include "engine/control.h"
#include "engine/font.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/mobile_touch_targets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/world_hold.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hud_gate {

namespace {

// Prefixes for keys: the node's name is appended, so each name has its own remembered node and its
// own remembered miss.
constexpr const char *QUIT_MARK = "hud_gate_quit:";
constexpr const char *QUIT_MISS = "hud_gate_quit_miss:";
constexpr const char *UNKNOWN_LOGGED = "hud_gate_unknown_logged";

// The split between the two columns' captions lies this far in from R.
constexpr float CAPTION_SPLIT = 93;
// Half the room a drawer slot's caption may take either side of its centre.
constexpr float DRAWER_CAPTION_HALF = 47;

float usable_top(const Rect2 &view, const Rect2 &arena) {
    return std::max(arena.top(), view.top());
}
float usable_bottom(const Rect2 &view, const Rect2 &arena) {
    // An arena reaching past the screen counts only as far as the screen: with the view ending at
    // 1280 and the arena at 1400, the answer is 1280.
    return std::min(arena.bottom(), view.bottom());
}

bool live_on_screen(const Control *c) {
    return c && !c->queued_for_freeing() && c->inside_tree() && c->is_visible_in_tree();
}

void put_rect(std::string &out, const Control *c) {
    // Absent, hidden and queued-for-freeing controls all write the same mark, so moving between
    // those states does not change the signature.
    if (!live_on_screen(c)) {
        out += "-|";
        return;
    }
    const Rect2 r = c->global_rect();
    // One decimal hides tiny shifts: 10.01 and 10.04 both print as 10.0 and cause no new layout.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.1f,%.1f,%.1f,%.1f|", r.position.x, r.position.y, r.size.x,
                  r.size.y);
    out += buffer;
}

double now_ms(const ScreenHost &host) {
    const Clock *clock = host.session().services().clock;
    return clock ? clock->monotonic_ms() : 0.0;
}

Rect2 arena_rect(const Control *arena, const Rect2 &view, float arena_top) {
    if (arena)
        return arena->global_rect();
    // Without an arena the field runs from `arena_top` to the view's bottom. In a view ending at
    // 1280, a top of 200 gives a height of 1080, and a top of 1300 gives 0 instead of a negative
    // height.
    return Rect2(view.left(), arena_top, view.size.x, std::max(0.0f, view.bottom() - arena_top));
}

// The signature's elements, in the order the widgets compare them.
std::string compute_signature(const ScreenHost &host) {
    // Whatever can move or hide a grid button has to be part of this text; a cause left out is
    // noticed only once MAX_AGE_MSEC has passed in `settled`.
    std::string out = std::to_string(host.routes().page_index()) + "|" +
                      std::to_string(host.routes().expanded_panel_route()) + "|";
    put_rect(out, host.battle().context_arena());
    put_rect(out, host.battle().battle_space());
    put_rect(out, host.modals().overlay());
    // The fight's own view moves between the battle page and the strip over the other pages.
    put_rect(out, host.battle().battle_view_control());
    out += host.routes().story_scene_active() ? "1|" : "0|";
    put_rect(out, dynamic_cast<const Control *>(host.find_child("BestGearPrompt")));
    if (Tree *tree = host.tree()) {
        const Vec2 view = tree->platform().view_size();
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.1f,%.1f|", view.x, view.y);
        out += buffer;
    } else {
        out += "-|";
    }
    auto shown = [&host](std::string_view name) {
        // Reads the child's own visible flag, not its visibility in the tree.
        const auto *child = dynamic_cast<const Control *>(host.find_child(name));
        return child && !child->queued_for_freeing() && child->is_visible() ? '1' : '0';
    };
    // The event button heads the column without being in the order: the corner button gives way to
    // it as soon as it shows.
    out += shown(COLUMN.front());
    for (std::string_view name : ORDER)
        out += shown(name);
    for (std::string_view name : QUIT_NAMES)
        out += live_on_screen(quit_node(host, name)) ? '1' : '0';
    const GameState *game = host.session().game();
    // Opening or closing the drawer changes which cells fit, so it must change the signature too.
    out += game && more_open(game->state()) ? "|1" : "|0";
    return out;
}

// The first placement of a control in the grid makes it an icon: one size, the caption under it
// and the dot at its corner.
void fit_icon(Control &control) {
    // The mark makes this a one-time step. Later calls leave sizes alone, so a target that has
    // grown for a finger is not shrunk every frame.
    if (control.has_meta(ICON_MARK))
        return;
    control.set_meta(ICON_MARK, true);
    control.set_custom_minimum_size({ICON_PX, ICON_PX});
    control.set_size({ICON_PX, ICON_PX});
    // A control that keeps a finger-sized target raises its new minimum again.
    if (auto *target = dynamic_cast<mobile_touch_targets::MobileTouchTarget *>(
            control.find_child(mobile_touch_targets::NODE_NAME)))
        target->apply();
    for (Node *node : control.children()) {
        auto *child = dynamic_cast<Control *>(node);
        if (!child)
            continue;
        if (auto *label = dynamic_cast<Label *>(child)) {
            // A label starting above y = 30 lies over the icon and is no caption. It keeps its
            // place and gets no mark, so `place_captions` passes it by.
            if (label->position().y < 30)
                continue;
            label->set_meta(CAPTION_MARK, true);
            label->set_horizontal_alignment(TextAlign::Center);
            label->set_position({(ICON_PX - CAPTION_W) / 2, ICON_PX - 4});
            label->set_size({CAPTION_W, CAPTION_H});
            ui_kit::fit_font(*label, label->text(), 92, 16, 16);
            label->set_clip_text(false);
            label->set_overrun(TextOverrun::None);
            continue;
        }
        if (dynamic_cast<TextureRect *>(child)) {
            // A picture anchored in the left half is given the whole icon box. One whose right
            // anchor is further out follows the button's size already.
            if (child->anchor_layout().anchors.right < 0.5f) {
                child->set_position({0, 0});
                child->set_size({ICON_PX, ICON_PX});
            }
            continue;
        }
        // Picks out the dot by shape: a child 14 wide at x = 44 qualifies and moves to the
        // top-right corner, while a wider one, or one further left, stays.
        if (child->size().x <= 16 && child->position().x >= 30)
            child->set_position({ICON_PX - 12, -2});
    }
}

float caption_text_width(Label &label) {
    // Measured at the fixed caption size and on the displayed text, which is what gets drawn.
    // Without a font the full caption width is assumed.
    const FontRef font = label.theme_font();
    if (!font)
        return CAPTION_W;
    return font->string_width(label.displayed_text(), CAPTION_MIN_PX);
}

// A name's place in the grid's order of precedence: the right column from the top, then the other
// listed buttons; a name the grid does not place comes after all of them.
size_t precedence(std::string_view name) {
    // Lower means stronger. COLUMN is searched first, so a name in both lists keeps its column
    // place, and the first name found only in ORDER comes at COLUMN.size() or later.
    for (size_t i = 0; i < COLUMN.size(); ++i)
        if (COLUMN[i] == name)
            return i;
    for (size_t i = 0; i < ORDER.size(); ++i)
        if (ORDER[i] == name)
            return COLUMN.size() + i;
    return COLUMN.size() + ORDER.size();
}

// What a control draws: its own box and each shown caption.
std::vector<Rect2> drawn_boxes(const Control &control) {
    // Captions hang below the button's own box, so they are listed separately. Only direct child
    // labels with text count.
    std::vector<Rect2> out{control.global_rect()};
    for (const Node *node : control.children())
        if (const auto *label = dynamic_cast<const Label *>(node);
            label && label->is_visible() && !label->text().empty())
            out.push_back(label->global_rect());
    return out;
}

// `corner` is the button's place on the screen, while the box that comes back is relative to the
// button and can be set on the label directly. Only labels marked by `fit_icon` are touched.
void place_captions(Control &control, const Rect2 &view, const Cell &at, Vec2 corner) {
    const CaptionKind kind = caption_kind(at);
    const Span span = caption_span(view, kind, corner);
    for (Node *node : control.children()) {
        auto *label = dynamic_cast<Label *>(node);
        if (!label || !label->has_meta(CAPTION_MARK))
            continue;
        // Captions stay at 16 px: the least size is the first size.
        label->set_font_size(CAPTION_MIN_PX);
        const Rect2 box = caption_box(span, kind, corner, caption_text_width(*label));
        label->set_position(box.position);
        label->set_size(box.size);
    }
}

} // namespace

bool more_open(const Dict &state) {
    const Value *settings = state.if_contains("settings");
    // A missing or malformed `settings` reads as closed.
    if (!settings || !settings->is_object())
        return false;
    const Value *v = settings->get_object().if_contains(MORE_KEY);
    if (!v)
        return false;
    // Only the drawer button writes it, but any value is read as a boolean.
    if (v->is_bool())
        return v->get_bool();
    if (v->is_number())
        return json::number_of(*v).value_or(0.0) != 0.0;
    // Strings, arrays and objects count by being non-empty, so even the text "false" reads as
    // open, while the number 0 and an empty string read as closed.
    if (v->is_string())
        return !v->get_string().empty();
    if (v->is_array())
        return !v->get_array().empty();
    if (v->is_object())
        return !v->get_object().empty();
    return false;
}

float rows_top(const Rect2 &view, float arena_top) {
    return std::max(arena_top, view.top()) + GRID_TOP;
}

int column_rows(const Rect2 &view, const Rect2 &arena) {
    // Adds up what four rows would need: three row steps to reach the fourth row, its tail, the
    // quest block, and two gear cards with the gap between them. If that ends above the corner
    // button with a gap to spare, MAX_ROWS is used, else MIN_ROWS.
    const float four =
        rows_top(view, arena.top()) + 3 * ROW_H + ROW_TAIL + QUEST_H + GAP + 2 * GEAR_CARD + GEAR_SLOT_GAP;
    return four <= corner_top(view, arena) - GAP ? MAX_ROWS : MIN_ROWS;
}

float quest_top(const Rect2 &view, const Rect2 &arena) {
    // The last row's top plus its tail. With four rows this is the start of the sum tested in
    // `column_rows`, so the two must stay in step.
    return rows_top(view, arena.top()) + float(column_rows(view, arena) - 1) * ROW_H + ROW_TAIL;
}

float gear_top(const Rect2 &view, const Rect2 &arena) {
    return quest_top(view, arena) + QUEST_H + GAP;
}

float corner_top(const Rect2 &view, const Rect2 &arena) {
    // Counted up from the bottom, unlike the rows, so a short arena brings the two together;
    // `column_rows` and `cell_fits` guard that meeting.
    return usable_bottom(view, arena) - GAP - CORNER;
}

float columns_left(const Rect2 &view, const Rect2 &arena) {
    (void)arena;
    // The left edge of column 1, by the same sum as `cell_position`.
    return view.right() - COL_RIGHT - ICON_PX - LEFT_STEP;
}

std::vector<std::string_view> overflow(int rows) {
    std::vector<std::string_view> out;
    // With 3 rows the list starts at COLUMN[3] and goes on with MORE. The clamp keeps a negative
    // count or one past the column's end from indexing outside it.
    for (size_t i = size_t(std::clamp(rows, 0, int(COLUMN.size()))); i < COLUMN.size(); ++i)
        out.push_back(COLUMN[i]);
    out.insert(out.end(), MORE.begin(), MORE.end());
    return out;
}

Cell cell(std::string_view name, int rows, bool *known) {
    if (known)
        *known = true;
    // A column name at or below the last row does not match here and is found in the drawer
    // further down, under the same limit that `overflow` uses.
    for (size_t i = 0; i < COLUMN.size(); ++i)
        if (COLUMN[i] == name && int(i) < rows)
            return {false, 0, int(i)};
    for (const LeftCell &left : LEFT_CELLS)
        if (left.name == name)
            return {false, 1, left.row};
    if (name == FOLD_BUTTON)
        return {false, 1, 0};
    // Always in the last row, so it moves down when the arena has room for another one.
    if (name == PLAY_CHEST)
        return {false, 1, rows - 1};
    const std::vector<std::string_view> drawer = overflow(rows);
    for (size_t i = 0; i < drawer.size(); ++i)
        if (drawer[i] == name)
            return {true, 0, int(i)};
    if (known)
        *known = false;
    // An unknown name shares the top-right cell with COLUMN's first entry. Callers that care must
    // ask through `known`.
    return {false, 0, 0};
}

Vec2 cell_position(const Rect2 &view, const Rect2 &arena, const Cell &at) {
    const float top = rows_top(view, arena.top());
    const float right = view.right();
    // Column 0 is the one at the right edge; column 1 lies LEFT_STEP to its left.
    if (!at.drawer)
        return {right - COL_RIGHT - ICON_PX - float(at.column) * LEFT_STEP, top + float(at.index) * ROW_H};
    const int rows = column_rows(view, arena);
    // Centres the icon in a slot PANEL_STEP wide. Slots fill from right to left, then downwards,
    // starting on the row just below the columns: index 0 is rightmost, and index MORE_COLS is
    // rightmost on the second line.
    return {right - 1 - PANEL_STEP / 2 - ICON_PX / 2 - float(at.index % MORE_COLS) * PANEL_STEP,
            top + float(rows) * ROW_H + float(at.index / MORE_COLS) * ROW_H};
}

Rect2 more_rect(const Rect2 &view, const Rect2 &arena) {
    const int rows = column_rows(view, arena);
    const int n = int(overflow(rows).size());
    const int cols = std::min(n, MORE_COLS);
    // Rounds up, so one slot more than a full line takes a second line.
    const int lines = (n + MORE_COLS - 1) / MORE_COLS;
    const float left = view.right() - 1 - float(cols) * PANEL_STEP - 4;
    const float top = rows_top(view, arena.top()) + float(rows) * ROW_H - 10;
    return Rect2(left, top, view.right() - left, float(lines) * ROW_H + 6);
}

bool cell_fits(const Rect2 &view, const Rect2 &arena, const Cell &at, bool drawer_open) {
    // Column cells are not measured here; `place_grid_button` checks their foot against the
    // arena's bottom. A drawer cell needs an open drawer and must end above the corner button.
    if (!at.drawer)
        return true;
    if (!drawer_open)
        return false;
    return cell_position(view, arena, at).y + ROW_TAIL <= corner_top(view, arena) - GAP;
}

CaptionKind caption_kind(const Cell &at) {
    if (at.drawer)
        return CaptionKind::Drawer;
    return at.column == 0 ? CaptionKind::Right : CaptionKind::Left;
}

Span caption_span(const Rect2 &view, CaptionKind kind, Vec2 corner) {
    // The two columns' spans end one pixel apart. With the view's right edge at 720 the split is
    // 627: left captions end at 627 - CAPTION_SHARE, right ones start at 628 - CAPTION_SHARE and
    // may run to 718.
    const float split = view.right() - CAPTION_SPLIT;
    switch (kind) {
    case CaptionKind::Left:
        return {view.left() + 1, split - CAPTION_SHARE};
    case CaptionKind::Right:
        return {split + 1 - CAPTION_SHARE, view.right() - 2};
    case CaptionKind::Drawer:
        break;
    }
    // Drawer captions centre on their own icon and are cut at the screen's edges: a centre of 690
    // in a view 720 wide gives 643 to 718, not 737.
    const float centre = corner.x + ICON_PX / 2;
    return {std::max(view.left() + 1, centre - DRAWER_CAPTION_HALF),
            std::min(view.right() - 2, centre + DRAWER_CAPTION_HALF)};
}

Rect2 caption_box(const Span &span, CaptionKind kind, Vec2 corner, float text_width) {
    const float room = span.end - span.start;
    const float least = kind == CaptionKind::Left ? 0.0f : ICON_PX;
    // A text 61.3 wide rounds up to 62 and gets 4 more, so 66. The upper limit is never under
    // ICON_PX, which keeps the clamp's bounds in order even when the span is narrower than an
    // icon.
    const float w = std::clamp(std::ceil(text_width) + 4, least, std::max(ICON_PX, room));
    // Centred under the icon, then pushed inside the span. A box wider than the span starts at the
    // span's start, and the inner max keeps the clamp valid then.
    const float x =
        std::clamp(corner.x + ICON_PX / 2 - w / 2, span.start, std::max(span.start, span.end - w));
    const float y = kind == CaptionKind::Right ? 54.0f : 52.0f;
    return Rect2(x - corner.x, y, w, CAPTION_H);
}

Rect2 view_of(const Control &control) {
    // Outside a tree there is no screen to ask, so a fixed size stands in and positions can still
    // be worked out.
    if (Tree *tree = control.tree(); tree && control.inside_tree())
        return Rect2({0, 0}, tree->platform().view_size());
    return Rect2(0, 0, OFF_SCREEN_W, OFF_SCREEN_H);
}

// More than a query: it also turns the control into an icon on first use and places its captions.
// The answer is in screen coordinates, and moving the control there is left to the caller.
Vec2 grid_position(Control &control, const Rect2 &view, float arena_top) {
    fit_icon(control);
    const Control *arena = nullptr;
    // The arena is found only when the host is the direct parent; otherwise the field is built
    // from `arena_top`.
    if (const auto *host = dynamic_cast<const ScreenHost *>(control.parent()))
        arena = arena_of(*host);
    const Rect2 field = arena_rect(arena, view, arena_top);
    bool known = true;
    const Cell at = cell(control.name(), column_rows(view, field), &known);
    // The mark limits the warning to once per control, as this can run again and again.
    if (!known && !control.has_meta(UNKNOWN_LOGGED)) {
        control.set_meta(UNKNOWN_LOGGED, true);
        log_line::warn("hud", "No HUD cell for " + control.name() + "; it takes the top-right cell.");
    }
    const Vec2 corner = cell_position(view, field, at);
    place_captions(control, view, at, corner);
    return corner;
}

bool grid_fits(const Control &control, const Control *arena) {
    const Rect2 view = view_of(control);
    const Rect2 field = arena_rect(arena, view, view.top());
    const Cell at = cell(control.name(), column_rows(view, field));
    bool open = false;
    // A button that is not a direct child of the host counts the drawer as closed, so its drawer
    // cells do not fit.
    if (const auto *host = dynamic_cast<const ScreenHost *>(control.parent()))
        open = host->session().game() && more_open(host->session().game()->state());
    return cell_fits(view, field, at, open);
}

float band_bottom(const Rect2 &view, const Rect2 &arena) {
    return usable_bottom(view, arena) - CHAT_H - CHAT_GAP;
}

float spirits_left(const Rect2 &view) {
    // Four percent in from the left edge: 28.8 in a view 720 wide.
    return view.left() + view.size.x * 0.04f;
}

float band_left(const Rect2 &view) {
    return spirits_left(view) + SPIRITS_W + ANALYSIS_GAP;
}

float analysis_left(const Rect2 &view) {
    return band_left(view);
}

Vec2 corner_position(const Control &control, const Rect2 &view, float arena_top) {
    // Lines up the control's right edge, so a wider control grows to the left. Its size must be
    // final before this is asked.
    return {view.right() - COL_RIGHT - control.size().x, std::max(arena_top, view.top()) + CORNER_TOP};
}

bool covers_earlier(const Control &control, const ScreenHost &host) {
    // Only buttons with a stronger claim are tested, so of two that overlap just the weaker gives
    // way and they never hide each other. A name in neither list yields to all listed ones.
    const size_t mine = precedence(control.name());
    const std::vector<Rect2> boxes = drawn_boxes(control);
    auto covers = [&](const Control &other) {
        for (const Rect2 &a : boxes)
            for (const Rect2 &b : drawn_boxes(other))
                if (a.intersects(b))
                    return true;
        return false;
    };
    auto check = [&](std::string_view name) {
        if (precedence(name) >= mine || name == control.name())
            return false;
        // Compares with where the other button stands now, so the result depends on the stronger
        // ones having been placed already.
        const auto *other = dynamic_cast<const Control *>(host.find_child(name));
        return other && other != &control && live_on_screen(other) && covers(*other);
    };
    for (std::string_view name : COLUMN)
        if (check(name))
            return true;
    for (std::string_view name : ORDER)
        if (check(name))
            return true;
    return false;
}

bool special_fight(const ScreenHost *host) {
    if (!host)
        return false;
    if (const GameState *game = host->session().game()) {
        const CombatState &combat = game->combat();
        // An ordinary field fight counts as special too once its encounter has reached the
        // terminal phase.
        if (combat.mode != FightMode::Field || combat.encounter_phase() == EncounterPhase::Terminal)
            return true;
    }
    return world_hold::held(host);
}

bool screen_layer_open(const ScreenHost *host) {
    if (!host)
        return false;
    const Node *modal = host->modals().overlay();
    const Node *toast = host->feedback().toast();
    for (Node *child : host->children()) {
        // The window and the toast are left out, so this answers for other layers alone. A layer
        // can opt out by carrying the see-through mark.
        if (child == modal || child == toast || child->queued_for_freeing())
            continue;
        auto *item = dynamic_cast<const CanvasItem *>(child);
        if (item && item->is_visible() && item->z_index() >= SCREEN_LAYER_Z &&
            !json::flag(item->meta(), SEE_THROUGH_LAYER))
            return true;
    }
    return false;
}

std::string layout_signature(const ScreenHost &host) {
    // Kept on the host for the frame, so every widget that asks in one frame costs one computation.
    auto &host_meta = const_cast<ScreenHost &>(host);
    const Tree *tree = host.tree();
    // Within one frame the first answer stands, even if a widget moves something after it; the
    // change shows in the next frame's signature. Without a tree there is no frame number, so
    // nothing is cached.
    if (tree && json::whole(host.meta(), HOST_SIGNATURE_FRAME, -1) == tree->frame() &&
        host.has_meta(HOST_SIGNATURE))
        return json::text(host.meta(), HOST_SIGNATURE);
    std::string signature = compute_signature(host);
    if (tree) {
        host_meta.set_meta(HOST_SIGNATURE, Value(signature));
        host_meta.set_meta(HOST_SIGNATURE_FRAME, Value(tree->frame()));
    }
    return signature;
}

// True means the layout can be skipped. False also records the new signature and time, so the
// caller must do its layout at once: asking again straight away would usually answer true.
bool settled(Node *widget, const ScreenHost *host) {
    if (!widget || !host)
        return false;
    const Clock *clock = host->session().services().clock;
    const double now = clock ? clock->monotonic_ms() : 0.0;
    const std::string signature = layout_signature(*host);
    const bool same =
        widget->has_meta(WIDGET_SIGNATURE) && json::text(widget->meta(), WIDGET_SIGNATURE) == signature;
    // Without a clock the age is unknown, so the widget is never settled and is laid out each time
    // it asks.
    if (same && clock) {
        const double age = now - json::num(widget->meta(), WIDGET_AT, -100000.0);
        // A negative age, from a clock that went back, counts as expired. The upper limit forces a
        // fresh layout now and then even when the signature has not changed.
        if (age >= 0.0 && age < MAX_AGE_MSEC)
            return true;
    }
    widget->set_meta(WIDGET_SIGNATURE, Value(signature));
    widget->set_meta(WIDGET_AT, Value(now));
    return false;
}

Control *quit_node(const ScreenHost &host, std::string_view name) {
    auto &mutable_host = const_cast<ScreenHost &>(host);
    const std::string mark = std::string(QUIT_MARK) + std::string(name);
    if (Node *kept = host.routes().host_mark(mark)) {
        // The remembered node is checked before use, as it may have left the tree, been renamed or
        // moved under another parent. One that fails is forgotten and searched for anew.
        if (kept->inside_tree() && !kept->queued_for_freeing() && kept->name() == name &&
            host.is_ancestor_of(kept))
            return dynamic_cast<Control *>(kept);
        mutable_host.routes().set_host_mark(mark, nullptr);
    }
    const std::string miss = std::string(QUIT_MISS) + std::string(name);
    const double now = now_ms(host);
    if (host.has_meta(miss)) {
        // After a miss the search rests for QUIT_RESEARCH_MSEC, so a node that is not there does
        // not cost a search each frame. The price is that a newly added one may be noticed that
        // much later.
        const double since = now - json::num(host.meta(), miss, -1e18);
        if (since >= 0.0 && since < QUIT_RESEARCH_MSEC)
            return nullptr;
    }
    Node *found = host.find(name);
    auto *control = dynamic_cast<Control *>(found);
    if (!control || control->queued_for_freeing()) {
        mutable_host.set_meta(miss, Value(now));
        return nullptr;
    }
    mutable_host.remove_meta(miss);
    mutable_host.routes().set_host_mark(mark, control);
    return control;
}

Control *arena_of(const ScreenHost &host) {
    Control *context = host.battle().context_arena();
    // The fallback is returned unchecked and may be null or hidden, so callers test it again.
    if (live_on_screen(context))
        return context;
    return host.battle().battle_space();
}

bool place_grid_button(Control &button, const ScreenHost &host, bool wanted, bool ignores_gear_prompt) {
    Control *arena = arena_of(host);
    const bool blocked = live_on_screen(host.modals().overlay());
    if (!wanted || !live_on_screen(arena) || blocked) {
        button.set_visible(false);
        return false;
    }
    // Shown first, then hidden again by whichever test below refuses it. The result is true only
    // if the button stays visible.
    button.set_visible(true);
    const Rect2 view = view_of(button);
    const Rect2 field = arena->global_rect();
    const Vec2 at = grid_position(button, view, field.top());
    const Vec2 origin = button.parent() ? dynamic_cast<Control *>(button.parent())
                                              ? dynamic_cast<Control *>(button.parent())->global_position()
                                              : Vec2()
                                        : Vec2();
    button.set_position(at - origin);
    // A finger-sized button on a small screen grows past its cell: it keeps to the screen's edge.
    if (const float over = button.global_rect().end().x - (view.right() - COL_RIGHT); over > 0)
        button.set_position(button.position() - Vec2(over, 0));
    if (!grid_fits(button, arena)) {
        button.set_visible(false);
        return false;
    }
    button.set_z_index(ICON_Z);
    // LEAST_FOOT is the least height counted, so a low button still keeps that much room above the
    // arena's bottom.
    if (at.y + std::max(button.size().y, LEAST_FOOT) > usable_bottom(view, field)) {
        button.set_visible(false);
        return false;
    }
    // Tests the cell's corner with the button's real size; a caller can switch this test off
    // through `ignores_gear_prompt`.
    if (const auto *prompt = dynamic_cast<const Control *>(host.find_child("BestGearPrompt"));
        !ignores_gear_prompt && prompt && prompt->is_visible() &&
        prompt->global_rect().intersects(Rect2(at, button.size()))) {
        button.set_visible(false);
        return false;
    }
    // Comes last because it compares final boxes, with the position and the captions already set.
    if (covers_earlier(button, host)) {
        button.set_visible(false);
        return false;
    }
    return true;
}

} // namespace hud_gate
