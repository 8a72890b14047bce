#include "cloud/play_update.h"

#include "base/log.h"

void play_update::boot() {
    log_line::info("MORVANE_UPDATE", "no in-app update on this platform");
}
