/*
 * Lays two groups over the battle space: a column of door buttons that open other windows, and a
 * row of portrait chips that light up when a spirit procs. setup() must run first, since it stores
 * the host and builds the nodes the rest works on. From then on process() drives everything: it
 * keeps the event link to the current game, runs the lit times down, decides whether the widget
 * may show, and re-places both groups at intervals. Combat events arrive between those steps and
 * share only the lit-time map and the chips with them. The chips are rebuilt only when the
 * signature of the slotted spirits changes.
 */
#include "screens/cloud/battle_side_hud.h"

#include "engine/tree.h"
#include "game/game_state.h"
#include "screens/cloud/arena_ui.h"
#include "screens/cloud/guild_ui.h"
#include "screens/cloud/world_boss_ui.h"
#include "spirits/spirit_portrait.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/hud_gate.h"
#include "ui/screen_host.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char *ROW_NAME = "BattleSpiritRow";
constexpr const char *COLUMN_NAME = "BattleShortcuts";
// A chip's node name is this prefix plus the spirit id. rebuild_spirits() writes the name and
// chip_of() searches by it, so both must keep the same form.
constexpr const char *CHIP_PREFIX = "BattleSpirit_";
constexpr const char *SPIRIT_ID = "spirit_id";

std::shared_ptr<StyleBoxEmpty> empty_box() {
    return std::make_shared<StyleBoxEmpty>();
}

} // namespace

BattleSideHud::BattleSideHud() : Control(NAME) {}
BattleSideHud::~BattleSideHud() = default;

// Call once: each call would add another column and row. The widget spans the whole host and
// ignores the mouse, so taps outside the door buttons reach what lies beneath.
void BattleSideHud::setup(ScreenHost &host) {
    host_ = &host;
    set_name(NAME);
    set_z_index(Z);
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);
    // A hook set before setup() is kept. The default looks the game up on every call, so it
    // follows a replaced game and answers false while there is none.
    if (!door_flag)
        door_flag = [this](std::string_view key) {
            const GameState *game = host_ ? host_->session().game() : nullptr;
            return game && game->cloud_live().feature_on(key);
        };
    if (!portrait)
        portrait = [this](const Dict &record) {
            FileSystem *pack = host_ ? host_->session().services().pack : nullptr;
            return pack ? spirit_portrait::frame(record, *pack) : std::string();
        };

    doors_ = make_child<Control>(COLUMN_NAME);
    doors_->set_mouse_filter(MouseFilter::Ignore);
    // One step plus one door on each axis, the extent of cells 0 and 1. place_doors() uses this
    // height to test whether the column fits.
    doors_->set_size({DOOR_STEP.x + ICON + 16, DOOR_STEP.y + ICON + 18});
    for (const Door &door : DOORS) {
        auto *button = doors_->make_child<Button>(std::string(door.button));
        // Each state gets an empty box, so no theme frame is drawn behind the icon in any of them.
        for (const char *state : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
            button->add_theme_stylebox_override(state, empty_box());
        button->tooltip = std::string(door.tooltip);
        button->accessible_name = std::string(door.tooltip);
        button->set_custom_minimum_size({ICON + 16, ICON + 18});
        button->set_rect(Rect2(door.cell.x * DOOR_STEP.x, door.cell.y * DOOR_STEP.y, ICON + 16, ICON + 18));
        auto *icon = button->make_child<TextureRect>("DoorIcon");
        icon->set_texture(widgets::hud_picture(host.kit(), door.icon));
        icon->set_ignore_texture_size(true);
        icon->set_stretch_mode(StretchMode::KeepAspectCentered);
        icon->set_filter(CanvasItem::FilterMode::Nearest);
        icon->set_mouse_filter(MouseFilter::Ignore);
        icon->set_rect(Rect2(8, 0, ICON, ICON));
        auto *caption = button->make_child<Label>("DoorCaption", std::string(door.caption));
        caption->set_font_size(int(CAPTION_PX));
        caption->set_font_color(CAPTION_COLOR);
        caption->set_outline(5, BLACK);
        caption->set_horizontal_alignment(TextAlign::Center);
        caption->set_mouse_filter(MouseFilter::Ignore);
        caption->set_rect(Rect2(-6, 52, 84, 20));
        // The handler captures its own copy of the key, so it does not depend on the loop
        // variable.
        const std::string key(door.key);
        button->pressed.connect([this, key] { open_door(key); });
    }
    doors_->set_visible(false);

    spirit_row_ = make_child<HBoxContainer>(ROW_NAME);
    spirit_row_->add_theme_constant_override("separation", int(SPIRIT_SPACING));
    spirit_row_->set_mouse_filter(MouseFilter::Ignore);
    spirit_row_->set_visible(false);
    set_visible(false);
    // Processing has to run while the widget is hidden, because process() is what makes it
    // visible.
    set_process(true);
}

void BattleSideHud::open_door(std::string_view key) {
    if (!host_)
        return;
    host_->feedback().play_ui_cue("click");
    if (key == "world_boss")
        world_boss_ui::show(*host_);
    else if (key == "arena")
        arena_ui::show(*host_);
    else if (key == "guild")
        guild_ui::show(*host_);
}

// True from a proc until its time runs out, whether or not the spirit has a chip in the row.
bool BattleSideHud::is_lit(std::string_view id) const {
    return lit_.find(id) != lit_.end();
}

TextureRect *BattleSideHud::chip_of(std::string_view id) const {
    if (!spirit_row_)
        return nullptr;
    return dynamic_cast<TextureRect *>(spirit_row_->find_child(std::string(CHIP_PREFIX) + std::string(id)));
}

void BattleSideHud::on_combat_event(const CombatEvent &event) {
    const auto *proc = std::get_if<SpiritProcEvent>(&event);
    if (!proc)
        return;
    const std::string &id = proc->id;
    if (id.empty())
        return;
    // Assigned, not added: a second proc restarts the full time instead of stacking. The entry is
    // made even when no chip is found.
    lit_[id] = LIT_SECONDS;
    if (TextureRect *chip = chip_of(id))
        chip->set_modulate(LIT);
}

// Keeps a reference to the found node and searches the host again only when it is gone or about to
// be freed. Can return null, so callers check or rely on may_show().
Control *BattleSideHud::battle_space() {
    auto *space = space_.as<Control>();
    if ((!space || space->queued_for_freeing()) && host_) {
        space = dynamic_cast<Control *>(host_->find("CombatArena"));
        space_ = NodeRef(space);
    }
    return space;
}

// Every condition must hold; a space exactly MIN_SPACE_HEIGHT tall still counts as tall enough.
bool BattleSideHud::shown_for(const Scene &scene) {
    return scene.page == HostRoutes::ROUTE_BATTLE && scene.started && scene.expanded_route != scene.page &&
           !scene.modal_open && scene.space_visible && scene.space_height >= MIN_SPACE_HEIGHT;
}

bool BattleSideHud::may_show() {
    Scene scene;
    scene.page = host_->routes().page_index();
    scene.started = host_->session().started();
    scene.expanded_route = host_->routes().expanded_panel_route();
    const Control *modal = host_->modals().overlay();
    scene.modal_open = modal && modal->is_visible_in_tree();
    if (Control *space = battle_space(); space && space->is_visible_in_tree()) {
        scene.space_visible = true;
        scene.space_height = space->global_rect().size.y;
    }
    return shown_for(scene);
}

void BattleSideHud::process(double dt) {
    if (!host_ || !host_->session().game() || host_->session().game()->state().empty())
        return;
    GameState *game = host_->session().game();
    // The link is tested as well as the pointer, since a new game could be allocated at the old
    // one's address. This runs before the visibility test, so procs are heard while the widget is
    // hidden.
    if (connected_ != game || !event_link_.connected()) {
        // The main game's events only: trial games are never connected. A game made anew (a new
        // character) is connected anew.
        connected_ = game;
        event_link_ =
            game->combat_event().connect([this](const CombatEvent &event) { on_combat_event(event); });
    }

    // Lit times run down while hidden too. With 0.05 left and frames of 0.016, three frames leave
    // 0.002 and the fourth resets the chip and erases the entry.
    for (auto it = lit_.begin(); it != lit_.end();) {
        it->second -= dt;
        if (it->second > 0) {
            ++it;
            continue;
        }
        if (TextureRect *chip = chip_of(it->first))
            chip->set_modulate(IDLE);
        it = lit_.erase(it);
    }

    if (!may_show()) {
        set_visible(false);
        // A zero countdown makes the first frame back on show place everything at once, rather
        // than at stale positions.
        countdown_ = 0;
        return;
    }
    const bool special = hud_gate::special_fight(host_);
    if (special != last_special_) {
        last_special_ = special;
        // Entering or leaving a special fight forces a placement this frame, so the doors do not
        // lag behind the change.
        countdown_ = 0;
    }
    countdown_ -= dt;
    if (is_visible() && countdown_ > 0)
        return;
    countdown_ = PLACE_EVERY;
    set_visible(true);
    place();
}

// Needs a battle space: process() calls it only after may_show() has found one visible in the same
// frame.
void BattleSideHud::place() {
    ++placements_;
    const Vec2 view_size = tree() ? tree()->platform().view_size() : host_->size();
    // Shifts global positions into local ones. With the widget at y 40, a space at global y 200
    // lies at 160 and the view starts at -40.
    const Vec2 origin = global_position();
    // In this widget's units: it covers the host, which covers the screen.
    const Rect2 view(-origin, view_size);
    Rect2 arena = battle_space()->global_rect();
    arena.position -= origin;
    place_doors(view, arena, last_special_);
    place_spirits(view, arena);
}

void BattleSideHud::place_doors(const Rect2 &view, const Rect2 &arena, bool special) {
    if (!doors_on_field || special) {
        doors_->set_visible(false);
        return;
    }
    bool any = false;
    // Flags are read on every placement, so a switched feature shows without a rebuild. Doors keep
    // the cells given in setup(); one that is off leaves a gap.
    for (const Door &door : DOORS) {
        auto *button = dynamic_cast<Control *>(doors_->find_child(door.button));
        const bool on = door_flag && door_flag(door.key);
        if (button)
            button->set_visible(on);
        any = any || on;
    }
    // Measured from whichever top edge is lower: with the space starting at -30 and the view at 0,
    // the column sits DOOR_TOP below 0.
    const float top = std::max(arena.top(), view.top()) + DOOR_TOP;
    doors_->set_position({view.left() + DOORS_LEFT, top});
    const bool room = top + doors_->size().y <= arena.bottom() - DOORS_BOTTOM_ROOM;
    doors_->set_visible(any && room);
}

// Joins ids in slot order, then their stages: "a" at stage 1 and "b" at stage 0 give "a|b|1,0".
// Slots without a usable record are skipped, and the result is empty when none remain. Anything
// that comes to affect a portrait must be included here, or the old chip stays. The same records
// are appended to `records` when it is given.
std::string BattleSideHud::signature_of(const Dict &state, std::vector<Dict> *records) {
    const Dict &lanterns = json::rec(state, "bound_lanterns");
    if (json::whole(lanterns, "version", 0) != 2)
        return "";
    const Dict &instances = json::rec(lanterns, "instances");
    std::string ids, stages;
    bool first = true;
    for (const Value &uid : json::list(lanterns, "slots")) {
        if (!uid.is_string() || uid.get_string().empty())
            continue;
        const Value *record = instances.if_contains(uid.get_string());
        if (!record || !record->is_object())
            continue;
        const Dict &r = record->get_object();
        const std::string id = json::text(r, "id");
        if (id.empty())
            continue;
        const double stage = json::num(r, "evolution_stage", -1);
        ids += (first ? "" : "|") + id;
        // The finite test and the clamp come before the cast, as converting an out-of-range double
        // to an integer is undefined. A stage of 2.7 is written as 2, NaN as -1.
        stages += (first ? "" : ",") +
                  std::to_string(std::isfinite(stage) ? int64_t(std::clamp(stage, -1.0, 1e6)) : -1);
        first = false;
        if (records)
            records->push_back(r);
    }
    return first ? "" : ids + "|" + stages;
}

void BattleSideHud::rebuild_spirits(const std::vector<Dict> &records) {
    // Out of the row at once, so the new chips take their names; destroyed at the end of the frame.
    for (Node *child : spirit_row_->children_copy()) {
        std::unique_ptr<Node> gone = spirit_row_->remove_child(child);
        if (Tree *t = tree())
            t->free_later(std::move(gone));
    }
    for (const Dict &record : records) {
        const std::string path = portrait ? portrait(record) : std::string();
        TextureRef art = path.empty() ? nullptr : widgets::hud_picture(host_->kit(), path);
        if (!art)
            continue; // no portrait: no chip, and the row closes up
        const std::string id = json::text(record, "id");
        auto *chip = spirit_row_->make_child<TextureRect>(std::string(CHIP_PREFIX) + id);
        chip->set_texture(std::move(art));
        chip->set_ignore_texture_size(true);
        chip->set_stretch_mode(StretchMode::KeepAspectCentered);
        chip->set_filter(CanvasItem::FilterMode::Nearest);
        chip->set_mouse_filter(MouseFilter::Ignore);
        chip->set_custom_minimum_size({SPIRIT_PX, SPIRIT_PX});
        chip->set_meta(SPIRIT_ID, Value(id));
        // A rebuilt chip starts idle, even while its spirit's lit time runs.
        chip->set_modulate(IDLE);
    }
}

void BattleSideHud::place_spirits(const Rect2 &view, const Rect2 &arena) {
    std::vector<Dict> records;
    const std::string signature = signature_of(host_->session().game()->state(), &records);
    // Rebuilding only on a change keeps a lit chip lit across placements. The flag forces the
    // first build even when the signature is empty.
    if (!built_once_ || signature != signature_) {
        built_once_ = true;
        signature_ = signature;
        rebuild_spirits(records);
    }
    if (spirit_row_->children().empty()) {
        spirit_row_->set_visible(false);
        return;
    }
    const Vec2 size = spirit_row_->combined_minimum_size();
    // Sized before it is positioned, since the row hangs from its bottom edge: a band bottom of
    // 500 and a height of 48 put it at y 452.
    spirit_row_->set_size(size);
    spirit_row_->set_position({hud_gate::spirits_left(view), hud_gate::band_bottom(view, arena) - size.y});
    spirit_row_->set_visible(true);
}
