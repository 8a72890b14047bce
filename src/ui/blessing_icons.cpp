/*
 * Turns a blessing's multiplier and remaining seconds into display text, computed afresh at each
 * call.
 */
#include "ui/blessing_icons.h"

#include "base/format.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/ad_items.h"

#include <algorithm>
#include <cmath>

namespace blessing_icons {

std::string time_left(int64_t seconds) {
    seconds = std::max<int64_t>(0, seconds);
    if (seconds < 3600)
        return fill("%02d:%02d", {seconds / 60, seconds % 60});
    // 3909 seconds give 1, 65 % 60 = 5 and 9, so "1:05:09".
    return fill("%d:%02d:%02d", {seconds / 3600, seconds / 60 % 60, seconds % 60});
}

std::string status_line(const GameState &game, std::string_view id) {
    const ad_items::Item *item = ad_items::item(id);
    if (!item)
        return "";
    // Rounded, not truncated: 1.15 * 100 falls just under 115 in floating point.
    std::string line = std::string(item->label) + " " + std::to_string(std::llround(item->mult * 100)) + "%";
    const int64_t left = ad_items::remaining(game.state(), id, server_time::unix_now(game));
    if (left > 0)
        line += "  ·  " + time_left(left);
    return line;
}

} // namespace blessing_icons
