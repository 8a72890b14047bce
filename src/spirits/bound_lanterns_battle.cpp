// The spirits in the fight: support spirits restoring focus at a swing's contact, cooldowns running
// down in live combat, the spirits' piece of the build fingerprint, and the hooks the fight calls at
// every hit, swing, enemy step, kill and chest, which hand the battle roles to the role rules. Every
// hook is silent: an unconfigured feature, a broken sub-state or a fight that is not live gives the
// neutral answer and never throws into the step.

#include "base/format.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/enemy.h"
#include "combat/game_fight.h"
#include "game/game_state.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "spirits/spirit_role_rules.h"
#include "trials/vigil_font.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A cooldown at or below this has run out.
constexpr double LANTERN_COOLDOWN_DONE = 0.0000001;
// `tick` skips a longer step whole instead of cutting it down: at 0.3 seconds neither the
// cooldowns nor the roles advance, while exactly 0.25 still counts.
constexpr double LANTERN_LONGEST_STEP = 0.25;

// A text field read in place, "" when absent or not a text.
std::string_view lantern_text(const Dict &d, std::string_view key) {
    // The view points into the record's own storage, so it must not be used after the record is
    // written or freed.
    const Value *v = d.if_contains(key);
    return v && v->is_string() ? std::string_view(v->get_string()) : std::string_view();
}

// The compact text of a saved value, "" when absent.
std::string lantern_key_text(const Value *v) {
    return v ? json::print_sorted(*v).text : std::string();
}

// Any spirit cooldown still running, read without reaching a writable entry.
bool lanterns_cooling(const Dict &stored) {
    // A version 1 record has a single `cooldown_remaining` for the feature; other versions keep a
    // `cooldowns` record with one number per spirit id.
    if (json::whole(stored, "version") == 1)
        return json::num(stored, "cooldown_remaining") > 0.0;
    // The test is against zero, not `LANTERN_COOLDOWN_DONE`, so a tiny remainder still counts as
    // running until `tick` brings it to exactly zero.
    for (const auto &entry : json::rec(stored, "cooldowns"))
        if (json::number_of(entry.value()).value_or(0.0) > 0.0)
            return true;
    return false;
}

// The entries the caches watch, in the order of `BoundLanterns::Stamps`: the sub-state, the highest
// stage, and the entries outside the sub-state that the active roles' key reads.
std::array<std::string_view, 6> lantern_watched() {
    // The positions carry meaning. `hot_valid` compares only the first two entries, `stored_stamp`
    // and `keep_caches` use position 0 alone, and `fingerprint` skips position 0. A new entry
    // belongs at the end, with `WATCHED` and the starting values of `watched_at_` extended to
    // match.
    return {BoundLanterns::NAMESPACE, "highest_stage",   "companions_v2",
            "witness_support_v1",     "oath_companions", vigil_font::KEY};
}

// The live fight the spirits act in: fighting, not paused, not the arena, the hero standing.
bool lanterns_live(const GameState &game) {
    const CombatState &c = game.combat();
    return game.is_in_combat() && !c.hero_death_beat && c.hero_hp > 0.0;
}

} // namespace

// The caches.

std::string BoundLanterns::_raw_key(const Dict &state, const Dict &raw) const {
    // With revision 12, version 2, three instances, no sync record and highest stage 40 the key
    // reads 12|2|(slots)|3||40. Only the number of instances goes in, so a change inside one shows
    // here only if the revision moves too; `active_roles` and `fingerprint` append the slotted
    // records' own fields for that reason.
    const Value *instances = raw.if_contains("instances");
    const Value *sync = raw.if_contains("sync");
    const Value *sync_slots = sync && sync->is_object() ? sync->get_object().if_contains("slots") : nullptr;
    std::string key = lantern_key_text(raw.if_contains("revision"));
    key += "|" + lantern_key_text(raw.if_contains("version"));
    key += "|" + lantern_key_text(raw.if_contains("slots"));
    // The -1 keeps a missing or malformed `instances` apart from an empty record, which gives 0.
    key += "|" + std::to_string(instances && instances->is_object() ? int64_t(instances->get_object().size())
                                                                    : int64_t(-1));
    key += "|" + lantern_key_text(sync_slots);
    key += "|" + lantern_key_text(state.if_contains("highest_stage"));
    return key;
}

// Reads the stamps of the first `count` entries and leaves the others at zero, so two results may
// be compared only over the count both were read with. It also refreshes the kept positions in
// `watched_at_`, which is why it changes mutable members although it is const.
BoundLanterns::Stamps BoundLanterns::watched_stamps(const SavedState &state, size_t count) const {
    Stamps out{};
    const std::array<std::string_view, WATCHED> keys = lantern_watched();
    // What was found missing holds for one state object only. Another state has its own
    // `key_changes` counter, and an equal number there would wrongly pass for a known absence.
    if (missing_in_ != &state) {
        missing_in_ = &state;
        missing_since_.fill(MISSING_UNKNOWN);
    }
    for (size_t i = 0; i < count && i < WATCHED; ++i) {
        // An entry found missing is not looked for again until an entry is added or removed.
        if (missing_since_[i] == state.key_changes() ||
            !json::find_kept(state.view(), keys[i], watched_at_[i])) {
            // Remembers the counter at which the entry was absent. If it stood at 7, later calls
            // skip the lookup while it is still 7 and search again once it moves.
            missing_since_[i] = state.key_changes();
            // An absent entry gets the stamp for position `SIZE_MAX`. `tick` uses the same call
            // when there is no stored record, so both express absence alike.
            out[i] = state.stamp_at(SIZE_MAX);
            continue;
        }
        missing_since_[i] = MISSING_UNKNOWN;
        // The position is read only after `find_kept` has succeeded, since that call is what
        // brings `watched_at_[i]` up to date.
        out[i] = state.stamp_at(watched_at_[i]);
    }
    return out;
}

uint64_t BoundLanterns::stored_stamp(const SavedState &state) const {
    return watched_stamps(state, 1)[0];
}

const Dict *BoundLanterns::stored_at(const SavedState &state) const {
    // Besides finding the record this updates `watched_at_[0]`; `tick` relies on that when it
    // reads the stamp straight afterwards.
    const Value *stored = json::find_kept(state.view(), NAMESPACE, watched_at_[0]);
    return stored ? stored->if_object() : nullptr;
}

Dict *BoundLanterns::stored_mut(SavedState &state) const {
    // Asking for the writable record moves the stamp even if nothing is then changed. A caller
    // that wants the caches to survive must take the stamp first and pass it to `keep_caches` when
    // it has finished writing.
    Value *stored = state.find_kept(NAMESPACE, watched_at_[0]);
    return stored ? stored->if_object() : nullptr;
}

// Compares the state's address and the leading stamps, not the key text; callers that can accept a
// moved stamp compare the key themselves.
bool BoundLanterns::fresh(const CacheMark &at, const SavedState &state, const Stamps &stamps, size_t count) {
    return at.filled && at.state == &state &&
           std::equal(stamps.begin(), stamps.begin() + std::ptrdiff_t(count), at.stamps.begin());
}

bool BoundLanterns::hot_valid(const SavedState &state) const {
    if (!configuration_ok_)
        return false;
    const Dict *stored = stored_at(state);
    // Without a stored record the answer comes straight from `valid` and is not cached. An absent
    // sub-state counts as valid, so true does not mean that there is a record to read.
    if (!stored)
        return valid(state);
    const Stamps stamps = watched_stamps(state, 2);
    CacheMark &at = hot_.at;
    if (fresh(at, state, stamps, 2))
        return hot_.result;
    std::string key = _raw_key(state, *stored);
    // Reached when a stamp moved. If the sub-state itself stands still and the key is equal, the
    // highest stage was only rewritten with the same value, say 40 over 40, and the old result
    // holds. A moved sub-state is checked again even with an equal key, because the key covers
    // only some of its fields.
    if (fresh(at, state, stamps, 1) && key == at.key) {
        at.stamps = stamps;
        return hot_.result;
    }
    hot_.result = valid(state);
    at = CacheMark{&state, stamps, std::move(key), true};
    return hot_.result;
}

// The reference leads to the cached rows or to the empty `no_roles_`. A later call that
// recomputes, or `invalidate_cache`, changes those rows under a caller that still holds it.
const std::vector<spirit_role_rules::ActiveRole> &BoundLanterns::active_roles(const SavedState &state) const {
    if (!configuration_ok_)
        return no_roles_;
    const Dict *stored_p = stored_at(state);
    if (!stored_p)
        return no_roles_;
    const Dict &stored = *stored_p;
    const Stamps stamps = watched_stamps(state);
    CacheMark &at = roles_.at;
    // Rows are made only from a sound sub-state, and soundness hangs on the first two watched entries:
    // unmoved, the rows stand without asking again.
    if (fresh(at, state, stamps, WATCHED))
        return roles_.rows;
    // A version 1 sub-state brings no roles here even when it is valid. The cache is left as it
    // was.
    if (!hot_valid(state) || json::whole(stored, "version") != 2)
        return no_roles_;

    // From here the key collects what the rows depend on, so that a write to a watched entry that
    // changes none of it does not force a recomputation.
    std::string key = _raw_key(state, stored);
    const Dict &instances = json::rec(stored, "instances");
    const List &sync_slots = json::list(json::rec(stored, "sync"), "slots");
    bool synced = false;
    for (const Value &uid : json::list(stored, "slots")) {
        const Value *record = uid.is_string() ? instances.if_contains(uid.get_string()) : nullptr;
        if (!record || !record->is_object())
            continue;
        const Dict &r = record->get_object();
        key += "|" + std::string(uid.get_string());
        // A spirit with uid a, level 30, rarity 3, no unique rank or awakening and evolution stage
        // 2 adds |a:30:3:0:0:2, in the order of `AXES`.
        for (std::string_view axis : AXES)
            key += ":" + std::to_string(json::whole(r, axis));
        synced = synced || std::any_of(sync_slots.begin(), sync_slots.end(), [&uid](const Value &s) {
                     return s.is_string() && s.get_string() == uid.get_string();
                 });
    }
    // A synced spirit's level hangs on the sync source, which can change through spirits outside
    // the battle slots. The source level is therefore part of the key, but only when a slotted
    // spirit is synced.
    if (synced)
        key += "|s" + std::to_string(sync_source_level(stored));
    // The font's level is worked out only when its entry exists; without it the key gets a bare
    // |f, which differs from every computed level.
    const Value *font = state.if_contains(vigil_font::KEY);
    key += "|f" + (font ? std::to_string(vigil_font::level_expand(data_, state)) : std::string());
    auto field_of = [&state](std::string_view entry, std::string_view field) -> const Value * {
        const Value *v = state.if_contains(entry);
        return v && v->is_object() ? v->get_object().if_contains(field) : nullptr;
    };
    key += "|c" + lantern_key_text(field_of("companions_v2", "revision"));
    key += "|w" + lantern_key_text(field_of("witness_support_v1", "revision"));
    key += "|o" + lantern_key_text(field_of("oath_companions", "owned"));

    // An equal key saves the work only while the sub-state's own stamp stands, for example after a
    // write to `companions_v2` that left its revision alone. The mark is renewed either way, so
    // the next call returns at the first test.
    if (!(fresh(at, state, stamps, 1) && key == at.key))
        roles_.rows = spirit_role_rules::compute_active(*this, state, stored);
    at = CacheMark{&state, stamps, std::move(key), true};
    return roles_.rows;
}

// The cache does not record which `compute` filled it: a different function passed while the
// stamps stand gets the earlier function's totals. Callers must share one function, or call
// `invalidate_cache` between them.
BoundLanterns::StatTotals BoundLanterns::stat_totals(const SavedState &state,
                                                     StatTotals (*compute)(const BoundLanterns &,
                                                                           const Dict &)) const {
    const Stamps stamps = watched_stamps(state);
    // There is no key text here, so a write to any of the six watched entries recomputes the
    // totals, unless `keep_caches` has carried the mark forward.
    if (fresh(stats_.at, state, stamps, WATCHED))
        return stats_.totals;
    stats_.totals = compute(*this, state);
    stats_.at = CacheMark{&state, stamps, std::string(), true};
    return stats_.totals;
}

Dict BoundLanterns::fingerprint(const SavedState &state) const {
    const Dict *stored = stored_at(state);
    if (!configuration_ok_ || !stored || !hot_valid(state))
        return {};
    // What the build hash reads of the sub-state: the hooks write the sub-state at every kill without
    // touching any of it, so its stamp alone would send every build hash back to the whole record.
    std::string key = _raw_key(state, *stored);
    const Dict &instances = json::rec(*stored, "instances");
    bool synced = false;
    const List &sync_slots = json::list(json::rec(*stored, "sync"), "slots");
    for (const Value &uid : json::list(*stored, "slots")) {
        const Value *record = uid.is_string() ? instances.if_contains(uid.get_string()) : nullptr;
        if (!record || !record->is_object())
            continue;
        const Dict &r = record->get_object();
        // The uid is not repeated, since the slots in `_raw_key` already hold it. The id and
        // `ancient` are added because the fingerprint writes them out for each active spirit.
        key += "|" + lantern_key_text(r.if_contains("id")) + lantern_key_text(r.if_contains("ancient"));
        for (std::string_view axis : AXES)
            key += ":" + std::to_string(json::whole(r, axis));
        synced = synced || std::any_of(sync_slots.begin(), sync_slots.end(), [&uid](const Value &s) {
                     return s.is_string() && s.get_string() == uid.get_string();
                 });
    }
    if (synced)
        key += "|s" + std::to_string(sync_source_level(*stored));
    // `equipped` decides whether the founding spirit's focus and cooldown fields are written, so
    // it has to be in the key.
    key += "|e" + lantern_key_text(stored->if_contains("equipped"));
    const Stamps stamps = watched_stamps(state);
    CacheMark &at = fingerprint_.at;
    // The comparison starts at position 1 and lets the key stand for the sub-state. A field added
    // to the fingerprint from the sub-state must also be added to the key, or an old value would
    // be served.
    if (!(at.filled && at.state == &state &&
          std::equal(stamps.begin() + 1, stamps.end(), at.stamps.begin() + 1) && key == at.key)) {
        // `view()` selects the overload that takes a `Dict` and does the real work; passing
        // `state` itself would call this function again without end.
        fingerprint_.value = fingerprint(state.view());
        at = CacheMark{&state, stamps, std::move(key), true};
    }
    return fingerprint_.value;
}

// Empties the marks as well as the values, so the next question to each cache computes afresh. The
// kept positions and the record of missing entries stay.
void BoundLanterns::invalidate_cache() {
    hot_ = HotCache{};
    roles_ = RoleCache{};
    stats_ = StatCache{};
    cooling_ = HotCache{};
    fingerprint_ = FingerprintCache{};
}

void BoundLanterns::keep_caches(const SavedState &state, uint64_t before) const {
    // Only the hooks' own cooldown, receipt and bond writes come here; the stat columns read none of
    // them (the fingerprint keeps its own key).
    const uint64_t now = stored_stamp(state);
    // Only marks that stood exactly at `before` move on. With `before` 41 and the stamp now 42, a
    // mark at 41 becomes 42, while one at 38 was already out of date and stays so. `cooling_` is
    // left out on purpose of its use: `tick` must read the cooldowns again after each write.
    for (CacheMark *at : {&hot_.at, &roles_.at, &stats_.at})
        if (at->filled && at->state == &state && at->stamps[0] == before)
            at->stamps[0] = now;
}

// The step and the swing.

void BoundLanterns::tick(GameState &game, double delta) {
    // The range test is written as a negated conjunction so that a NaN step is refused too.
    if (!configuration_ok_ || !(delta >= 0.0 && delta <= LANTERN_LONGEST_STEP) || !lanterns_live(game))
        return;
    SavedState &state = game.state();
    // Reads go through the const view, because reaching a writable entry would move its stamp and
    // empty the caches at every step.
    const SavedState &view = state;
    if (!hot_valid(view))
        return;
    // Whether a cooldown runs is read again only once the sub-state moved.
    const Dict *stored = stored_at(view);
    const uint64_t stamp = stored ? view.stamp_at(watched_at_[0]) : view.stamp_at(SIZE_MAX);
    // Each countdown below moves the stamp, so the next step reads the cooldowns again. Once all
    // have reached zero the result turns false, and the sub-state is no longer written by this
    // function until something else moves it.
    if (!fresh(cooling_.at, view, Stamps{stamp}, 1)) {
        cooling_.result = stored && lanterns_cooling(*stored);
        cooling_.at = CacheMark{&view, Stamps{stamp}, std::string(), true};
    }
    if (cooling_.result) {
        const uint64_t before = stamp;
        // The pointer cannot be null here, as `cooling_.result` is true only when a stored record
        // was found.
        Dict &saved = *stored_mut(state);
        if (json::whole(saved, "version") == 1) {
            saved["cooldown_remaining"] = std::max(0.0, json::num(saved, "cooldown_remaining") - delta);
        } else {
            // Entries that are not positive numbers are left untouched. With 0.1 seconds left and
            // a step of 0.25 the result is 0, never a negative rest.
            for (auto &entry : json::rec_mut(saved, "cooldowns"))
                if (const std::optional<double> left = json::number_of(entry.value()); left && *left > 0.0)
                    entry.value() = std::max(0.0, *left - delta);
            _sync_legacy(saved);
        }
        // Cooldowns never raise the revision; they go out with the next ordinary save.
        keep_caches(view, before);
    }
    // The roles' step follows the countdown and runs even when no cooldown does.
    spirit_role_rules::tick(*this, game, delta);
}

// Each slotted support spirit gets one try per swing: a ready one starts its cooldown and adds
// focus up to the maximum. The order is fixed: test without writing, change the record and the
// ledger, store the record, then send the events.
BoundLanterns::ContactAnswer BoundLanterns::on_contact(GameState &game, std::string_view action_uid) {
    ContactAnswer answer{false, 0.0, founding_id_, "light"};
    if (!configuration_ok_ || action_uid.empty() || !lanterns_live(game))
        return answer;
    CombatState &c = game.combat();
    // The uid must be that of the current swing, and the caller must have set `contact_fired`
    // before calling; otherwise nothing happens.
    if (!c.normal_action || c.normal_action->uid != action_uid || !c.normal_action->contact_fired)
        return answer;
    SavedState &state = game.state();
    const SavedState &view = state;
    if (!hot_valid(view))
        return answer;
    const Dict *stored = stored_at(view);
    if (!stored)
        return answer;

    // The result points into `definitions_`, not into the saved record, so it stays good while the
    // record is written. An empty slot, an unknown uid, an unusable spirit or another role gives
    // null.
    auto support_at = [this](const Dict &saved, const Value &uid) -> const Dict * {
        const Value *record = uid.is_string() && !uid.get_string().empty()
                                  ? json::rec(saved, "instances").if_contains(uid.get_string())
                                  : nullptr;
        if (!record || !record->is_object())
            return nullptr;
        const std::string_view id = lantern_text(record->get_object(), "id");
        const Value *definition = definitions_.if_contains(id);
        if (!_usable(id) || !definition || !definition->is_object() ||
            lantern_text(definition->get_object(), "role") != "support")
            return nullptr;
        return &definition->get_object();
    };
    // Most fights have no support spirit slotted: nothing is written for them.
    const List &stored_slots = json::list(*stored, "slots");
    if (std::none_of(stored_slots.begin(), stored_slots.end(),
                     [&](const Value &uid) { return support_at(*stored, uid) != nullptr; }))
        return answer;

    const Value *development = stored->if_contains("development");
    // A version 2 record with its `development` record is written where it stands; other shapes go
    // through the migrated copy from `_saved`.
    const bool in_place = json::whole(*stored, "version") == 2 && development && development->is_object();
    const bool version_one = json::whole(*stored, "version") == 1;
    // Taken before `stored_mut` below, which moves the stamp; `keep_caches` needs the earlier
    // value.
    const uint64_t before = stored_stamp(view);
    Dict copy;
    Dict &saved = in_place ? *stored_mut(state) : (copy = _saved(view));

    SpiritBattle &ledger = c.lanterns ? *c.lanterns : c.lanterns.emplace();
    // Views into the definitions, which outlive the call; the uid is copied as the record may move.
    struct Proc {
        std::string_view id;
        std::string uid;
        std::string_view element;
        double gain;
    };
    std::array<Proc, size_t(SLOT_COUNT)> procs{};
    size_t proc_count = 0;
    const List &slots = json::list(saved, "slots");
    for (size_t i = 0; i < slots.size() && i < size_t(SLOT_COUNT); ++i) {
        const Dict *definition = support_at(saved, slots[i]);
        if (!definition)
            continue;
        const std::string_view uid = slots[i].get_string();
        const std::string_view id = lantern_text(*definition, "id");
        // When the ledger has no entry for the founding spirit, its `last_action_uid` stands in,
        // so a swing already noted there does not count twice.
        const bool founding = id == founding_id_;
        const auto seen = ledger.contacts.find(id);
        const std::string_view last = seen != ledger.contacts.end()
                                          ? std::string_view(seen->second)
                                          : (founding ? std::string_view(ledger.last_action_uid) : "");
        // Contacts are kept by spirit id, not by uid. If two slots hold the same spirit, the
        // second finds this swing already noted and does nothing.
        if (last == action_uid)
            continue;
        // The swing is noted before the cooldown is looked at, so a contact made while the spirit
        // is still cooling uses up that swing's try.
        if (seen != ledger.contacts.end())
            seen->second = action_uid;
        else
            ledger.contacts.emplace(std::string(id), std::string(action_uid));
        if (founding)
            ledger.last_action_uid = action_uid;
        Dict &cooldowns = json::rec_mut(saved, "cooldowns");
        if (json::num(cooldowns, id, 0.0) > LANTERN_COOLDOWN_DONE)
            continue;
        // The cooldown starts even when the hero's focus is already full, and it too is kept by
        // spirit id.
        cooldowns[id] = json::num(*definition, "cooldown_seconds");
        answer.triggered = true;
        const double focus_max = game.mana_max();
        const double focus_before = std::max(0.0, c.focus);
        // With a maximum of 100, focus at 95 and a restore of 10, the result is 100 and the gain
        // 5. Focus already above the maximum, say 120, is kept rather than cut down, with a gain
        // of 0.
        const double focus_after =
            focus_before >= focus_max
                ? focus_before
                : std::min(focus_max, focus_before + json::num(*definition, "mana_restore"));
        c.focus = focus_after;
        const double gain = focus_after - focus_before;
        answer.amount += gain;
        ledger.procs += 1;
        ledger.mana_added += gain;
        // A trigger without gain still counts in `ledger.procs` but sends no event. The slot loop
        // stops at `SLOT_COUNT`, so the array cannot overflow.
        if (gain > 0.0)
            procs[proc_count++] = Proc{id, std::string(uid), lantern_text(*definition, "element"), gain};
    }
    _sync_legacy(saved);
    if (in_place) {
        keep_caches(view, before);
    } else if (version_one) {
        // The stored record stays at version 1: only the cooldown is taken from the migrated copy,
        // and the rest of the copy is dropped. The caches are not carried over this write.
        state.at(NAMESPACE).get_object()["cooldown_remaining"] = json::num(saved, "cooldown_remaining");
    } else {
        state[NAMESPACE] = std::move(copy);
    }
    // The events go out once the record is whole: a receiver may read the state or end the fight.
    const int64_t generation = game.combat_generation();
    // The generation is compared before every event, so if a receiver causes it to change, the
    // remaining events of this swing are dropped.
    for (size_t k = 0; k < proc_count && generation == game.combat_generation(); ++k)
        game.emit_combat(combat_events::lantern_proc(procs[k].id, procs[k].uid, procs[k].element,
                                                     procs[k].gain, action_uid));
    return answer;
}

// The stats and the build fingerprint.

double BoundLanterns::health_bonus(const SavedState &state) const {
    if (!configuration_ok_)
        return 0.0;
    const double bonus = spirit_role_rules::health_bonus(*this, state);
    return std::isfinite(bonus) ? bonus : 0.0;
}

// The uncached form checks the whole sub-state and migrates a copy at every call. The result holds
// the content revision and one row per usable slotted spirit, or nothing if there is none.
Dict BoundLanterns::fingerprint(const Dict &state) const {
    if (!configuration_ok_ || !valid(state))
        return {};
    const Dict saved = _saved(state);
    const Dict &instances = json::rec(saved, "instances");
    const List &sync_slots = json::list(json::rec(saved, "sync"), "slots");
    const List &slots = json::list(saved, "slots");
    List active;
    // The slot number is kept as it stands: with only the second slot filled, the single row
    // carries slot 1. Moving a spirit to another slot therefore changes the fingerprint.
    for (size_t i = 0; i < slots.size() && i < size_t(SLOT_COUNT); ++i) {
        const Value *record_v = slots[i].is_string() ? instances.if_contains(slots[i].get_string()) : nullptr;
        if (!record_v || !record_v->is_object())
            continue;
        const Dict &record = record_v->get_object();
        const std::string id = json::text(record, "id");
        if (!_usable(id))
            continue;
        const std::string uid(slots[i].get_string());
        Dict entry{{"id", id}, {"ancient", json::flag(record, "ancient")}};
        for (std::string_view axis : AXES)
            entry[axis] = json::whole(record, axis);
        // `sync_level` is added beside the record's own `normal_level`, and only for a spirit in a
        // sync slot.
        if (std::any_of(sync_slots.begin(), sync_slots.end(),
                        [&uid](const Value &s) { return s.is_string() && s.get_string() == uid; }))
            entry["sync_level"] = _effective_level_of(state, saved, uid);
        active.emplace_back(Dict{{"slot", int64_t(i)}, {"uid", uid}, {"record", std::move(entry)}});
    }
    if (active.empty())
        return {};
    const Value *revision = content_.if_contains("revision");
    Dict out{{"revision", revision ? json::print_sorted(*revision).text : std::string()},
             {"active", std::move(active)}};
    // These fields come from the top level of the document, not from the founding spirit's
    // definition, and are written only while that spirit is the equipped one.
    if (json::text(saved, "equipped") == founding_id_) {
        out["id"] = founding_id_;
        out["mana_restore"] = json::num(content_, "mana_restore");
        out["cooldown_seconds"] = json::num(content_, "cooldown_seconds");
        out["element"] = "light";
    }
    return out;
}

// The hooks of the fight. Each hands its moment to the role rules with this game state's runtime.

namespace bound_lanterns {

namespace {

// The shared gate of the hooks below: null while the feature is unconfigured, which sends each to
// its neutral answer. It does not look at the saved sub-state.
const BoundLanterns *lanterns_of(const GameState &game) {
    const BoundLanterns &lanterns = game.part<BoundLanterns>();
    return lanterns.configuration_ok() ? &lanterns : nullptr;
}

double lantern_finite_or(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

} // namespace

void before_normal(GameState &game, Enemy &enemy, std::string_view action_uid, double amount) {
    if (const BoundLanterns *lanterns = lanterns_of(game))
        spirit_role_rules::before_normal(*lanterns, game, enemy, action_uid, amount);
}

void after_normal(GameState &game, Enemy &enemy, std::string_view action_uid, double actual) {
    if (const BoundLanterns *lanterns = lanterns_of(game))
        spirit_role_rules::after_normal(*lanterns, game, enemy, action_uid, actual);
}

double damage_after_critical(GameState &game, const Enemy &enemy, double amount, std::string_view normal_uid,
                             std::string_view skill_uid, std::string_view skill_id) {
    const BoundLanterns *lanterns = lanterns_of(game);
    if (!lanterns)
        return amount;
    // The fallback is the incoming amount, so a result that is not finite leaves the hit as it was
    // instead of spoiling the enemy's health.
    return lantern_finite_or(spirit_role_rules::damage_after_critical(*lanterns, game, enemy, amount,
                                                                      normal_uid, skill_uid, skill_id),
                             amount);
}

double damage_factor(GameState &game, const Enemy &enemy, std::string_view normal_uid,
                     std::string_view skill_uid, std::string_view skill_id) {
    const BoundLanterns *lanterns = lanterns_of(game);
    if (!lanterns)
        return 1.0;
    return lantern_finite_or(
        spirit_role_rules::damage_factor(*lanterns, game, enemy, normal_uid, skill_uid, skill_id), 1.0);
}

std::optional<SpiritHpPlan> consume_hp_plan(GameState &game, std::string_view token) {
    const BoundLanterns *lanterns = lanterns_of(game);
    if (!lanterns || token.empty())
        return std::nullopt;
    return spirit_role_rules::consume_hp(*lanterns, game, token);
}

double enemy_delta(const GameState &game, const Enemy &enemy, double dt) {
    // The runtime serves only as a gate here; the role rule works from the game and the enemy
    // alone.
    if (!lanterns_of(game))
        return dt;
    return lantern_finite_or(spirit_role_rules::enemy_delta(game, enemy, dt), dt);
}

double normal_gold_bonus(GameState &game, const Enemy &enemy, double base) {
    const BoundLanterns *lanterns = lanterns_of(game);
    if (!lanterns)
        return 0.0;
    // Values that are not finite become 0 first, then negative ones are raised to 0, so the bonus
    // can never take gold away.
    return std::max(
        0.0, lantern_finite_or(spirit_role_rules::reward_bonus(*lanterns, game, "normal_gold", base, &enemy),
                               0.0));
}

double chest_xp_bonus(GameState &game, double base) {
    const BoundLanterns *lanterns = lanterns_of(game);
    if (!lanterns)
        return 0.0;
    // Experience is rounded down after the clamp, so 12.9 adds 12; the gold bonus above keeps its
    // fraction.
    return std::floor(std::max(
        0.0, lantern_finite_or(spirit_role_rules::reward_bonus(*lanterns, game, "chest_xp", base), 0.0)));
}

void tick_spirits(GameState &game, double dt) {
    game.part<BoundLanterns>().tick(game, dt);
}

Value fingerprint_piece(const GameState &game) {
    Dict lanterns = game.part<BoundLanterns>().fingerprint(game.state());
    // An empty fingerprint becomes a null value, which is how the piece reports that it has
    // nothing to add.
    return lanterns.empty() ? Value() : Value(std::move(lanterns));
}

void contact(GameState &game, std::string_view action_uid) {
    game.part<BoundLanterns>().on_contact(game, action_uid);
}

} // namespace bound_lanterns
