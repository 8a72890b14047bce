/*
 * Decides which tutorial runs and when, while a Listener does the showing and saving and the
 * player's record holds the progress. `frame` drives it: at intervals `_scan` queues what has been
 * triggered and notes whose target is on screen, and once nothing runs, no offer is up and the
 * quiet time is over, `_try_start` picks a tutorial or makes an offer. Each run passes through
 * `_begin` and `_end`; `finish`, `skip` and `suspend` look up the running tutorial and update the
 * record before `_end` clears its id. `restore` only notes where an interrupted tutorial should
 * continue, which counts when `_try_start` later picks it from the queue.
 */
#include "tutorial/tutorial_director.h"

#include "tutorial/tutorial_state.h"

#include <algorithm>

namespace tutorial_director {

namespace {

using tutorial_catalog::Tutorial;

bool director_lists(const Dict &record, std::string_view key, std::string_view id) {
    for (const Value &v : json::list(record, key))
        if (v.is_string() && v.get_string() == id)
            return true;
    return false;
}

// Takes out every copy of the id, and leaves entries that are no text in place.
void director_drop(Dict &record, std::string_view key, std::string_view id) {
    List &list = json::list_mut(record, key);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [id](const Value &v) { return v.is_string() && v.get_string() == id; }),
               list.end());
}

// Neither critical nor triggered by another tutorial or a gate, nor a contextual tip: it keeps to
// the pace after a finish.
bool director_paced(const Tutorial &t) {
    return t.priority != "critical" && t.trigger.type != "after" && t.trigger.type != "gate" && !t.contextual;
}

} // namespace

// Looks for the target of the first step that would be shown: if the skip conditions of steps 0
// and 1 hold, step 2 decides. A step without a target, or running out of steps, counts as ready.
bool target_ready(const Tutorial &t, int64_t step, const tutorial_conditions::HostView &screen,
                  const Dict &state, const content_unlocks::Gates *gates) {
    // No baseline and no tap are given, so a skip condition built on "grows", "changes" or a true
    // "tap" does not hold here.
    const tutorial_conditions::Context ctx{&screen, state, nullptr, false, gates};
    // The steps it would pass over on entry do not count: the first one shown does.
    while (step >= 0 && step < int64_t(t.steps.size()) && !t.steps[size_t(step)].skip_if.is_null() &&
           tutorial_conditions::holds(t.steps[size_t(step)].skip_if, ctx))
        ++step;
    if (step < 0 || step >= int64_t(t.steps.size()))
        return true;
    const tutorial_catalog::Step &s = t.steps[size_t(step)];
    if (s.target.is_null())
        return true;
    return screen.finds(tutorial_conditions::names(s.target), s.target_meta, false);
}

bool off(const Dict &record) {
    return json::flag(record, "off");
}

// The lowest rank goes first. An important tutorial of order 12 gets 10,012 and an optional one of
// order 3 gets 20,003, so priority outweighs order as long as orders stay below 10,000. An unknown
// priority ranks as optional.
int64_t rank(const Tutorial &t) {
    const int64_t priority = t.priority == "critical" ? 0 : t.priority == "important" ? 1 : 2;
    return priority * 10'000 + t.order;
}

bool requirements_met(const tutorial_catalog::Catalog &catalog, const Dict &record, const Tutorial &t) {
    for (const std::string &id : t.requires_ids) {
        const Tutorial *needed = catalog.get_def(id);
        // A required id the catalogue does not know is passed over, so it cannot block the
        // tutorial for good.
        if (!needed)
            continue;
        // A requirement still waiting in the catch-up list counts as met, though the player has
        // not closed it.
        if (!tutorial_state::is_closed(record, id, needed->version) && !director_lists(record, "catchup", id))
            return false;
    }
    return true;
}

// Goes back to the nearest checkpoint at or before `step`: with checkpoints at 0 and 3, step 5
// resumes at 3 and step 2 at 0. Without one it is the beginning.
int64_t resume_step(const Tutorial &t, int64_t step) {
    // The saved step may lie past the end if the tutorial now has fewer steps, so it is held to
    // the last one.
    const int64_t last = std::min<int64_t>(step, int64_t(t.steps.size()) - 1);
    for (int64_t k = last; k >= 0; --k)
        if (t.steps[size_t(k)].checkpoint)
            return k;
    return 0;
}

// Judges only the moment on screen, not whether the tutorial is due. An empty `modes` list matches
// no combat mode, so such a tutorial is refused.
bool safe_to_start(const Tutorial &t, const Screen &screen) {
    if (!screen.ready() || screen.story_playing() || screen.icon_help_shown() || screen.result_screen_up())
        return false;
    if (screen.window_open() && !t.in_window)
        return false;
    if (std::find(t.modes.begin(), t.modes.end(), screen.combat_mode()) == t.modes.end())
        return false;
    const std::string banner = screen.encounter_state();
    if (banner == "boss_warning" || banner == "victory" || banner == "clear_result" || banner == "defeat")
        return false;
    return !screen.map_open() || t.on_map;
}

Director::Director(const tutorial_catalog::Catalog &catalog, Listener &listener)
    : catalog_(catalog), listener_(listener) {}

const Tutorial *Director::find(std::string_view id) const {
    return catalog_.get_def(id);
}

// Zero means no wait; otherwise it is a time on the same clock as the `now` given to `frame`.
double Director::retry_time(std::string_view id) const {
    auto it = retry_.find(std::string(id));
    return it == retry_.end() ? 0.0 : it->second;
}

void Director::restore(Dict &record) {
    const std::string id = tutorial_state::restore_interrupted(record);
    if (!id.empty()) {
        resume_id_ = id;
        resume_step_ = json::whole(json::rec(record, "active"), "step");
    }
    // Has to come last, since the step above is read from this entry.
    record["active"] = Dict{};
}

void Director::frame(double dt, double now, int64_t server_now, const Dict *state, Dict *record,
                     const Screen &screen, const content_unlocks::Gates *gates, uint64_t generation) {
    // Without a game to teach in, the run ends on the listener's side only; the record is not
    // touched.
    if (!state || !record || !screen.ready()) {
        if (!running_.empty())
            _end(false);
        return;
    }
    // The pointer alone would miss a state replaced at the same address, so the generation is
    // compared as well.
    if (state != seen_state_ || generation != seen_generation_) {
        // A load or a new game: nothing of the old one carries over.
        if (seen_state_) {
            // Skipped for the first state seen, which keeps a resume point that `restore` noted
            // before the first frame.
            if (!running_.empty())
                _end(false);
            close_offer();
            resume_id_.clear();
            retry_.clear();
            aimed_.clear();
            quiet_ = START_GAP;
        }
        seen_state_ = state;
        seen_generation_ = generation;
    }
    quiet_ = std::max(0.0, quiet_ - dt);
    poll_ += dt;
    // The timer restarts from zero, so one long frame causes a single scan and no catching up.
    if (poll_ >= POLL) {
        poll_ = 0;
        _scan(*state, *record, screen, gates);
    }
    // The scan above also runs during a tutorial, so the queue can grow meanwhile, but nothing new
    // starts.
    if (!running_.empty())
        return;
    if (!offer_id_.empty()) {
        // An offer gives way to a window or result screen. Clearing `offered_` lets it come back
        // after the quiet time, while an offer the player answers leaves it set.
        if (screen.window_open() || screen.result_screen_up()) {
            close_offer();
            offered_ = false;
            quiet_ = START_GAP;
        }
        return;
    }
    if (quiet_ > 0 || off(*record))
        return;
    // A new player gets the opt-in question before anything is started from here; while a window
    // or result screen is up, both wait.
    if (json::text(*record, "mode") == "new" && !json::flag(*record, "asked")) {
        if (!screen.window_open() && !screen.result_screen_up())
            ask_opt_in(*record);
        return;
    }
    _try_start(*state, *record, screen, now, server_now, gates);
}

void Director::_scan(const Dict &state, Dict &record, const Screen &screen,
                     const content_unlocks::Gates *gates) {
    // Emptied before the `off` test, so no old findings outlive switching the tutorials off.
    aimed_.clear();
    if (off(record))
        return;
    for (const Tutorial &t : catalog_.all()) {
        // Page tutorials are left to `_try_start`, which tests them at the moment of starting. The
        // list checks keep an id from being queued twice.
        if (t.trigger.type == "page" || t.id == running_ ||
            tutorial_state::is_closed(record, t.id, t.version) || director_lists(record, "catchup", t.id) ||
            director_lists(record, "queue", t.id) || !requirements_met(catalog_, record, t))
            continue;
        if (tutorial_conditions::triggered(t.trigger, &screen, state, record, gates))
            tutorial_state::enqueue(record, t.id);
    }
    // Whether each queued tutorial's target is there is looked up at the scan's pace, not every frame.
    for (const Value &v : json::list(record, "queue")) {
        const Tutorial *t = v.is_string() ? find(v.get_string()) : nullptr;
        // An interrupted tutorial is checked from the checkpoint it would resume at, the same step
        // `_try_start` will pass on.
        if (t &&
            target_ready(*t, resume_id_ == t->id ? resume_step(*t, resume_step_) : 0, screen, state, gates))
            aimed_.insert(t->id);
    }
}

void Director::_try_start(const Dict &state, Dict &record, const Screen &screen, double now,
                          int64_t server_now, const content_unlocks::Gates *gates) {
    // Page tutorials come first and in file order: rank, queue and pace gaps play no part for
    // them.
    for (const Tutorial &t : catalog_.all()) {
        if (t.trigger.type != "page" || !t.trigger.page || *t.trigger.page != screen.page_index())
            continue;
        if (tutorial_state::is_closed(record, t.id, t.version) || !requirements_met(catalog_, record, t))
            continue;
        if (tutorial_conditions::triggered(t.trigger, &screen, state, record, gates) &&
            safe_to_start(t, screen) && target_ready(t, 0, screen, state, gates)) {
            _begin(&record, t, 0, false);
            return;
        }
    }
    const Tutorial *best = nullptr;
    // Only `finish` sets `last_end_`, so skipping or suspending a tutorial does not start the pace
    // gap.
    const bool finished_before = last_end_ > 0;
    for (const Value &v : json::list(record, "queue")) {
        const Tutorial *t = v.is_string() ? find(v.get_string()) : nullptr;
        if (!t || tutorial_state::is_closed(record, t->id, t->version) || retry_time(t->id) > now)
            continue;
        if (!requirements_met(catalog_, record, *t) || !safe_to_start(*t, screen))
            continue;
        if (director_paced(*t) && finished_before && now - last_end_ < PACE_GAP)
            continue;
        // A tip is exempt from its gap while a window is open.
        if (t->contextual && !screen.window_open() && now - last_end_ < TIP_GAP)
            continue;
        // Uses the last scan's findings, so a target that has just appeared counts from the next
        // scan on.
        if (!aimed_.contains(t->id))
            continue;
        // The strict comparison leaves a tie to the entry queued earlier.
        if (!best || rank(*t) < rank(*best))
            best = t;
    }
    // When the best choice is only a tip, a catch-up offer goes ahead of it, unless one was
    // already made. If there is nothing to offer, the tip starts below.
    if (best && best->contextual && !offered_ && _show_offer(state, record, screen, server_now, gates))
        return;
    if (best) {
        // The step must be worked out before the resume point is cleared. The point is cleared
        // whichever tutorial was picked, so another one starting first uses it up.
        const int64_t step = resume_id_ == best->id ? resume_step(*best, resume_step_) : 0;
        resume_id_.clear();
        _begin(&record, *best, step, false);
        return;
    }
    if (!offered_)
        _show_offer(state, record, screen, server_now, gates);
}

const Tutorial *Director::_offer_candidate(const Dict &state, const Dict &record, const Screen &screen,
                                           int64_t server_now, const content_unlocks::Gates *gates) const {
    // The snooze lies in the record and is measured in server time, so it does not depend on the
    // running clock used for the gaps.
    if (json::whole(record, "offer_snooze_until") > server_now)
        return nullptr;
    const Tutorial *best = nullptr;
    for (const Value &v : json::list(record, "catchup")) {
        const Tutorial *t = v.is_string() ? find(v.get_string()) : nullptr;
        // No trigger is tested here: being in the catch-up list is enough, provided the screen,
        // requirements and first target allow it.
        if (t && safe_to_start(*t, screen) && requirements_met(catalog_, record, *t) &&
            target_ready(*t, 0, screen, state, gates) && (!best || rank(*t) < rank(*best)))
            best = t;
    }
    return best;
}

bool Director::_show_offer(const Dict &state, const Dict &record, const Screen &screen, int64_t server_now,
                           const content_unlocks::Gates *gates) {
    const Tutorial *t = _offer_candidate(state, record, screen, server_now, gates);
    if (!t)
        return false;
    offered_ = true;
    offer_id_ = t->id;
    listener_.show_offer(*t);
    return true;
}

void Director::close_offer() {
    // Makes the call harmless when no offer is up, so the listener is told to hide only what it
    // was shown.
    if (offer_id_.empty())
        return;
    offer_id_.clear();
    listener_.hide_offer();
}

void Director::accept_offer(Dict &record) {
    // The id is copied because closing the offer clears it.
    const std::string id = offer_id_;
    close_offer();
    start(record, id);
}

void Director::offer_later(Dict &record, int64_t server_now) {
    record["offer_snooze_until"] = server_now + OFFER_SNOOZE;
    listener_.save();
    close_offer();
}

// Starts at once, without regard to quiet time, requirements or the screen, but gives way to a
// tutorial already running.
bool Director::start(Dict &record, std::string_view id) {
    const Tutorial *t = find(id);
    if (!t || !running_.empty())
        return false;
    _begin(&record, *t, 0, false);
    return true;
}

// Unlike `start`, it puts a running tutorial aside first. The replay itself leaves the player's
// progress as it was.
bool Director::replay(Dict *record, std::string_view id, double now) {
    const Tutorial *t = find(id);
    if (!t || !record)
        return false;
    if (!running_.empty())
        suspend(record, now);
    _begin(record, *t, 0, true);
    return true;
}

// The id and the record are set before the listener hears of the start, so they are already
// current during its callback. A replay raises the started counter but writes neither `active` nor
// the catch-up list.
void Director::_begin(Dict *record, const Tutorial &t, int64_t step, bool replay) {
    close_offer();
    running_ = t.id;
    replay_ = replay;
    ++counters_.started;
    if (!replay && record) {
        tutorial_state::set_active(*record, t.id, step);
        director_drop(*record, "catchup", t.id);
        listener_.analytics("begin", t.id, -1);
    }
    listener_.begin(t, step, replay);
}

void Director::_end(bool complete) {
    running_.clear();
    replay_ = false;
    quiet_ = START_GAP;
    listener_.ended(complete);
}

void Director::finish(Dict *record, double now, bool quietly) {
    const Tutorial *t = find(running_);
    if (!t)
        return;
    if (!replay_ && record) {
        // `quietly` changes only what the listener is told at the end; the tutorial is marked done
        // either way.
        tutorial_state::mark_done(*record, t->id, t->version);
        ++counters_.completed;
        listener_.analytics("complete", t->id, -1);
        listener_.save();
    }
    _end(!quietly);
    // Must follow `_end`, which sets the quiet time to START_GAP.
    quiet_ = CHAIN_GAP;
    last_end_ = now;
}

// `step` goes only to the analytics, showing where the player gave up.
void Director::skip(Dict *record, int64_t step) {
    const Tutorial *t = find(running_);
    if (!t)
        return;
    if (!replay_ && record) {
        tutorial_state::mark_skipped(*record, t->id, t->version);
        ++counters_.skipped;
        listener_.analytics("skip", t->id, step);
        listener_.save();
    }
    _end(false);
}

void Director::suspend(Dict *record, double now, bool later) {
    const Tutorial *t = find(running_);
    if (!t)
        return;
    if (!replay_ && record) {
        (*record)["active"] = Dict{};
        // Goes back to the queue unless this version is already closed.
        if (!tutorial_state::is_closed(*record, t->id, t->version))
            tutorial_state::enqueue(*record, t->id);
        double &until = retry_[t->id];
        // A wait is never shortened: if an earlier suspension runs until 300 and this one would
        // end at 240, 300 stays.
        until = std::max(until, now + RETRY_AFTER * (later ? LATER_FACTOR : 1.0));
        ++counters_.suspended;
    }
    _end(false);
}

void Director::ask_opt_in(Dict &record) {
    // Marked before the listener is called and saved afterwards, so neither the next frame nor a
    // later load asks again.
    record["asked"] = true;
    listener_.ask_opt_in();
    listener_.save();
}

// Choosing either way also counts as having been asked. Switching off empties the queue but marks
// nothing done or skipped, so tutorials whose triggers still hold are queued again once it is
// switched back on.
void Director::set_enabled(Dict &record, bool on) {
    record["asked"] = true;
    record["off"] = !on;
    if (on) {
        quiet_ = START_GAP;
    } else {
        if (!running_.empty())
            _end(false);
        close_offer();
        record["queue"] = List{};
        record["active"] = Dict{};
        listener_.analytics("skip", "all_off", -1);
    }
    listener_.save();
}

} // namespace tutorial_director
