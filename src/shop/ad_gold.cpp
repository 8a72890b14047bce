/*
 * Runs a repeating offer of gold and works out what it is worth. The saved record is in one of two
 * phases: `wait` counts down to the pill, then `shown` counts down while it is up, and `tick`
 * moves between them. `claim` pays while `shown` is above 0 and starts the next wait;
 * `claim_defeat` raises a pill that is due soon and then goes through `claim`. The amount is the
 * larger of a per-stage table value and several cycles of the hero's farming income.
 */
#include "shop/ad_gold.h"

#include "base/big_number.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/catalogue_stage_curve.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/ad_items.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ad_gold {

namespace {

// Infinity and NaN become 0, not the cap, so a broken calculation pays nothing. Finite values are
// rounded down and held between 0 and `GOLD_CAP`.
double floored_gold(double gold) {
    gold = std::floor(gold);
    return std::isfinite(gold) ? std::clamp(gold, 0.0, GameState::GOLD_CAP) : 0.0;
}

int64_t highest(const Dict &state) {
    return json::whole(state, "highest_stage");
}

void store(Dict &state, Dict record) {
    state[std::string(KEY)] = std::move(record);
}

} // namespace

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Table>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    const content_error::Fields fields{PATH, read.doc, "", errors};
    fields.real("ads_gold_per_gold_auto", made->ads_gold_per_gold_auto, 0.0, 1e12);
    if (const List *list = fields.list("ads_gold")) {
        for (size_t i = 0; i < list->size(); ++i) {
            const Value &v = (*list)[i];
            const double gold = v.is_number() ? v.to_number<double>() : -1.0;
            // A value that is no number arrives here as -1 and fails. One bad entry discards the
            // whole list, because an entry's position is its stage and skipping one would shift
            // the later stages; `amount_for_stage` then answers 0.
            if (!std::isfinite(gold) || gold < 0.0 || gold > GameState::GOLD_CAP) {
                errors.push_back(
                    content_error::line(PATH, fill("ads_gold[%d]", {int64_t(i)}), "not a gold amount"));
                made->ads_gold.clear();
                break;
            }
            made->ads_gold.push_back(std::floor(gold));
        }
    }
    return made;
}

const Table &table(const GameState &game) {
    return content_document::of<Table>(game.data() ? game.data()->document(CONTENT) : nullptr);
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&check](const Dict &record) {
        // The first pass asks for finite numbers in four fields, and the tests below narrow three
        // of the record's fields. `claimed` and `day` have no lower limit of 0.
        for (const char *key : {"claimed", "wait", "shown", "day"})
            if (!validator_kit::number_in(record.if_contains(key), -std::numeric_limits<double>::max(),
                                          std::numeric_limits<double>::max()))
                return validator_kit::fail(check, "ad_gold", "claimed, wait, shown and day must be numbers");
        if (!validator_kit::number_in(record.if_contains("version"), 1, 1))
            return validator_kit::fail(check, "ad_gold.version", "must be 1");
        if (!validator_kit::number_in(record.if_contains("wait"), 0, std::numeric_limits<double>::max()))
            return validator_kit::fail(check, "ad_gold.wait", "must not be below 0");
        // The message spells out the value of `VISIBLE`, so the two change together. Lowering
        // `VISIBLE` would also make this reject saves whose pill still holds more time.
        if (!validator_kit::number_in(record.if_contains("shown"), 0, VISIBLE))
            return validator_kit::fail(check, "ad_gold.shown", "must lie between 0 and 30");
        return true;
    });
}

int64_t today(const GameState &game) {
    return server_time::day(game);
}

Dict view(const Dict &state, int64_t today) {
    Dict record = json::rec(state, KEY);
    if (record.empty())
        record = Dict{{"version", 1}, {"day", today}, {"claimed", 0}, {"wait", FIRST_WAIT}, {"shown", 0.0}};
    // `wait` and `shown` are left alone, so a pill that is up at midnight stays up.
    if (json::whole(record, "day", -1) != today) {
        record["day"] = today;
        record["claimed"] = 0;
    }
    return record;
}

double amount_for_stage(const GameState &game, int64_t stage) {
    const Table &t = table(game);
    if (t.ads_gold.empty())
        return 0.0;
    const int64_t n = std::max<int64_t>(1, stage);
    // Stages count from 1 and the list from 0: with 100 entries, stage 100 reads index 99 and
    // stage 101 goes on to the formula below. A factor of 20 and an automatic gold of 12.34 give
    // 246.8, paid as 246.
    if (n <= int64_t(t.ads_gold.size()))
        return t.ads_gold[size_t(n - 1)];
    if (!game.data())
        return 0.0;
    const int number = int(std::min<int64_t>(n, int64_t(GameState::MAX_LOADABLE_STAGE)));
    const double gold_auto =
        catalogue_stage_drops::auto_income(catalogue_stage_drops::table(*game.data()),
                                           catalogue_stage_curve::curve(*game.data()), "gold_auto", number);
    return floored_gold(t.ads_gold_per_gold_auto * gold_auto);
}

double farm_cycle_gold(const GameState &game) {
    if (game.state().empty())
        return 0.0;
    const int64_t stage = std::max<int64_t>(1, highest(game.state()));
    const Dict plan = game.stage_reward_plan(stage);
    if (plan.empty())
        return 0.0;
    const double wave = json::num(json::rec(plan, "wave_reward"), "gold");
    double bonus = 0.0;
    double blessing = 1.0;
    if (game.stats()) {
        if (std::isfinite(game.stats()->inscription_gold))
            bonus = game.stats()->inscription_gold;
        if (std::isfinite(game.stats()->ad_gold))
            blessing = game.stats()->ad_gold;
    }
    // A wave of 100 gold with a bonus of 0.25 and a blessing of 2 gives 250. Missing or non-finite
    // stats leave the neutral 0 and 1.
    return floored_gold(wave * (1.0 + bonus) * blessing);
}

double amount(const Dict &state, const GameState &game) {
    if (state.empty())
        return 0.0;
    const double by_table = amount_for_stage(game, highest(state));
    // With 1000 from the table and 250 per cycle, the six cycles win with 1500.
    return floored_gold(std::max(by_table, FARM_CYCLES * farm_cycle_gold(game)));
}

int64_t left_today(const Dict &state, int64_t today) {
    return std::max<int64_t>(0, DAILY_LIMIT - json::whole(view(state, today), "claimed"));
}

bool unlocked(const Dict &state) {
    return highest(state) >= 1;
}

bool showing(const Dict &state) {
    // Reads the stored record without `view`, since the pill's time does not depend on the day.
    return json::num(json::rec(state, KEY), "shown") > 0.0;
}

double shown_left(const Dict &state) {
    return std::max(0.0, json::num(json::rec(state, KEY), "shown"));
}

// Nothing moves while no stage is cleared, the day's claims are used up, or `delta` is zero,
// negative or NaN. A fresh record waits 180 seconds, then answers "appear" with 30 seconds shown;
// if those run out it answers "expire" and waits 600. `wait` stands still while the pill is up.
// The record is stored even when the answer is empty, or the countdown would make no progress.
std::string_view tick(Dict &state, int64_t today, double delta) {
    if (!unlocked(state) || !(delta > 0.0) || left_today(state, today) <= 0)
        return "";
    Dict record = view(state, today);
    const double shown = json::num(record, "shown");
    std::string_view answer;
    if (shown > 0.0) {
        const double left = std::max(0.0, shown - delta);
        record["shown"] = left;
        if (left <= 0.0) {
            record["wait"] = INTERVAL;
            answer = "expire";
        }
    } else {
        const double wait = json::num(record, "wait") - delta;
        if (wait <= 0.0) {
            // A long frame does not shorten the pill nor the next countdown.
            record["wait"] = 0.0;
            record["shown"] = VISIBLE;
            answer = "appear";
        } else {
            record["wait"] = wait;
        }
    }
    store(state, std::move(record));
    return answer;
}

std::string_view tick(GameState &game, double delta) {
    if (game.state().empty())
        return "";
    return tick(game.state().edit(), today(game), delta);
}

// Skips the checks for a cleared stage and the daily limit, but `claim` still makes them.
void force_offer(GameState &game) {
    if (game.state().empty())
        return;
    Dict record = view(game.state(), today(game));
    record["shown"] = VISIBLE;
    record["wait"] = 0.0;
    store(game.state().edit(), std::move(record));
}

Dict claim(GameState &game) {
    const int64_t day = today(game);
    if (game.state().empty() || !unlocked(game.state()))
        return game.result(false, "Clear a stage first.");
    Dict record = view(game.state(), day);
    if (json::whole(record, "claimed") >= DAILY_LIMIT)
        return game.result(false, "Daily limit reached.");
    if (!(json::num(record, "shown") > 0.0))
        return game.result(false, "The offer has passed.");
    const double gold = amount(game.state(), game);
    Dict snapshot = game.path_transaction_snapshot();
    record["claimed"] = json::whole(record, "claimed") + 1;
    // Closing the pill in the same transaction as the payment makes a second claim stop at "The
    // offer has passed."
    record["shown"] = 0.0;
    record["wait"] = INTERVAL;
    store(game.state().edit(), std::move(record));
    game.economy().add_currency(gold, 0.0);
    ad_items::count_watch(game);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "The gold could not be saved.");
    game.changed().emit();
    return game.result(true, fill("+%s Gold", {BigNumber::short_text(gold)}), Dict{{"gold", gold}});
}

bool defeat_ready(const Dict &state, int64_t today) {
    if (state.empty() || !unlocked(state) || left_today(state, today) <= 0)
        return false;
    const Dict record = view(state, today);
    // Half the interval is 300 seconds, so a wait of 240 is ready and one of 400 is not. A fresh
    // record, at 180, is ready as soon as a stage is cleared.
    return json::num(record, "shown") > 0 || json::num(record, "wait") <= INTERVAL / 2;
}

Dict claim_defeat(GameState &game) {
    const int64_t day = today(game);
    // The plain refusals keep their own words; only a pill far off has passed.
    if (game.state().empty() || !unlocked(game.state()) || left_today(game.state(), day) <= 0)
        return claim(game);
    if (!defeat_ready(game.state(), day))
        return game.result(false, "The offer has passed.");
    // `claim` refuses while `shown` is 0, so a pill that is merely due is raised first. `claim`
    // then resets `wait` to the full interval, which uses up that coming pill.
    if (!showing(game.state())) {
        Dict record = view(game.state(), day);
        record["shown"] = VISIBLE;
        store(game.state().edit(), std::move(record));
    }
    return claim(game);
}

} // namespace ad_gold
