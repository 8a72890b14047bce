/*
 * Keeps one record per server day in the saved state and pays chests and doublings from it.
 * Readers go through `view`, which returns a copy shaped for today; writers change such a copy and
 * put it back whole, so a stale day vanishes with the first write. `tick` raises the advert count
 * that `claimable` compares with a chest's threshold. Both claims check, take a snapshot, store
 * the used-up counter, pay, recalculate and then commit, in that order.
 */
#include "shop/ad_bonus.h"

#include "base/clock.h"
#include "base/validator_kit.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/ad_items.h"
#include "shop/offer_hooks.h"
#include "shop/offers.h"

#include <algorithm>
#include <cmath>

namespace ad_bonus {

namespace {

double ad_bonus_now(const GameState &game) {
    return server_time::unix_now(game);
}

// Appends a row if its amount is finite and above 0. The second test is needed after rounding: a
// whole-number row of 0.7 floors to 0 and is dropped, while 3.9 stays as 3.
void ad_bonus_row(List &rows, std::string_view type, const Dict &reward, std::string_view key, bool whole) {
    double amount = json::num(reward, key);
    if (!std::isfinite(amount) || !(amount > 0))
        return;
    if (whole)
        amount = std::floor(amount);
    if (!(amount > 0))
        return;
    rows.push_back(Dict{{"type", std::string(type)}, {"amount", amount}});
}

std::string_view blessing_of(std::string_view type) {
    for (const ScrollOf &s : SCROLL_OF)
        if (s.type == type)
            return s.blessing;
    return "";
}

} // namespace

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &record) {
        const Value *claimed = record.if_contains("claimed");
        if (!validator_kit::is_list(claimed))
            return validator_kit::fail(check, KEY, "claimed must be a list");
        for (const char *field : {"day", "ads", "x2"})
            if (!validator_kit::number_in(record.if_contains(field), 0.0, 1e300))
                return validator_kit::fail(check, KEY, std::string(field) + " must be a number not below 0");
        // Entries are floored before the milestone test, so 6.5 passes as 6 and 7 fails. The
        // finite test comes first to keep infinity and NaN away from the integer conversion.
        for (const Value &entry : claimed->get_array()) {
            const auto n = json::number_of(entry);
            if (!n || !std::isfinite(*n) || !is_milestone(json::saturate_int64(std::floor(*n))))
                return validator_kit::fail(check, KEY, "claimed holds a count that is no milestone");
        }
        return true;
    });
}

int64_t today(const GameState &game) {
    return server_time::day(game);
}

Dict view(const Dict &state, int64_t today) {
    Dict stored = json::rec(state, KEY);
    // A missing day reads as -1, which differs even from day 0. With a stored day of 20000 and
    // `today` 20001, adverts, opened chests and doublings all restart together.
    if (stored.empty() || json::whole(stored, "day", -1) != today)
        return Dict{{"version", 1}, {"day", today}, {"ads", 0}, {"claimed", List{}}, {"x2", 0}};
    // A record written before the chests kept no `claimed`.
    if (!stored["claimed"].is_array())
        stored["claimed"] = List{};
    return stored;
}

int64_t ads_today(const Dict &state, int64_t today) {
    return json::whole(view(state, today), "ads");
}

bool is_milestone(int64_t n) {
    return std::find(MILESTONES.begin(), MILESTONES.end(), n) != MILESTONES.end();
}

// A count added to `MILESTONES` needs a branch here too; otherwise `claim` would mark that chest
// as opened and pay nothing.
List milestone_rows(int64_t n) {
    const auto row = [](const char *type, int64_t amount) {
        return Dict{{"type", type}, {"amount", amount}};
    };
    if (n == 3)
        return List{row("diamond", 200)};
    if (n == 6)
        return List{row("diamond", 400), row("hollow_jade", 100)};
    if (n == 10)
        return List{row("diamond", 800), row("hollow_jade", 200), row("skill_ticket", 1)};
    return {};
}

bool is_claimed(const Dict &state, int64_t n, int64_t today) {
    const Dict record = view(state, today);
    for (const Value &entry : json::list(record, "claimed"))
        if (json::whole(entry, -1) == n)
            return true;
    return false;
}

bool claimable(const Dict &state, int64_t n, int64_t today) {
    return is_milestone(n) && ads_today(state, today) >= n && !is_claimed(state, n, today);
}

// Works on today's view, so the first advert of a new day stores 1 and drops the previous day's
// chests and doublings. At the cap, 1000 + 1 is cut back to 1000.
void tick(Dict &state, int64_t today) {
    Dict record = view(state, today);
    record["ads"] = std::min(json::whole(record, "ads") + 1, ADS_CAP);
    state[KEY] = std::move(record);
}

Dict claim(GameState &game, int64_t n) {
    if (!is_milestone(n))
        return game.result(false, "Unknown chest.");
    // Read once, so the checks and the stored record agree even if midnight passes during the
    // claim.
    const int64_t day = today(game);
    // Tested ahead of `claimable`, which also refuses an opened chest but cannot say why. After
    // this, too few adverts is the one reason left.
    if (is_claimed(game.state(), n, day))
        return game.result(false, "Already opened today.");
    if (!claimable(game.state(), n, day))
        return game.result(false, "Watch more ads first.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state(), day);
    record["claimed"].as_array().push_back(n);
    game.state()[KEY] = std::move(record);
    const List rows = milestone_rows(n);
    for (const Value &row : rows)
        offers::pay(game, row.get_object());
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "The reward could not be saved.");
    return game.result(true, "Chest opened.", Dict{{"rewards", rows}});
}

int64_t x2_left(const Dict &state, int64_t today) {
    return std::max<int64_t>(0, X2_DAILY - json::whole(view(state, today), "x2"));
}

List x2_rows(std::string_view kind, const Dict &reward, const Dict &state, double now) {
    List rows;
    if (kind == "boss") {
        ad_bonus_row(rows, "gold", reward, "gold", false);
        ad_bonus_row(rows, "xp", reward, "xp", true);
    } else if (kind == "dungeon") {
        // The reward holds the splinters under `cubes`, but the row is named `soul_splinter`, the
        // type by which `blessing_of` finds their lift.
        ad_bonus_row(rows, "soul_splinter", reward, "cubes", true);
        for (const char *kept : {"lantern_oil", "wyrm_cinder", "wyrmheart_ash"})
            ad_bonus_row(rows, kept, reward, kept, true);
        ad_bonus_row(rows, "gold", reward, "gold", false);
        ad_bonus_row(rows, "xp", reward, "xp", true);
    }
    // An empty state, the default argument, asks for plain amounts.
    if (state.empty() || json::flag(reward, "scroll_applied"))
        return rows;
    for (Value &value : rows) {
        Dict &row = value.as_object();
        const std::string_view blessing = blessing_of(json::text(row, "type"));
        const double mult = blessing.empty() ? 1.0 : ad_items::multiplier(state, blessing, now);
        // With a multiplier of 3, a row of 150 becomes 450. Rows without a running blessing skip
        // this, so their gold may keep a fraction.
        if (mult > 1.0)
            row["amount"] = std::floor(json::num(row, "amount") * mult);
    }
    return rows;
}

// Both lists come from the same reward, and lifting changes amounts but not the number or order of
// rows, so equal indexes match. If 100 gold is lifted to 300, the ratio is 3; the first payment
// adds 1 and the label reads "x4". The largest ratio decides.
std::string x2_caption(const Dict &state, std::string_view kind, const Dict &reward, double now) {
    const List plain = x2_rows(kind, reward);
    const List lifted = x2_rows(kind, reward, state, now);
    double best = 1.0;
    for (size_t i = 0; i < plain.size() && i < lifted.size(); ++i) {
        const double base = json::num(plain[i].get_object(), "amount");
        if (base > 0)
            best = std::max(best, json::num(lifted[i].get_object(), "amount") / base);
    }
    if (best <= 1.0)
        return "x2";
    return "x" + std::to_string(int64_t(std::llround(1.0 + best)));
}

std::string x2_caption(const GameState &game, std::string_view kind, const Dict &reward) {
    return x2_caption(game.state(), kind, reward, ad_bonus_now(game));
}

bool x2_available(const GameState &game, std::string_view kind, const Dict &reward) {
    return !game.state().empty() && x2_left(game.state(), today(game)) > 0 && !x2_rows(kind, reward).empty();
}

Dict x2_claim(GameState &game, std::string_view kind, const Dict &reward) {
    const int64_t day = today(game);
    if (game.state().empty() || x2_left(game.state(), day) <= 0)
        return game.result(false, "No more doubles today.");
    const List rows = x2_rows(kind, reward, game.state(), ad_bonus_now(game));
    if (rows.empty())
        return game.result(false, "Nothing to double.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state(), day);
    record["x2"] = json::whole(record, "x2") + 1;
    // Must be stored before `count_watch` below, which reaches `tick` and adds the advert to this
    // same record. Storing this copy afterwards would wipe that advert out.
    game.state()[KEY] = std::move(record);
    for (const Value &value : rows) {
        const Dict &row = value.get_object();
        const std::string type = json::text(row, "type");
        const double amount = json::num(row, "amount");
        // Gold and experience go straight to the economy. Other types are offered to the dungeon
        // currency hook, and a false answer sends the row to the general payout.
        if (type == "gold")
            game.economy().add_currency(amount, 0.0);
        else if (type == "xp")
            game.economy().add_xp(amount, false);
        else if (!shipped_offer_hooks().credit_dungeon_currency(game, type, amount))
            offers::pay(game, row);
    }
    // This advert is counted here, so the advert service does not count it again.
    ad_items::count_watch(game.state().edit(), day);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "The reward could not be saved.");
    return game.result(true, "Reward doubled.", Dict{{"rows", rows}});
}

} // namespace ad_bonus
