// Buying and delivering offers: the three roads of `buy`, the one delivery routine `grant` with its
// immediate save, and the value figures of the pack cards.

#include "base/format.h"
#include "game/game_state.h"
#include "shop/mailbox.h"
#include "shop/offer_hooks.h"
#include "shop/offers.h"
#include "shop/offers_store.h"

#include <algorithm>
#include <cmath>

namespace offers {

namespace {

// True once `token` is in the list of remembered deliveries. `grant` uses it to refuse a second
// delivery, and `free_delivery_id` to notice that an id is already taken.
bool deliver_token_seen(const Dict &state, std::string_view token) {
    for (const Value &v : json::list(view(state), "tokens"))
        if (v.is_string() && v.get_string() == token)
            return true;
    return false;
}

void deliver_mail(GameState &game, std::string_view title, const Dict &row, double hours) {
    mailbox::send_reward(game.state(), title, row, hours, {}, double(mailbox::now(game)));
}

// Sends each reward row as a mail of its own, all under the same title. A row that is not an
// object is skipped, and an empty list sends nothing.
void deliver_mail_rows(GameState &game, std::string_view title, const List &rows, double hours) {
    for (const Value &row : rows)
        if (row.is_object())
            deliver_mail(game, title, row.get_object(), hours);
}

// Counts one delivery of `offer` at `t`: all in all, and in its period.
void deliver_count(GameState &game, const Dict &offer, int64_t t) {
    const std::string id = json::text(offer, "id");
    // Read before the period entry is overwritten below, so that the new count goes on from the
    // old one.
    const int64_t in_period = bought_in_period(game, offer);
    Dict &record = json::rec_mut(game.state(), KEY);
    // The count stops at BOUGHT_LIMIT instead of growing past it.
    json::rec_mut(record, "bought")[id] = std::min(BOUGHT_LIMIT, bought(game.state(), id) + 1);
    const std::string period = json::text(offer, "period", "none");
    // The entry is a pair of period key and count. Offers without a period get no entry, only the
    // all-time count.
    if (period != "none")
        json::rec_mut(json::rec_mut(game.state(), KEY), "period")[id] =
            List{Value(_pkey(game, period, t)), Value(std::min(BOUGHT_LIMIT, in_period + 1))};
}

void deliver_raise_revision(GameState &game) {
    Dict &record = json::rec_mut(game.state(), KEY);
    record["revision"] = json::whole(record, "revision", 0) + 1;
}

bool deliver_first_paid(const Dict &state) {
    return json::flag(json::rec(view(state), "first"), FIRST_PAID_KEY);
}

// Offer ids and FIRST_PAID_KEY share the one "first" object: an id means that this offer's first
// bonus is used up, FIRST_PAID_KEY that something not free has been delivered.
void deliver_mark_first(GameState &game, std::string_view key) {
    Value &first = json::rec_mut(game.state(), KEY)["first"];
    if (!first.is_object())
        first = Dict{};
    first.as_object()[key] = true;
}

// Values the currency rows in dollars at the best regular top-up rate. With a rate of 100 per
// dollar, a row of 50 paid on 30 days (`times` 30) counts as 50 * 30 / 100 = 15 dollars. Rows of
// other types add nothing, so the figure covers the two currencies alone.
double deliver_rows_value(const GameState &game, const List &rows, double times) {
    double value = 0.0;
    for (const Value &v : rows) {
        const Dict *row = v.if_object();
        if (!row)
            continue;
        const std::string type = json::text(*row, "type");
        if (type != "diamond" && type != "hollow_jade")
            continue;
        const double rate = regular_rate(game, type);
        // A currency no top-up sells has no price to compare with.
        if (rate > 0.0)
            value += json::num(*row, "amount", 0.0) * times / rate;
    }
    return value;
}

} // namespace

bool money_priced(const Dict &offer) {
    return !offer.empty() && !json::flag(offer, "free") && !offer.contains("cost");
}

// Makes the delivery id from the number of the coming purchase: with two bought, the offer "gift"
// gets "free:gift:3". If that id is remembered, the opening time is added, as in
// "free:gift:3:1700000000". The count only moves on inside `grant`, so the id has to be made
// before that call.
std::string free_delivery_id(const GameState &game, const Dict &offer) {
    const std::string id = json::text(offer, "id");
    std::string token = fill("free:%s:%d", {id, bought(game.state(), id) + 1});
    // After a cooldown re-opening the count starts again, and an id of the earlier opening may still
    // be remembered: the opening time tells the two apart, so a watched advert always delivers.
    if (deliver_token_seen(game.state(), token))
        token += fill(":%d", {std::max<int64_t>(0, opened_at(game.state(), id))});
    return token;
}

Dict buy(GameState &game, std::string_view id, offers_store::Purchases *store) {
    // Openings are brought up to date first, so that `can_buy` judges the offer as it stands now
    // and not as it stood at the last check.
    check(game);
    const Dict test = can_buy(game, id);
    if (!json::flag(test, "ok"))
        return game.result(false, json::text(test, "message"), Dict{{"id", id}});
    const Dict &o = offer(game, id);
    // The key price is tested before the free flag, so an offer that has a cost is paid with keys
    // whatever its flag says.
    if (o.contains("cost"))
        return _buy_with_keys(game, o);
    if (json::flag(o, "free"))
        return grant(game, id, free_delivery_id(game, o));
    if (!store || !store->ready())
        return game.result(false, NO_STORE_MESSAGE, Dict{{"id", id}});
    // Nothing is counted or delivered on this road; the caller gets the store's own answer.
    return store->start(o);
}

// Unlike `grant`, this road pays the rewards straight into the state instead of mailing them, and
// keeps no delivery token. Keys, count, marks and rewards change between one snapshot and one
// commit, so they belong to a single transaction.
Dict _buy_with_keys(GameState &game, const Dict &offer) {
    const std::string id = json::text(offer, "id");
    const int64_t cost = json::whole(json::rec(offer, "cost"), "amount", 0);
    if (keys(game.state()) < cost)
        return game.result(false, "Not enough Ember Keys.", Dict{{"id", id}});
    // Taken before the keys are deducted, so it holds the state as it was before the purchase.
    // Every change has to come after it.
    Dict snapshot = game.path_transaction_snapshot();
    ensure(game);
    json::rec_mut(game.state(), "wallets")["ember_key"] = keys(game.state()) - cost;
    deliver_count(game, offer, now(game));
    // A chest is not free: no first purchase gift comes after it.
    deliver_mark_first(game, FIRST_PAID_KEY);
    deliver_raise_revision(game);
    for (const Value &row : json::list(offer, "rewards"))
        if (row.is_object())
            pay(game, row.get_object());
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "The chest could not be saved. Nothing was spent.", Dict{{"id", id}});
    // Runs only once the commit has succeeded, since the rewards went directly into the state.
    game.recalculate();
    return game.result(true, "", Dict{{"id", id}, {"rewards", json::list(offer, "rewards")}});
}

// Delivers an offer once per `delivery` id. It does not ask `can_buy`: an offer that has closed in
// the meantime is still delivered, so callers that need the test must make it first, as `buy`
// does.
Dict grant(GameState &game, std::string_view id, std::string_view delivery) {
    const Dict *found = catalogue(game).find(id);
    if (!found)
        return game.result(false, "Unknown offer.");
    const Dict &o = *found;
    ensure(game);
    // A repeated id answers ok with "duplicate" set and changes no counts and sends no mail, so a
    // caller may report the same delivery twice.
    if (deliver_token_seen(game.state(), delivery))
        return Dict{{"ok", true}, {"message", ""}, {"duplicate", true}};

    Dict snapshot = game.path_transaction_snapshot();
    const int64_t t = now(game);
    Dict &record = json::rec_mut(game.state(), KEY);
    // The stored time only moves forward: a system clock that was set back leaves the higher value
    // in place.
    record["hwm"] = std::max(json::whole(record, "hwm", 0), system_now(game));
    deliver_count(game, o, t);
    List &tokens = json::list_mut(json::rec_mut(game.state(), KEY), "tokens");
    tokens.emplace_back(delivery);
    // Drops the oldest ids first, so the list holds the newest TOKEN_KEEP deliveries.
    while (int64_t(tokens.size()) > TOKEN_KEEP)
        tokens.erase(tokens.begin());
    pop_popup(game, id);
    deliver_raise_revision(game);
    if (json::text(o, "kind") == "event_pass")
        shipped_offer_hooks().event_pass_bought(game);

    const bool free = json::flag(o, "free");
    // Bonus and gift are both worked out before the marks below are set. With the marks first,
    // both would find the purchase already noted and come out empty.
    const List bonus = first_bonus(game.state(), o);
    // The gift comes with the first delivery that is not free; the mark outlives a re-opening.
    const List gift = !free && !deliver_first_paid(game.state()) && _no_paid_purchase(game, id)
                          ? json::list(o, "first_purchase_extra")
                          : List{};
    if (!bonus.empty())
        deliver_mark_first(game, id);
    if (!free)
        deliver_mark_first(game, FIRST_PAID_KEY);

    const double hours = double(mail_hours(game, &o));
    const std::string name = json::text(o, "name");
    deliver_mail_rows(game, name, json::list(o, "rewards"), hours);
    if (!json::list(o, "daily_rewards").empty()) {
        List &entries = json::list_mut(json::rec_mut(game.state(), KEY), "drip");
        // The entry starts on the current day with nothing sent, so the `drip` call right after it
        // mails the first day at once: today - from + 1 = 1. The number of days is held between 1
        // and DAYS_LIMIT.
        entries.emplace_back(
            Dict{{"id", id},
                 {"from", t / 86'400},
                 {"days", std::clamp<int64_t>(json::whole(o, "daily_days", 1), 1, DAYS_LIMIT)},
                 {"sent", 0}});
        drip(game);
    }
    // Pays the steps the player has already passed. It needs the purchase counted by
    // `deliver_count` above, because `fund_payout` skips funds with a count of zero.
    if (!json::list(o, "stage_rewards").empty())
        fund_payout(game);
    deliver_mail_rows(game, "First top-up bonus", bonus, hours);
    deliver_mail_rows(game, "First purchase gift", gift, hours);
    if (const int64_t mileage = json::whole(o, "mileage", 0); mileage > 0)
        deliver_mail(game, "Ember Keys", Dict{{"type", "ember_key"}, {"amount", mileage}}, hours);

    // The save comes after the last mail and mark, so that the whole delivery is written together.
    // The cloud note below is reached only when it succeeds.
    if (!_save(game, std::move(snapshot)))
        return game.result(false, SAVE_FAILED_MESSAGE, Dict{{"id", id}});
    game.cloud_live().note_important("purchase");
    const std::string message = json::list(o, "rewards").empty() ? fill("%s unlocked.", {name})
                                                                 : fill("%s: check your Mailbox.", {name});
    return game.result(true, message, Dict{{"id", id}});
}

// The bonus of a top-up is its own rewards once more, so the first purchase of 500 brings 500 +
// 500. Other kinds, and top-ups already marked in "first", get an empty list.
List first_bonus(const Dict &state, const Dict &offer) {
    if (json::text(offer, "kind") != "topup" ||
        json::flag(json::rec(view(state), "first"), json::text(offer, "id")))
        return {};
    return json::list(offer, "rewards");
}

// Finds the most units per dollar that any top-up sells. If 5 dollars buy 500 and 10 dollars buy
// 1200, the rates are 100 and 120 and the result is 120. Taking the best rate keeps the value
// figures of the packs low rather than high. Zero means that no priced top-up sells the currency.
double regular_rate(const GameState &game, std::string_view currency) {
    double best = 0.0;
    for (const Value &v : all(game)) {
        const Dict &o = v.get_object();
        const double price = json::num(o, "base_price_usd", 0.0);
        if (json::text(o, "kind") != "topup" || price <= 0.0)
            continue;
        for (const Value &row : json::list(o, "rewards"))
            if (const Dict *r = row.if_object(); r && json::text(*r, "type") == currency)
                best = std::max(best, json::num(*r, "amount", 0.0) / price);
    }
    return best;
}

double regular_value_usd(const GameState &game, const Dict &offer) {
    double value = deliver_rows_value(game, json::list(offer, "rewards"), 1.0);
    // Daily rewards count once for each day of the pack, with at least one day.
    value += deliver_rows_value(game, json::list(offer, "daily_rewards"),
                                double(std::max<int64_t>(1, json::whole(offer, "daily_days", 1))));
    for (const Value &step : json::list(offer, "stage_rewards"))
        if (const Dict *s = step.if_object())
            value += deliver_rows_value(game, json::list(*s, "rewards"), 1.0);
    return value;
}

double value_multiple(const GameState &game, const Dict &offer) {
    const double price = json::num(offer, "base_price_usd", 0.0);
    if (price <= 0.0)
        return 0.0;
    // Rounded down to one decimal so the card never claims too much: 12.37 of value for 4.99 is
    // 2.478..., shown as 2.4. A result of 1.0 or less becomes 0, meaning there is no multiple to
    // show.
    const double x = std::floor(regular_value_usd(game, offer) / price * 10.0) / 10.0;
    return x > 1.0 ? x : 0.0;
}

int64_t saving_percent(const GameState &game, const Dict &offer) {
    const double price = json::num(offer, "base_price_usd", 0.0);
    const double value = regular_value_usd(game, offer);
    if (price <= 0.0 || value <= price)
        return 0;
    // Rounded down to whole percent: a price of 5 against a value of 12 gives 1 - 0.4166... =
    // 58.3, so 58. The test above also rules out a division by zero, as value is greater than a
    // positive price here.
    return int64_t(std::floor((1.0 - price / value) * 100.0));
}

} // namespace offers
