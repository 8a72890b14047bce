#include "progression/promotion_ui.h"

#include "base/log.h"

#include <string>

namespace promotion_ui {

void show_ceremony(ScreenHost & /*host*/, int64_t rank) {
    log_line::info("PROMOTION_CEREMONY", "rank " + std::to_string(rank));
}

} // namespace promotion_ui
