/*
 * Builds one game's own copy of the declared steps and readers, with the steps sorted by point and
 * then by order. An index of where each point begins lets `at` hand out a slice without searching.
 */
#include "game/stat_hooks.h"

#include <algorithm>

StatHooks::StatHooks(const StatHookList &list) : worn_garb(list.worn_garb) {
    steps_.reserve(list.steps.size());
    for (const StatStep &s : list.steps) {
        Step step{s.name, s.at, nullptr, nullptr, s.order};
        if (s.prepare)
            step.prepare = s.prepare;
        if (s.apply)
            step.apply = s.apply;
        steps_.push_back(std::move(step));
    }
    // Stable, so steps with equal point and order keep the list's sequence.
    std::stable_sort(steps_.begin(), steps_.end(), [&](const Step &a, const Step &b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    size_t i = 0;
    for (size_t p = 0; p < STAT_POINTS; ++p) {
        // A point without steps begins where the next one does: two steps at Character and none at
        // Skills give 0, 2, 2.
        begin_[p] = i;
        while (i < steps_.size() && size_t(steps_[i].at) == p)
            ++i;
    }
    begin_[STAT_POINTS] = steps_.size();
    for (const StatReader &r : list.readers)
        if (r.read)
            readers_[size_t(r.input)] = r.read;
}

std::span<const StatHooks::Step> StatHooks::at(StatPoint point) const {
    const size_t p = size_t(point);
    return std::span<const Step>(steps_).subspan(begin_[p], begin_[p + 1] - begin_[p]);
}

StatHooks::Step *StatHooks::step(std::string_view name) {
    for (Step &s : steps_)
        if (s.name == name)
            return &s;
    return nullptr;
}
