#include "cloud/play_review.h"

#include "base/log.h"
#include "cloud/plugin.h"

#include <algorithm>

void play_review::boot(const PluginRegistry *plugins) {
    if (plugins && plugins->offers("reviewRequest"))
        log_line::info("MORVANE_REVIEW",
                       "in-app review through the " + std::string(MORVANE_CLOUD) + " plugin");
    else
        log_line::info("MORVANE_REVIEW", "no in-app review on this platform");
}

void play_review::Prompt::note(std::string_view kind) {
    if (std::find(MILESTONES.begin(), MILESTONES.end(), kind) == MILESTONES.end())
        return;
    kind_ = std::string(kind);
}
