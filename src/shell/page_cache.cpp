// The page cache: the last built page of each cacheable route stays, parked in its container, when
// the player leaves it, under a key of everything it shows. A return with the same key brings the
// nodes back instead of building; one whose structure (its shape) is unchanged brings them back and
// rewrites the counters; anything else throws them away and builds.

#include "base/big_number.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "equipment/equipment_collection.h"
#include "equipment/worn_weapon.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "growth/promotion.h"
#include "presets/skill_stones.h"
#include "relics/umbral_orb.h"
#include "rewards/playtime_gifts.h"
#include "screens/equipment/equipment_collection_slot.h"
#include "screens/growth/growth_points_panel.h"
#include "shell/atlas_main.h"
#include "shell/pages/shop_page.h"
#include "shell/proto_perf_sampler.h"
#include "shop/ad_summons.h"
#include "shop/offers.h"
#include "skills/skill_mastery.h"
#include "skills/skill_proficiency.h"
#include "ui/drag_scroll_surface.h"
#include "ui/full_tile_icon_frame.h"
#include "ui/hud_gauges.h"
#include "ui/icon_explain.h"
#include "ui/page_parking.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// Parks page nodes and brings them back, all driven by _rebuild_page. It first lets
// _stash_page_for_cache park the page named by the _built_ fields, then runs the base rebuild,
// then records slot, key and shape of what is now shown for the next stash. _restore_cached_page
// takes an entry out of _page_cache and reports through _page_restored and _restored_header, which
// the tail of _rebuild_page consumes. Parked nodes stay in the tree, hidden, disabled and renamed,
// so code that walks a container has to skip those bearing the parking mark.
constexpr int PAGE_CACHE_ROUTE_GEAR = 1, PAGE_CACHE_ROUTE_SKILLS = 2, PAGE_CACHE_ROUTE_HERO = 5,
              PAGE_CACHE_ROUTE_COMPANIONS = 6, PAGE_CACHE_ROUTE_SHOP = 7;
// Meta keys that hold a node's process mode, visibility and name while it is parked;
// _park_cached_node writes them and _unpark_cached_node reads and removes them.
constexpr std::string_view MODE_MARK = "pc_mode", VISIBLE_MARK = "pc_visible", NAME_MARK = "pc_name";

// Absent, null and false mean not kept. Any other value counts as kept, even the number 0, because
// only a bool is tested for its truth.
bool kept(const Node &node) {
    const Value v = node.get_meta(AtlasMain::KEEP_ON_CLEAR);
    return !v.is_null() && !(v.is_bool() && !v.as_bool());
}

// A page's calls kept under its name: a second registration replaces the first.
template <class Entry, class Get, class Set>
void keep_named(std::vector<Entry> &entries, std::string name, Get get, Set set) {
    // The name is moved into the list only after the search has ended without a match, since the
    // comparisons still need it.
    for (Entry &entry : entries)
        if (entry.name == name) {
            entry.get = std::move(get);
            entry.set = std::move(set);
            return;
        }
    entries.push_back({std::move(name), std::move(get), std::move(set)});
}

} // namespace

// Maps a route to its place in _page_cache, so views that share a route do not evict one another.
// Hero tab 2 gives 52 and the accessory collection 11, while a plain route such as the shop is its
// own slot, 7. New slot numbers must not collide with route numbers or with these ranges.
int AtlasMain::_cache_slot(int route) const {
    if (route == PAGE_CACHE_ROUTE_HERO)
        return 50 + std::clamp(_character_tab, 0, 2);
    if (route == PAGE_CACHE_ROUTE_GEAR && _collection_open)
        return _collection_category == "accessory" ? 11 : 10;
    return route;
}

// _page_signature takes no route, so _page_index is swapped for the call and put back at once.
// Nothing that runs inside the call may count on _page_index being the page on screen.
std::string AtlasMain::_page_signature_for(int route) {
    const int was = _page_index;
    _page_index = route;
    std::string signature = _page_signature();
    _page_index = was;
    return signature;
}

// Hashes the game state without the keys that would spoil a parked page for no visible reason.
// Whatever is erased here can change without the key noticing, so a page that starts to show such
// a value needs it added to its key some other way. Without a game the result is empty.
std::string AtlasMain::_state_fingerprint(int route) const {
    if (!game())
        return {};
    Dict state = game()->state();
    for (std::string_view key : PAGE_CACHE_FAST_KEYS)
        state.erase(key);
    for (std::string_view key : PAGE_CACHE_CYCLE_KEYS)
        state.erase(key);
    // Offers, ad items and mail stay in the hash for the shop, and leave it for gear and
    // companions.
    if (route == PAGE_CACHE_ROUTE_GEAR || route == PAGE_CACHE_ROUTE_COMPANIONS)
        for (std::string_view key : {"offers", "ad_items", "mailbox"})
            state.erase(key);
    if (route == PAGE_CACHE_ROUTE_COMPANIONS || route == PAGE_CACHE_ROUTE_SHOP)
        state.erase("regional_essence");
    // The ledger is cut down to four values, so its other fields can move without costing the
    // parked page. A missing free_first_draw_used counts as true and missing relics as an empty
    // Dict, which makes an absent field hash like its default. An empty ledger is left as it
    // stands.
    if (const Value *ledger = state.if_contains("economy_balance_v2");
        ledger && ledger->is_object() && !ledger->as_object().empty()) {
        const Dict &l = ledger->as_object();
        const Value *relics = l.if_contains("relics");
        const Value *free_used = l.if_contains("free_first_draw_used");
        state["economy_balance_v2"] =
            List{json::whole(l, "weapon_draws"), json::whole(l, "accessory_draws"),
                 relics ? *relics : Value(Dict()), free_used ? *free_used : Value(true)};
    }
    return key_hash(state);
}

// The route's own inputs of the page key and shape, listed once per key part.
List AtlasMain::_page_view_parts(int route) {
    // Locale and view size belong to both key and shape, so a page parked before a language switch
    // or a resize is neither restored nor refreshed. Without a ui or a tree an empty locale and a
    // default size stand in.
    const TranslationService *translations = ui() ? ui()->translations() : nullptr;
    const Vec2 view = tree() ? tree()->platform().view_size() : Vec2();
    return List{route, _expanded_panel_route, Value(translations ? translations->locale() : std::string()),
                List{double(view.x), double(view.y)}};
}

// Records two flags per milestone, so the result turns when a gift becomes claimable or is
// claimed, not with the playtime that passes in between. The callers have already checked game().
List AtlasMain::_playtime_gift_parts() const {
    List gifts;
    for (int64_t n : playtime_gifts::milestones())
        gifts.push_back(List{n, playtime_gifts::claimable(game()->state(), n),
                             playtime_gifts::is_claimed(game()->state(), n)});
    return gifts;
}

// An empty key means the page cannot be cached: _stash_page_for_cache refuses to park it. Anything
// a page shows must either be a part here or be rewritten after a restore, otherwise the player
// comes back to old figures.
std::string AtlasMain::_page_cache_key(int route) {
    if (!game() || game()->state().empty())
        return {};
    if (std::find(PAGE_CACHE_ROUTES.begin(), PAGE_CACHE_ROUTES.end(), route) == PAGE_CACHE_ROUTES.end())
        return {};
    // The gear route is cached only as the open collection.
    if (route == PAGE_CACHE_ROUTE_GEAR && !_collection_open)
        return {};
    List parts = _page_view_parts(route);
    parts.push_back(Value(_page_signature_for(route)));
    const Dict &state = game()->state();
    switch (route) {
    case ROUTE_BATTLE:
        parts.push_back(battle_menu_expanded);
        break;
    case PAGE_CACHE_ROUTE_SKILLS:
        parts.push_back(Value(_skills_section));
        parts.push_back(skill_mastery::unlocked(*game()));
        parts.push_back(db_ ? skill_proficiency::points(state, *db_) : int64_t(0));
        break;
    // Each hero tab adds its own parts, and the tab number itself keeps the three apart.
    case PAGE_CACHE_ROUTE_HERO: {
        const int tab = std::clamp(_character_tab, 0, 2);
        parts.push_back(tab);
        if (tab == 2) {
            parts.push_back(promotion::rank(state, db_.get()));
            const List ranks = promotion::ranks(db_.get());
            const int64_t highest = json::whole(state, "highest_stage");
            // A row counts by its state and by whether the highest stage has reached the trial's
            // shown stage. With shown_stage 40, going from 38 to 39 leaves the part alone, and
            // reaching 40 changes it. The first row's flag is always false, and a row without a
            // plan compares against 0.
            for (size_t i = 0; i < ranks.size(); ++i) {
                const int64_t index = int64_t(i);
                const auto plan = promotion::trial_plan(db_.get(), index);
                const int64_t shown = plan ? plan->shown_stage : 0;
                parts.push_back(List{Value(promotion::row_state(state, db_.get(), index)),
                                     index > 0 && highest >= shown});
            }
            // The number format settings change how the same figures are written, so they count as
            // content.
            parts.push_back(BigNumber::abbreviate);
            parts.push_back(BigNumber::scientific);
            break;
        }
        // Tab 1 puts just the growth panel's structure in the key; its texts are rewritten by
        // _finish_restored_panel_page after a restore.
        parts.push_back(json::whole(get_meta("growth_request"), 1));
        if (tab == 1)
            parts.push_back(Value(growth_points_panel::_structure(*this, game()->growth_points_summary())));
        break;
    }
    case PAGE_CACHE_ROUTE_GEAR:
    case PAGE_CACHE_ROUTE_COMPANIONS:
    case PAGE_CACHE_ROUTE_SHOP:
        parts.push_back(Value(_state_fingerprint(route)));
        break;
    default:
        break;
    }
    if (route == PAGE_CACHE_ROUTE_GEAR) {
        parts.push_back(Value(_collection_category));
        parts.push_back(Value(_collection_selected));
        parts.push_back(Value(_inventory_filter));
    }
    if (route == PAGE_CACHE_ROUTE_COMPANIONS || route == PAGE_CACHE_ROUTE_SHOP) {
        // Whole minutes since the epoch: 119999 ms gives 1 and 120000 ms gives 2. A return within
        // the same minute can match, a later one cannot. The shop can then still be refreshed
        // through its shape, but companions have no shape and are built again.
        const int64_t minute =
            services_.clock ? int64_t(std::floor(services_.clock->unix_ms() / 60000.0)) : 0;
        parts.push_back(minute);
    }
    if (route == PAGE_CACHE_ROUTE_SHOP) {
        parts.push_back(Value(shop.tab));
        parts.push_back(Value(shop.sub));
        parts.push_back(ad_summons::gear_wait(*game(), "weapon"));
        parts.push_back(ad_summons::gear_wait(*game(), "accessory"));
        parts.push_back(_playtime_gift_parts());
    }
    return key_hash(parts);
}

// The looser companion of the key: what must be equal for the parked nodes to be reusable once
// their counters are rewritten. An empty shape means the route has no in-place refresh, which
// holds for all but the shop and the open collection. A value may be left out here only if
// _refresh_parked_page brings it up to date.
std::string AtlasMain::_page_cache_shape(int route) {
    const bool collection = route == PAGE_CACHE_ROUTE_GEAR && _collection_open;
    if (!game() || game()->state().empty() || (!collection && route != PAGE_CACHE_ROUTE_SHOP))
        return {};
    List parts = _page_view_parts(route);
    parts.push_back(BigNumber::abbreviate);
    parts.push_back(BigNumber::scientific);
    const Dict &state = game()->state();
    if (collection) {
        const std::string &category = _collection_category;
        parts.push_back(Value(category));
        List rows;
        // Ids and immortal flags in row order fix which slots exist. Other changes in a row leave
        // the shape alone and are caught by the row_hash check in _refresh_collection_in_place.
        for (const Value &row : game()->equipment_collection_rows(category))
            if (row.is_object())
                rows.push_back(List{Value(json::text(row.get_object(), "id")),
                                    json::flag(row.get_object(), "immortal", false)});
        parts.push_back(std::move(rows));
        // The worn piece's row is not redrawn in place: another worn piece is another page.
        if (category == "accessory") {
            parts.push_back(Value(
                json::text(json::rec(json::rec(state, EquipmentCollection::KEY), "equipped"), "accessory")));
        } else {
            const worn_weapon::Worn worn = worn_weapon::of(*game());
            parts.push_back(List{Value(worn.type_id), Value(worn.uid)});
        }
        const Value *overflow = state.if_contains("overflow_items");
        // Only whether there is overflow counts. Going from 3 items to 5 keeps the page and
        // rewrites the button's number; going from 5 to 0 builds the page again.
        parts.push_back(!overflow || !overflow->is_array() || overflow->get_array().empty());
        if (category == "accessory") {
            const Dict orb = umbral_orb::view(state);
            const Value *pending = orb.if_contains("pending");
            const bool waiting = pending && pending->is_array() && !pending->get_array().empty();
            // Mana that is ready and a pending result count as the same state, so moving from one
            // to the other keeps the shape.
            parts.push_back(List{umbral_orb::unlocked(*game()), umbral_orb::mana_ready(*game()) || waiting});
        } else {
            parts.push_back(List{});
        }
        parts.push_back(category == "accessory" ? false : skill_stones::is_open(*game()));
        parts.push_back(content_unlocks::open(*game(), "soul_forge"));
        parts.push_back(Value(_collection_selected));
        parts.push_back(Value(_inventory_filter));
        parts.push_back(Value(json::text(json::rec(state, "settings"), "language", "en")));
    } else {
        // For the shop the key differs from the shape in two things: the minute, and the exact ad
        // waits, which are reduced here to waiting or not. The state fingerprint is in both, so a
        // change in the hashed state means a new build.
        parts.push_back(_playtime_gift_parts());
        parts.push_back(Value(_page_signature_for(route)));
        parts.push_back(Value(_state_fingerprint(route)));
        parts.push_back(Value(shop.tab));
        parts.push_back(Value(shop.sub));
        parts.push_back(ad_summons::gear_wait(*game(), "weapon") > 0);
        parts.push_back(ad_summons::gear_wait(*game(), "accessory") > 0);
        // These two tabs list offers that can come and go with time while the state stays the
        // same, so the ids shown are part of the shape.
        if (shop.tab == "packs" || shop.tab == "keys") {
            List shown;
            for (const std::string &id : offers::timed_active(*game()))
                shown.push_back(Value(id));
            for (const std::string &id : offers::shop_list(
                     *game(), {"stage", "starter", "periodic", "diary_pass", "special", "key_shop"}))
                shown.push_back(Value(id));
            // Promotion passes also carry their active flag and remaining value, so a change in
            // either builds the tab again.
            for (const Value &offer : offers::all(*game()))
                if (offer.is_object() && json::text(offer.get_object(), "kind") == "promotion_pass")
                    shown.push_back(List{Value(json::text(offer.get_object(), "id")),
                                         offers::active(*game(), offer.get_object()),
                                         offers::remaining(*game(), offer.get_object())});
            parts.push_back(std::move(shown));
        }
    }
    return key_hash(parts);
}

// ---- Parking ----

void AtlasMain::_park_cached_node(Node &node) {
    // Mode and visibility are stored before they are overwritten; the other order would record the
    // parked values and leave the page hidden after its return.
    node.set_meta(page_parking::MARK, true);
    node.set_meta(MODE_MARK, int(node.process_mode()));
    if (auto *item = dynamic_cast<CanvasItem *>(&node)) {
        node.set_meta(VISIBLE_MARK, item->is_visible());
        item->set_visible(false);
    }
    node.set_process_mode(ProcessMode::Disabled);
    // The new name frees the old one for the page built next in the same container. A node "Rows"
    // with id 42 becomes "Rows__parked42", and the id keeps two parked nodes of one name apart.
    // Only this node is renamed; its descendants keep their names, so searches by name must skip
    // parked branches.
    node.set_meta(NAME_MARK, Value(node.name()));
    node.set_name(::fill("%s__parked%d", {node.name(), uint64_t(node.id())}));
}

// Undoes _park_cached_node and clears its marks, so the node can be parked again later. If a mark
// is missing, the mode falls back to Inherit and the node is shown.
void AtlasMain::_unpark_cached_node(Node &node) {
    node.remove_meta(page_parking::MARK);
    node.set_process_mode(ProcessMode(json::whole(node.get_meta(MODE_MARK), int(ProcessMode::Inherit))));
    node.remove_meta(MODE_MARK);
    if (auto *item = dynamic_cast<CanvasItem *>(&node)) {
        const Value v = node.get_meta(VISIBLE_MARK);
        // Restores the stored visibility instead of simply showing the node, since a page may have
        // been left with some of its parts hidden.
        item->set_visible(v.is_bool() ? v.as_bool() : true);
    }
    node.remove_meta(VISIBLE_MARK);
    if (const Value name = node.get_meta(NAME_MARK); name.is_string())
        node.set_name(std::string(name.as_string()));
    node.remove_meta(NAME_MARK);
}

// Detaches the node now and leaves the freeing to the tree, so it is gone from its container's
// children before the next page goes in. A node without a parent is left alone.
void AtlasMain::_discard_cached_node(Node &node) {
    if (node.parent())
        tree()->free_later(node.parent()->remove_child(&node));
}

// Orders a container as live children, then parked ones, then kept ones. From P, K, A, B, with P
// parked and K kept, the moves give K, A, B, P and then A, B, P, K. The nodes are gathered first
// because moving them changes the list being walked. A child that is both parked and kept is
// treated as parked.
void AtlasMain::_sink_parked(Node &container) {
    std::vector<Node *> parked, keep;
    for (Node *child : container.children()) {
        if (child->has_meta(page_parking::MARK))
            parked.push_back(child);
        else if (kept(*child))
            keep.push_back(child);
    }
    const int last = container.child_count() - 1;
    for (Node *child : parked)
        container.move_child(child, last);
    for (Node *child : keep)
        container.move_child(child, last);
}

// True for a root itself as well as for anything below it. Roots that have been freed meanwhile
// are skipped.
bool AtlasMain::_inside_roots(const Node *node, const std::vector<NodeRef> &roots) {
    for (const NodeRef &root : roots)
        if (Node *r = root.get(); r && (r == node || r->is_ancestor_of(node)))
            return true;
    return false;
}

// Registers a pointer into the page. The stash saves what get returns and calls set with null, and
// the restore calls set with the saved node, so set has to accept null.
void AtlasMain::register_page_ref(std::string name, std::function<Node *()> get,
                                  std::function<void(Node *)> set) {
    keep_named(_page_refs, std::move(name), std::move(get), std::move(set));
}

// The list form of register_page_ref. The restore hands set the nodes still alive, which may be an
// empty vector.
void AtlasMain::register_page_list(std::string name, std::function<std::vector<Node *>()> get,
                                   std::function<void(const std::vector<Node *> &)> set) {
    keep_named(_page_lists, std::move(name), std::move(get), std::move(set));
}

// ---- Stash and restore ----

void AtlasMain::_stash_page_for_cache() {
    // The fields are read and reset at once, so a second call before the next recorded build parks
    // nothing.
    const int route = _built_page_index, slot = _built_page_slot;
    _built_page_index = _built_page_slot = -1;
    // When old and new page share a slot, the page is being rebuilt where it stands. Parking it
    // would hand the same nodes straight back, so the build has to be a fresh one.
    if (route < 0 || _cache_slot(_page_index) == slot || _built_page_key.empty() || !_started || !_page)
        return;
    PageCacheEntry entry;
    entry.key = _built_page_key;
    entry.shape = _built_page_shape;
    // Nodes parked for other slots live in the same container. Leaving them out keeps a node from
    // belonging to two entries.
    for (Node *child : _page->children())
        if (!kept(*child) && !child->has_meta(page_parking::MARK) && !child->queued_for_freeing())
            entry.nodes.emplace_back(child);
    if (auto *band = sticky_header())
        if (Node *rows = band->find_child(STICKY_ROWS))
            for (Node *row : rows->children())
                if (!row->queued_for_freeing() && !row->has_meta(page_parking::MARK))
                    entry.header.emplace_back(row);
    std::vector<NodeRef> roots = entry.nodes;
    roots.insert(roots.end(), entry.header.begin(), entry.header.end());
    // A pointer into the parked page is saved and set to null, so the next page's code does not
    // write to hidden nodes. Pointers to nodes outside the parked roots are left as they are.
    for (PageRef &ref : _page_refs) {
        Node *node = ref.get ? ref.get() : nullptr;
        if (node && _inside_roots(node, roots)) {
            entry.refs[ref.name] = NodeRef(node);
            ref.set(nullptr);
        }
    }
    if (auto *quiet = dynamic_cast<QuietPage *>(_page)) {
        entry.backdrop = quiet->backdrop;
        entry.backdrop_tint = quiet->backdrop_tint;
    }
    for (PageList &list : _page_lists) {
        const std::vector<Node *> nodes = list.get ? list.get() : std::vector<Node *>();
        // The first node decides for the whole list, so a registered list must not mix nodes of
        // this page with others.
        if (!nodes.empty() && nodes.front() && _inside_roots(nodes.front(), roots))
            entry.lists[list.name] = std::vector<NodeRef>(nodes.begin(), nodes.end());
    }
    // Any older entry in this slot is discarded before it is overwritten; otherwise its nodes
    // would stay in the container, hidden and with nothing left to free them.
    _drop_page_cache(slot);
    for (const NodeRef &ref : roots)
        _park_cached_node(*ref.get());
    ++page_cache_parks;
    _page_cache[slot] = std::move(entry);
}

// Returns true when the parked page is back in place, false when the caller has to build. The
// entry leaves the map either way, so the slot is empty until the page is left and stashed again.
bool AtlasMain::_restore_cached_page() {
    _page_restored = false;
    auto it = _page_cache.find(_cache_slot(_page_index));
    if (it == _page_cache.end())
        return false;
    PageCacheEntry entry = std::move(it->second);
    _page_cache.erase(it);
    const int route = _page_index;
    const std::string key = _page_cache_key(route);
    bool refresh = false;
    if (key != entry.key) {
        const std::string shape = _page_cache_shape(route);
        // The shape is worked out only after the key has failed. An empty shape never allows a
        // refresh, even if the parked one is empty too.
        refresh = !shape.empty() && shape == entry.shape;
        if (!refresh) {
            if (_page_cache_debug) {
                std::string changed;
                // Lists the state keys whose hash differs from the record _rebuild_page stored for
                // this route, to show what spoiled the key. Keys that have since been removed from
                // the state are not listed.
                const Value record = get_meta(::fill("pc_dbg_%d", {std::to_string(route)}));
                if (game() && record.is_object())
                    for (const auto &kv : game()->state()) {
                        const Value *was = record.as_object().if_contains(kv.key());
                        if (!was || !was->is_string() || was->as_string() != key_hash(kv.value()))
                            changed += (changed.empty() ? "" : ",") + std::string(kv.key());
                    }
                std::printf("PAGE_CACHE miss route=%d %s\n", route, ("[" + changed + "]").c_str());
            }
            for (const NodeRef &ref : entry.nodes)
                if (Node *n = ref.get())
                    _discard_cached_node(*n);
            for (const NodeRef &ref : entry.header)
                if (Node *n = ref.get())
                    _discard_cached_node(*n);
            return false;
        }
    }
    // The last kept child is the anchor, and the page's own nodes belong before it.
    Node *anchor = nullptr;
    for (Node *child : _page->children())
        if (kept(*child) && !child->queued_for_freeing())
            anchor = child;
    for (const NodeRef &ref : entry.nodes) {
        Node *node = ref.get();
        if (!node)
            continue;
        if (node->parent() != _page)
            node->reparent(_page);
        // Moving a node to the anchor's index pushes the anchor back by one, so the order of the
        // nodes survives. From K, A, B with K the anchor come A, K, B and then A, B, K.
        if (anchor && node->index() > anchor->index())
            _page->move_child(node, anchor->index());
        _unpark_cached_node(*node);
    }
    if (auto *quiet = dynamic_cast<QuietPage *>(_page);
        quiet && (route == PAGE_CACHE_ROUTE_COMPANIONS || route == PAGE_CACHE_ROUTE_SHOP)) {
        quiet->backdrop = entry.backdrop;
        quiet->backdrop_tint = entry.backdrop_tint;
        quiet->queue_redraw();
    }
    // Pointers whose node died while parked are not set again and keep the null from the stash.
    for (PageRef &ref : _page_refs)
        if (auto saved = entry.refs.find(ref.name); saved != entry.refs.end() && saved->second.alive())
            ref.set(saved->second.get());
    for (PageList &list : _page_lists)
        if (auto saved = entry.lists.find(list.name); saved != entry.lists.end()) {
            std::vector<Node *> nodes;
            for (const NodeRef &ref : saved->second)
                if (Node *n = ref.get())
                    nodes.push_back(n);
            list.set(nodes);
        }
    _page_restored = true;
    ++page_cache_hits;
    // The refresh comes after unparking and after the pointers are set, because it looks nodes up
    // among the live ones and by their real names.
    if (refresh) {
        ++page_cache_refreshes;
        _refresh_parked_page(route);
    }
    if (_page_cache_debug)
        std::printf("PAGE_CACHE hit route=%d\n", route);
    // The header rows are still parked here. _rebuild_page moves them into the band and wakes
    // them.
    _restored_header = std::move(entry.header);
    return true;
}

void AtlasMain::_refresh_parked_page(int route) {
    if (route == PAGE_CACHE_ROUTE_GEAR)
        _refresh_collection_in_place();
    else if (route == PAGE_CACHE_ROUTE_SHOP && _page)
        shop_page::refresh_counters(shop, *this, *_page);
}

// A kept gear page catches up with the collection: the slots whose rows moved are redrawn, the
// ember count, the overflow claim and the batch-combine plate are rewritten.
void AtlasMain::_refresh_collection_in_place() {
    if (!_page || !game())
        return;
    const std::string &category = _collection_category;
    // The transparent comparator lets a slot find its row by a string_view cut from its name,
    // without building a string.
    std::map<std::string, Dict, std::less<>> rows;
    for (const Value &row : game()->equipment_collection_rows(category))
        if (row.is_object())
            rows[json::text(row.get_object(), "id")] = row.get_object();
    const std::string_view prefix = EquipmentCollectionSlot::PREFIX;
    Label *embers = nullptr;
    Button *overflow = nullptr;
    PanelContainer *combine = nullptr;
    for (Node *node : page_parking::live(_page)) {
        // A parked page may hold nodes of the same names, for instance the other category's
        // collection, and those must not be rewritten.
        if (_in_parked_page_child(node))
            continue;
        const std::string &name = node->name();
        if (name == "SealEmberCount")
            embers = dynamic_cast<Label *>(node);
        else if (name == "ClaimOverflowLoot")
            overflow = dynamic_cast<Button *>(node);
        else if (name == "BatchCombine")
            combine = dynamic_cast<PanelContainer *>(node);
        auto *slot = dynamic_cast<EquipmentCollectionSlot *>(node);
        if (!slot || !name.starts_with(prefix))
            continue;
        // A slot is named PREFIX followed by the row id, so the rest of the name is the lookup
        // key. Slots without a matching row are left untouched.
        auto row = rows.find(std::string_view(name).substr(prefix.size()));
        if (row == rows.end())
            continue;
        // The hash of the row last drawn is kept on the slot, so unchanged slots are not
        // configured again. The selection is not in this hash and need not be: it is part of the
        // shape, so it cannot have changed on a page that gets here.
        const std::string stamp = key_hash(row->second);
        if (const Value was = slot->get_meta("row_hash"); was.is_string() && was.as_string() == stamp)
            continue;
        slot->configure(row->second, row->first == _collection_selected);
        slot->set_meta("row_hash", Value(stamp));
    }
    const Dict &collection = json::rec(game()->state(), "equipment_collection");
    if (embers) {
        const int64_t cubes = json::whole(collection, "cubes");
        const double value = double(cubes);
        // The wallet's figure: abbreviated as the settings ask, grouped otherwise.
        embers->set_text(BigNumber::abbreviate || value >= BigNumber::FULL_LIMIT
                             ? BigNumber::short_text(value, true)
                             : BigNumber::grouped(value));
        if (auto *parent = dynamic_cast<Control *>(embers->parent())) {
            const std::string language = json::text(json::rec(game()->state(), "settings"), "language", "en");
            const std::string material = game()->part<EquipmentCollection>().material_name(language);
            // The spoken name carries the exact count even when the label shows a shortened one.
            parent->accessible_name = ::fill("%s: %d", {material, cubes});
        }
    }
    if (overflow) {
        const Value *items = game()->state().if_contains("overflow_items");
        const int64_t count = items && items->is_array() ? int64_t(items->get_array().size()) : 0;
        overflow->set_text(::fill("CLAIM LOOT · %d", {count}));
    }
    if (combine) {
        const bool ready = game()->part<EquipmentCollection>().can_batch_combine(game()->state(), category);
        const Color orange = ui_kit::ORANGE;
        // The plate at rest is the same orange at half strength, with its alpha unchanged.
        const Color fill =
            ready ? orange : Color(orange.r * 0.5f, orange.g * 0.5f, orange.b * 0.5f, orange.a);
        const Color border = *Color::from_hex(ready ? "ffd27a" : "5a4030");
        combine->add_theme_stylebox_override("panel", ui_kit::flat(fill, border, 2, 4));
        for (Node *child : combine->children())
            if (auto *label = dynamic_cast<Label *>(child)) {
                label->set_font_color(ready ? WHITE : ui_kit::MUTED);
                break;
            }
    }
}

// A kept hero page's growth card rewrites its texts; when its structure changed it cannot, and the
// page is built again after this frame (the same slot, so that build is fresh).
void AtlasMain::_finish_restored_panel_page() {
    MainScreen::_finish_restored_panel_page();
    if (_page_index != PAGE_CACHE_ROUTE_HERO || std::clamp(_character_tab, 0, 2) != 1 || !_page)
        return;
    // False means the panel could not take the new texts, and the code below then schedules a full
    // build.
    if (growth_points_panel::refresh(*this, *_page))
        return;
    // The rebuild waits a frame because this runs while a page is being put back. Route and tab
    // are checked again then, as the player may have moved on.
    tree()->after_frames(this, 1, [this] {
        if (_page_index == PAGE_CACHE_ROUTE_HERO && std::clamp(_character_tab, 0, 2) == 1)
            _rebuild_page();
    });
}

// Valid between a restore and the moment _rebuild_page takes _restored_header over; after that it
// returns nothing.
std::vector<Node *> AtlasMain::_restored_page_rows() const {
    std::vector<Node *> rows;
    for (const NodeRef &ref : _restored_header)
        if (Node *row = ref.get())
            rows.push_back(row);
    return rows;
}

// Drops one slot, or all of them for a negative argument. The slot numbers are copied out first
// because erasing from the map while walking it would invalidate the iterator. An unknown slot is
// passed over.
void AtlasMain::_drop_page_cache(int slot) {
    std::vector<int> slots;
    if (slot >= 0)
        slots.push_back(slot);
    else
        for (const auto &kv : _page_cache)
            slots.push_back(kv.first);
    for (int s : slots) {
        auto it = _page_cache.find(s);
        if (it == _page_cache.end())
            continue;
        for (const NodeRef &ref : it->second.nodes)
            if (Node *n = ref.get())
                _discard_cached_node(*n);
        for (const NodeRef &ref : it->second.header)
            if (Node *n = ref.get())
                _discard_cached_node(*n);
        _page_cache.erase(it);
    }
}

void AtlasMain::_free_page_cache() {
    _free_parked_windows();
    // Parked page nodes stay children of their containers and go with the host.
    _page_cache.clear();
    // The service is cleared only if it still points at this host's modal, so one registered by
    // another owner stays.
    if (tree() && tree()->service<ActiveGameModal>() == &_active_modal)
        tree()->set_service<ActiveGameModal>(nullptr);
}

// ---- The page rebuild ----

void AtlasMain::_rebuild_page() {
    const double t0 = services_.clock ? services_.clock->monotonic_ms() : 0;
    // Once a run, and only on a screen that is shown, as the other warm-ups.
    if (_started && glyphs_prewarmed == 0 && !_prewarm_requested && _may_warm()) {
        // Set before the deferred call, so rebuilds that happen before it runs do not queue a
        // second warm-up.
        _prewarm_requested = true;
        tree()->defer(this, [this] { _prewarm_glyphs(); });
    }
    // Must come before the header is cleared and the base rebuild runs, as it needs the old page's
    // nodes and header rows still in place.
    _stash_page_for_cache();
    _clear_sticky_header();
    MainScreen::_rebuild_page();
    const double ms = (services_.clock ? services_.clock->monotonic_ms() : 0) - t0;
    _perf->tick().note_nav_ms(ms);
    if (_perf->tick().on()) {
        Dict nav{{"page", _page_index},
                 {"key", _page_cache_key(_page_index)},
                 {"ms", std::round(ms * 10) / 10},
                 {"ticks_ms", int64_t(services_.clock ? services_.clock->monotonic_ms() : 0)}};
        log_line::info("MORVANE_NAV", "MORVANE_NAV=" + json::print(Value(nav)).text);
    }
    // Recorded for restored pages too, so a refreshed page is parked next time under the key of
    // its new figures and not the old one. Before _started nothing is recorded, and such a page is
    // not parked.
    if (_started) {
        _built_page_index = _page_index;
        _built_page_slot = _cache_slot(_page_index);
        _built_page_key = _page_cache_key(_page_index);
        _built_page_shape = _page_cache_shape(_page_index);
        if (_page_cache_debug && game()) {
            Dict record;
            for (const auto &kv : game()->state())
                record[kv.key()] = key_hash(kv.value());
            set_meta(::fill("pc_dbg_%d", {std::to_string(_page_index)}), record);
        }
        if (!_page_restored)
            ++page_builds;
    }
    auto *band = sticky_header();
    Node *rows = band ? band->find_child(STICKY_ROWS) : nullptr;
    // A restored page returns early: its nodes went through the installs below when they were
    // first built.
    if (_page_restored) {
        _page_restored = false;
        std::vector<NodeRef> header = std::move(_restored_header);
        _restored_header.clear();
        _show_menu_backdrop(false);
        if (rows) {
            int count = 0;
            for (const NodeRef &ref : header)
                if (Node *row = ref.get()) {
                    if (row->parent() != rows)
                        row->reparent(rows);
                    // Sending each row to the end in turn keeps the rows in their saved order,
                    // behind whatever else the band holds.
                    rows->move_child(row, rows->child_count() - 1);
                    _unpark_cached_node(*row);
                    ++count;
                }
            // The band shows only if some row survived and the scroll area is itself visible.
            band->set_visible(count > 0 && _scroll && _scroll->is_visible_in_tree());
            _sink_parked(*rows);
        }
        _sink_parked(*_page);
        return;
    }
    if (_started)
        _show_menu_backdrop(false);
    // The deferred work gets a NodeRef and the route by value, since the page may be gone and
    // _page_index may have changed by the time it runs.
    const NodeRef page(_page);
    full_tile_icon_frame::install(page);
    drag_scroll_surface::install(page);
    icon_explain::install(page);
    const int route = _page_index;
    if (route == PAGE_CACHE_ROUTE_GEAR || route == PAGE_CACHE_ROUTE_SKILLS || route == PAGE_CACHE_ROUTE_HERO)
        tree()->defer(this, [this, page, route] { _apply_menu_material(page, route); });
    _sink_parked(*_page);
    tree()->defer(this, [this] { _pin_page_header(); });
}
