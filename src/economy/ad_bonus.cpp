/*
 * Pays a result's reward a second time, a limited number of times a day, and keeps the count in a
 * dated record in the save. `view` supplies today's record, `x2_rows` decides what can be paid,
 * and `x2_available` tells whether to offer it. `x2_claim` makes the same checks again before it
 * changes anything, then counts and pays between a snapshot and a commit.
 */
#include "economy/ad_bonus.h"

#include "base/clock.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace ad_bonus {

namespace {

// Without a server clock the day is 0.
int64_t today_of(const GameState &game) {
    const ServerClock *clock = game.services().server_clock;
    return clock ? clock->today() : 0;
}

void add_row(List &rows, std::string_view type, const Dict &reward, std::string_view key, bool whole) {
    double amount = json::num(reward, key);
    if (!std::isfinite(amount) || !(amount > 0))
        return;
    // Whole amounts are rounded down, 12.7 to 12. That can turn 0.6 into 0, so the amount is
    // tested again below and an empty row is left out.
    if (whole)
        amount = std::floor(amount);
    if (!(amount > 0))
        return;
    rows.push_back(Dict{{"type", std::string(type)}, {"amount", amount}});
}

} // namespace

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

Dict view(const Dict &state, int64_t today) {
    const Dict stored = json::rec(state, KEY);
    // A record from another day is dropped whole, not only its doublings. One without a day reads
    // as -1 and counts as old.
    if (!stored.empty() && json::whole(stored, "day", -1) == today)
        return stored;
    return Dict{{"day", today}, {"ads", 0}, {"x2", 0}, {"claimed", List{}}};
}

int64_t x2_left(const Dict &state, int64_t today) {
    // With 2 used, 1 is left; a stored count above the limit gives 0, not a negative number.
    return std::max<int64_t>(0, X2_PER_DAY - json::whole(view(state, today), "x2"));
}

List x2_rows(std::string_view kind, const Dict &reward) {
    List rows;
    // The dungeon's other wallets are doubled once their features pay them.
    if (kind == "boss" || kind == "dungeon") {
        add_row(rows, "gold", reward, "gold", false);
        add_row(rows, "xp", reward, "xp", true);
    }
    return rows;
}

std::string x2_caption(const Dict & /*state*/, std::string_view /*kind*/, const Dict & /*reward*/) {
    return "x2";
}

bool x2_available(const GameState &game, std::string_view kind, const Dict &reward) {
    return !game.state().empty() && x2_left(game.state(), today_of(game)) > 0 &&
           !x2_rows(kind, reward).empty();
}

Dict x2_claim(GameState &game, std::string_view kind, const Dict &reward) {
    const int64_t today = today_of(game);
    if (game.state().empty() || x2_left(game.state(), today) <= 0)
        return game._result(false, "No more doubles today.");
    // The rows carry the reward's own amounts, not twice them.
    const List rows = x2_rows(kind, reward);
    if (rows.empty())
        return game._result(false, "Nothing to double.");
    // Taken before the count and the wallets change, so the commit receives the state from before
    // the claim.
    Dict snapshot = game._path_transaction_snapshot();
    Dict record = view(game.state(), today);
    record["x2"] = json::whole(record, "x2") + 1;
    // `view` returns a copy, so the raised count takes effect only here, where it also replaces an
    // older day's record.
    game.state()[std::string(KEY)] = record;
    for (const Value &value : rows) {
        const Dict &row = value.get_object();
        const std::string type = json::text(row, "type");
        const double amount = json::num(row, "amount");
        if (type == "gold")
            game._add_currency(amount, 0.0);
        else if (type == "xp")
            game._add_xp(amount, false);
    }
    // Once after all rows, so that derived values see both the gold and the xp.
    game._recalculate();
    if (!game._commit_path_transaction(std::move(snapshot)))
        return game._result(false, "The reward could not be saved.");
    return game._result(true, "Reward doubled.", Dict{{"rows", rows}});
}

} // namespace ad_bonus
