/*
 * Pays daily shop rewards and counts the claims in one saved record that belongs to a single day.
 * A claim looks the good up, compares the day's count with its limit, then writes the new count
 * and the payment between a snapshot and a commit. Wallet goods are credited here, candle goods go
 * through `dungeon_keys`.
 */
#include "shop/shop_goods.h"

#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "cloud/game_analytics.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/ad_items.h"
#include "shop/dungeon_keys.h"

#include <algorithm>

namespace shop_goods {

const Good *good(std::string_view id) {
    return find_row::where(GOODS, &Good::id, id);
}

int64_t today(const GameState &game) {
    return server_time::day(game);
}

int64_t daily(std::string_view id) {
    const Good *g = good(id);
    return g ? g->per_day : 10;
}

int64_t used(const Dict &state, std::string_view id, int64_t day) {
    const Dict &goods = json::rec(state, KEY);
    // A new day needs no reset step: old counters simply read as 0 until the next claim replaces
    // them. The default of -1 keeps a record without a day from matching day 0.
    if (goods.empty() || json::whole(goods, "day", -1) != day)
        return 0;
    return std::max<int64_t>(0, json::whole(json::rec(goods, "used"), id));
}

Dict claim(GameState &game, std::string_view id) {
    const Good *g = good(id);
    if (!g)
        return game.result(false, "Unknown reward.");
    const int64_t day = today(game);
    if (used(game.state(), id, day) >= g->per_day)
        return game.result(false, "No more today.");

    Dict previous = game.path_transaction_snapshot();
    Dict goods = json::rec(game.state(), KEY);
    // The first claim of a day drops the counts of all goods, not just this one.
    if (goods.empty() || json::whole(goods, "day", -1) != day)
        goods = Dict{{"version", 1}, {"day", day}, {"used", Dict{}}};
    Dict &counts = json::rec_mut(goods, "used");
    // `used` reads the game state, not the `goods` copy, so the count is taken before the copy is
    // stored below.
    counts[id] = used(game.state(), id, day) + 1;
    game.state()[KEY] = std::move(goods);
    int64_t credited = 0;
    if (g->colour.empty()) {
        Dict &wallets = json::rec_mut(game.state(), "wallets");
        // `credited` is what really landed under the cap: a wallet 100 short of it gains 100 from
        // a 250 claim, and 100 is what analytics gets.
        const int64_t held = std::clamp<int64_t>(json::whole(wallets, g->wallet), 0, GameState::CURRENCY_CAP);
        wallets[g->wallet] = std::min(GameState::CURRENCY_CAP, held + g->amount);
        credited = json::whole(wallets, g->wallet) - held;
    } else {
        dungeon_keys::add(game, g->colour, g->amount);
    }
    ad_items::count_watch(game);
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, "The reward could not be saved.");
    if (g->colour.empty())
        game.analytics().earn(g->wallet, credited, "shop_goods");
    return game.result(true, fill("+%d %s", {g->amount, g->label}));
}

bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    const Value *v = state.if_contains(KEY);
    if (!v)
        return true;
    const Dict *d = v->if_object();
    // The day and the counts are not judged here; `used` reads a missing day as another day and a
    // negative count as 0.
    if (!d || !whole_in(d->if_contains("version"), 1.0, 1.0) || !is_record(d->if_contains("used")))
        return fail(check, KEY, "must be a record with version 1 and a record used");
    return true;
}

} // namespace shop_goods
