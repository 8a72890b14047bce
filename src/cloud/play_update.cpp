#include "cloud/play_update.h"

#include "base/log.h"
#include "cloud/plugin.h"

#include <string>

void play_update::boot(const PluginRegistry *plugins) {
    if (plugins && plugins->offers("updateCheck"))
        log_line::info("MORVANE_UPDATE",
                       "in-app update through the " + std::string(MORVANE_CLOUD) + " plugin");
    else
        log_line::info("MORVANE_UPDATE", "no in-app update on this platform");
}
