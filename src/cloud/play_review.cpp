#include "cloud/play_review.h"

#include "base/log.h"

void play_review::boot() {
    log_line::info("MORVANE_REVIEW", "no in-app review on this platform");
}
