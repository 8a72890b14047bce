#include "economy/ad_service.h"

#include "base/log.h"

void ad_service::boot() {
    log_line::info("MORVANE_ADS", "no advert plugin on this platform");
}

bool ad_service::showing() {
    return false;
}
