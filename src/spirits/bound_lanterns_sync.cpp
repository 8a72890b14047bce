// Level Sync: the six highest main Spirits outside the sync slots lend the sixth one's level to the
// spirits placed in those slots, whose own levels are refunded when they enter.

#include "base/big_number.h"
#include "base/format.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"
#include "spirits/bound_lanterns.h"
#include "trials/vigil_font.h"

#include <algorithm>
#include <set>

namespace {

// A copy of the values needed for ranking, so the list can be sorted and kept without holding
// references into the saved record. The grade is the 0 to 7 value from BoundLanterns::grade.
struct SyncMain {
    std::string uid;
    int64_t level = 0;
    int64_t grade = 0;
};

// Every main Spirit whose instance exists, in mastery order; `outside` leaves out the synced ones.
std::vector<SyncMain> sync_mains(const Dict &saved, bool outside) {
    std::set<std::string, std::less<>> synced;
    for (const Value &uid : json::list(json::rec(saved, "sync"), "slots"))
        if (uid.is_string() && !uid.get_string().empty())
            synced.insert(std::string(uid.get_string()));
    const Dict &instances = json::rec(saved, "instances");
    std::vector<SyncMain> mains;
    // The mastery entries decide who is a main: each names one instance in base_uid. Entries
    // without one, or whose instance is gone, are passed over, so the result can be shorter than
    // the mastery record.
    for (const auto &entry : json::rec(json::rec(saved, "development"), "mastery")) {
        const Dict *m = entry.value().if_object();
        const std::string uid = m ? json::text(*m, "base_uid") : "";
        const Value *record = uid.empty() ? nullptr : instances.if_contains(uid);
        if (!record || !record->is_object() || (outside && synced.contains(uid)))
            continue;
        mains.push_back({uid, json::whole(record->get_object(), "normal_level", 1),
                         BoundLanterns::grade(record->get_object())});
    }
    // Equal levels keep mastery order, so the weakest of a tie is the later one.
    std::stable_sort(mains.begin(), mains.end(),
                     [](const SyncMain &a, const SyncMain &b) { return a.level > b.level; });
    return mains;
}

// An instance is a main when the mastery entry for its own definition id points back to its uid.
// Of several copies of one Spirit, at most one can pass.
bool sync_is_main(const Dict &saved, std::string_view uid) {
    const Value *record = json::rec(saved, "instances").if_contains(uid);
    if (!record || !record->is_object())
        return false;
    const std::string id = json::text(record->get_object(), "id");
    return json::text(json::rec(json::rec(json::rec(saved, "development"), "mastery"), id), "base_uid") ==
           uid;
}

} // namespace

Dict BoundLanterns::sync_rule(int64_t index) const {
    const List &rules = json::list(json::rec(content_, "level_sync"), "slots");
    // The price of 0 would let sync_unlocked treat an unusable rule as a free slot; the stage of
    // 100000 keeps it closed below that stage.
    if (index < 0 || size_t(index) >= rules.size() || !rules[size_t(index)].is_object())
        return Dict{{"stage", 100000}, {"price", 0}};
    const Dict &rule = rules[size_t(index)].get_object();
    return Dict{{"stage", json::whole(rule, "stage")}, {"price", json::whole(rule, "price")}};
}

// The content sets the number of sync slots. The two lists in the sync record must have exactly
// this length to pass _valid_sync, so a change in the content affects stored records too.
int64_t BoundLanterns::sync_count() const {
    return int64_t(json::list(json::rec(content_, "level_sync"), "slots").size());
}

// A record without sync data reads as all slots closed and empty. The result is a copy: a caller
// that edits it must put it back under "sync" in saved, as unlock_sync_slot and sync_place do, or
// the edit is lost.
Dict BoundLanterns::_sync_of(const Dict &saved) const {
    const Value *sync = saved.if_contains("sync");
    if (sync && sync->is_object())
        return sync->get_object();
    const size_t n = size_t(sync_count());
    return Dict{{"opened", List(n, Value(false))}, {"slots", List(n, Value(""))}};
}

// A missing sync record is valid, but one that is present must be complete: two lists of the
// content's length, with booleans in one and strings in the other. An empty slot needs nothing
// more, not even to be open.
bool BoundLanterns::_valid_sync(const Dict &saved, const Dict &state) const {
    const Value *sync = saved.if_contains("sync");
    if (!sync)
        return true;
    const Dict *d = sync->if_object();
    const List *opened = d && d->contains("opened") ? d->at("opened").if_array() : nullptr;
    const List *slots = d && d->contains("slots") ? d->at("slots").if_array() : nullptr;
    const size_t n = size_t(sync_count());
    if (!opened || !slots || opened->size() != n || slots->size() != n)
        return false;
    std::set<std::string, std::less<>> seen;
    for (size_t i = 0; i < n; ++i) {
        if (!(*opened)[i].is_bool() || !(*slots)[i].is_string())
            return false;
        const std::string_view uid = (*slots)[i].get_string();
        if (uid.empty())
            continue;
        const Value *record = json::rec(saved, "instances").if_contains(uid);
        // The insert fails on a uid seen in an earlier slot, so one Spirit can't fill two sync
        // slots. Its instance must also exist, be a main other than the founding lantern and sit
        // in an open slot. The record is tested for null before its id is read.
        if (!seen.insert(std::string(uid)).second || !record || !record->is_object() ||
            json::text(record->get_object(), "id") == founding_id_ || !sync_is_main(saved, uid) ||
            !sync_unlocked(state, saved, int64_t(i)))
            return false;
    }
    return true;
}

// A slot is open by its stored flag, or without one if its rule is free and the stage is reached.
// With price 0 and stage 50 it is closed at stage 49 and open at 50; with a price above 0 the flag
// is the only way.
bool BoundLanterns::sync_unlocked(const Dict &state, const Dict &saved, int64_t index) const {
    if (index < 0 || index >= sync_count())
        return false;
    const Dict sync = _sync_of(saved);
    const List &opened = json::list(sync, "opened");
    if (size_t(index) < opened.size() && opened[size_t(index)].is_bool() && opened[size_t(index)].get_bool())
        return true;
    const Dict rule = sync_rule(index);
    return json::whole(rule, "price") == 0 &&
           json::whole(state, "highest_stage") >= json::whole(rule, "stage");
}

// Rows run from the highest level down. With too few mains outside the sync slots the list is
// simply shorter, whereas sync_source_level then gives 0.
List BoundLanterns::higher_spirits(const Dict &saved) const {
    List rows;
    for (const SyncMain &m : sync_mains(saved, true)) {
        if (int64_t(rows.size()) == HIGHER_SPIRITS)
            break;
        rows.emplace_back(Dict{{"uid", m.uid}, {"level", m.level}, {"grade", m.grade}});
    }
    return rows;
}

// The level of the last of the Higher Spirits, the weakest of the leading six. Levels 90, 80, 70,
// 60, 50, 40 and 30 give 40. Synced Spirits are left out of the ranking, so a lent level never
// feeds back into its own source.
int64_t BoundLanterns::sync_source_level(const Dict &saved) const {
    const std::vector<SyncMain> mains = sync_mains(saved, true);
    return int64_t(mains.size()) < HIGHER_SPIRITS ? 0 : mains[size_t(HIGHER_SPIRITS - 1)].level;
}

// A synced Spirit's own level plays no part: it gets the source level, held to its own cap, so a
// source of 140 and a cap of 100 give 100. With fewer than six mains outside the slots the source
// is 0, and so is the result. An unknown uid gives 0 as well.
int64_t BoundLanterns::_effective_level_of(const Dict &state, const Dict &saved, std::string_view uid) const {
    const Value *record = json::rec(saved, "instances").if_contains(uid);
    if (!record || !record->is_object())
        return 0;
    bool synced = false;
    for (const Value &v : json::list(json::rec(saved, "sync"), "slots"))
        synced = synced || (v.is_string() && !uid.empty() && v.get_string() == uid);
    if (!synced)
        return json::whole(record->get_object(), "normal_level", 1);
    return std::min(sync_source_level(saved), level_cap(record->get_object(), state));
}

int64_t BoundLanterns::effective_level(const Dict &state, std::string_view uid) const {
    const Value *stored = state.if_contains(NAMESPACE);
    // The stored record is read as it stands unless it needs the read-time steps: a first record, or
    // a sync record of another length than the content's.
    const Dict *d = stored ? stored->if_object() : nullptr;
    // A record without sync data may be read in place, since _effective_level_of then finds no
    // synced uid and returns the Spirit's own level. If any of these tests fails, the record comes
    // from _saved instead.
    if (d && json::whole(*d, "version") == 2 && d->contains("instances") && d->at("instances").is_object() &&
        (!d->contains("sync") || int64_t(json::list(json::rec(*d, "sync"), "slots").size()) == sync_count()))
        return _effective_level_of(state, *d, uid);
    return _effective_level_of(state, _saved(state), uid);
}

Dict BoundLanterns::sync_snapshot(const Dict &state, const Dict &saved) const {
    const int64_t highest = json::whole(state, "highest_stage");
    const Dict sync = _sync_of(saved);
    const List &uids = json::list(sync, "slots");
    List slots;
    // Stage and lock are reported separately because a priced slot can have its stage reached and
    // still be closed until it is bought. The uid is checked against the list's length, so a
    // shorter stored list shows empty slots.
    for (int64_t i = 0; i < sync_count(); ++i) {
        const Dict rule = sync_rule(i);
        const Value *uid = size_t(i) < uids.size() ? &uids[size_t(i)] : nullptr;
        slots.emplace_back(
            Dict{{"index", i},
                 {"uid", uid && uid->is_string() ? std::string(uid->get_string()) : std::string()},
                 {"unlocked", sync_unlocked(state, saved, i)},
                 {"stage", json::whole(rule, "stage")},
                 {"price", json::whole(rule, "price")},
                 {"stage_reached", highest >= json::whole(rule, "stage")}});
    }
    return Dict{{"slots", std::move(slots)},
                {"source_level", sync_source_level(saved)},
                {"currency", json::text(json::rec(content_, "level_sync"), "currency", "hollow_jade")}};
}

// The shared entry checks for changes to one sync slot. An empty optional means that saved now
// holds the current record at the expected revision; after a refusal the caller must not use
// saved, which may not have been filled.
std::optional<Dict> BoundLanterns::sync_slot_refusal(GameState &game, int64_t index,
                                                     int64_t expected_revision, Dict &saved) const {
    if (std::optional<Dict> closed = closed_gate(game))
        return closed;
    const Dict &state = game.state();
    if (!configuration_ok_ || !valid(state) || index < 0 || index >= sync_count())
        return game.result(false, "This sync slot is unavailable.");
    saved = _saved(state);
    if (json::whole(saved, "revision") != expected_revision)
        return game.result(false, STALE_SPIRITS);
    return std::nullopt;
}

Dict BoundLanterns::unlock_sync_slot(GameState &game, int64_t index, int64_t expected_revision) {
    Dict saved;
    if (std::optional<Dict> refused = sync_slot_refusal(game, index, expected_revision, saved))
        return *refused;
    const Dict &state = game.state();
    // A free slot whose stage is reached already counts as open here. A slot with price 0 that
    // gets past this line is therefore turned back by the stage check below.
    if (sync_unlocked(state, saved, index))
        return game.result(false, "This sync slot is already open.");
    const Dict rule = sync_rule(index);
    const int64_t stage = json::whole(rule, "stage");
    const int64_t price = json::whole(rule, "price");
    if (json::whole(state, "highest_stage") < stage)
        return game.result(false, fill("Reach Stage %d first.", {stage}));
    const std::string currency = json::text(json::rec(content_, "level_sync"), "currency", "hollow_jade");
    const int64_t held = std::max<int64_t>(0, json::whole(json::rec(state, "wallets"), currency));
    if (held < price)
        return game.result(false, fill("Requires %d Hollow Jade.", {price}));
    // Taken before the wallet is reduced, because that write goes straight to the live state while
    // the opened flag is set in a copy.
    Dict previous = game.path_transaction_snapshot();
    if (price > 0)
        game.state().rec_mut("wallets")[currency] = held - price;
    Dict sync = _sync_of(saved);
    json::list_mut(sync, "opened")[size_t(index)] = true;
    saved["sync"] = std::move(sync);
    return _commit(game, std::move(saved), std::move(previous), fill("Sync slot %d opened.", {index + 1}));
}

// An empty uid clears the slot. Unlike equip_slot, this does not swap: a Spirit coming from
// another sync slot leaves that one empty, and the previous occupant of the target slot simply
// leaves.
Dict BoundLanterns::sync_place(GameState &game, std::string_view uid, int64_t index,
                               int64_t expected_revision) {
    Dict saved;
    if (std::optional<Dict> refused = sync_slot_refusal(game, index, expected_revision, saved))
        return *refused;
    const Dict &state = game.state();
    if (!sync_unlocked(state, saved, index))
        return game.result(false, "Open this sync slot first.");
    Dict sync = _sync_of(saved);
    List &slots = json::list_mut(sync, "slots");
    if (slots[size_t(index)].is_string() && slots[size_t(index)].get_string() == uid)
        return game.result(false, "Choose a different Spirit.");
    if (!uid.empty()) {
        const Value *record = json::rec(saved, "instances").if_contains(uid);
        if (!record || json::text(record->get_object(), "id") == founding_id_ || !sync_is_main(saved, uid))
            return game.result(false, "Choose an owned main Spirit.");
        // Clears the uid from the slot it held before, since _valid_sync rejects a record that
        // names it twice. Only the local copy changes here.
        for (Value &other : slots)
            if (other.is_string() && other.get_string() == uid)
                other = "";
    }
    Dict previous = game.path_transaction_snapshot();
    if (!uid.empty()) {
        Dict &record = json::rec_mut(json::rec_mut(saved, "instances"), uid);
        // The refund credits oil and splinters to the live state, so it has to follow the
        // snapshot. At level 1 there is nothing to give back, and skipping the call leaves the
        // font and its revision alone.
        if (json::whole(record, "normal_level", 1) > 1)
            refund_levels(game, record);
    }
    slots[size_t(index)] = uid;
    // A free slot may be open only through its rule, with no flag stored. Setting the flag on use
    // keeps it open even if the rule later asks for a price or a higher stage.
    json::list_mut(sync, "opened")[size_t(index)] = true;
    saved["sync"] = std::move(sync);
    return _commit(game, std::move(saved), std::move(previous), "Level Sync updated.");
}

// Names the sixth Higher Spirit as the one to reset when some main outside the six has a grade
// above all of theirs. Levels don't count in that comparison: if the best grade among the six is
// 5, a level 1 Spirit of grade 6 qualifies and one of grade 5 does not. An empty string means
// nobody should be reset, which includes having fewer than six.
std::string BoundLanterns::reset_candidate(const Dict &saved) const {
    const std::vector<SyncMain> outside = sync_mains(saved, true);
    if (int64_t(outside.size()) < HIGHER_SPIRITS)
        return "";
    std::set<std::string, std::less<>> six;
    int64_t top = 0;
    for (size_t i = 0; i < size_t(HIGHER_SPIRITS); ++i) {
        six.insert(outside[i].uid);
        top = std::max(top, outside[i].grade);
    }
    // The second ranking includes the synced mains, so a strong Spirit sitting in a sync slot also
    // counts as waiting for a place.
    for (const SyncMain &m : sync_mains(saved, false))
        if (!six.contains(m.uid) && m.grade > top)
            return outside[size_t(HIGHER_SPIRITS - 1)].uid;
    return "";
}

Dict BoundLanterns::reset_higher_level(GameState &game, int64_t expected_revision) {
    if (std::optional<Dict> closed = closed_gate(game))
        return *closed;
    if (!configuration_ok_ || !valid(game.state()))
        return game.result(false, "The lantern cannot be read.");
    Dict saved = _saved(game.state());
    if (json::whole(saved, "revision") != expected_revision)
        return game.result(false, STALE_SPIRITS);
    const std::string candidate = reset_candidate(saved);
    if (candidate.empty())
        return game.result(false, "No stronger Spirit waits for a place among the Higher Spirits.");
    Dict previous = game.path_transaction_snapshot();
    // The refund changes two places: the level in saved, which still needs _commit, and the
    // balances in the live state, at once. That is why the snapshot comes first.
    const Dict refunded = refund_levels(game, json::rec_mut(json::rec_mut(saved, "instances"), candidate));
    return _commit(game, std::move(saved), std::move(previous),
                   fill("Level reset; %s Lantern Oil returned.",
                        {BigNumber::short_text(double(json::whole(refunded, "oil")))}));
}

// Adds up what each level cost through the same level_cost lookups that level_with_oil pays by: a
// Spirit at level 4 gets back the prices for levels 1, 2 and 3. The level is clamped first, so a
// damaged value can't make the loop run past LEVEL_MAX.
Dict BoundLanterns::refund_levels(GameState &game, Dict &record) const {
    int64_t oil = 0;
    int64_t cubes = 0;
    const int64_t level = std::clamp<int64_t>(json::whole(record, "normal_level", 1), 1, LEVEL_MAX);
    for (int64_t k = 1; k < level; ++k) {
        // The total is capped after each step, which keeps it bounded however many levels are
        // added. A missing price of -1 adds 0.
        oil =
            std::min<int64_t>(oil + std::max<int64_t>(0, level_cost("oil", k)), int64_t(vigil_font::OIL_CAP));
        cubes =
            std::min<int64_t>(cubes + std::max<int64_t>(0, level_cost("cubes", k)), GameState::CURRENCY_CAP);
    }
    Dict font = vigil_font::view(game.state());
    // The cap applies again to balance plus refund, so oil that does not fit is not credited. The
    // totals returned at the end are those from before this step.
    font["oil"] =
        std::min<int64_t>(int64_t(vigil_font::OIL_CAP), std::max<int64_t>(0, json::whole(font, "oil")) + oil);
    font["revision"] = json::whole(font, "revision") + 1;
    game.state()[vigil_font::KEY] = std::move(font);
    // Splinters are credited only where an equipment record already exists; none is created for
    // them.
    Value *collection = game.state().if_contains(EquipmentCollection::KEY);
    if (collection && collection->is_object()) {
        Dict &c = collection->get_object();
        c["cubes"] =
            std::min<int64_t>(GameState::CURRENCY_CAP, std::max<int64_t>(0, json::whole(c, "cubes")) + cubes);
    }
    // The record belongs to the caller's copy, so the caller must commit it. Otherwise the
    // balances would have grown while the stored level stayed as it was.
    record["normal_level"] = 1;
    return Dict{{"oil", oil}, {"cubes", cubes}};
}
