/*
 * Draws the adventure map from the game's snapshots, adds the candle stock, story chips, chapter
 * states and hub doors to what the base map builds, and sends claims and recoveries back to the
 * runtimes. open builds a map and wires it to the host's dock; leave parks an idle map off the
 * tree, and reattach brings it back, rebuilding it only when _view_signature has changed.
 * HOST_MARK follows the map on screen and PARKED_MARK the parked one. Handlers hold a NodeRef and
 * look the map up again when they run, since it can be gone by then.
 */
#include "ui/adventure_story_map.h"

#include "base/format.h"
#include "cloud/competitive_client.h"
#include "engine/containers.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "presentation/thread_load.h"
#include "progression/adventure_runtime.h"
#include "progression/adventure_schema.h"
#include "progression/cinder_mine_runtime.h"
#include "progression/dungeons.h"
#include "progression/sealed_mine.h"
#include "progression/sealed_mine_ui.h"
#include "progression/wanted_hunts.h"
#include "ui/adventure_map_board.h"
#include "ui/arena_ui.h"
#include "ui/button_skin_v2.h"
#include "ui/cinder_mine_ui.h"
#include "ui/guild_ui.h"
#include "ui/hero_portrait.h"
#include "ui/icon_help.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/world_boss_ui.h"
#include "ui/world_hold.h"

#include <algorithm>

namespace {

constexpr const char *STORY_PARKING = "AdventureMapParking";
constexpr const char *STORY_CLEARED = "Cleared. Free replay, no reward.";
constexpr const char *STORY_FIRST_WIN =
    "First win: 50 Diamond. Reserves 1 Ash Candle, returned on a loss or on leaving.";

// Keeps the parked map off the host's tree, so it is neither drawn nor found, and frees it with
// the host.
class StoryMapParking : public Node {
public:
    StoryMapParking() : Node(STORY_PARKING) {}
    // Owned but not added as a child, which is what keeps the map out of drawing and of searches
    // by name.
    std::unique_ptr<Node> kept;
};

// With make false, a host that has never parked a map answers null and gains no node.
StoryMapParking *story_parking(ScreenHost &host, bool make) {
    if (auto *p = dynamic_cast<StoryMapParking *>(host.find_child(STORY_PARKING)))
        return p;
    return make ? host.make_child<StoryMapParking>() : nullptr;
}

const char *story_candle_name(std::string_view colour) {
    // Any other colour, "glow" included, falls through to the Ash Candle; the art below follows
    // the same rule.
    return colour == "violet" ? "Rift Candle" : colour == "verdigris" ? "Grove Candle" : "Ash Candle";
}

const char *story_candle_art(std::string_view colour) {
    return colour == "violet"      ? "assets/presentation/icons/rift_candle_v01.png"
           : colour == "verdigris" ? "assets/presentation/icons/grove_candle_v01.png"
                                   : "assets/presentation/icons/ash_candle_v01.png";
}

// A chapter's access line and state by its snapshot.
void story_access(const Dict &snap, std::string &text, std::string &state) {
    // Cleared is tested before unlocked, so a snapshot with both flags reads CLEAR and not 1
    // QUILL.
    if (json::flag(snap, "cleared")) {
        text = "CLEAR", state = "cleared";
    } else if (json::flag(snap, "unlocked")) {
        text = "1 QUILL", state = "current";
    } else {
        text = "LOCKED", state = "locked";
    }
}

} // namespace

AdventureStoryMap::AdventureStoryMap() : mine_ui(std::make_unique<CinderMineUi>(*this)) {
    // A replaceable check: the world boss, arena and guild doors are drawn only while it is set
    // and answers true for their key.
    door_flag = [](std::string_view key) { return competitive_client::enabled(nullptr, key); };
    set_process(true);
}

// Defaulted here, where cinder_mine_ui.h is included, so that the type behind mine_ui is complete
// when it is destroyed.
AdventureStoryMap::~AdventureStoryMap() = default;

AdventureStoryMap *AdventureStoryMap::on(ScreenHost &host) {
    // A map already queued for freeing does not count, so closing and opening within one frame
    // builds a new map and does not return the dying one.
    for (Node *child : host.children())
        if (auto *map = dynamic_cast<AdventureStoryMap *>(child); map && !map->queued_for_freeing())
            return map;
    return nullptr;
}

// Answers the map already on screen if there is one, and null when the host has no game; otherwise
// it builds a new one.
AdventureStoryMap *AdventureStoryMap::open(ScreenHost &host) {
    if (AdventureStoryMap *live = on(host))
        return live;
    if (!host.game())
        return nullptr;
    host._close_modal();
    auto made = std::make_unique<AdventureStoryMap>();
    AdventureStoryMap *map = made.get();
    map->host = &host;
    map->host_ref_ = NodeRef(&host);
    host.set_host_mark(HOST_MARK, map);
    host.add(std::move(made));
    // Built only after the map hangs under the host, because _map reads the host's game and needs
    // a tree to defer the fitting of its bounds.
    map->_map();
    map->wire();
    return map;
}

bool AdventureStoryMap::reattach(ScreenHost &host) {
    StoryMapParking *parking = story_parking(host, false);
    // From here kept owns the map: each early return below frees it and leaves the parking empty.
    // The mark is cleared next so that it never points at a freed map.
    std::unique_ptr<Node> kept = parking ? std::move(parking->kept) : nullptr;
    host.set_host_mark(PARKED_MARK, nullptr);
    auto *map = dynamic_cast<AdventureStoryMap *>(kept.get());
    if (!map)
        return false;
    if (map->host_ref_.get() != &host)
        return false;
    // A map already on screen wins; the parked one is dropped and the answer is still true.
    if (on(host))
        return true;
    host._close_modal();
    map->parked_ = false;
    host.set_host_mark(HOST_MARK, map);
    // The tab is part of the signature, so a map parked on the story tab no longer matches
    // built_sig_ and is built again below.
    map->tab_ = "adventure";
    host.add(std::move(kept));
    if (auto *scroll = dynamic_cast<ScrollContainer *>(map->find("AdventureMapScroll")))
        scroll->set_scroll_vertical(0);
    if (map->_view_signature() != map->built_sig_)
        map->_map();
    map->wire();
    return true;
}

void AdventureStoryMap::leave() {
    // A map that park refuses is closed, so leaving always ends with the map off or on its way off
    // the screen.
    if (!park())
        close();
}

// Moves an idle map from the host's children into the parking and answers whether it is parked; a
// map already parked counts as success. Running story or mine play, a hold, or a map not directly
// under its host is refused with nothing changed.
bool AdventureStoryMap::park() {
    if (parked_)
        return true;
    auto *h = host_ref_.as<ScreenHost>();
    if (_holding || _story_active || !mine_ui || mine_ui->active || !h || parent() != h ||
        queued_for_freeing())
        return false;
    // An open details panel is put away first, so the map does not come back with it.
    _dismiss();
    StoryMapParking *parking = story_parking(*h, true);
    // A map parked before is freed: one map is kept at a time.
    parking->kept.reset();
    // The dock connections and HOST_MARK are dropped before the map moves; otherwise the dock's
    // buttons would go on calling a parked map.
    unwire();
    parked_ = true;
    // remove_child hands over the owning pointer to this very object. It has to pass on to the
    // parking, as dropping it would destroy the map inside its own method.
    std::unique_ptr<Node> self = h->remove_child(this);
    parking->kept = std::move(self);
    h->set_host_mark(PARKED_MARK, this);
    return true;
}

void AdventureStoryMap::close() {
    // For a parked map this does nothing, since park has already unwired it.
    unwire();
    auto *h = host_ref_.as<ScreenHost>();
    if (parked_) {
        // Off the tree, so it goes with the end of this frame's deferred calls.
        parked_ = false;
        StoryMapParking *parking = h ? story_parking(*h, false) : nullptr;
        // Only the map the parking really holds is released here, and only when there is a tree to
        // defer to.
        if (!parking || parking->kept.get() != this || !h->tree())
            return;
        h->set_host_mark(PARKED_MARK, nullptr);
        // The map cannot be destroyed inside its own method, so ownership goes into the empty
        // lambda and the map dies when that lambda is dropped.
        std::shared_ptr<Node> gone(parking->kept.release());
        h->tree()->defer(h, [gone] {});
        return;
    }
    // A second close finds the map already queued and does nothing.
    if (!queued_for_freeing() && inside_tree())
        queue_free();
}

void AdventureStoryMap::wire() {
    auto *h = host_ref_.as<ScreenHost>();
    if (!h || wired_)
        return;
    wired_ = true;
    NodeRef self(this);
    // Every dock press leaves an idle map; the host's own route handler has run first, so a press
    // on the Map button of an open map finds it open, changes nothing, then parks it.
    for (const char *name : {"SharedNavigationDock", "NavigationBar"})
        if (Node *dock = h->find(name)) {
            // The two names are alternatives: the buttons of the first dock found are connected,
            // and the break below keeps the other from being wired as well.
            for (Node *child : dock->children())
                if (auto *b = dynamic_cast<Button *>(child))
                    _nav_connections.emplace_back(b->pressed.connect([self] {
                        auto *m = self.as<AdventureStoryMap>();
                        // During a hold, or when the map is not visible, the press is ignored.
                        if (m && !m->_holding && m->is_visible_in_tree())
                            m->leave();
                    }));
            break;
        }
    // Deferred, so that the header's and the dock's rectangles are read after the work now under
    // way.
    if (tree())
        tree()->defer(this, [self] {
            if (auto *m = self.as<AdventureStoryMap>())
                m->_fit_shared_bounds();
        });
}

void AdventureStoryMap::unwire() {
    if (!wired_)
        return;
    wired_ = false;
    _nav_connections.clear();
    // Without this the dock's buttons would stay disabled after the map that held them has gone.
    _set_nav_hold(false);
    if (auto *h = host_ref_.as<ScreenHost>())
        h->set_host_mark(HOST_MARK, nullptr);
}

// Fits the map between the visible header and the visible dock with a gap of 4 on each side. If
// either is missing, the earlier bounds stay.
void AdventureStoryMap::_fit_shared_bounds() {
    auto *h = host_ref_.as<ScreenHost>();
    if (!h || _holding || parent() != h)
        return;
    const auto part = [h](std::initializer_list<const char *> names) -> Control * {
        for (const char *name : names)
            if (auto *c = dynamic_cast<Control *>(h->find(name)); c && c->is_visible_in_tree())
                return c;
        return nullptr;
    };
    Control *header = part({"CompactPlayerHeader", "PlayerTopBar"});
    Control *dock = part({"SharedNavigationDock", "NavigationBar"});
    if (!header || !dock)
        return;
    const Rect2 host_rect = h->global_rect();
    const float top = header->global_rect().bottom() + 4 - host_rect.top();
    const float bottom = dock->global_rect().top() - 4 - host_rect.top();
    set_anchors_preset(LayoutPreset::FullRect);
    // The lower offset counts from the host's bottom edge. In a host 1280 high with the header
    // ending at 120 and the dock starting at 1160, top is 124 and bottom 1156, so the offsets are
    // 124 and 1156 - 1280 = -124.
    set_offsets(Sides(0, top, 0, bottom - host_rect.size.y));
}

void AdventureStoryMap::_set_nav_hold(bool on) {
    auto *h = host_ref_.as<ScreenHost>();
    if (on) {
        // A second hold must not run: it would record the buttons as disabled already, and the
        // release would then leave them so.
        if (!h || !_nav_disabled.empty())
            return;
        for (const char *name : {"SharedNavigationDock", "NavigationBar"})
            if (Node *dock = h->find(name)) {
                for (Node *child : dock->children())
                    if (auto *b = dynamic_cast<Button *>(child)) {
                        _nav_disabled.emplace_back(NodeRef(b), b->disabled());
                        b->set_disabled(true);
                    }
                break;
            }
        return;
    }
    // Puts back each button's former state, so one that was disabled before the hold stays
    // disabled. Buttons freed in the meantime are skipped.
    for (auto &[ref, was] : _nav_disabled)
        if (auto *b = ref.as<Button>())
            b->set_disabled(was);
    _nav_disabled.clear();
}

std::string AdventureStoryMap::_unlock_line(const ContentDB *db, const adventure_runtime::Chapter &chapter) {
    if (chapter.previous_story.empty())
        return "Clear world Stage 3 to open this oath.";
    const adventure_runtime::Chapter *previous = adventure_runtime::chapter(db, chapter.previous_story);
    // An unknown previous chapter still gives a full sentence, with the default title. With the
    // title "Oath" and arena_stage 12 the line reads "Complete Oath and defeat world Stage 12."
    const std::string title = previous ? previous->title : std::string(adventure_runtime::DEFAULT_TITLE);
    return fill("Complete %s and defeat world Stage %d.", {title, int64_t(chapter.arena_stage)});
}

// Sums up in one string what the map draws, for reattach to compare with built_sig_. A value newly
// shown on the map has to be added here too, or a parked map would come back with the old one.
// Though const, the method can change the game through the recovery below.
std::string AdventureStoryMap::_view_signature() const {
    auto *h = host_ref_.as<ScreenHost>();
    GameState *game = h ? h->game() : nullptr;
    if (!game)
        return "0";
    // An orphaned hunt gives its candle back first, so the map shows the stock after it.
    wanted_hunts::recover(*game);
    const UiContext *ui = h->ui();
    const TranslationService *tr = ui ? ui->translations() : nullptr;
    std::string sig = tab_ + ";" + (tr ? tr->locale() : std::string()) + ";" +
                      hero_portrait::gender_of(game->state()) + ";" + (_chronicle_untouched() ? "u;" : "t;");
    for (const char *key : {"world_boss", "arena", "guild"})
        sig += door_flag && door_flag(key) ? "1" : "0";
    sig += ";";
    const int64_t regions = int64_t(wanted_hunts::content(*game).regions.size());
    // Regions beyond the places on the map are not drawn and so are left out. An open region with
    // 2 cleared and an unlock stage of 15 adds "2o15,".
    for (int64_t r = 0; r < std::min<int64_t>(regions, int64_t(adventure_map::WANTED_PLACES.size())); ++r)
        sig += std::to_string(wanted_hunts::cleared(game->state(), r)) +
               (wanted_hunts::region_open(*game, r) ? "o" : "c") +
               std::to_string(wanted_hunts::unlock_stage(*game, r)) + ",";
    for (std::string_view id : adventure_map::LIVE) {
        // A locked dungeon adds "0:0:0;" whatever its counts are, so hidden changes cause no
        // rebuild. An open one with 3 entries and 1 free adds "1:3:1;".
        const bool open = dungeons::unlocked(*game, id);
        sig += std::string(open ? "1:" : "0:") +
               std::to_string(open ? dungeons::entries_left(*game, id) : 0) + ":" +
               std::to_string(open ? dungeons::free_left(*game, id) : 0) + ";";
    }
    // Whole snapshots go in as text, so a change in any of their fields, the revision included, is
    // enough to rebuild.
    for (std::string_view id : adventure_schema::CHAPTERS)
        sig += json::print(AdventureRuntime(*game, id).snapshot(*game)).text;
    sig += json::print(CinderMineRuntime(*game).snapshot(*game)).text;
    sig += json::print(SealedMine().snapshot(*game)).text;
    return sig;
}

void AdventureStoryMap::_map() {
    ++builds_;
    // The base map comes first: it makes the board, markers and tab row that the steps below add
    // to.
    AdventureMap::_map();
    ScreenHost *h = host;
    GameState *game = h ? h->game() : nullptr;
    if (!board || !game)
        return;
    // The stock, the active entry, the pending reward and the revision are all read from this one
    // chapter's snapshot; the other chapters are asked only for their own state on the story tab.
    AdventureRuntime first(*game, "oath_01");
    const Dict snap = first.snapshot(*game);
    if (json::flag(snap, "ok")) {
        add_stock(snap);
        add_story_chips(snap);
        if (tab_ == "story")
            decorate_chapters(snap);
        mine_ui->decorate();
        add_hub_doors();
        add_scroll();
    }
    NodeRef self(this);
    if (tree())
        tree()->defer(this, [self] {
            if (auto *m = self.as<AdventureStoryMap>())
                m->_fit_shared_bounds();
        });
    // Stored at the end of each build that gets this far, even if the snapshot was refused, so
    // reattach compares with what was last drawn.
    built_sig_ = _view_signature();
}

void AdventureStoryMap::add_stock(const Dict &snapshot) {
    Control *tabs = tab_row();
    if (!tabs)
        return;
    const Dict &stock = json::rec(snapshot, "stock");
    auto *row = tabs->make_child<HBoxContainer>("AdventureEntryStock");
    row->add_theme_constant_override("separation", 6);
    row->set_mouse_filter(MouseFilter::Ignore);
    for (const char *colour : STOCK_COLOURS) {
        const int64_t count = json::whole(stock, colour);
        // "glow" is shown even at 0; the other colours appear only while some are in stock.
        if (std::string_view(colour) != "glow" && count <= 0)
            continue;
        const std::string line = fill("%s: %d. Banked stock; daily free mode quotas are separate.",
                                      {story_candle_name(colour), count});
        auto cell = icon_help::tile(*host, window_kit::Icon(story_candle_art(colour)), std::to_string(count),
                                    story_candle_name(colour), line, std::string("AdventureStock_") + colour);
        cell->tooltip = line;
        cell->accessible_name = line;
        if (auto *amount = dynamic_cast<Label *>(cell->find("HelpTileAmount"))) {
            amount->set_font_size(24);
            amount->set_font_color(ui_kit::GOLD);
            amount->set_autowrap(TextWrap::None);
        }
        row->add(std::move(cell));
    }
}

// Adds at most one chip. An active entry comes first and offers the candle's return; only without
// one is a pending reward offered.
void AdventureStoryMap::add_story_chips(const Dict &snapshot) {
    NodeRef self(this);
    // The press sends the revision the chip was drawn from, not the one current at that moment.
    const int64_t revision = json::whole(snapshot, "revision");
    if (!json::rec(snapshot, "active").empty()) {
        _add_map_action(_button("RETURN CANDLE", "RecoverAdventureStory", [self, revision] {
            auto *m = self.as<AdventureStoryMap>();
            GameState *game = m && m->host ? m->host->game() : nullptr;
            if (!game)
                return;
            AdventureRuntime runtime(*game, "oath_01");
            m->_show_transaction_result(runtime.recover(*game, revision));
        }));
        return;
    }
    const Dict &pending = json::rec(snapshot, "pending");
    if (pending.empty())
        return;
    const int64_t amount = json::whole(pending, "diamond");
    // A pending record without diamonds still has to be claimed to be settled; only the wording
    // changes to CONTINUE.
    auto claim = _button(amount > 0 ? fill("CLAIM %d DIAMOND", {amount}) : std::string("CONTINUE"),
                         "ClaimAdventureStory", [self, revision, amount] {
                             auto *m = self.as<AdventureStoryMap>();
                             GameState *game = m && m->host ? m->host->game() : nullptr;
                             if (!game)
                                 return;
                             AdventureRuntime runtime(*game, "oath_01");
                             m->_claim_story(runtime, revision, amount);
                         });
    button_skin_v2::plate(*this, *claim, "ember");
    _add_map_action(std::move(claim));
}

// Gives each chapter's marker its title, access state and spoken line, and makes its press open
// that chapter's details. It runs after the base map has made the markers, and reuses the first
// chapter's snapshot that _map already holds.
void AdventureStoryMap::decorate_chapters(const Dict &first) {
    GameState *game = host->game();
    const ContentDB *db = host->db();
    NodeRef self(this);
    for (size_t i = 0; i < adventure_schema::CHAPTERS.size(); ++i) {
        const std::string id(adventure_schema::CHAPTERS[i]);
        const adventure_runtime::Chapter *chapter = adventure_runtime::chapter(db, id);
        adventure_map::Marker *marker = nullptr;
        // The first chapter's marker is named after the mode itself, the later ones after the
        // map_node of their content entry.
        for (adventure_map::Marker *m : markers())
            if (m->name() == "MapNode_" + (i == 0    ? std::string(adventure_runtime::MODE)
                                           : chapter ? chapter->map_node
                                                     : std::string()))
                marker = m;
        // The first chapter can do without a content entry, as its texts are fixed here; a later
        // one cannot and is skipped.
        if (!marker || (i > 0 && !chapter))
            continue;
        const Dict snap = i == 0 ? first : AdventureRuntime(*game, id).snapshot(*game);
        const std::string unlock =
            chapter ? _unlock_line(db, *chapter) : "Clear world Stage 3 to open this oath.";
        if (json::flag(snap, "ok")) {
            std::string text, state;
            story_access(snap, text, state);
            set_node_access(*marker, text, state);
        }
        const std::string line = json::flag(snap, "cleared")    ? STORY_CLEARED
                                 : json::flag(snap, "unlocked") ? STORY_FIRST_WIN
                                                                : unlock;
        if (i == 0) {
            marker->accessible_name = std::string("Broken Oath. ") + line;
        } else {
            _set_node_title(*marker, chapter->map_title);
            marker->tooltip = unlock;
            marker->accessible_name = chapter->title + ". " + line;
        }
        adventure_map::MapPlace place = marker->place;
        // All chapters share one mode id, so story_id is what tells the details panel which of
        // them was pressed.
        place.mode.id = std::string(adventure_runtime::MODE);
        place.story_id = id;
        marker->place = place;
        // Handlers connected earlier are dropped, or they would run beside the new one with a
        // place that lacks the story_id.
        marker->pressed.disconnect_all();
        marker->pressed.connect([self, place] {
            if (auto *m = self.as<AdventureStoryMap>())
                m->_details(place);
        });
    }
}

void AdventureStoryMap::add_hub_doors() {
    ScreenHost *h = host;
    Button *vault = _add_door(_icon_button(
                                  "AdventureLegacyVault", "assets/presentation/icons/oath_sigil.png",
                                  "Sealed Mine", [h] { SealedMineScreen::open(*h); }, "VAULT"),
                              0);
    // The vault stands on every tab, the other three only outside the story tab and behind their
    // flags. Each door keeps its own number, so a missing one does not renumber the rest.
    if (tab_ != "story") {
        if (door_flag && door_flag("world_boss"))
            _add_door(_icon_button(
                          "AdventureWorldBoss", "assets/presentation/icons/boss_bell.png", "World Boss",
                          [h] { world_boss_ui::show(*h); }, "BOSS"),
                      1);
        if (door_flag && door_flag("arena"))
            _add_door(_icon_button(
                          "AdventureArena", "assets/presentation/ui/icons_px/glyph_seal.png", "Arena",
                          [h] { arena_ui::show(*h); }, "ARENA"),
                      2);
        if (door_flag && door_flag("guild"))
            _add_door(_icon_button(
                          "AdventureGuild", "assets/presentation/icons/guild_door.png", "Guild",
                          [h] { guild_ui::show(*h); }, "GUILD"),
                      3);
    }
    const Dict vault_snap = SealedMine().snapshot(*h->game());
    const std::string status = json::text(vault_snap, "status");
    // Draws attention to the vault only when it is unlocked and there is something to do in it: a
    // run ready or a reward to claim.
    if (vault && json::flag(vault_snap, "unlocked") && (status == "ready" || status == "claimable"))
        _call_out(*vault);
}

// Wraps the finished map area in a scroll container that takes over its place in the column.
void AdventureStoryMap::add_scroll() {
    Control *area = map_area();
    Node *column = area ? area->parent() : nullptr;
    if (!column)
        return;
    // The index has to be read before the area is removed; move_child then brings the scroll,
    // which is added at the end, back to that place.
    const int at = int(std::find(column->children().begin(), column->children().end(), area) -
                       column->children().begin());
    std::unique_ptr<Node> taken = column->remove_child(area);
    auto scroll = std::make_unique<ScrollContainer>("AdventureMapScroll");
    scroll->set_horizontal_mode(ScrollMode::Off);
    // Unlike Off, this mode leaves vertical scrolling on: the handler below reads the position and
    // reattach resets it.
    scroll->set_vertical_mode(ScrollMode::Never);
    scroll->set_v_size_flags(EXPAND_FILL);
    scroll->set_custom_minimum_size(Vec2(0, 180));
    scroll->set_mouse_filter(MouseFilter::Pass);
    area->set_h_size_flags(EXPAND_FILL);
    scroll->add(std::move(taken));
    ScrollContainer *added = column->add(std::move(scroll));
    column->move_child(added, at);
    NodeRef self(this);
    // The plain pointer to the container is enough, as it is the sender of this signal; the map is
    // checked through its reference.
    added->scrolled.connect([self, added] {
        auto *m = self.as<AdventureStoryMap>();
        if (m && m->board)
            m->board->set_parallax(added->scroll_vertical());
    });
}

void AdventureStoryMap::_details(const adventure_map::MapPlace &place) {
    // The mine has a details panel of its own; every other place uses the base map's.
    if (place.mode.id == "cinder_mine" && mine_ui) {
        mine_ui->details();
        return;
    }
    AdventureMap::_details(place);
}

void AdventureStoryMap::_show_transaction_result(const Dict &result) {
    // Rebuilt on success and on failure alike, so that stock and chips carry the current state and
    // revision. A refusal then opens its panel over the new map.
    _map();
    if (json::flag(result, "ok"))
        return;
    VBoxContainer *column = _panel("ACTION HELD");
    if (detail)
        detail->set_name("AdventureActionHeld");
    auto text = ui_kit::label(*this, json::text(result, "message"), 24, ui_kit::BONE, 0);
    text->set_name("AdventureActionHeldMessage");
    text->set_autowrap(TextWrap::Word);
    column->add(std::move(text));
    NodeRef self(this);
    auto back = _button("MAP", "CloseNodeDetails", [self] {
        if (auto *m = self.as<AdventureMap>())
            m->_dismiss();
    });
    back->set_custom_minimum_size(Vec2(240, 64));
    back->set_h_size_flags(SizeFlags{::Place::Center, false});
    column->add(std::move(back));
}

void AdventureStoryMap::_claim_story(AdventureRuntime &runtime, int64_t revision, int64_t amount) {
    GameState *game = host ? host->game() : nullptr;
    if (!game)
        return;
    (void)amount;
    _show_transaction_result(runtime.claim(*game, revision));
}

// Settles at most one open matter per call: first an active story entry, then a pending story
// reward, and only when neither exists the mine's. A refused snapshot ends the call before the
// mine is reached.
void AdventureStoryMap::resolve_pending() {
    GameState *game = host ? host->game() : nullptr;
    if (!game)
        return;
    AdventureRuntime runtime(*game, "oath_01");
    const Dict snap = runtime.snapshot(*game);
    if (!json::flag(snap, "ok"))
        return;
    const int64_t revision = json::whole(snap, "revision");
    if (!json::rec(snap, "active").empty()) {
        _show_transaction_result(runtime.recover(*game, revision));
        return;
    }
    const Dict &pending = json::rec(snap, "pending");
    if (!pending.empty()) {
        _claim_story(runtime, revision, json::whole(pending, "diamond"));
        return;
    }
    mine_ui->resolve_pending();
}

void AdventureStoryMap::count_presence(double dt) {
    _presence += dt;
    // Frames add up until the interval is reached, and then the count starts from zero again; the
    // time beyond the interval is not carried over.
    if (_presence < PRESENCE_EVERY)
        return;
    _presence = 0;
    if (GameState *game = host ? host->game() : nullptr)
        game->record_foreground_presence();
}

void AdventureStoryMap::process(double dt) {
    AdventureMap::process(dt);
    auto *h = host_ref_.as<ScreenHost>();
    // A parked or suspended map does no frame work, so its rebuild countdown and presence count
    // stand still.
    if (!h || parked_ || _suspended)
        return;
    // Host windows always cover the map.
    if (Control *overlay = h->overlay(); overlay && overlay->z_index() < Z + 10)
        overlay->set_z_index(Z + 10);
    // While the world is held, the host's toasts are counted down from here.
    if (world_hold::held(h))
        h->count_toast_down(dt);
    // Counts frames, not seconds: a value of 2 becomes 1 in the first frame and 0 in the second,
    // which rebuilds the map. If a story or a hold is running by then, the rebuild is dropped, not
    // put off.
    if (rebuild_in_ > 0 && --rebuild_in_ == 0 && !_holding && !_story_active)
        _map();
    if (mine_ui && mine_ui->active)
        mine_ui->tick(dt);
    count_presence(dt);
}

// Answers true when the notice is used up here. An open Sealed Mine screen is asked before the
// map.
bool AdventureStoryMap::handle_notification(Notice notice) {
    auto *h = host_ref_.as<ScreenHost>();
    if (!h)
        return false;
    if (SealedMineScreen *mine = SealedMineScreen::on(*h); mine && mine->handle_notification(notice))
        return true;
    // A story battle or a mine run holds the world while it runs.
    const bool running = _story_active || _holding;
    switch (notice) {
    case Notice::BackRequest:
        // Each back press undoes one layer, from the top down: the host's window, the details
        // panel, the mine run. During any other hold the base map decides, and only an idle map
        // with nothing open is closed.
        if (h->overlay()) {
            h->_close_modal();
            return true;
        }
        if (!_holding && detail) {
            _dismiss();
            return true;
        }
        if (mine_ui && mine_ui->active) {
            mine_ui->leave();
            return true;
        }
        if (_holding)
            return AdventureMap::handle_notification(notice);
        close();
        return true;
    case Notice::AppPaused:
    case Notice::FocusOut:
    case Notice::AppResumed:
    case Notice::FocusIn: {
        AdventureMap::handle_notification(notice);
        if (GameState *game = h->game())
            game->record_foreground_presence();
        // running was read before the base class handled the notice, so a change of state made
        // there does not alter this answer.
        if (running)
            return true;
        if ((notice == Notice::AppResumed || notice == Notice::FocusIn) && !_holding)
            rebuild_in_ = 2;
        return false;
    }
    case Notice::CloseRequest:
        // Without a running mine the base map deals with the request.
        if (!mine_ui || !mine_ui->active)
            return AdventureMap::handle_notification(notice);
        // The mine's entry stays saved and is offered for recovery at the next visit.
        if (GameState *game = h->game())
            game->record_foreground_presence();
        if (tree())
            thread_load::quit(*tree());
        return true;
    default:
        return AdventureMap::handle_notification(notice);
    }
}
