/*
 * Draws random spirits, paid or free, and adds them to the saved lantern record. `summon` makes
 * its checks first, then charges the wallet, draws from the saved random stream into a working
 * copy through `_grant`, and hands that copy to the lanterns' `_commit`. `pay` uses the same
 * `_grant` for reward rows but stores the record in the game state itself. `pool` and `pay` both
 * filter ids through `defined`.
 */
#include "spirits/spirit_summon.h"

#include "base/rng.h"
#include "combat/combat_state.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "shop/ad_summons.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"

#include <algorithm>
#include <optional>

namespace spirit_summon {

namespace {
constexpr std::string_view LANTERNS_KEY = "bound_lanterns";
}

// False for any id while the configuration is not sound; `pool` is then empty and `pay` gives
// nothing.
bool defined(const BoundLanterns &runtime, std::string_view id) {
    return runtime.configuration_ok() && runtime._usable(id) && id != runtime.founding_id();
}

// Changes only `saved`; nothing reaches the game state until the caller stores that record.
std::string _grant(const BoundLanterns &runtime, Dict &saved, std::string_view id, int64_t grade) {
    const int64_t rarity = std::clamp<int64_t>(grade, 1, 5);
    const List &owned = json::list(saved, "owned");
    const bool held = std::any_of(owned.begin(), owned.end(),
                                  [&](const Value &v) { return v.is_string() && v.get_string() == id; });
    if (!held) {
        // The same record a free claim makes, at the summoned rarity.
        json::list_mut(saved, "owned").emplace_back(id);
        Dict record = runtime._record(id);
        record["rarity"] = rarity;
        json::rec_mut(saved, "instances")[id] = std::move(record);
        // The new mastery has no `summoned` count, so the spirit's first copy after this one sets
        // it to 1.
        json::rec_mut(json::rec_mut(saved, "development"), "mastery")[id] =
            Dict{{"base_uid", id}, {"kills", 0}, {"bond_xp", 0}, {"spares_generated", 0}};
        const Dict &definition = json::rec(runtime.definitions(), id);
        // A new spirit starts with its full period still to wait, held to `COOLDOWN_MAX`; without
        // a finite period it gets no cooldown entry.
        if (const std::optional<double> period = json::finite_of(definition, "period_seconds"))
            json::rec_mut(saved, "cooldowns")[id] = std::clamp(*period, 0.0, BoundLanterns::COOLDOWN_MAX);
        return "new";
    }
    // The growth steps give every owned spirit its mastery record; one missing is left for them to make.
    Dict &masteries = json::rec_mut(json::rec_mut(saved, "development"), "mastery");
    if (Value *entry = masteries.if_contains(id); entry && entry->is_object()) {
        Dict &mastery = entry->get_object();
        mastery["summoned"] =
            std::min(SPARES_LIMIT, std::max<int64_t>(0, json::whole(mastery, "summoned", 0)) + 1);
    }
    // With the copies model a copy is kept together with its grade. Otherwise `spares` holds a
    // single number per spirit, and the grade is not recorded.
    if (json::whole(saved, "copies_model") >= 1) {
        spirit_growth_rules::add_copies(saved, id, rarity, 1);
    } else {
        Dict &spares = json::rec_mut(saved, "spares");
        spares[id] = std::min(SPARES_LIMIT, std::max<int64_t>(0, json::whole(spares, id, 0)) + 1);
    }
    return "spares";
}

bool pay(GameState &game, std::string_view id, int64_t grade, int64_t amount) {
    const BoundLanterns &runtime = game.part<BoundLanterns>();
    if (amount <= 0 || !defined(runtime, id))
        return false;
    Dict saved = runtime._saved(game.state());
    // An amount of 1500 gives 1000 copies. For a spirit not yet owned the first pass binds it and
    // the remaining ones add copies.
    for (int64_t i = 0; i < std::min(amount, COPIES_PER_ROW); ++i)
        _grant(runtime, saved, id, grade);
    saved["revision"] = std::min(SPARES_LIMIT, std::max<int64_t>(0, json::whole(saved, "revision", 0)) + 1);
    game.state()[LANTERNS_KEY] = std::move(saved);
    return true;
}

int64_t cost(int64_t count) {
    for (const auto &[n, price] : COSTS)
        if (n == count)
            return price;
    return 0;
}

Dict view(const Dict &state) {
    const Value *record = json::rec(state, LANTERNS_KEY).if_contains(KEY);
    if (record && record->is_object())
        return record->get_object();
    return Dict{{"count", 0}, {"bonus", 0}, {"rng_state", ""}};
}

std::vector<std::string> pool(const BoundLanterns &runtime) {
    std::vector<std::string> ids;
    for (const auto &entry : runtime.definitions())
        if (defined(runtime, entry.key()))
            ids.emplace_back(entry.key());
    // A draw picks by position, so the order must be fixed for the same stream state to give the
    // same spirit.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Takes the chances off in turn until the rest falls below zero. For u = 0.9, 90 - 89.55 leaves
// 0.45, and taking off 8.2 goes negative, so the grade is 2; u = 0.999 runs through to grade 5.
int64_t roll_grade(double u) {
    double value = u * 100.0;
    for (size_t i = 0; i < GRADE_PROBS.size(); ++i) {
        value -= GRADE_PROBS[i];
        if (value < 0.0)
            return int64_t(i) + 1;
    }
    // Reached only if rounding, or a `u` of 1 or more, leaves a rest that is not negative; the
    // commonest grade is given.
    return 1;
}

namespace {

// Held to 0..299, so a stored value out of range cannot earn more than one bonus from a single
// draw.
int64_t bonus_of(const Dict &record) {
    return std::clamp<int64_t>(json::whole(record, "bonus", 0), 0, BONUS_EVERY - 1);
}

bool owns(const Dict &saved, std::string_view id) {
    const List &owned = json::list(saved, "owned");
    return std::any_of(owned.begin(), owned.end(),
                       [&](const Value &v) { return v.is_string() && v.get_string() == id; });
}

} // namespace

bool has_room(const BoundLanterns &runtime, const Dict &state, int64_t count) {
    const int64_t bonus = bonus_of(view(state));
    // At 290 draws towards the bonus, a pull of 11 reaches 301 and needs 12 places. One extra is
    // enough, since even 299 + 33 stays below 600.
    const int64_t need = count + (bonus + count >= BONUS_EVERY ? 1 : 0);
    return spirit_growth_rules::free_slots(runtime._saved(state)) >= need;
}

Dict summon(GameState &game, int64_t count, bool free) {
    if (!content_unlocks::open(game, "spirits"))
        return game.result(false, game.data() ? content_unlocks::message(content_unlocks::gates(*game.data()),
                                                                         "spirits", game.data().get())
                                              : UNAVAILABLE);
    // Free pulls must pass this too: the price is waived, but the count must still be one that is
    // sold.
    if (cost(count) == 0)
        return game.result(false, BAD_COUNT);
    const int64_t price = free ? 0 : cost(count);
    const int64_t diamonds = json::whole(json::rec(game.state(), "wallets"), "diamond");
    if (diamonds < price)
        return game.result(false, FUNDS);
    BoundLanterns &runtime = game.part<BoundLanterns>();
    if (!runtime.configuration_ok() || !runtime.valid(game.state()))
        return game.result(false, UNAVAILABLE);
    const std::vector<std::string> ids = pool(runtime);
    if (ids.empty())
        return game.result(false, EMPTY_POOL);
    if (!has_room(runtime, game.state(), count))
        return game.result(false, FULL);
    if (game.combat().phase() == FightPhase::RewardPending)
        return game.result(false, BoundLanterns::PENDING_REWARD);

    // Must come before the charge, so that `_commit` gets a snapshot with the Diamonds still
    // unspent.
    Dict snapshot = game.path_transaction_snapshot();
    game.state().rec_mut("wallets")["diamond"] = diamonds - price;
    Dict saved = runtime._saved(game.state());
    Dict record = view(game.state());
    // A stream that was never started, or whose text cannot be read back, starts afresh from entropy.
    Rng stream;
    const std::string text = json::text(record, "rng_state");
    if (text.empty() || !stream.set_state_text(text))
        stream.set_state(game.entropy());

    int64_t drawn = std::max<int64_t>(0, json::whole(record, "count", 0));
    int64_t bonus = bonus_of(record);
    List got;
    const auto grant = [&](const std::string &id, int64_t grade, bool extra) {
        Dict row{{"id", id}, {"grade", grade}, {"result", _grant(runtime, saved, id, grade)}};
        if (extra)
            row["bonus"] = true;
        got.emplace_back(std::move(row));
    };
    for (int64_t n = 0; n < count; ++n) {
        const std::string &id = ids[size_t(stream.randi_range(0, int64_t(ids.size()) - 1))];
        // The stream is used in a fixed order, spirit first and then grade. Swapping the two would
        // change what a saved stream state yields.
        grant(id, roll_grade(stream.randf()), false);
        drawn = std::min(SPARES_LIMIT * SPARES_LIMIT, drawn + 1);
        if (++bonus >= BONUS_EVERY) {
            bonus -= BONUS_EVERY;
            std::vector<std::string> held;
            // Reads the working record, so spirits bound earlier in this same pull can receive the
            // bonus as well.
            for (const std::string &p : ids)
                if (owns(saved, p))
                    held.push_back(p);
            const std::vector<std::string> &from = held.empty() ? ids : held;
            grant(from[size_t(stream.randi_range(0, int64_t(from.size()) - 1))], BONUS_GRADE, true);
        }
    }
    record["count"] = drawn;
    record["bonus"] = bonus;
    record["rng_state"] = stream.state_text();
    // Counters and the advanced stream travel in the same record as the spirits, so one commit
    // carries them together.
    saved[KEY] = std::move(record);

    Dict result = runtime._commit(game, std::move(saved), std::move(snapshot), "");
    // A failed commit returns before anything is reported, and its result carries no `got`.
    if (!json::flag(result, "ok"))
        return result;
    // Reported once the pull is on disk.
    if (price > 0)
        game.analytics().spend("diamond", price, "spirit_summon");
    // Must read `got` before the next line moves it away.
    const int64_t best = game.analytics().spirits_bound(got);
    result["got"] = std::move(got);
    result["rare"] = best >= RARE_GRADE;
    return result;
}

// Being free, the pull reports no Diamond spend, but it moves the bonus count and the saved stream
// on just as a paid one does.
Dict advert_pull(GameState &game) {
    return ad_summons::family(game, "spirit", [](GameState &g) { return summon(g, 1, true); });
}

} // namespace spirit_summon
