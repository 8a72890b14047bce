#include "cloud/play_review.h"

#include "base/log.h"
#include "cloud/plugin.h"

#include <algorithm>
#include <mutex>

namespace {

// The app's one review prompt lives as long as the process, like the platform's own card.
struct Pending {
    std::mutex lock;
    std::string kind;
};

Pending &pending_moment() {
    static Pending moment;
    return moment;
}

} // namespace

void play_review::boot(const PluginRegistry *plugins) {
    if (plugins && plugins->offers("reviewRequest"))
        log_line::info("MORVANE_REVIEW",
                       "in-app review through the " + std::string(MORVANE_CLOUD) + " plugin");
    else
        log_line::info("MORVANE_REVIEW", "no in-app review on this platform");
}

void play_review::note(std::string_view kind) {
    if (std::find(MILESTONES.begin(), MILESTONES.end(), kind) == MILESTONES.end())
        return;
    Pending &moment = pending_moment();
    std::lock_guard<std::mutex> hold(moment.lock);
    moment.kind = std::string(kind);
}

std::string play_review::pending() {
    Pending &moment = pending_moment();
    std::lock_guard<std::mutex> hold(moment.lock);
    return moment.kind;
}

void play_review::clear_pending() {
    Pending &moment = pending_moment();
    std::lock_guard<std::mutex> hold(moment.lock);
    moment.kind.clear();
}
