/*
 * Prices and carries out training of the hero's level and stats, paid in xp or gold. `quote`
 * starts from what wallet and cap allow, then trims the count by effect ceilings, the lore limit
 * and trial recalculations on a probe game. `cached_quote` keeps the answers on the game under
 * `quote_key`, which has to cover whatever a quote depends on except the fields refreshed on a
 * hit. `buy` carries out a shown quote only while its figures still hold, otherwise makes a new
 * one, and commits payment and rank together. A `QuoteContext` shares costly parts between calls
 * and is good only while the game stays unchanged.
 */
#include "growth/growth_runtime.h"

#include "base/big_number.h"
#include "base/format.h"
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "growth/morvane_lore.h"
#include "save/game_saver.h"

#include <algorithm>
#include <cmath>

GrowthQuotes::GrowthQuotes() = default;
GrowthQuotes::~GrowthQuotes() = default;

namespace growth_runtime {

namespace {

template <size_t N> bool growth_listed(const std::array<std::string_view, N> &list, std::string_view stat) {
    return std::find(list.begin(), list.end(), stat) != list.end();
}

// NaN and infinity count as an empty wallet. The test is needed because a clamp alone would let
// NaN through.
double growth_wallet(const Dict &state, std::string_view currency) {
    const double held = json::num(state, currency);
    return std::isfinite(held) ? std::clamp(held, 0.0, GameState::GOLD_CAP) : 0.0;
}

// Ranks start at 0 and levels at 1, so level 25 is rank 24. `growth_preview` and `buy` add the 1
// back when they write a level.
int64_t growth_rank(const Dict &state, std::string_view stat) {
    if (stat == "level")
        return json::whole(state, "level", 1) - 1;
    return json::whole(json::rec(state, "training"), stat);
}

// The hero stat that judges what a stat's levels do.
double judging_stat(const HeroStats &stats, std::string_view stat) {
    // A level is judged by maximum health, as `health` itself is. A stat not named here is judged
    // as 0.
    if (stat == "level" || stat == "health")
        return stats.health;
    if (stat == "recovery")
        return stats.inscription_hp_regen;
    if (stat == "death_strike")
        return stats.death_strike_multiplier;
    if (stat == "attack")
        return stats.attack;
    if (stat == "crit_chance")
        return stats.crit_chance;
    if (stat == "crit_multiplier")
        return stats.crit_multiplier;
    if (stat == "death_strike_chance")
        return stats.death_strike_chance;
    return 0.0;
}

// One probe is kept on the game and reused, and made again only when the content or the game's
// type differs. It still holds the last preview, so its state must be overwritten before it is
// read.
GameState &growth_probe(const GameState &game) {
    GrowthQuotes &kept = game.part<GrowthQuotes>();
    const std::type_index kind(typeid(game));
    if (!kept.probe || kept.probe_data != game.data().get() || kept.probe_kind != kind) {
        kept.probe = game.make_preview();
        kept.probe_data = game.data().get();
        kept.probe_kind = kind;
    }
    return *kept.probe;
}

// Fills only what is still empty, so a context handed in with an old fingerprint keeps it. `own`
// must live in the caller, as the reference returned may point to it.
QuoteContext &growth_context(const GameState &game, QuoteContext *given, QuoteContext &own) {
    QuoteContext &c = given ? *given : own;
    if (!c.probe)
        c.probe = &growth_probe(game);
    // The fingerprint only reads the saved state.
    if (!c.build)
        c.build = const_cast<GameState &>(game).economy().build_hash();
    return c;
}

// The judging stat of `stat` with its rank set to `rank`, on the probe: the game is never touched.
double growth_preview(const GameState &game, GameState &probe, std::string_view stat, int64_t rank) {
    // State and combat are both copied every time, since the preview before left its own rank in
    // the probe. Each call costs a full recalculation, which is why `quote` makes as few as it
    // can.
    probe.state() = game.state();
    probe.fight().replace(game.combat());
    if (stat == "level")
        probe.state()["level"] = rank + 1;
    else
        json::rec_mut(probe.state(), "training")[stat] = rank;
    probe.recalculate();
    return judging_stat(probe.fight().fight_stats(), stat);
}

// Text of what else in the build can sway a previewed effect. Ranks of PLAIN stats are left out,
// and sorted printing gives equal builds equal text whatever the order of their keys.
std::string growth_rest_of_build(const GameState &game) {
    Dict stats = to_json(game.fight().fight_stats());
    for (std::string_view k : VOLATILE_STATS)
        json::erase_stable(stats, k);
    Dict ranks;
    const Dict &training = json::rec(game.state(), "training");
    for (std::string_view s : growth_rules::STATS)
        if (!growth_listed(PLAIN, s))
            ranks[s] = json::whole(training, s);
    return json::print_sorted(List{stats, ranks, json::whole(game.state(), "level", 1)}).text;
}

void growth_refuse(Dict &q, std::string_view reason, std::string message) {
    q["reason"] = reason;
    q["message"] = std::move(message);
}

// Keeps count, target rank and price in step whenever the count is trimmed. The price is the
// difference of two running totals: 100 at rank 10 and 130 at rank 13 make 30 for three levels.
void growth_recount(Dict &q, std::string_view stat, int64_t rank, int64_t count, const ContentDB *data) {
    q["count"] = count;
    q["after"] = rank + count;
    q["cost"] = growth_rules::prefix(stat, rank + count, data) - growth_rules::prefix(stat, rank, data);
}

// Must come last: `ok` follows from whether a reason was set, and `own_after` from the final
// `after`.
void growth_finish(Dict &q, std::string_view stat, int64_t rank) {
    q["ok"] = json::text(q, "reason").empty();
    q["own_before"] = own_value(stat, rank);
    q["own_after"] = own_value(stat, json::whole(q, "after"));
}

std::string growth_lock_message(std::string_view stat) {
    if (stat == "crit_chance")
        return fill("Level %d + Stage %d victory",
                    {growth_rules::CRIT_CHANCE_GATE[0], growth_rules::CRIT_CHANCE_GATE[1]});
    if (stat == "crit_multiplier")
        return fill("Level %d + Stage %d victory",
                    {growth_rules::CRIT_DAMAGE_GATE[0], growth_rules::CRIT_DAMAGE_GATE[1]});
    return fill("Critical Chance Lv %d", {growth_rules::DEATH_STRIKE_UNLOCK});
}

} // namespace

// What the rank gives by itself, without equipment or other bonuses: 250 ranks of `crit_chance`
// are 0.25, and 50 of `death_strike` are a multiplier of 1.5. `level` has no such value and gives
// 0.
double own_value(std::string_view stat, int64_t rank) {
    const double r = double(rank);
    if (stat == "attack" || stat == "recovery")
        return double(growth_rules::main_value(rank));
    if (stat == "health")
        return 10.0 * double(growth_rules::main_value(rank));
    if (stat == "crit_chance" || stat == "death_strike_chance")
        return 0.001 * r;
    if (stat == "crit_multiplier")
        return 0.01 * r;
    if (stat == "death_strike")
        return 1.0 + 0.01 * r;
    return 0.0;
}

Dict quote(const GameState &game, std::string_view stat, int64_t request, QuoteContext *context) {
    // The stat and request travel even in a refusal, so buying it back answers the same refusal.
    Dict q{{"ok", false},
           {"reason", ""},
           {"message", ""},
           {"count", 0},
           {"cost", 0.0},
           {"after", 0},
           {"stat", std::string(stat)},
           {"request", request}};
    if (!growth_listed(STATS, stat) || !growth_rules::valid_request(request)) {
        growth_refuse(q, "invalid", "Choose a growth stat and amount.");
        return q;
    }
    const Dict &state = game.state();
    const ContentDB *data = game.data().get();
    const bool level = stat == "level";
    const int64_t rank = growth_rank(state, stat);
    const std::string currency = level ? "xp" : "gold";
    const double wallet = growth_wallet(state, currency);
    // An empty state is turned away here, as the defaults would otherwise make it pass for a level
    // 1 hero.
    const std::optional<growth_rules::Quote> pure =
        state.empty() ? std::nullopt : growth_rules::quote(stat, rank, wallet, request, data);
    if (!pure) {
        growth_refuse(q, "invalid", "This growth record cannot be read.");
        return q;
    }
    QuoteContext own;
    QuoteContext &c = growth_context(game, context, own);
    const int64_t cap = growth_rules::cap(stat, data);
    // At the cap there is no next level to price, so 0 stands in.
    const double next_cost = rank < cap ? growth_rules::cost(stat, rank, data) : 0.0;
    q["count"] = pure->count;
    q["cost"] = pure->cost;
    q["after"] = pure->after;
    q["stat"] = std::string(stat);
    q["request"] = request;
    q["rank"] = rank;
    q["currency"] = currency;
    q["wallet"] = wallet;
    q["cap"] = cap;
    q["next_cost"] = next_cost;
    q["revision"] = REVISION;
    q["build"] = *c.build;
    const double before = judging_stat(game.fight().fight_stats(), stat);
    q["before"] = before;
    // Starts equal to `before`, so a refusal shows no gain; only a successful preview replaces it.
    q["after_value"] = before;

    int64_t count = pure->count;
    if (stat == "crit_chance" || stat == "crit_multiplier") {
        const double step = stat == "crit_chance" ? 0.001 : 0.01;
        const double ceiling = stat == "crit_chance" ? 1.0 : 1'000'000.0;
        // Counts the whole steps left below the ceiling: at a critical chance of 0.95 there are 50
        // of 0.001, so a count of 80 becomes 50. The small addend keeps a quotient such as
        // 49.99999999 from being floored to 49, and a stat already above its ceiling gets 0.
        const double room = std::max(0.0, std::floor((ceiling - before) / step + 0.0000001));
        if (double(count) > room) {
            count = int64_t(room);
            growth_recount(q, stat, rank, count, data);
        }
    }
    const bool open = growth_rules::unlocked(game, stat);
    if (stat == "death_strike") {
        const int64_t lore_cap = morvane_lore::death_strike_cap(morvane_lore::doc(game), state);
        // Rank 40 under a lore cap of 50 leaves 10, so a count of 25 is cut to 10. A rank above
        // the cap leaves 0 rather than a negative count.
        const int64_t room = std::max<int64_t>(0, lore_cap - rank);
        if (count > room) {
            count = room;
            growth_recount(q, stat, rank, count, data);
        }
        // Only for an unlocked stat; a locked one goes on to the lock message below.
        if (room == 0 && open) {
            growth_refuse(q, "cap", "Master Morvane Lore to raise the Deathblow limit.");
            growth_finish(q, stat, rank);
            return q;
        }
    }

    // The first reason that fits wins, so a locked stat reads as locked even when the wallet is
    // empty too.
    if (!open) {
        growth_refuse(q, "locked", growth_lock_message(stat));
    } else if (rank >= cap) {
        growth_refuse(q, "cap", "Training limit reached.");
    } else if (count == 0) {
        // Tells two kinds of zero apart: the wallet cannot pay for the next level, or it can and
        // the effect limit is named instead.
        if (wallet < next_cost)
            growth_refuse(
                q, "funds",
                fill("Requires %s %s.", {BigNumber::short_text(next_cost), level ? "EXP" : "Gold"}));
        else
            growth_refuse(q, "effective_cap",
                          "Current equipment leaves no full training increase below the effect limit.");
    } else if (!growth_listed(PLAIN, stat)) {
        // PLAIN stats never get here and keep `after_value` equal to `before`, which is why
        // `cached_quote` can refresh both from the live stat.
        auto at = [&](int64_t r) { return growth_preview(game, *c.probe, stat, r); };
        const double final_value = at(rank + count);
        // Written as a negated comparison so that a NaN also counts as no gain.
        if (!(final_value > before)) {
            growth_recount(q, stat, rank, 0, data);
            growth_refuse(q, "effective_cap", "Current equipment already reaches the effect limit.");
        } else {
            if (!growth_listed(UNCLAMPED, stat)) {
                int64_t lo = 1, hi = count;
                // The last level still raising the effect means every level counts.
                if (hi > 1 && at(rank + hi - 1) < final_value)
                    lo = hi;
                // Finds the fewest levels that reach the full effect, so none are paid for that
                // add nothing. It needs an effect that never falls as the rank rises. With a count
                // of 10 and an effect that stops rising at 6, the trials at 5, 8, 7 and 6 narrow
                // the range to 6.
                while (lo < hi) {
                    const int64_t mid = lo + (hi - lo) / 2;
                    if (at(rank + mid) >= final_value)
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                growth_recount(q, stat, rank, lo, data);
            }
            // Still right after the trim, because the shorter count was chosen for reaching this
            // same value.
            q["after_value"] = final_value;
        }
    }
    growth_finish(q, stat, rank);
    return q;
}

// An empty key marks an unknown stat, which `cached_quote` answers without storing anything.
std::string quote_key(const GameState &game, std::string_view stat, int64_t request, QuoteContext *context) {
    if (!growth_listed(STATS, stat))
        return "";
    const Dict &state = game.state();
    const ContentDB *data = game.data().get();
    const bool level = stat == "level";
    const int64_t rank = growth_rank(state, stat);
    const int64_t cap = growth_rules::cap(stat, data);
    const double wallet = growth_wallet(state, level ? "xp" : "gold");
    const std::optional<growth_rules::Quote> pure =
        state.empty() ? std::nullopt : growth_rules::quote(stat, rank, wallet, request, data);
    const double next_cost = rank < cap ? growth_rules::cost(stat, rank, data) : 0.0;
    // A request of 10 at rank 95 under a cap of 100 wants 5 levels; a request of 0 or less is
    // tested with one.
    const int64_t wanted = request > 0 ? std::max<int64_t>(0, std::min(request, cap - rank)) : 1;
    const bool covers_wanted =
        wanted == 0 || rank + wanted > cap ||
        growth_rules::prefix(stat, rank + wanted, data) - growth_rules::prefix(stat, rank, data) <= wallet;
    // The wallet goes in only as what it can pay for, so income that buys nothing more keeps the
    // key and the stored quote. The two number format switches are here because refusal messages
    // contain formatted prices.
    List key{List{game.identity(), REVISION, stat, request, rank, cap},
             pure ? List{pure->count, pure->cost, pure->after} : List{},
             growth_rules::unlocked(game, stat),
             wallet >= next_cost,
             covers_wanted,
             BigNumber::abbreviate,
             BigNumber::scientific};
    if (!growth_listed(PLAIN, stat)) {
        QuoteContext own;
        QuoteContext &c = context ? *context : own;
        if (!c.rest)
            c.rest = growth_rest_of_build(game);
        key.emplace_back(*c.rest);
        // Health is the `before` of a level quote, so a change in it has to give a new key.
        if (level)
            key.emplace_back(game.fight().fight_stats().health);
        // The lore cap limits the count, so raising it must not find the quote made under the old
        // cap.
        if (stat == "death_strike")
            key.emplace_back(morvane_lore::death_strike_cap(morvane_lore::doc(game), state));
    }
    return json::print_sorted(key).text;
}

bool has_cached(const GameState &game, std::string_view key) {
    return !key.empty() && game.part<GrowthQuotes>().memo.contains(key);
}

size_t memo_size(const GameState &game) {
    return game.part<GrowthQuotes>().memo.size();
}

// A `known_key` is used unchecked, so it must have been made for this stat, request and state.
Dict cached_quote(const GameState &game, std::string_view stat, int64_t request, QuoteContext *context,
                  std::string_view known_key) {
    const std::string key =
        known_key.empty() ? quote_key(game, stat, request, context) : std::string(known_key);
    if (key.empty())
        return quote(game, stat, request, context);
    GrowthQuotes &kept = game.part<GrowthQuotes>();
    if (auto hit = kept.memo.find(key); hit != kept.memo.end()) {
        Dict q = hit->second;
        // Changed in the copy only. The key does not hold the exact wallet, so the stored amount
        // may be out of date.
        q["wallet"] = growth_wallet(game.state(), stat == "level" ? "xp" : "gold");
        if (growth_listed(PLAIN, stat)) {
            const double now = judging_stat(game.fight().fight_stats(), stat);
            q["before"] = now;
            q["after_value"] = now;
        }
        return q;
    }
    Dict q = quote(game, stat, request, context);
    // At the limit the whole memo is emptied instead of picking entries to drop; quotes still in
    // use are simply made again.
    if (kept.memo.size() >= MEMO_LIMIT)
        kept.memo.clear();
    kept.memo.emplace(key, q);
    return q;
}

Dict buy(GameState &game, const Dict &shown) {
    // Only `stat` and `request` are needed to quote again. The request must be a whole number that
    // fits an int64, so 2.5 is refused rather than rounded.
    const Value *stat_value = shown.if_contains("stat");
    const Value *request_value = shown.if_contains("request");
    if (!stat_value || !stat_value->is_string() || !request_value || !json::is_number(*request_value) ||
        !json::to_int64(*json::number_of(*request_value)) ||
        double(json::whole(*request_value)) != *json::number_of(*request_value))
        return game.result(false, "Review the current growth quote.");
    const std::string stat(stat_value->get_string());
    const int64_t request = json::whole(*request_value);
    const ContentDB *data = game.data().get();
    const Dict &state = game.state();

    // A plain quote still true is carried out as shown; any other is made again now.
    bool still_valid = false;
    if (growth_listed(PLAIN, stat) && json::flag(shown, "ok") && json::text(shown, "revision") == REVISION &&
        shown.contains("rank") && json::whole(shown, "rank") == growth_rank(state, stat)) {
        // This path reads the gold wallet alone, so `level`, which is paid in xp, must not be
        // listed as PLAIN.
        const int64_t rank = growth_rank(state, stat);
        const std::optional<growth_rules::Quote> pure =
            growth_rules::quote(stat, rank, growth_wallet(state, "gold"), request, data);
        const double shown_cost = json::num(shown, "cost");
        // Prices are doubles and are compared with a relative tolerance: a cost of 5,000,000 may
        // differ by 0.005, and one below 1 by a billionth. The fingerprint must match as well, so
        // a quote from another build is made again.
        still_valid = growth_rules::unlocked(game, stat) && rank < growth_rules::cap(stat, data) && pure &&
                      pure->count == json::whole(shown, "count") &&
                      std::abs(pure->cost - shown_cost) <= 1e-9 * std::max(1.0, std::abs(shown_cost)) &&
                      json::text(shown, "build") == game.economy().build_hash();
    }
    const Dict q = still_valid ? shown : quote(game, stat, request);
    if (!json::flag(q, "ok")) {
        const std::string message = json::text(q, "message");
        return game.result(false, message.empty() ? "Growth is unavailable." : message);
    }
    // Stops one shown quote from being bought twice: after a purchase from rank 10 to 15, a second
    // tap still shows rank 10 while the new quote says 15.
    if (!shown.contains("rank") || json::whole(shown, "rank") != json::whole(q, "rank"))
        return game.result(false, "Growth changed. Review the current amount and cost.");

    // A deferred save cannot fail, so it needs nothing to roll back to.
    const bool sure = game.defer_saves() && game.auto_save_enabled() && !game.debug_fail_next_commit();
    Dict snapshot;
    if (sure)
        game.saver().join_reward_save();
    else
        snapshot = game.path_transaction_snapshot();
    // Taken from `q`, not from `shown`, so that rank and price come from the same quote even when
    // it was made again.
    const int64_t after = json::whole(q, "after");
    const double cost = std::max(0.0, json::num(q, "cost"));
    if (stat == "level")
        game.state()["level"] = after + 1;
    else
        json::rec_mut(game.state(), "training")[stat] = after;
    // A level is paid in xp straight from the state, and skills are synced after the new level is
    // written; other stats pay in gold through the economy as a negative amount.
    if (stat == "level") {
        game.state()["xp"] = std::max(0.0, growth_wallet(game.state(), "xp") - cost);
        game.fight().sync_skills(false);
    } else {
        game.economy().add_currency(-cost, 0.0);
    }
    // Stats are brought up to date before the commit, which closes the transaction and decides
    // whether the purchase stands.
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Growth could not be saved. Your resources are unchanged.");
    return game.result(true, "", q);
}

} // namespace growth_runtime
