/*
 * Works out whether a dot shows by combining yes-or-no answers of the summon, shop, offer, unlock
 * and beast modules. The ready tests feed the tab queries, and `shop` is the union of its tabs, so
 * with the same banner test its button cannot light without a tab that does.
 */
#include "events/ad_attention.h"

#include "beasts/beasts.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "shop/ad_bonus.h"
#include "shop/ad_summons.h"
#include "shop/offers.h"
#include "shop/shop_goods.h"

namespace ad_attention {

// A summon left is not enough while its wait still runs.
bool gear_ready(const GameState &game, std::string_view category) {
    return ad_summons::gear_left(game, category) > 0 && ad_summons::gear_wait(game, category) == 0;
}

bool skill_ready(const GameState &game) {
    return ad_summons::skill_left(game) > 0;
}

bool family_ready(const GameState &game, std::string_view family) {
    return ad_summons::family_left(game, family) > 0 && ad_summons::family_wait(game, family) == 0;
}

bool rune_ready(const GameState &game) {
    return ad_summons::rune_ready(game.state(), ad_summons::now(game));
}

bool equipment_tab(const GameState &game) {
    return gear_ready(game, "weapon") || gear_ready(game, "accessory") || skill_ready(game);
}

// `family_ready` does not look at unlocks, so the callers here test the unlock first.
bool relic_tab(const GameState &game) {
    return content_unlocks::open(game, "relic_summons") && family_ready(game, "relic");
}

// A name other than "relic" gets the equipment answer.
bool summon_sub_tab(const GameState &game, std::string_view sub) {
    return sub == "relic" ? relic_tab(game) : equipment_tab(game);
}

bool summon_tab(const GameState &game) {
    return equipment_tab(game) || relic_tab(game);
}

bool goods_tab(const GameState &game) {
    const Dict &state = game.state();
    const int64_t goods_day = shop_goods::today(game);
    for (const shop_goods::Good &good : shop_goods::GOODS)
        if (shop_goods::used(state, good.id, goods_day) < shop_goods::daily(good.id))
            return true;
    const int64_t ads_day = ad_bonus::today(game);
    for (const int64_t n : ad_bonus::MILESTONES)
        if (ad_bonus::claimable(state, n, ads_day))
            return true;
    return false;
}

// A running timed offer answers at once; only stage packs go through the banner test.
bool packs_tab(const GameState &game, const BannerTest &has_banner) {
    const Dict &record = offers::view(game.state());
    if (record.empty())
        return false;
    if (!offers::timed_active(game).empty())
        return true;
    const double now = json::num(record, "hwm");
    const Dict &opened = json::rec(record, "opened");
    for (const Value &entry : offers::catalogue(game).offers) {
        if (!entry.is_object())
            continue;
        const Dict &offer = entry.get_object();
        const std::string id = json::text(offer, "id");
        if (json::text(offer, "kind") != "stage" || !opened.contains(id))
            continue;
        // A pack without an opening time is not new. At a mark of 200000, one opened at 113600 is
        // exactly 86400 seconds old and no longer counts, while 113601 is still within the time.
        const double at = json::num(opened, id);
        if (at > 0 && now - at < double(PACK_NEW_S) && offers::active(game, offer) &&
            offers::remaining(game, offer) > 0 && (!has_banner || has_banner(offer)))
            return true;
    }
    return false;
}

bool shop(const GameState &game, const BannerTest &has_banner) {
    return summon_tab(game) || goods_tab(game) || packs_tab(game, has_banner);
}

// Unlock and summon family go by different names: "spirits" guards "spirit", and "wraithkin"
// guards "familiar".
bool ally(const GameState &game) {
    return (content_unlocks::open(game, "spirits") && family_ready(game, "spirit")) ||
           (content_unlocks::open(game, "wraithkin") && family_ready(game, "familiar")) ||
           (content_unlocks::open(game, "beasts") && beasts::attention(game));
}

} // namespace ad_attention
