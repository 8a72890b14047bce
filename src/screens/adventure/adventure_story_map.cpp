/*
 * Runs the adventure map as a child of the screen host, with its oath chapters, hub doors and
 * story battles. `open` and `reattach` put the map on the host, build it and `wire` it to the dock
 * and the modal service; `park` and `close` undo that through `unwire`. What is shown comes from
 * game snapshots, and a signature of them decides whether a kept map must be rebuilt. An attempt
 * goes from `open_chapter` through `_begin_story`, `story_step` and `_finish_story` to a claim.
 * While it runs, `_holding` and `_story_active` block parking and rebuilding.
 */
#include "screens/adventure/adventure_story_map.h"

#include "ui/active_game_modal.h"

#include "adventure/adventure_runtime.h"
#include "adventure/adventure_schema.h"
#include "adventure/cinder_mine_runtime.h"
#include "adventure/oath_trial.h"
#include "adventure/sealed_mine.h"
#include "base/ascii_case.h"
#include "base/format.h"
#include "combat/combat_state.h"
#include "engine/containers.h"
#include "engine/thread_load.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/hero_portrait.h"
#include "presentation/special_battle_frame.h"
#include "quests/wanted_hunts.h"
#include "screens/adventure/adventure_map_board.h"
#include "screens/adventure/cinder_mine_ui.h"
#include "screens/adventure/sealed_mine_ui.h"
#include "trials/dungeons.h"
#include "ui/button_skin_v2.h"
#include "ui/dungeon_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/icon_help.h"
#include "ui/reward_reveal.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"
#include "ui/world_hold.h"

#include <algorithm>

namespace {

// The parking node is both created and looked up by this name.
constexpr const char *STORY_PARKING = "AdventureMapParking";
constexpr const char *STORY_CLEARED = "Cleared. Free replay, no reward.";
constexpr const char *STORY_FIRST_WIN =
    "First win: 50 Diamond. Reserves 1 Ash Candle, returned on a loss or on leaving.";

// Keeps the parked map off the host's tree, so it is neither drawn nor found, and frees it with
// the host.
class StoryMapParking : public Node {
public:
    StoryMapParking() : Node(STORY_PARKING) {}
    // Owns the parked map; null while none is parked.
    std::unique_ptr<Node> kept;
};

// With `make` false a missing parking node answers null, so a mere look-up adds nothing to the
// host.
StoryMapParking *story_parking(ScreenHost &host, bool make) {
    if (auto *p = dynamic_cast<StoryMapParking *>(host.find_child(STORY_PARKING)))
        return p;
    return make ? host.make_child<StoryMapParking>() : nullptr;
}

// Colours other than violet and verdigris, "glow" among them, get the Ash Candle;
// `story_candle_art` chooses the same way, so name and picture agree.
const char *story_candle_name(std::string_view colour) {
    return colour == "violet" ? "Rift Candle" : colour == "verdigris" ? "Grove Candle" : "Ash Candle";
}

const char *story_candle_art(std::string_view colour) {
    return colour == "violet"      ? "assets/presentation/icons/rift_candle_v01.png"
           : colour == "verdigris" ? "assets/presentation/icons/grove_candle_v01.png"
                                   : "assets/presentation/icons/ash_candle_v01.png";
}

// A chapter's access line and state by its snapshot.
void story_access(const Dict &snap, std::string &text, std::string &state) {
    // Cleared is tested before unlocked, so a chapter with both flags reads CLEAR and not the
    // price of an entry.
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
    // Delayed rebuilds, mine ticks and story steps are all driven from `process`, so the map needs
    // its frame calls from the start.
    set_process(true);
}

// Defaulted here, where `CinderMineUi` is a complete type, as deleting it through `mine_ui`
// requires.
AdventureStoryMap::~AdventureStoryMap() = default;

// A parked map is not a child of the host and is not found here. One already queued for freeing is
// passed over, so a new map can open before the old one is gone.
AdventureStoryMap *AdventureStoryMap::on(ScreenHost &host) {
    for (Node *child : host.children())
        if (auto *map = dynamic_cast<AdventureStoryMap *>(child); map && !map->queued_for_freeing())
            return map;
    return nullptr;
}

// Answers the live map if there is one, and null while the session has no game. The host pointers
// are set before `_map`, which reads them, and `wire` comes last, once the map is in the tree.
AdventureStoryMap *AdventureStoryMap::open(ScreenHost &host) {
    if (AdventureStoryMap *live = on(host))
        return live;
    if (!host.session().game())
        return nullptr;
    host.modals()._close_modal();
    auto made = std::make_unique<AdventureStoryMap>();
    // Taken before `made` is moved into the host, after which `made` is empty.
    AdventureStoryMap *map = made.get();
    map->host = &host;
    map->host_ref_ = NodeRef(&host);
    host.routes().set_host_mark(HOST_MARK, map);
    host.add(std::move(made));
    map->_map();
    map->wire();
    return map;
}

// Takes the map out of its parking first, so each early return below also frees it when `kept`
// goes out of scope. False means there was no parked map for this host; true means a map is on the
// host, be it this one or one that was already live.
bool AdventureStoryMap::reattach(ScreenHost &host) {
    StoryMapParking *parking = story_parking(host, false);
    std::unique_ptr<Node> kept = parking ? std::move(parking->kept) : nullptr;
    host.routes().set_host_mark(PARKED_MARK, nullptr);
    auto *map = dynamic_cast<AdventureStoryMap *>(kept.get());
    if (!map)
        return false;
    // A map parked for another host is dropped, since its `host` pointer and references belong
    // there.
    if (map->host_ref_.get() != &host)
        return false;
    if (on(host))
        return true;
    host.modals()._close_modal();
    map->parked_ = false;
    host.routes().set_host_mark(HOST_MARK, map);
    // The visit starts on the adventure tab and at the top of the scroll. The tab is part of the
    // view signature, so a map parked on the story tab is rebuilt below even when the game has not
    // changed.
    map->tab_ = "adventure";
    host.add(std::move(kept));
    if (auto *scroll = dynamic_cast<ScrollContainer *>(map->find("AdventureMapScroll")))
        scroll->set_scroll_vertical(0);
    map->rebuild_if_changed();
    map->wire();
    return true;
}

// Keeps the map for the next visit when it is idle, else frees it.
void AdventureStoryMap::leave() {
    if (!park())
        close();
}

// Refuses with false while the world is held, a story or mine run is active, the map is not a
// child of its host, or it is about to be freed. A second call on a parked map answers true and
// changes nothing.
bool AdventureStoryMap::park() {
    if (parked_)
        return true;
    auto *h = host_ref_.as<ScreenHost>();
    if (_holding || _story_active || !mine_ui || mine_ui->active || !h || parent() != h ||
        queued_for_freeing())
        return false;
    _dismiss();
    StoryMapParking *parking = story_parking(*h, true);
    // A map parked before is freed: one map is kept at a time.
    parking->kept.reset();
    // Must come before `remove_child`: `unwire` reaches the modal service through the tree.
    unwire();
    parked_ = true;
    // `remove_child` hands over the ownership of this very object. It has to be stored, since
    // dropping the pointer would destroy the map inside its own method.
    std::unique_ptr<Node> self = h->remove_child(this);
    parking->kept = std::move(self);
    h->routes().set_host_mark(PARKED_MARK, this);
    h->routes().refresh_nav_visuals();
    return true;
}

// A live map is queued for freeing. A parked one has no place in the tree, so it is taken out of
// the parking node and freed by a deferred call. Both ways start with `unwire`, which does nothing
// when the map is already unwired.
void AdventureStoryMap::close() {
    unwire();
    auto *h = host_ref_.as<ScreenHost>();
    if (parked_) {
        // Off the tree, so it goes with the end of this frame's deferred calls.
        parked_ = false;
        StoryMapParking *parking = h ? story_parking(*h, false) : nullptr;
        if (!parking || parking->kept.get() != this || !h->tree())
            return;
        h->routes().set_host_mark(PARKED_MARK, nullptr);
        // Deleting the map here would destroy it while its own method runs. The shared pointer
        // lets the lambda be copied and keeps the map alive until the deferred call is dropped.
        std::shared_ptr<Node> gone(parking->kept.release());
        h->tree()->defer(h, [gone] {});
        return;
    }
    if (!queued_for_freeing() && inside_tree())
        queue_free();
    if (h)
        h->routes().refresh_nav_visuals();
}

// Joins the map to what is shared with the host: the modal service's overlay, the dock buttons and
// the space between header and dock. `wired_` makes a second call do nothing, so presses are not
// connected twice and the map is not saved as its own prior overlay.
void AdventureStoryMap::wire() {
    auto *h = host_ref_.as<ScreenHost>();
    if (!h || wired_)
        return;
    wired_ = true;
    NodeRef self(this);
    // The touch and scroll adapters take the map for the top modal while no window covers it.
    if (ActiveGameModal *modal = tree() ? tree()->service<ActiveGameModal>() : nullptr) {
        // Saved before it is replaced, so that `unwire` can put it back.
        _prior_modal = modal->overlay;
        modal->overlay = self;
    }
    // Every dock press leaves an idle map; the host's own route handler has run first, so a press
    // on the Map button of an open map finds it open, changes nothing, then parks it.
    for (const char *name : {"SharedNavigationDock", "NavigationBar"})
        if (Node *dock = h->find(name)) {
            // The first dock name that is found is used and the search stops there. The
            // connections are kept in `_nav_connections`, which `unwire` clears.
            for (Node *child : dock->children())
                if (auto *b = dynamic_cast<Button *>(child))
                    _nav_connections.emplace_back(b->pressed.connect([self] {
                        auto *m = self.as<AdventureStoryMap>();
                        if (m && !m->_holding && m->is_visible_in_tree())
                            m->leave();
                    }));
            break;
        }
    h->routes().refresh_nav_visuals();
    // Runs later and may outlive the map, hence the reference in place of `this` inside the
    // lambda.
    if (tree())
        tree()->defer(this, [self] {
            if (auto *m = self.as<AdventureStoryMap>())
                m->_fit_shared_bounds();
        });
}

// Gives back what `wire` took and clears the host mark. It is safe to repeat because of `wired_`,
// and it needs the map still in the tree to reach the modal service.
void AdventureStoryMap::unwire() {
    if (!wired_)
        return;
    wired_ = false;
    // The overlay is restored just when it still is this map; a window that took the place since
    // then keeps it. A prior overlay that has died is replaced by an empty reference.
    if (ActiveGameModal *modal = tree() ? tree()->service<ActiveGameModal>() : nullptr;
        modal && modal->overlay.get() == this)
        modal->overlay = _prior_modal.alive() ? _prior_modal : NodeRef();
    _prior_modal = NodeRef();
    _nav_connections.clear();
    _set_nav_hold(false);
    if (auto *h = host_ref_.as<ScreenHost>())
        h->routes().set_host_mark(HOST_MARK, nullptr);
}

// Fits the map between the visible header and dock with a gap of 4 at both ends. It leaves the
// bounds alone when either is not visible, while the world is held, or off the host.
void AdventureStoryMap::_fit_shared_bounds() {
    auto *h = host_ref_.as<ScreenHost>();
    if (!h || _holding || parent() != h)
        return;
    const auto part = [h](std::initializer_list<const char *> names) -> Control * {
        // The first visible name wins, so the order in the list is the order of preference.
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
    // The bottom offset counts from the host's lower edge. With a host 1000 high at 0, a header
    // ending at 90 and a dock starting at 900, the offsets are 94 and 896 - 1000 = -104.
    set_offsets(Sides(0, top, 0, bottom - host_rect.size.y));
}

// Disables the dock's buttons for a battle and later puts each one back to the state it had, so a
// button that was already disabled stays so.
void AdventureStoryMap::_set_nav_hold(bool on) {
    auto *h = host_ref_.as<ScreenHost>();
    if (on) {
        // A second hold would record the forced disabled state as the former one, and the release
        // would then leave the dock dead.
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
    for (auto &[ref, was] : _nav_disabled)
        if (auto *b = ref.as<Button>())
            b->set_disabled(was);
    _nav_disabled.clear();
}

// Names what opens a chapter. One without a previous story gets the fixed Stage 3 line; if the
// previous chapter has no record, the default title stands in.
std::string AdventureStoryMap::_unlock_line(const ContentDB *db, const adventure_runtime::Chapter &chapter) {
    if (chapter.previous_story.empty())
        return "Clear world Stage 3 to open this oath.";
    const adventure_runtime::Chapter *previous = adventure_runtime::chapter(db, chapter.previous_story);
    const std::string title = previous ? previous->title : std::string(adventure_runtime::DEFAULT_TITLE);
    return fill("Complete %s and defeat world Stage %d.", {title, int64_t(chapter.arena_stage)});
}

// Answers whether it rebuilt. While the world is held or a story runs it refuses without
// comparing, since `_map` would replace the battle on screen.
bool AdventureStoryMap::rebuild_if_changed() {
    if (_holding || _story_active || _view_signature() == built_sig_)
        return false;
    _map();
    return true;
}

// Joins the state the map is drawn from into one string, which `rebuild_if_changed` compares with
// the one saved by `_map`. New state that changes the drawing has to be added here as well, or a
// kept map will go on showing the old picture. Without a game the answer is "0".
std::string AdventureStoryMap::_view_signature() const {
    auto *h = host_ref_.as<ScreenHost>();
    GameState *game = h ? h->session().game() : nullptr;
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
    // Stops at the smaller of the regions in the content and the places on the map, so a region
    // without a place does not count.
    for (int64_t r = 0; r < std::min<int64_t>(regions, int64_t(adventure_map::WANTED_PLACES.size())); ++r)
        sig += std::to_string(wanted_hunts::cleared(game->state(), r)) +
               (wanted_hunts::region_open(*game, r) ? "o" : "c") +
               std::to_string(wanted_hunts::unlock_stage(*game, r)) + ",";
    for (std::string_view id : adventure_map::LIVE) {
        // Entries are asked for open dungeons alone; a closed one adds "0:0:0;", while an open one
        // with 2 entries and 1 free adds "1:2:1;".
        const bool open = dungeons::unlocked(*game, id);
        sig += std::string(open ? "1:" : "0:") +
               std::to_string(open ? dungeons::entries_left(*game, id) : 0) + ":" +
               std::to_string(open ? dungeons::free_left(*game, id) : 0) + ";";
    }
    // The snapshots are printed whole, so a change in one of their fields, the revision included,
    // is enough for a rebuild.
    for (std::string_view id : adventure_schema::CHAPTERS)
        sig += json::print(AdventureRuntime(*game, id).snapshot(*game)).text;
    sig += json::print(CinderMineRuntime(*game).snapshot(*game)).text;
    sig += json::print(SealedMine().snapshot(*game)).text;
    return sig;
}

// Lets the base class build the map, then adds the stock, the story chips, the mine's marks, the
// doors and the scroll. Without a board or a game it stops after the base part and leaves the
// saved signature as it was.
void AdventureStoryMap::_map() {
    ++builds_;
    AdventureMap::_map();
    ScreenHost *h = host;
    GameState *game = h ? h->session().game() : nullptr;
    if (!board || !game)
        return;
    // The first chapter's snapshot also carries the candle stock and the active and pending
    // entries, which the row and the chips use on both tabs.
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
    // Saved at the end, so it stands for the state that was just drawn.
    built_sig_ = _view_signature();
}

// Adds the candle counts to the tab row, when there is one.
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
        // Ash Candles are shown even at 0; the other colours appear once there is at least one.
        if (std::string_view(colour) != "glow" && count <= 0)
            continue;
        const std::string line = fill("%s: %d. Banked stock; daily free mode quotas are separate.",
                                      {story_candle_name(colour), count});
        auto cell = icon_help::tile(*host, window_kit::Icon(story_candle_art(colour)), std::to_string(count),
                                    story_candle_name(colour), line, std::string("AdventureStock_") + colour);
        cell->tooltip = line;
        cell->accessible_name = line;
        // The amount label is looked up inside the ready tile; if it is not found the tile keeps
        // its own style.
        if (auto *amount = dynamic_cast<Label *>(cell->find("HelpTileAmount"))) {
            amount->set_font_size(24);
            amount->set_font_color(ui_kit::GOLD);
            amount->set_autowrap(TextWrap::None);
        }
        row->add(std::move(cell));
    }
}

// Offers one way out of an unfinished story entry: give back the candle of an active one, else
// claim a pending reward. The active entry is tested first and ends the method, so the two chips
// do not stand side by side.
void AdventureStoryMap::add_story_chips(const Dict &snapshot) {
    NodeRef self(this);
    const int64_t revision = json::whole(snapshot, "revision");
    if (!json::rec(snapshot, "active").empty()) {
        // The runtime is made anew at the press, as the one used for drawing is a local of `_map`
        // and is gone by then. The revision of the drawn snapshot goes along with the request.
        _add_map_action(_button("RETURN CANDLE", "RecoverAdventureStory", [self, revision] {
            auto *m = self.as<AdventureStoryMap>();
            GameState *game = m && m->host ? m->host->session().game() : nullptr;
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
    // A pending 50 reads CLAIM 50 DIAMOND; an amount of 0 still has to be settled, so it gets
    // CONTINUE.
    auto claim = _button(amount > 0 ? fill("CLAIM %d DIAMOND", {amount}) : std::string("CONTINUE"),
                         "ClaimAdventureStory", [self, revision, amount] {
                             auto *m = self.as<AdventureStoryMap>();
                             GameState *game = m && m->host ? m->host->session().game() : nullptr;
                             if (!game)
                                 return;
                             AdventureRuntime runtime(*game, "oath_01");
                             m->_claim_story(runtime, revision, amount, "oath_01");
                         });
    button_skin_v2::plate(*this, *claim, "ember");
    _add_map_action(std::move(claim));
}

// Gives the chapters' markers their icon, title, access line and press handler. The first chapter
// sits on the mode's own node and reuses the snapshot passed in; the rest take node, icon and
// title from their chapter record.
void AdventureStoryMap::decorate_chapters(const Dict &first) {
    GameState *game = host->session().game();
    const ContentDB *db = host->session().db();
    NodeRef self(this);
    for (size_t i = 0; i < adventure_schema::CHAPTERS.size(); ++i) {
        const std::string id(adventure_schema::CHAPTERS[i]);
        const adventure_runtime::Chapter *chapter = adventure_runtime::chapter(db, id);
        adventure_map::Marker *marker = nullptr;
        for (adventure_map::Marker *m : markers())
            if (m->name() == "MapNode_" + (i == 0    ? std::string(adventure_runtime::MODE)
                                           : chapter ? chapter->map_node
                                                     : std::string()))
                marker = m;
        // A chapter whose marker is not on the map is skipped, and so is a later one without a
        // record. The first can do without a record because its texts have fixed fallbacks.
        if (!marker || (i > 0 && !chapter))
            continue;
        if (i > 0)
            _set_node_icon(*marker, chapter->icon_path);
        const Dict snap = i == 0 ? first : AdventureRuntime(*game, id).snapshot(*game);
        const std::string unlock =
            chapter ? _unlock_line(db, *chapter) : "Clear world Stage 3 to open this oath.";
        // When the snapshot fails, the access line set by the base map stays.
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
        // `_details` decides by the mode id and then by `story_id`, so both are written into the
        // place, which the press handler keeps as its own copy.
        adventure_map::MapPlace place = marker->place;
        place.mode.id = std::string(adventure_runtime::MODE);
        place.story_id = id;
        marker->place = place;
        // The marker comes with a handler from the base map; without this a press would run that
        // one too.
        marker->pressed.disconnect_all();
        marker->pressed.connect([self, place] {
            if (auto *m = self.as<AdventureStoryMap>())
                m->_details(place);
        });
    }
}

// Adds the vault on both tabs, and the boss, arena and guild doors outside the story tab when
// their switches are on.
void AdventureStoryMap::add_hub_doors() {
    ScreenHost *h = host;
    Button *vault = _add_door(_icon_button(
                                  "AdventureLegacyVault", "assets/presentation/icons/oath_sigil.png",
                                  "Sealed Mine", [h] { SealedMineScreen::open(*h); }, "VAULT"),
                              0);
    if (tab_ != "story") {
        // The server's switches, as the game's live cloud node last heard them.
        const GameState *game = h->session().game();
        // A `door_flag` set on the map decides alone; without it the game's cloud switches do, and
        // with no game the door stays out.
        const auto door_on = [&](std::string_view key) {
            return door_flag ? door_flag(key) : game && game->cloud_live().feature_on(key);
        };
        if (door_on("world_boss")) {
            screen_registry::warm(*h, "world_boss");
            _add_door(_icon_button(
                          "AdventureWorldBoss", "assets/presentation/icons/boss_bell.png", "World Boss",
                          [h] { screen_registry::open(*h, "world_boss"); }, "BOSS"),
                      1);
        }
        if (door_on("arena"))
            _add_door(_icon_button(
                          "AdventureArena", "assets/presentation/ui/icons_px/glyph_seal.png", "Arena",
                          [h] { screen_registry::open(*h, "arena"); }, "ARENA"),
                      2);
        if (door_on("guild"))
            _add_door(_icon_button(
                          "AdventureGuild", "assets/presentation/icons/guild_door.png", "Guild",
                          [h] { screen_registry::open(*h, "guild"); }, "GUILD"),
                      3);
    }
    const Dict vault_snap = SealedMine().snapshot(*h->session().game());
    const std::string status = json::text(vault_snap, "status");
    // The vault is called out just when it is unlocked and has something to do, a run that is
    // ready or a reward to claim.
    if (vault && json::flag(vault_snap, "unlocked") && (status == "ready" || status == "claimable"))
        _call_out(*vault);
}

// Wraps `area` in a scroll container at the same place among its siblings. Answers null, with
// nothing changed, when `area` has no parent.
ScrollContainer *AdventureStoryMap::scroll_in_place(Control &area) {
    Node *column = area.parent();
    if (!column)
        return nullptr;
    // Read before the removal, after which the area no longer has a place in the column. The
    // scroll is added at the end and then moved to this index, so the rows around it keep their
    // order.
    const int at = area.index();
    std::unique_ptr<Node> taken = column->remove_child(&area);
    auto scroll = std::make_unique<ScrollContainer>("AdventureMapScroll");
    scroll->set_horizontal_mode(ScrollMode::Off);
    scroll->set_vertical_mode(ScrollMode::Never);
    scroll->set_v_size_flags(EXPAND_FILL);
    scroll->set_custom_minimum_size(Vec2(0, 180));
    scroll->set_mouse_filter(MouseFilter::Pass);
    area.set_h_size_flags(EXPAND_FILL);
    scroll->add(std::move(taken));
    ScrollContainer *added = column->add(std::move(scroll));
    column->move_child(added, at);
    return added;
}

// Ties the scroll to the board's fog: a scroll moves the fog layers by their own shares, without a
// rebuild of the map.
void AdventureStoryMap::add_scroll() {
    Control *area = map_area();
    ScrollContainer *added = area ? scroll_in_place(*area) : nullptr;
    if (!added)
        return;
    NodeRef self(this);
    added->scrolled.connect([self, added] {
        auto *m = self.as<AdventureStoryMap>();
        if (m && m->board)
            m->board->set_parallax(added->scroll_vertical());
    });
}

// Sends the mine to its own window and the oath places to `open_chapter`; the rest go to the base
// map. A place of the oath mode without a `story_id` means the first chapter.
void AdventureStoryMap::_details(const adventure_map::MapPlace &place) {
    if (place.mode.id == "cinder_mine" && mine_ui) {
        mine_ui->details();
        return;
    }
    if (place.mode.id == adventure_runtime::MODE) {
        open_chapter(place.story_id.empty() ? std::string("oath_01") : place.story_id);
        return;
    }
    AdventureMap::_details(place);
}

// Rebuilds the map after a transaction, whether it went through or not, so stock and chips match
// the saved state. A refusal then shows its message in a panel, which has to be made after the
// rebuild to stand on the new map.
void AdventureStoryMap::_show_transaction_result(const Dict &result) {
    _map();
    if (json::flag(result, "ok"))
        return;
    VBoxContainer *column = _panel("ACTION HELD");
    if (detail)
        detail->set_name("AdventureActionHeld");
    _held_message(*column, result, "AdventureActionHeldMessage");
    NodeRef self(this);
    auto back = _button("MAP", "CloseNodeDetails", [self] {
        if (auto *m = self.as<AdventureMap>())
            m->_dismiss();
    });
    back->set_custom_minimum_size(Vec2(240, 64));
    back->set_h_size_flags(SizeFlags{::Place::Center, false});
    column->add(std::move(back));
}

// Settles one unfinished thing per call, in this order: an active story entry, a pending story
// reward, then the mine. A failed snapshot ends it before the mine is reached.
void AdventureStoryMap::resolve_pending() {
    GameState *game = host ? host->session().game() : nullptr;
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

// Sums frame times and reports presence once `PRESENCE_EVERY` is reached. The sum restarts at 0,
// so time beyond the limit is not carried over.
void AdventureStoryMap::count_presence(double dt) {
    _presence += dt;
    if (_presence < PRESENCE_EVERY)
        return;
    _presence = 0;
    if (GameState *game = host ? host->session().game() : nullptr)
        game->record_foreground_presence();
}

// The map's frame: lifts host windows above it, takes the modal overlay back when it is free,
// counts down a delayed rebuild, then advances the mine or the story battle. A parked or suspended
// map stops after the base call.
void AdventureStoryMap::process(double dt) {
    AdventureMap::process(dt);
    auto *h = host_ref_.as<ScreenHost>();
    if (!h || parked_ || _suspended)
        return;
    // Host windows always cover the map.
    if (Control *overlay = h->modals().overlay(); overlay && overlay->z_index() < Z + 10)
        overlay->set_z_index(Z + 10);
    if (world_hold::held(h))
        h->feedback().count_toast_down(dt);
    // Once the host has no window open and the registered overlay has died, the map registers
    // itself again.
    if (ActiveGameModal *modal = tree() ? tree()->service<ActiveGameModal>() : nullptr;
        modal && !h->modals().overlay() && !modal->overlay.alive())
        modal->overlay = NodeRef(this);
    // Counts frames, not seconds: set to 2, it rebuilds on the second frame. If the map is holding
    // or a story is active when it reaches 0, the rebuild is dropped, not postponed.
    if (rebuild_in_ > 0 && --rebuild_in_ == 0 && !_holding && !_story_active)
        _map();
    // The mine comes first, so one frame advances one of the two runs at most.
    if (mine_ui && mine_ui->active)
        mine_ui->tick(dt);
    else if (_story_active)
        story_step(dt);
    count_presence(dt);
}

// True means the notice was dealt with here; false lets the host go on with it. An open vault
// screen is asked before the map.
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
        // An open window closes the host's way (its own way back included).
        if (h->modals().overlay())
            return false;
        // Another screen over the map runs a fight of its own (the chronicle's player): it hears
        // the back request.
        if (!_holding && world_hold::held(h))
            return false;
        // Back undoes one layer at a time: an open panel first, then a mine run or a story battle,
        // and the map itself last.
        if (!_holding && detail) {
            _dismiss();
            return true;
        }
        if (mine_ui && mine_ui->active) {
            mine_ui->leave();
            return true;
        }
        // Leaving by the back request counts as abandoning: the trial is ended first, so that the
        // settlement finds a finished battle.
        if (_story_active && story_runtime && story_runtime->trial()) {
            story_runtime->trial()->abandon();
            _finish_story();
            return true;
        }
        if (_holding)
            return AdventureMap::handle_notification(notice);
        close();
        return true;
    // Leaving and coming back are handled alike: the base map hears the notice and presence is
    // recorded. During a run the notice ends here and does not reach the host.
    case Notice::AppPaused:
    case Notice::FocusOut:
    case Notice::AppResumed:
    case Notice::FocusIn: {
        AdventureMap::handle_notification(notice);
        if (GameState *game = h->session().game())
            game->record_foreground_presence();
        if (running)
            return true;
        // The rebuild waits two frames, counted down in `process`, and is not done inside the
        // notice.
        if ((notice == Notice::AppResumed || notice == Notice::FocusIn) && !_holding)
            rebuild_in_ = 2;
        return false;
    }
    case Notice::CloseRequest:
        if (_story_active && story_runtime && story_runtime->trial()) {
            // The reserved candle goes back in one commit before the app quits; a settlement that
            // cannot be saved keeps the app open on SAVE HELD.
            story_runtime->trial()->abandon();
            _finish_story();
            // `_finish_story` clears this flag just when the settlement was saved, so a flag still
            // set means the save failed and the app must stay open.
            if (_story_active)
                return true;
            if (GameState *game = h->session().game())
                game->record_foreground_presence();
            if (tree())
                thread_load::quit(*tree());
            return true;
        }
        if (!mine_ui || !mine_ui->active)
            return AdventureMap::handle_notification(notice);
        // The mine's entry stays saved and is offered for recovery at the next visit.
        if (GameState *game = h->session().game())
            game->record_foreground_presence();
        if (tree())
            thread_load::quit(*tree());
        return true;
    default:
        return AdventureMap::handle_notification(notice);
    }
}

// The oath chapters.

namespace {

// One numeral per index from 0 to 8; `open_chapter` clamps its index to that range.
constexpr const char *STORY_ROMAN[9] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};

} // namespace

// Answers the inner column, not the panel: what callers add to it scrolls when it grows too long.
VBoxContainer *AdventureStoryMap::_story_panel(const std::string &title) {
    VBoxContainer *outer = _panel(title);
    auto *scroll = outer->make_child<ScrollContainer>("StoryPanelScroll");
    scroll->set_horizontal_mode(ScrollMode::Off);
    scroll->set_vertical_mode(ScrollMode::Never);
    scroll->set_v_size_flags(EXPAND_FILL);
    // As tall as the larger of 320 and 60 % of the screen, within the panel's room.
    const float screen = host ? host->size().y : 0.0f;
    const float most = std::max(320.0f, 0.6f * screen);
    // A screen of 1000 gives 600; one of 600 wants 360 but has 270 left after the 330 kept for the
    // rest of the panel; one of 400 would leave 70 and gets the minimum of 120.
    scroll->set_custom_minimum_size(Vec2(0, std::max(120.0f, std::min(most, screen - 330))));
    auto *column = scroll->make_child<VBoxContainer>("StoryPanelColumn");
    column->add_theme_constant_override("separation", 16);
    column->set_h_size_flags(EXPAND_FILL);
    return column;
}

// Gives the story panels' buttons one common size and centres them.
std::unique_ptr<Button> AdventureStoryMap::_story_button(const std::string &text, const std::string &id,
                                                         std::function<void()> action) {
    auto button = _button(text, id, std::move(action));
    button->set_custom_minimum_size(dungeon_kit::ACTION_SIZE);
    button->set_h_size_flags(SizeFlags{::Place::Center, false});
    return button;
}

// Shows the reason the runtime gave in its answer's `message`.
void AdventureStoryMap::_held_message(VBoxContainer &column, const Dict &answer, const std::string &name) {
    auto text = ui_kit::label(*this, json::text(answer, "message"), 24, ui_kit::BONE, 0);
    text->set_name(name);
    text->set_autowrap(TextWrap::Word);
    column.add(std::move(text));
}

// Fills the chapter's entry window: hero picture, dialogue, a note and the actions that its state
// allows. It replaces `story_runtime`, so a running battle must be settled before, as
// `_finish_story` does. The new runtime is the one `_begin_story` later starts from.
void AdventureStoryMap::open_chapter(const std::string &id) {
    ScreenHost *h = host;
    GameState *game = h ? h->session().game() : nullptr;
    if (!game)
        return;
    story_chapter = id;
    story_runtime = std::make_unique<AdventureRuntime>(*game, id);
    const Dict snap = story_runtime->snapshot(*game);
    _dismiss();
    const adventure_runtime::Chapter *chapter = adventure_runtime::chapter(h->session().db(), id);
    const std::string title = chapter ? chapter->title : std::string(adventure_runtime::DEFAULT_TITLE);
    VBoxContainer *box = dungeon_kit::entry_window(*h, ascii_case::upper(title), "StoryChapterEntry");
    const bool cleared = json::flag(snap, "cleared");
    if (Label *purpose = dungeon_kit::pinned_note(
            *h, cleared ? "Cleared. Replays are for the story only, no reward."
                        : "Story battle: the first win gives 50 Diamonds. Replays are for the story only."))
        purpose->set_name("StoryPurpose");

    const int index = std::clamp(adventure_schema::chapter_index(id), 0, 8);
    auto corner = ui_kit::label(*this, std::string("STORY ") + STORY_ROMAN[index], 22, ui_kit::GOLD);
    corner->set_name("StoryChapterNumeral");
    NodeRef self(this);
    // A chapter action: the window closes, then the map (while it and its host live) takes `step`.
    auto closing = [self](std::function<void(AdventureStoryMap &)> step) {
        // The step is moved into the returned action, and the map is looked up again at the press,
        // since it may have been freed while the window was open.
        return [self, step = std::move(step)] {
            auto *m = self.as<AdventureStoryMap>();
            if (!m || !m->host)
                return;
            // The chapter window closes before the step runs, because a step may open a panel or
            // window of its own.
            m->host->modals()._close_modal();
            step(*m);
        };
    };
    const ContentDB *db = h->session().db();
    std::string region = "region_01";
    // The backdrop follows the region of the chapter's arena stage, with Stage 3 when none is
    // given and `region_01` when the stage has no record.
    if (db && chapter)
        if (const StageRecord row = db->stage(int(chapter->arena_stage > 0 ? chapter->arena_stage : 3));
            !row.empty())
            region = json::text(*row, "region", region);
    const std::string far = fill("assets/presentation/world/depth_v1/%s_far.png", {region});
    // If the region's far picture cannot be loaded, a fixed arena picture takes its place.
    const std::string backdrop =
        widgets::hud_picture(h->kit(), far) ? far : dungeon_kit::arena("mourning_rift");
    dungeon_kit::entry_hero(
        *h, *box,
        dungeon_kit::Icon(chapter ? chapter->icon_path : std::string(adventure_runtime::DEFAULT_ICON)),
        dungeon_kit::Icon(backdrop), std::move(corner),
        closing([id](AdventureStoryMap &m) { m._chapter_help(id); }), "StoryChapterHelp", 200);

    auto *scroll = box->make_child<ScrollContainer>("StoryChapterScroll");
    scroll->set_horizontal_mode(ScrollMode::Off);
    scroll->set_vertical_mode(ScrollMode::Never);
    auto *lines = scroll->make_child<VBoxContainer>("StoryChapterLines");
    lines->set_h_size_flags(EXPAND_FILL);
    if (chapter)
        for (const adventure_runtime::DialogueLine &line : chapter->dialogue) {
            if (!line.speaker.empty())
                lines->add(ui_kit::label(*this, line.speaker, 24, ui_kit::GOLD, 0))
                    ->set_name("StoryChapterSpeaker");
            auto text = ui_kit::label(*this, line.text, 26, ui_kit::BONE, 0);
            text->set_autowrap(TextWrap::Word);
            lines->add(std::move(text));
        }
    // The dialogue takes the height it needs up to 26 % of the host: on a host 1000 high, lines of
    // 180 get 180 and lines of 400 get 260 and scroll.
    scroll->set_custom_minimum_size(
        Vec2(0, std::min(lines->combined_minimum_size().y, 0.26f * std::max(1.0f, h->size().y))));

    auto note = ui_kit::label(*this, "", 22, ui_kit::GOLD, 0);
    note->set_name("StoryChapterNote");
    note->set_autowrap(TextWrap::Word);
    note->set_horizontal_alignment(TextAlign::Center);
    Label *note_at = box->add(std::move(note));
    HBoxContainer *actions = dungeon_kit::centered_row(*box, "StoryChapterActions");

    const Dict record = adventure_schema::view(game->state().view());
    const Dict &mine = json::rec(record, "mine");
    // An unfinished mine entry blocks a chapter too, so both records are looked at.
    const bool saved = !json::rec(snap, "active").empty() || !json::rec(snap, "pending").empty() ||
                       !json::rec(mine, "active").empty() || !json::rec(mine, "pending").empty();
    // The cases run from the strongest obstacle down: failed or locked, an unsettled entry, a
    // device date that went back, and at last a chapter that can be played. The first that fits
    // sets the note and the actions.
    if (!json::flag(snap, "ok") || !json::flag(snap, "unlocked")) {
        note_at->set_text(chapter ? _unlock_line(db, *chapter) : "Clear world Stage 3 to open this oath.");
    } else if (saved) {
        note_at->set_text("Resolve your saved entry or reward on the map first.");
        const Dict &pending = json::rec(snap, "pending");
        // The finding can be read again just when the waiting reward belongs to this chapter and
        // the chapter has a text for a win.
        if (json::text(pending, "node") == id && chapter && !chapter->after_win.empty())
            actions->add(dungeon_kit::entry_action(
                *h, "READ FINDING", closing([id](AdventureStoryMap &m) { m._story_result_panel(id, "won"); }),
                false, "ReadStoryFinding"));
        // Goes through `resolve_pending`, so for an active entry this same button returns the
        // candle instead of paying a reward.
        actions->add(dungeon_kit::entry_action(*h, "CLAIM",
                                               closing([](AdventureStoryMap &m) { m.resolve_pending(); }),
                                               true, "ResolveStoryPending"));
    } else if (!json::flag(snap, "clock_ok")) {
        note_at->set_text("Device date is earlier than the last accepted day.");
    } else {
        // The quote is copied into the button's action, so `_begin_story` hands back the very
        // terms this window was built on.
        const Dict quote = story_runtime->quote(*game);
        note_at->set_text(cleared
                              ? "Replay: free, no reward."
                              : "1 Ash Candle reserved. First win: 50 Diamond. Loss or leaving returns the "
                                "candle.");
        const int64_t glow = json::whole(json::rec(snap, "stock"), "glow");
        // A quote for 1 candle with a stock of 0 disables the button; a quote with a count of 0
        // passes with an empty stock. An empty quote disables it too.
        const bool usable = !quote.empty() && glow >= json::whole(quote, "count");
        actions->add(
            dungeon_kit::entry_action(*h, cleared ? "REPLAY" : "ENTER",
                                      closing([quote](AdventureStoryMap &m) { m._begin_story(quote); }), true,
                                      "EnterOathEncounter", !usable));
    }
}

// Shows the unlock rule and the terms of an attempt in a panel, with a way back to the chapter
// window.
void AdventureStoryMap::_chapter_help(const std::string &id) {
    const adventure_runtime::Chapter *chapter =
        host ? adventure_runtime::chapter(host->session().db(), id) : nullptr;
    VBoxContainer *column = _story_panel("STORY DETAILS");
    if (detail)
        detail->set_name("StoryChapterHelpPanel");
    // Without a chapter record the texts fall back to Stage 3.
    const int64_t stage = chapter ? int64_t(chapter->arena_stage) : 3;
    std::string unlock = "Unlock: defeat the world Stage 3 boss.";
    if (chapter && !chapter->previous_story.empty()) {
        // `chapter` can be non-null only if `host` was, so `host` needs no second test here.
        const adventure_runtime::Chapter *previous =
            adventure_runtime::chapter(host->session().db(), chapter->previous_story);
        unlock = fill("Unlock: finish %s and defeat the world Stage %d boss.",
                      {previous ? previous->title : std::string(adventure_runtime::DEFAULT_TITLE), stage});
    }
    const auto line = [&](const std::string &text, Color colour) {
        auto label = ui_kit::label(*this, text, 25, colour, 0);
        label->set_autowrap(TextWrap::Word);
        column->add(std::move(label));
    };
    line(unlock, ui_kit::BONE);
    line("First attempt reserves 1 Ash Candle. Victory consumes it and saves 50 Diamond for you to claim "
         "once. "
         "Defeat, leaving, or recovering an interrupted attempt returns that same candle once. A completed "
         "chapter "
         "replays for free and pays nothing.",
         ui_kit::BONE);
    line(fill("This is a separate story battle using the familiar Stage %d arena. It does not advance your "
              "world "
              "road, quests, field chests or Mantle daily weave. Reading or skipping dialogue cannot award a "
              "victory.",
              {stage}),
         ui_kit::MUTED);
    NodeRef self(this);
    column->add(_story_button("BACK TO CHAPTER", "BackToStoryChapter", [self, id] {
        if (auto *m = self.as<AdventureStoryMap>())
            m->open_chapter(id);
    }));
}

// Starts the battle on the accepted quote. If the runtime refuses, nothing has been held yet: a
// panel gives the reason and its button rebuilds the map. Otherwise the map holds the world, locks
// the dock, clears itself and puts the battle frame in its place.
void AdventureStoryMap::_begin_story(const Dict &accepted) {
    ScreenHost *h = host;
    GameState *game = h ? h->session().game() : nullptr;
    if (!game || !story_runtime)
        return;
    // The runtime pauses the world's fight as it opens the battle; the map gives the flag back.
    const bool prior = game->combat().paused;
    const Dict r = story_runtime->begin(*game, accepted);
    NodeRef self(this);
    if (!json::flag(r, "ok")) {
        VBoxContainer *column = _panel("ENTRY HELD");
        _held_message(*column, r, "StoryEntryHeldMessage");
        column->add(_story_button("MAP", "CloseNodeDetails", [self] {
            if (auto *m = self.as<AdventureStoryMap>())
                m->_map();
        }));
        return;
    }
    // Gets the pause flag read before `begin`; read afterwards it would tell of the pause made by
    // the battle and not of the player's own.
    _hold(prior);
    _story_active = true;
    _presence = 0;
    _result_hold = 0;
    OathTrial *oath = story_runtime->trial();
    trial = oath;
    game->record_foreground_presence();
    _set_nav_hold(true);
    // Takes the map's own content away before the battle frame is attached to the same node.
    _clear();
    const adventure_runtime::Chapter *chapter = adventure_runtime::chapter(h->session().db(), story_chapter);
    battle_frame = SpecialBattleFrame::attach(*h, *this, oath, chapter ? int64_t(chapter->arena_stage) : 3);
    battle = battle_frame->battle;
    // A quote with a count above 0 reserved a candle, and the quit button's text says so.
    const bool reserved = json::whole(accepted, "count") > 0;
    battle_frame->add_quit(
        [self] {
            auto *m = self.as<AdventureStoryMap>();
            if (!m || !m->story_runtime || !m->story_runtime->trial())
                return;
            // The order matters: `abandon` ends the trial, and `_finish_story` then settles it and
            // takes the battle down.
            m->story_runtime->trial()->abandon();
            m->_finish_story();
        },
        "LeaveOathEncounter", reserved ? "Leave · the reserved candle returns" : "Leave · free replay");
    // Kept so that `_finish_story` can cut the link before the battle is let go.
    story_link_ = oath->combat_event().connect([self](const CombatEvent &event) {
        if (auto *m = self.as<AdventureStoryMap>())
            m->_event(event);
    });
    // Draws the opening state at once, without waiting for the first tick.
    _draw_story();
}

// Advances the battle by one frame. Once there is a result the trial is no longer ticked; the last
// picture stays for `RESULT_HOLD` seconds and then the battle is settled.
void AdventureStoryMap::story_step(double dt) {
    OathTrial *oath = story_runtime ? story_runtime->trial() : nullptr;
    if (!oath)
        return;
    if (!oath->terminal_result().empty()) {
        _result_hold += dt;
        _draw_story();
        if (_result_hold >= RESULT_HOLD) {
            // Zeroed before settling: if the save fails and the battle stays open, the wait starts
            // over before the next try.
            _result_hold = 0;
            _finish_story();
        }
        return;
    }
    oath->tick(dt);
    _draw_story();
}

// Brings the banner, the gauges and the frame up to date from the trial's combat; it changes
// nothing in the fight.
void AdventureStoryMap::_draw_story() {
    OathTrial *oath = story_runtime ? story_runtime->trial() : nullptr;
    if (!oath || !battle || !battle_frame || !host)
        return;
    const adventure_runtime::Chapter *chapter =
        adventure_runtime::chapter(host->session().db(), story_chapter);
    const std::string title = chapter ? chapter->title : std::string(adventure_runtime::DEFAULT_TITLE);
    int64_t waves = 1;
    // The number of waves comes from the stage record and is at least 1. The stage is clamped to
    // the range of int before it is narrowed.
    if (const ContentDB *db = host->session().db())
        if (const StageRecord row = db->stage(int(std::clamp<int64_t>(oath->combat().stage, 0, INT32_MAX)));
            !row.empty())
            waves = std::max<int64_t>(1, int64_t(json::list(*row, "waves").size()));
    const CombatState &c = oath->combat();
    if (c.terminal_started) {
        battle_frame->set_banner(title, "BOSS");
        battle_frame->set_guardian_gauges(oath);
    } else {
        // The wave is clamped for display: a count of 0 of 4 shows 1/4, and 5 of 4 shows 4/4.
        battle_frame->set_banner(title, fill("WAVE %d/%d", {std::clamp<int64_t>(c.wave, 1, waves), waves}));
        battle_frame->set_wave_gauges(oath, waves);
    }
    battle_frame->push(
        Dict{{"low_effects", json::flag(json::rec(oath->state().view(), "settings"), "low_effects")},
             {"terminal_kind", ""}});
    battle_frame->refresh();
}

// Settles the ended trial and returns to the map. It is reached from the held result, the quit
// button, the back request, the closing app and the retry button, and each time the state changes
// here just after the save went through.
void AdventureStoryMap::_finish_story() {
    ScreenHost *h = host;
    GameState *game = h ? h->session().game() : nullptr;
    if (!game || !story_runtime)
        return;
    const std::string chapter = story_chapter;
    OathTrial *oath = story_runtime->trial();
    // Outcome and escrow are read before `settle`, which closes the active entry that the escrow
    // is kept in.
    const std::string outcome = oath ? oath->terminal_result() : std::string();
    const int64_t escrow =
        json::whole(json::rec(adventure_schema::view(game->state().view()), "active"), "escrow");
    const Dict r = story_runtime->settle(*game);
    NodeRef self(this);
    // After a failed save the battle, the world hold and the locked dock stay as they are, and the
    // panel is raised to the floor for windows over a battle. Its button calls this method again.
    if (!json::flag(r, "ok")) {
        VBoxContainer *column = _panel("SAVE HELD");
        if (detail)
            detail->set_z_index(SpecialBattleFrame::MODAL_FLOOR);
        _held_message(*column, r, "StorySaveHeldMessage");
        column->add(_story_button("RETRY SAVE", "RetryOathSettlement", [self] {
            if (auto *m = self.as<AdventureStoryMap>())
                m->_finish_story();
        }));
        return;
    }
    // The link is cut and the raw pointers are cleared before `_map` builds over the battle, so no
    // event or draw can reach a trial or frame that has gone.
    story_link_.disconnect();
    _story_active = false;
    trial = nullptr;
    battle_frame = nullptr;
    game->record_foreground_presence();
    _set_nav_hold(false);
    _release();
    _map();
    // The first chapter goes back to its entry window; the others show their own text for the
    // outcome.
    if (chapter == "oath_01")
        open_chapter(chapter);
    else
        _story_result_panel(chapter, outcome, escrow);
}

// Tells how the attempt ended. A win shows the finding and, if its reward still waits, a claim
// button; another outcome tells what became of the candle. `escrow` matters just for the latter,
// so READ FINDING can leave it out.
void AdventureStoryMap::_story_result_panel(const std::string &id, const std::string &outcome,
                                            int64_t escrow) {
    ScreenHost *h = host;
    GameState *game = h ? h->session().game() : nullptr;
    if (!game)
        return;
    const adventure_runtime::Chapter *chapter = adventure_runtime::chapter(h->session().db(), id);
    const bool won = outcome == "won";
    VBoxContainer *column = _story_panel(won               ? "A NAME RECOVERED"
                                         : id == "oath_02" ? "THE CROSSING WAITS"
                                                           : "THE OATH WAITS");
    if (detail)
        detail->set_name("StoryChapterResult");
    if (chapter) {
        auto lines =
            ui_kit::label(*this, won ? chapter->after_win : chapter->on_failure, 26, ui_kit::BONE, 0);
        lines->set_autowrap(TextWrap::Word);
        column->add(std::move(lines));
    }
    NodeRef self(this);
    if (won) {
        if (chapter) {
            auto hook = ui_kit::label(*this, chapter->hook, 24, ui_kit::MUTED, 0);
            hook->set_autowrap(TextWrap::Word);
            column->add(std::move(hook));
        }
        // A new snapshot is taken because the panel may open long after the win; the button
        // appears only while the pending reward belongs to this chapter.
        AdventureRuntime fresh(*game, id);
        const Dict snap = fresh.snapshot(*game);
        const Dict &pending = json::rec(snap, "pending");
        if (json::flag(snap, "ok") && json::text(pending, "node") == id) {
            const int64_t amount = json::whole(pending, "diamond");
            const int64_t revision = json::whole(snap, "revision");
            column->add(_story_button(amount > 0 ? fill("CLAIM %d DIAMOND", {amount})
                                                 : std::string("CONTINUE / NO REWARD"),
                                      "ClaimChapterReward", [self, id, revision, amount] {
                                          auto *m = self.as<AdventureStoryMap>();
                                          GameState *g = m && m->host ? m->host->session().game() : nullptr;
                                          if (!g)
                                              return;
                                          AdventureRuntime runtime(*g, id);
                                          m->_claim_story(runtime, revision, amount, id);
                                      }));
        }
    } else {
        // An escrow of 1 means a candle was reserved and came back; 0 means a free replay.
        auto line = ui_kit::label(*this,
                                  escrow > 0 ? "Your reserved Ash Candle has been returned."
                                             : "Free replay ended. No candle was spent.",
                                  24, ui_kit::GOLD, 0);
        line->set_name("StoryCandleLine");
        line->set_autowrap(TextWrap::Word);
        column->add(std::move(line));
    }
    column->add(_story_button("BACK", "CloseStoryResult", [self, id] {
        if (auto *m = self.as<AdventureStoryMap>())
            m->open_chapter(id);
    }));
}

// Claims the pending reward, rebuilds the map and reopens the chapter, which then shows its
// settled state. A refused claim stops after the panel with the reason. `amount` serves the
// display alone: the claim itself is made by `revision`.
void AdventureStoryMap::_claim_story(AdventureRuntime &runtime, int64_t revision, int64_t amount,
                                     const std::string &chapter) {
    ScreenHost *h = host;
    GameState *game = h ? h->session().game() : nullptr;
    if (!game)
        return;
    const Dict r = runtime.claim(*game, revision);
    _show_transaction_result(r);
    if (!json::flag(r, "ok"))
        return;
    open_chapter(chapter);
    // A reward of 0 is settled like the others but has nothing to reveal.
    if (amount <= 0)
        return;
    ResultSheet sheet;
    sheet.outcome = "rewards";
    sheet.name = "chronicle_claim";
    sheet.rewards = List{Dict{{"type", "diamond"}, {"amount", amount}}};
    // Presented last, after the map has been rebuilt and the chapter window is up again.
    reward_reveal::present(*h, std::move(sheet));
}
