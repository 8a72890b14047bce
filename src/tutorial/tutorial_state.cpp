/*
 * Keeps the tutorial record inside the state's settings and moves tutorial ids between its marks,
 * queue, catch-up list and `active`. Both `record` overloads go through `record_in`, which repairs
 * the shape before handing out a reference into the state. A new record is filled by `classify` in
 * one pass over the catalogue, while an older one is brought up by `migrate`; both end in
 * `quiet_veteran_tips`, which sets the version.
 */
#include "tutorial/tutorial_state.h"

#include "game/saved_state.h"
#include "growth/content_unlocks.h"
#include "tutorial/tutorial_conditions.h"

#include <algorithm>
#include <limits>

namespace tutorial_state {

namespace {

// Starts at the current version, so `migrate` passes it by; `classify` therefore calls
// `quiet_veteran_tips` itself.
Dict record_fresh(bool beginner) {
    return Dict{{"v", RECORD_VERSION},  {"mode", beginner ? "new" : "veteran"},
                {"done", Dict{}},       {"skipped", Dict{}},
                {"catchup", List{}},    {"queue", List{}},
                {"active", Dict{}},     {"last", ""},
                {"seen_pages", List{}}, {"created", true}};
}

// `beginner` counts only when the record is made. An existing record keeps its mode however far
// the player has come since.
Dict &record_in(Value &settings, bool beginner) {
    if (!settings.is_object())
        settings.emplace_object();
    Value &slot = settings.get_object()[KEY];
    if (!slot.is_object())
        slot = record_fresh(beginner);
    Dict &r = slot.get_object();
    for (const char *key : {"done", "skipped"})
        json::rec_mut(r, key);
    for (const char *key : {"catchup", "queue", "seen_pages"})
        json::list_mut(r, key);
    json::rec_mut(r, "active");
    const std::string mode = json::text(r, "mode");
    // An unknown mode is not judged anew from `beginner`: it becomes "veteran".
    if (mode != "new" && mode != "veteran")
        r["mode"] = "veteran";
    return r;
}

// A version from the record: whole, whether it came back from a save as a real or not.
bool record_at_least(const Dict &marks, std::string_view id, int64_t version) {
    // No mark means not closed. A mark of 2 satisfies versions 1 and 2 but not 3, which is how a
    // raised catalogue version reopens a tutorial. The smallest integer as the fallback keeps an
    // unreadable mark below any real version.
    const Value *v = marks.if_contains(id);
    return v && json::whole(*v, std::numeric_limits<int64_t>::min()) >= version;
}

// Removes each copy of the id; entries that are not strings are passed over and stay.
void record_drop(List &list, std::string_view id) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Value &v) { return v.is_string() && v.get_string() == id; }),
               list.end());
}

bool record_holds(const List &list, std::string_view id) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Value &v) { return v.is_string() && v.get_string() == id; });
}

std::string record_active_id(const Dict &record) {
    return json::text(json::rec(record, "active"), "id");
}

// `id` must not view a string stored in these lists or in `active`, since it is still read after
// entries have been erased. `active` is emptied only if it names this id, so closing one tutorial
// leaves another running one alone.
void record_leave_lists(Dict &record, std::string_view id) {
    record_drop(json::list_mut(record, "catchup"), id);
    record_drop(json::list_mut(record, "queue"), id);
    if (record_active_id(record) == id)
        record["active"] = Dict{};
}

} // namespace

Dict &record(Dict &state) {
    const bool beginner = is_beginner(state);
    return record_in(state["settings"], beginner);
}

Dict &record(SavedState &state) {
    const bool beginner = is_beginner(state.view());
    return record_in(state["settings"], beginner);
}

// A missing stage reads as 0 and a missing level as 1, so both pass. Stage 3 at level 5 is still a
// beginner; stage 4 is not, at any level.
bool is_beginner(const Dict &state) {
    return json::flag(json::rec(state, "settings"), "first_hints") &&
           json::whole(state, "highest_stage", 0) <= NEW_MAX_STAGE &&
           json::whole(state, "level", 1) <= NEW_MAX_LEVEL;
}

bool is_done(const Dict &record, std::string_view id, int64_t version) {
    return record_at_least(json::rec(record, "done"), id, version);
}

bool is_skipped(const Dict &record, std::string_view id, int64_t version) {
    return record_at_least(json::rec(record, "skipped"), id, version);
}

bool is_closed(const Dict &record, std::string_view id, int64_t version) {
    return is_done(record, id, version) || is_skipped(record, id, version);
}

// The skipped mark is erased so that a finished tutorial does not carry both. `last` is set here
// and not by `mark_skipped`, so it names the last one finished.
void mark_done(Dict &record, std::string_view id, int64_t version) {
    json::rec_mut(record, "done")[id] = version;
    json::erase_stable(json::rec_mut(record, "skipped"), id);
    record_leave_lists(record, id);
    record["last"] = id;
}

void mark_skipped(Dict &record, std::string_view id, int64_t version) {
    if (!is_done(record, id, version))
        json::rec_mut(record, "skipped")[id] = version;
    record_leave_lists(record, id);
}

// Looks only at the queue and `active`. Done and skipped marks are not consulted, so the caller
// has to check for a closed tutorial first.
bool enqueue(Dict &record, std::string_view id) {
    List &queue = json::list_mut(record, "queue");
    if (record_holds(queue, id) || record_active_id(record) == id)
        return false;
    queue.emplace_back(id);
    return true;
}

// Overwrites whatever was active without queueing it again. Taking the id out of the queue keeps
// it from being both running and waiting.
void set_active(Dict &record, std::string_view id, int64_t step) {
    record["active"] = Dict{{"id", id}, {"step", step}};
    record_drop(json::list_mut(record, "queue"), id);
}

// An id that is already queued keeps its place instead of moving to the front. The id is returned
// as a copy, so it outlives a later emptying of `active`.
std::string restore_interrupted(Dict &record) {
    const std::string id = record_active_id(record);
    List &queue = json::list_mut(record, "queue");
    if (!id.empty() && !record_holds(queue, id))
        queue.insert(queue.begin(), Value(id));
    return id;
}

void classify(Dict &state, const tutorial_catalog::Catalog &catalog, const content_unlocks::Gates *gates) {
    // Brings the seen gates up to date before the triggers are judged; what it answers is not needed.
    static const content_unlocks::Gates no_gates;
    content_unlocks::fresh(gates ? *gates : no_gates, state);
    Dict &r = record(state);
    const List hints_seen = json::list(json::rec(state, "settings"), "hints_seen");
    const bool veteran = json::text(r, "mode") == "veteran";
    Dict &done = json::rec_mut(r, "done");
    for (const tutorial_catalog::Tutorial &t : catalog.all()) {
        if (t.id.empty())
            continue;
        const std::string &type = t.trigger.type;
        // Closed whether or not the trigger holds, as beginner material is of no use to a veteran.
        if (veteran && (type == "new_player" || type == "after" || t.beginner)) {
            done[t.id] = t.version;
            continue;
        }
        // Applies to new players too: a page whose hint was already seen needs no tutorial. The
        // test of `page` must come before the search, which dereferences it.
        if (type == "page" && t.trigger.page &&
            std::any_of(hints_seen.begin(), hints_seen.end(), [&](const Value &p) {
                return json::is_number(p) && json::whole(p, -1) == *t.trigger.page;
            })) {
            done[t.id] = t.version;
            continue;
        }
        const bool waits_on_progress =
            type == "gate" || type == "stage" || type == "level" || type == "state";
        // New players stop here, so their remaining tutorials stay open. For a veteran, only
        // triggers that can be judged from the state are tried, as there is no screen to pass. One
        // that does not hold yet is left unmarked and can still fire later: a stage 20 tutorial
        // stays open for a veteran at stage 10.
        if (!veteran || !waits_on_progress ||
            !tutorial_conditions::triggered(t.trigger, nullptr, state, r, gates))
            continue;
        // An important tutorial already due waits in `catchup` without a mark, while an optional
        // one is closed outright.
        if (t.priority == "critical" || t.priority == "important") {
            List &catchup = json::list_mut(r, "catchup");
            if (!record_holds(catchup, t.id))
                catchup.emplace_back(t.id);
        } else if (t.priority == "optional") {
            done[t.id] = t.version;
        }
    }
    quiet_veteran_tips(r, catalog);
}

void quiet_veteran_tips(Dict &record, const tutorial_catalog::Catalog &catalog) {
    if (json::text(record, "mode") == "veteran")
        for (const tutorial_catalog::Tutorial &t : catalog.all()) {
            // Closed tips are passed over so that a skipped one keeps its skipped mark and is not
            // turned into a done one.
            if (t.id.empty() || !t.contextual || is_closed(record, t.id, t.version))
                continue;
            json::rec_mut(record, "done")[t.id] = t.version;
            record_drop(json::list_mut(record, "queue"), t.id);
        }
    const Value *v = record.if_contains("v");
    // Runs for new players as well, whose tips stay open. The larger version wins: 1 or a missing
    // version becomes 2, and a 3 stays 3.
    record["v"] = std::max(v ? json::whole(*v, 1) : 1, RECORD_VERSION);
}

void migrate(Dict &record, const tutorial_catalog::Catalog &catalog) {
    const Value *v = record.if_contains("v");
    if ((v ? json::whole(*v, 1) : 1) < RECORD_VERSION)
        quiet_veteran_tips(record, catalog);
}

Dict &classified_record(Dict &state, const tutorial_catalog::Catalog &catalog,
                        const content_unlocks::Gates *gates) {
    const Value *settings = state.if_contains("settings");
    // Must be settled before `record` is called, which would make the missing record and leave it
    // unclassified.
    const bool made_now = !settings || !settings->is_object() || !settings->get_object().contains(KEY) ||
                          !settings->get_object().at(KEY).is_object();
    if (made_now) {
        classify(state, catalog, gates);
        return record(state);
    }
    Dict &r = record(state);
    migrate(r, catalog);
    return r;
}

bool valid(const Dict &, SaveCheck &) {
    return true;
}

} // namespace tutorial_state
