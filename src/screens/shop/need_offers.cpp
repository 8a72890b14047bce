/*
 * Turns a shortfall into an offer popup. `open` finds what the offer is needed for and passes it
 * to `_short_of`, which counts the shortfall, runs the offer check and goes on only if that check
 * opened the wanted offer.
 */
#include "screens/shop/need_offers.h"

#include "base/json.h"
#include "base/log.h"
#include "game/game_state.h"
#include "screens/shop/shop_packs.h"
#include "shop/offers.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

#include <algorithm>

namespace need_offers {

namespace {

// A save that keeps failing is logged once a minute, not on every refused spend.
constexpr int64_t SAVE_WARN_GAP_S = 60;
constexpr const char *SAVE_WARNED_AT = "need_offers_save_warned_at";

void save_now(ScreenHost &host, GameState &game) {
    const Dict answer = game.save_game();
    if (json::flag(answer, "ok"))
        return;
    const int64_t now = offers::system_now(game);
    const Value last = host.get_meta(SAVE_WARNED_AT);
    // The first failure finds no stored time and is logged. After a warning at 1000, a failure at
    // 1059 is silent and one at 1060 is logged again.
    if (last.is_int64() && now - last.as_int64() < SAVE_WARN_GAP_S)
        return;
    host.set_meta(SAVE_WARNED_AT, Value(now));
    log_line::warn("OFFER_SAVE",
                   "the opened shortage offer could not be saved: " + json::text(answer, "message"));
}

} // namespace

bool _short_of(ScreenHost &host, std::string_view need, const std::string &id) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return false;
    // Counted before the check, so that this shortfall can be the one that opens the offer.
    offers::note_short(*game, need);
    const std::vector<std::string> opened = offers::check(*game);
    if (std::find(opened.begin(), opened.end(), id) == opened.end())
        return false;
    // Taken off the queue before saving, so the saved state does not hold a popup that is being
    // shown now.
    offers::pop_popup(*game, id);
    save_now(host, *game);
    shop_packs::popup(host, id);
    return true;
}

bool open(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return false;
    const Dict *offer = offers::catalogue(*game).find(id);
    if (!offer)
        return false;
    const std::string need = json::text(*offer, "need");
    return _short_of(host, need.empty() ? "diamond" : need, id);
}

} // namespace need_offers
