/*
 * Offers and pays advert gold on the defeat panel, with a daily count and the pill's timing kept
 * in one saved record. `view` gives a current copy of that record, `defeat_ready` judges it, and
 * `amount` sets the sum from the highest stage. `claim_defeat` repeats the checks, then changes
 * the record and the wallet between a snapshot and a commit.
 */
#include "economy/ad_gold.h"

#include "base/big_number.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace ad_gold {

namespace {

int64_t today_of(const GameState &game) {
    const ServerClock *clock = game.services().server_clock;
    return clock ? clock->today() : 0;
}

} // namespace

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

Dict view(const Dict &state, int64_t today) {
    Dict record = json::rec(state, KEY);
    if (record.empty())
        record = Dict{{"version", 1}, {"day", today}, {"claimed", 0}, {"wait", FIRST_WAIT}, {"shown", 0.0}};
    // A new day resets only the claims; `wait` and `shown` carry over, so midnight does not bring
    // the next offer closer.
    if (json::whole(record, "day", -1) != today) {
        record["day"] = today;
        record["claimed"] = 0;
    }
    return record;
}

double amount(const Dict &state, const GameState &game) {
    if (state.empty())
        return 0.0;
    // Before the first clear the sum is that of stage 1.
    const int64_t stage = std::max<int64_t>(1, json::whole(state, "highest_stage"));
    const Dict plan = game.stage_reward_plan(stage);
    const double wave = json::num(json::rec(plan, "wave_reward"), "gold");
    // Wave gold of 12.4 gives 74.4, paid as 74. A result that is not finite pays nothing, and the
    // rest is held within the gold cap.
    const double gold = std::floor(FARM_CYCLES * wave);
    return std::isfinite(gold) ? std::clamp(gold, 0.0, GameState::GOLD_CAP) : 0.0;
}

bool defeat_ready(const Dict &state, int64_t today) {
    if (state.empty() || json::whole(state, "highest_stage") < 1)
        return false;
    const Dict record = view(state, today);
    if (json::whole(record, "claimed") >= DAILY_LIMIT)
        return false;
    // Half the interval is 300, so a fresh record with a wait of 180 is ready at once.
    return json::num(record, "shown") > 0 || json::num(record, "wait") <= INTERVAL / 2;
}

Dict claim_defeat(GameState &game) {
    const int64_t today = today_of(game);
    if (game.state().empty() || json::whole(game.state(), "highest_stage") < 1)
        return game._result(false, "Clear a stage first.");
    Dict record = view(game.state(), today);
    if (json::whole(record, "claimed") >= DAILY_LIMIT)
        return game._result(false, "Daily limit reached.");
    // Stage and limit have passed by now, so only the timing can fail here.
    if (!defeat_ready(game.state(), today))
        return game._result(false, "The offer has passed.");
    const double gold = amount(game.state(), game);
    Dict snapshot = game._path_transaction_snapshot();
    record["claimed"] = json::whole(record, "claimed") + 1;
    record["shown"] = 0.0;
    // Back to 600 with nothing shown, so the offer stays closed until the wait is down to 300.
    record["wait"] = INTERVAL;
    // The record is a copy and has to be written back before the commit.
    game.state()[std::string(KEY)] = record;
    game._add_currency(gold, 0.0);
    if (!game._commit_path_transaction(std::move(snapshot)))
        return game._result(false, "The gold could not be saved.");
    return game._result(true, fill("+%s Gold", {BigNumber::short_text(gold)}), Dict{{"gold", gold}});
}

} // namespace ad_gold
