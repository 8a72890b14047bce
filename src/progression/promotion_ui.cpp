#include "progression/promotion_ui.h"

#include "base/log.h"
#include "progression/promotion.h"
#include "ui/screen_host.h"

#include <string>

namespace promotion_ui {

void show_ceremony(ScreenHost & /*host*/, int64_t rank) {
    log_line::info("PROMOTION_CEREMONY", "rank " + std::to_string(rank));
}

TextureRef emblem(int64_t rank_index, ScreenHost &host) {
    return host._hud_picture(promotion::emblem_path(host.db(), rank_index));
}

TextureRef current_emblem(const Dict &state, ScreenHost &host) {
    if (promotion::rank_table(host.db()).rows.empty())
        return nullptr;
    return emblem(promotion::rank(state, host.db()), host);
}

TextureRef boss_portrait(ScreenHost & /*host*/, std::string_view /*actor*/, int /*pixels*/) {
    return nullptr;
}

} // namespace promotion_ui
