/*
 * Prices and sells hero levels for experience and trained stats for gold. A quote reads the state,
 * adds up rank prices until the request, the cap or the wallet stops it, and explains a refusal. A
 * purchase takes the quote the player saw, makes a fresh one, and goes ahead only if rank and
 * count still agree. The change is then applied, the stats recalculated and the result committed
 * against a snapshot taken beforehand.
 */
#include "progression/growth_runtime.h"

#include "game/catalogue_stage_curve.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/growth_rules.h"

#include <algorithm>
#include <cmath>

namespace growth_runtime {

namespace {

// "As many as affordable" stops here, so a quote costs the same however rich the hero is.
constexpr int64_t MAX_BATCH = 10'000;

// A non-finite balance counts as 0, since a NaN would make every "costs too much" comparison
// false.
double wallet_of(const Dict &state, std::string_view currency) {
    const double held = json::num(state, currency);
    return std::isfinite(held) ? std::clamp(held, 0.0, GameState::GOLD_CAP) : 0.0;
}

// The value -1 asks for as many as the wallet affords.
bool known_request(int64_t request) {
    return request == 1 || request == 10 || request == 100 || request == -1;
}

} // namespace

Dict quote(const GameState &game, std::string_view stat, int64_t request) {
    Dict q{{"ok", false},        {"stat", std::string(stat)},
           {"request", request}, {"count", 0},
           {"cost", 0.0},        {"after", 0},
           {"rank", 0},          {"currency", ""},
           {"wallet", 0.0},      {"cap", 0},
           {"next_cost", 0.0},   {"reason", ""},
           {"message", ""}};
    const bool level = stat == "level";
    if (game.state().empty() || !game.data() || !known_request(request) ||
        (!level && !growth_rules::is_stat(stat))) {
        q["reason"] = "invalid";
        q["message"] = "Choose a growth stat.";
        return q;
    }
    const Dict &state = game.state();
    const std::string currency = level ? "xp" : "gold";
    const double wallet = wallet_of(state, currency);
    const int64_t cap = level ? growth_rules::LIMIT - 1 : growth_rules::training_cap(stat);
    // Ranks start at 0 while levels start at 1, so level 5 is rank 4.
    const int64_t rank = std::clamp<int64_t>(
        level ? json::whole(state, "level", 1) - 1 : json::whole(json::rec(state, "training"), stat), 0, cap);
    const catalogue_stage_curve::Curve &curve = catalogue_stage_curve::curve(*game.data());
    auto price = [&](int64_t r) {
        return level ? catalogue_stage_curve::level_cost(curve, r) : growth_rules::cost(stat, r);
    };
    const int64_t limit = request < 0 ? MAX_BATCH : request;
    int64_t count = 0;
    double total = 0.0;
    bool priced = true;
    while (count < limit && rank + count < cap) {
        const double p = price(rank + count);
        // Without a price curve nothing is given away.
        priced = std::isfinite(p) && p > 0.0;
        // With 100 in the wallet and prices 30, 40 and 50, two ranks are bought for 70, as the
        // third would need 120. A request for 10 thus still succeeds with a count of 2.
        if (!priced || total + p > wallet)
            break;
        total += p;
        ++count;
    }
    q["currency"] = currency;
    q["wallet"] = wallet;
    q["cap"] = cap;
    q["rank"] = rank;
    q["count"] = count;
    q["cost"] = total;
    q["after"] = rank + count;
    q["next_cost"] = rank + count < cap ? price(rank + count) : 0.0;
    // The cap is tested first because the loop never ran there, which leaves a count of 0 that
    // would otherwise read as missing funds.
    if (rank >= cap) {
        q["reason"] = "cap";
        q["message"] = "This growth is at its limit.";
    } else if (count == 0 && !priced) {
        q["reason"] = "locked";
        q["message"] = "This growth is locked.";
    } else if (count == 0) {
        q["reason"] = "funds";
        q["message"] = level ? "Not enough Experience." : "Not enough Gold.";
    }
    q["ok"] = count > 0;
    return q;
}

// Takes only the stat, request, rank and count from the shown quote; the amount charged comes from
// the fresh one.
Dict buy(GameState &game, const Dict &shown) {
    const Value *stat = shown.if_contains("stat");
    const Value *request = shown.if_contains("request");
    if (!stat || !stat->is_string() || !request || !json::is_number(*request) || !shown.contains("rank") ||
        !shown.contains("count"))
        return game._result(false, "Review the current growth quote.");
    const std::string name(stat->get_string());
    Dict fresh = quote(game, name, json::whole(*request));
    if (!json::flag(fresh, "ok"))
        return game._result(false, json::text(fresh, "message"), fresh);
    // What the screen showed must still be what is bought.
    if (json::whole(fresh, "rank") != json::whole(shown, "rank") ||
        json::whole(fresh, "count") != json::whole(shown, "count"))
        return game._result(false, "Growth changed. Review the current amount and cost.", fresh);

    // Must precede the first write, so that it holds the state from before the purchase.
    Dict snapshot = game._path_transaction_snapshot();
    const int64_t after = json::whole(fresh, "after");
    const double cost = json::num(fresh, "cost");
    if (name == "level") {
        // Turns the rank back into a level: from level 5, two ranks give an after of 6 and so
        // level 7.
        game.state()["level"] = after + 1;
        game.state()["xp"] = std::clamp(wallet_of(game.state(), "xp") - cost, 0.0, GameState::GOLD_CAP);
        game._sync_skills();
    } else {
        json::rec_mut(game.state(), "training")[name] = after;
        game._add_currency(-cost, 0.0);
    }
    game._recalculate();
    if (!game._commit_path_transaction(std::move(snapshot)))
        return game._result(false, "Growth could not be saved. Your resources are unchanged.");
    return game._result(true, "", fresh);
}

} // namespace growth_runtime

// The forge's one-rank training, from the facade.

Dict GameState::train(std::string_view stat) {
    // Quote and purchase run back to back, so a refused quote returns its own message through buy.
    return growth_runtime::buy(*this, growth_runtime::quote(*this, stat, 1));
}
