#include "progression/promotion_ui.h"

#include "base/log.h"
#include "progression/promotion.h"
#include "ui/screen_host.h"

#include <string>

namespace promotion_ui {

void show_ceremony(ScreenHost & /*host*/, int64_t rank) {
    log_line::info("PROMOTION_CEREMONY", "rank " + std::to_string(rank));
}

TextureRef current_emblem(const Dict &state, ScreenHost &host) {
    if (promotion::ranks(host.db()).empty())
        return nullptr;
    return host._hud_picture(promotion::emblem_path(host.db(), promotion::rank(state, host.db())));
}

} // namespace promotion_ui
