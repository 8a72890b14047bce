#pragma once
// The step machine shared by every run of automatic changes of option lines: a run asks for its
// budget in twentieths so the player watches the lines change and can stop it, each step saved on
// its own. A run is any record with `budget`, `done`, `spent`, `active`, `line`, `stopped` and
// `message`; what a step changes and what pays for it are the caller's.

#include "base/json.h"

#include <algorithm>
#include <cstdint>

namespace auto_change_run {

inline constexpr int64_t STEPS = 20;

// The changes the next step asks for: a twentieth of the budget (at least 1), at most what is left.
template <class Run> int64_t chunk(const Run &run) {
    const int64_t share = std::max<int64_t>(1, (run.budget + STEPS - 1) / STEPS);
    return std::max<int64_t>(0, std::min(share, run.budget - run.done));
}

template <class Run> void stop(Run &run) {
    if (!run.active)
        return;
    run.active = false;
    run.stopped = true;
}

// One step of an active run. `change(n)` makes at most `n` changes and answers {ok, message,
// changes, spent, line}; `pays()` says whether the balance still pays the next change. A refusal ends
// the run with its text and counts nothing of that step; it also ends on a find (`line` ≥ 0), on a
// step that changed nothing, at its budget and when the balance no longer pays.
template <class Run, class Change, class Pays> void step(Run &run, Change &&change, Pays &&pays) {
    if (!run.active)
        return;
    const int64_t n = chunk(run);
    if (n <= 0) {
        stop(run);
        return;
    }
    const Dict result = change(n);
    if (!json::flag(result, "ok")) {
        run.message = json::text(result, "message");
        stop(run);
        return;
    }
    const int64_t changes = json::whole(result, "changes");
    run.done += changes;
    run.spent += json::whole(result, "spent");
    run.line = json::whole(result, "line", -1);
    if (run.line >= 0) {
        run.active = false;
        return;
    }
    if (changes <= 0 || run.done >= run.budget || !pays())
        stop(run);
}

} // namespace auto_change_run
