// What the game screen adds around the base windows and page rebuild: windows kept while closed and
// shown again without a build while nothing they show has changed, the raised window floor, the
// sticky header band, and the tap sound and disabled-tap reason of every button.

#include "base/format.h"
#include "base/log.h"
#include "cloud/invite_client.h"
#include "combat/proto_perf.h"
#include "engine/input.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/saved_state.h"
#include "shell/atlas_main.h"
#include "ui/drag_scroll_surface.h"
#include "ui/full_tile_icon_frame.h"
#include "ui/icon_explain.h"
#include "ui/icon_fill.h"
#include "ui/locked_entry.h"
#include "ui/screen_pass.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

// Avoids rebuilding a window by keeping its closed overlay, detached from the tree, under a hash
// of the state it depends on. window_park_mark tags an open window, _close_modal moves a tagged
// one into _window_park, and window_reuse puts it back if a freshly computed key still matches, or
// else frees it so the caller builds anew. The rest works on the live tree: leading page headers
// are moved into a band outside the scroll area, and nodes are given their input handling as they
// enter.
constexpr int WINDOW_PARK_ROUTE_GEAR = 1, WINDOW_PARK_ROUTE_SKILLS = 2, WINDOW_PARK_ROUTE_HERO = 5;
// Kept by the quest board's key only, and by the mailbox's.
constexpr std::string_view QUEST_KEYS[] = {"gold",         "xp",          "field_cycle", "regional_essence",
                                           "guide_quests", "quest_board", "offers",      "ad_items"};
// Holds the position where a press on a disabled button began, from pointer down to pointer up.
constexpr std::string_view PRESS_MARK = "disabled_press";
// Marks a button whose signals are already connected.
constexpr std::string_view TAP_MARK = "ui_tap";

} // namespace

std::string AtlasMain::key_hash(const Value &value) {
    // Printed with sorted keys, so two equal values give the same hash whatever order their
    // members were added in.
    const json::Printed printed = json::print_sorted(value, json::Reals::Canonical);
    uint64_t h = 0xcbf29ce484222325ull;
    // FNV-1a over the printed bytes. A value that cannot be printed is hashed by its error text,
    // so a key always results.
    for (unsigned char c : printed.ok() ? printed.text : printed.error) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return std::to_string(h);
}

// ---- Window reuse ----

std::string AtlasMain::_window_park_key(std::string_view id, const List &extra) const {
    // A copy, so the erasing below leaves the saved state untouched.
    Dict state = saved_state() ? saved_state()->view() : Dict();
    for (std::string_view key : WINDOW_PARK_DROP)
        state.erase(key);
    // For every window but the quest board, a change in gold or xp alone leaves the key as it was
    // and the parked window usable.
    if (id != "quests")
        for (std::string_view key : QUEST_KEYS)
            state.erase(key);
    if (id != "quests" && id != "mail")
        state.erase("mailbox");
    // Of a filled ledger just the two draw counts matter; its other entries may change without
    // forcing a rebuild.
    if (const Value *ledger = state.if_contains("economy_balance_v2");
        ledger && ledger->is_object() && !ledger->as_object().empty()) {
        const Dict &l = ledger->as_object();
        state["economy_balance_v2"] = List{json::whole(l, "weapon_draws"), json::whole(l, "accessory_draws")};
    }
    const TranslationService *translations = ui() ? ui()->translations() : nullptr;
    const Vec2 view = tree() ? tree()->platform().view_size() : Vec2();
    // The current minute is part of the key, so a parked window lasts at most until the minute
    // turns: 119999 ms gives 1, 120000 ms gives 2. A window_park_minute of 0 or more replaces the
    // clock.
    const int64_t minute = window_park_minute >= 0 ? window_park_minute
                           : services_.clock       ? int64_t(std::floor(services_.clock->unix_ms() / 60000.0))
                                                   : 0;
    // With the language and the view size in the key, switching either makes a parked window build
    // again.
    List parts{Value(std::string(id)),
               Value(translations ? translations->locale() : std::string()),
               List{double(view.x), double(view.y)},
               minute,
               extra,
               Value(key_hash(state))};
    return key_hash(parts);
}

// To be called once the window is built, with its own box. If another window has opened meanwhile
// the box no longer matches, and nothing is tagged.
void AtlasMain::window_park_mark(const std::string &id, VBoxContainer *box, const List &extra) {
    Control *open = overlay();
    if (!open || !box || box != _modal_box || !game())
        return;
    ++window_builds;
    // This mark is what makes _close_modal park the window instead of closing it the ordinary way.
    open->set_meta("window_park", Dict{{"id", id}, {"key", _window_park_key(id, extra)}});
    // The window's own first frames may still write the state (a seen flag, a claimed reward): the
    // key is taken again once they are done.
    NodeRef ref(open);
    tree()->after_frames(this, 2, [this, ref, id, extra] { _window_park_settle(ref, id, extra); });
}

void AtlasMain::_window_park_settle(const NodeRef &ref, const std::string &id, const List &extra) {
    Node *open = ref.get();
    // The window may have closed or been replaced during the two frames; a parked copy then keeps
    // the key taken when it was marked.
    if (!open || open != overlay() || !open->has_meta("window_park") || !game())
        return;
    // Changes made after this point are not in the key, so a window closed after them no longer
    // matches and is built anew.
    open->set_meta("window_park", Dict{{"id", id}, {"key", _window_park_key(id, extra)}});
}

void AtlasMain::_close_modal() {
    Node *open = overlay();
    const Value mark = open ? open->get_meta("window_park") : Value();
    // An overlay without a mark, moved elsewhere or already waiting to be freed is left to the
    // base class.
    if (open && mark.is_object() && open->parent() == this && !open->queued_for_freeing()) {
        const std::string id = json::text(mark.as_object(), "id");
        // One window is kept per id; an older copy is freed before this one takes its place.
        _window_park_drop(id);
        if (_active_modal.overlay.get() == open)
            _active_modal.overlay.reset();
        ParkedWindow parked;
        // The parts are recorded before _forget_modal, so window_reuse can point the same members
        // at the same nodes again.
        parked.frame = NodeRef(_modal_frame);
        parked.panel = NodeRef(_modal_panel);
        parked.column = NodeRef(_modal_column);
        parked.header = NodeRef(_modal_header);
        parked.title_text = NodeRef(_modal_title_text);
        parked.close = NodeRef(_modal_close);
        parked.scroll = NodeRef(_modal_scroll);
        parked.box = NodeRef(_modal_box);
        parked.title = _overlay_title;
        parked.back = _modal_back;
        parked.key = json::text(mark.as_object(), "key");
        _last_modal_title = _overlay_title;
        _last_modal_scroll = _modal_scroll ? _modal_scroll->scroll_vertical() : 0;
        // Detaching hands over ownership: from here the map entry keeps the overlay alive.
        parked.overlay = open->detach();
        _window_park[id] = std::move(parked);
        _forget_modal();
    }
    MainScreen::_close_modal();
    if (!overlay())
        _active_modal.overlay.reset();
}

// True means the parked window is open again; false means the caller must build it, as
// _show_settings does.
bool AtlasMain::window_reuse(const std::string &id, const List &extra) {
    if (!saved_state() || saved_state()->empty())
        return false;
    auto it = _window_park.find(id);
    if (it == _window_park.end())
        return false;
    if (!it->second.overlay || !it->second.box || it->second.key != _window_park_key(id, extra)) {
        _window_park_drop(id);
        return false;
    }
    ParkedWindow parked = std::move(it->second);
    // Taken out of the map before _close_modal, which may park the window now open under the same
    // id and would otherwise free this one.
    _window_park.erase(it);
    const bool had = overlay() != nullptr;
    _close_modal();
    _modal_back = nullptr;
    // The opening sound is for a window that appears over the bare screen, not for one that
    // replaces another.
    if (!had)
        play_ui_cue("ui_open");
    Node *added = add_child(std::move(parked.overlay));
    _overlay = NodeRef(added);
    _overlay_title = parked.title;
    _modal_frame = parked.frame.as<MarginContainer>();
    _modal_panel = parked.panel.as<PanelContainer>();
    _modal_column = parked.column.as<VBoxContainer>();
    _modal_header = parked.header.as<HBoxContainer>();
    _modal_title_text = parked.title_text.as<Label>();
    _modal_close = parked.close.as<Button>();
    _modal_scroll = parked.scroll.as<ScrollContainer>();
    _modal_box = parked.box.as<VBoxContainer>();
    _modal_back = parked.back;
    _settings_open = id == "settings";
    _active_modal.overlay = NodeRef(added);
    _window_icon_passes.add(_active_modal.overlay);
    ++window_reuse_hits;
    return true;
}

void AtlasMain::_window_park_drop(const std::string &id) {
    auto it = _window_park.find(id);
    if (it == _window_park.end())
        return;
    std::unique_ptr<Node> overlay = std::move(it->second.overlay);
    // `id` may refer to this entry's own key, as it does when called from _free_parked_windows, so
    // it must not be read after the erase.
    _window_park.erase(it);
    // A detached overlay is ours alone: it goes now, with nothing of it left in the tree.
    overlay.reset();
}

void AtlasMain::_free_parked_windows() {
    // Takes the first entry anew each time, because dropping it invalidates any iterator to it.
    while (!_window_park.empty())
        _window_park_drop(_window_park.begin()->first);
}

// ---- Windows ----

VBoxContainer *AtlasMain::_modal(const std::string &title, bool compact) {
    VBoxContainer *box = MainScreen::_modal(title, compact);
    Control *open = overlay();
    if (!open)
        return box;
    if (modal_floor > 0)
        open->set_z_index(modal_floor);
    _active_modal.overlay = NodeRef(open);
    // The window's scroll area gets its drag-to-scroll surface and icon frames as it enters the
    // tree (`_on_ui_scroll_added`); its icons are explained two frames on, by the host's own queue.
    const NodeRef ref(open);
    _window_icon_passes.add(ref);
    const int route = _page_index;
    // On the hero page just this one title qualifies, and it is compared exactly, so a reworded
    // title would lose the material.
    if (route == WINDOW_PARK_ROUTE_GEAR || route == WINDOW_PARK_ROUTE_SKILLS ||
        (route == WINDOW_PARK_ROUTE_HERO && title == "RESET YOUR SKILL TREE"))
        tree()->defer(open, [this, ref, route] { _apply_menu_material(ref, route); });
    return box;
}

void AtlasMain::_show_settings() {
    // Part of the key, so a window parked with invites on is not shown again once they are off.
    List extra{invite_client::enabled(cloud_sync())};
    // Before the start has finished, windows are neither reused nor marked.
    if (_started && window_reuse("settings", extra)) {
        sync_guest_note();
        return;
    }
    MainScreen::_show_settings();
    if (_started)
        window_park_mark("settings", _modal_box, extra);
}

// ---- Sticky header band ----

void AtlasMain::_pin_page_header() {
    auto *band = sticky_header();
    if (!band || !_page)
        return;
    Node *rows = band->find_child(STICKY_ROWS);
    if (!rows)
        return;
    int count = 0;
    // Rows about to be freed or parked do not count, so they cannot keep an empty band visible.
    for (Node *row : rows->children())
        if (!row->queued_for_freeing() && !screen_pass::parked(*row))
            ++count;
    const bool scroll_shown = _scroll && _scroll->is_visible_in_tree();
    if (_started && scroll_shown && _scroll->is_ancestor_of(_page)) {
        // Works on a copy of the list, since reparent changes the page's children during the loop.
        for (Node *child : _page->children_copy()) {
            auto *control = dynamic_cast<Control *>(child);
            if (!control || child->queued_for_freeing() || screen_pass::marked(*child, "keep_on_clear") ||
                screen_pass::parked(*child))
                continue;
            const bool header = std::find(STICKY_PAGE_HEADERS.begin(), STICKY_PAGE_HEADERS.end(),
                                          control->name()) != STICKY_PAGE_HEADERS.end();
            // Just the headers at the top of the page move: with header, header, list, header, the
            // first two go and the last stays. Children skipped above do not end the run.
            if (!header)
                break;
            child->reparent(rows);
            ++count;
        }
    }
    _sink_parked(*rows);
    // Hidden along with the scroll area, even when it holds rows.
    band->set_visible(count > 0 && scroll_shown);
}

void AtlasMain::_clear_sticky_header() {
    auto *band = sticky_header();
    if (!band)
        return;
    if (Node *rows = band->find_child(STICKY_ROWS))
        for (Node *row : rows->children_copy())
            if (!screen_pass::parked(*row))
                tree()->free_later(rows->remove_child(row));
    band->set_visible(false);
}

// ---- Buttons ----

void AtlasMain::_ui_tap() {
    play_ui_cue("click");
}

// Explains why a disabled button does nothing. The press is remembered on pointer down and judged
// on pointer up.
void AtlasMain::_disabled_tap(const InputEvent &event, Button &button) {
    if (!button.disabled() || event.kind != InputKind::Pointer)
        return;
    if (event.phase == PointerPhase::Down) {
        button.set_meta(PRESS_MARK, List{double(event.position.x), double(event.position.y)});
        return;
    }
    if (event.phase != PointerPhase::Up)
        return;
    const Value press = button.get_meta(PRESS_MARK);
    // A release with no recorded press, such as one that began elsewhere, is ignored.
    if (!press.is_array() || press.as_array().size() != 2)
        return;
    // Removed before the distance check, so a press serves one release whether or not it counts as
    // a tap.
    button.remove_meta(PRESS_MARK);
    const Vec2 at{float(json::number_of(press.as_array()[0]).value_or(0)),
                  float(json::number_of(press.as_array()[1]).value_or(0))};
    // A pointer that travelled further than this was dragging, not tapping.
    if ((event.position - at).length() > DISABLED_TAP_SLOP)
        return;
    std::string reason;
    // An explicit blocked_reason wins wherever the button is; the tooltip serves as a reason just
    // inside the open window.
    if (const Value why = button.get_meta("blocked_reason"); why.is_string())
        reason = std::string(why.as_string());
    else if (Control *open = overlay(); open && open->is_ancestor_of(&button))
        reason = button.tooltip;
    const size_t first = reason.find_first_not_of(" \t\r\n");
    // A blank reason stays silent; otherwise the outer spaces are cut, so " Needs level 5 "
    // becomes "Needs level 5".
    if (first == std::string::npos)
        return;
    reason = reason.substr(first, reason.find_last_not_of(" \t\r\n") - first + 1);
    if (reason.empty())
        return;
    play_ui_cue("error");
    _toast_message(reason);
}

void AtlasMain::_on_ui_scroll_added(Node *node) {
    if (!node || node == this || !is_ancestor_of(node))
        return;
    if (auto *image = dynamic_cast<TextureRect *>(node)) {
        icon_fill::watch(*image);
        return;
    }
    if (auto *button = dynamic_cast<Button *>(node)) {
        // A button moved to another parent enters the tree again; it is connected once.
        if (!button->has_meta(TAP_MARK)) {
            button->set_meta(TAP_MARK, true);
            button->pressed.connect([this] { _ui_tap(); }, &locked_entry::UI_TAP);
            // The raw pointer is fine to capture because the handler hangs on this button's own
            // signal.
            button->gui_input.connect([this, button](const InputEvent &e) { _disabled_tap(e, *button); });
        }
        // Exact type on purpose: classes derived from Button get the tap handling above but are
        // not adopted for drag scrolling.
        if (typeid(*node) == typeid(Button)) {
            NodeRef ref(node);
            tree()->defer(node, [ref] { drag_scroll_surface::adopt(ref); });
        }
        return;
    }
    if (dynamic_cast<ScrollContainer *>(node)) {
        // The node may be gone by the time the deferred call runs, so it is held by reference and
        // not by pointer.
        NodeRef ref(node);
        tree()->defer(node, [ref] {
            drag_scroll_surface::install(ref);
            full_tile_icon_frame::install(ref);
        });
    }
}
