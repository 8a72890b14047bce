/*
 * Works out the mastery, altar, crypt and coven extras from the saved sub-state and the content
 * tables, and carries out the player's crypt and coven actions. Those actions edit a working copy
 * and hand it to one shared commit step, which raises the revision, recalculates the hero and
 * saves. Crypt income runs from the placed key through the rank's row, the copy's level and the
 * altar bonus to an amount per period, and collecting moves the start time on by the periods paid.
 * Mastery points take another path: they go into a record that the caller owns and stores.
 */
#include "companions/familiar_extras.h"

#include "base/clock.h"
#include "base/format.h"
#include "game/game_state.h"
#include "game/server_time.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace familiar_extras {

using familiars::KEY;
using familiars::SLOTS;

namespace {

int extras_slot(std::string_view slot) {
    for (size_t s = 0; s < SLOTS.size(); ++s)
        if (SLOTS[s] == slot)
            return int(s);
    return -1;
}

// Negative counters read as 0, so the sums built on them start from 0 or more.
int64_t extras_counter(const Dict &d, std::string_view key) {
    return std::max<int64_t>(0, json::whole(d, key));
}

int64_t extras_now(const GameState &game) {
    return server_time::second(game);
}

// Stores the working copy with its revision raised, recalculates and saves, or puts everything back.
Dict extras_commit(GameState &game, Dict record, const Dict &extra = {}) {
    // The snapshot has to precede the write to the state, because a failed commit returns to it.
    // Recalculation follows the write, because it must see the new sub-state.
    Dict snapshot = game.path_transaction_snapshot();
    record["revision"] = extras_counter(record, "revision") + 1;
    game.state()[KEY] = std::move(record);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Could not be saved.");
    return game.result(true, "", extra);
}

// Collects the crypt's ready periods of `state` into `record`; answers the Wraith Soul collected.
int64_t extras_collect(const Content &c, const Dict &state, Dict &record, int64_t now) {
    // Everything is computed from `state` and written to `record`, so a caller can drop the record
    // and leave the save untouched.
    const int64_t n = harvests_ready(c, state, double(now));
    if (n <= 0)
        return 0;
    // Multiplied as doubles and capped before the conversion, so several periods of a large amount
    // cannot overflow an integer.
    const double collected =
        std::min(double(familiars::SOUL_CAP), double(n) * double(harvest_amount(c, state)));
    const int64_t soul = extras_counter(record, "soul");
    const int64_t amount = int64_t(collected);
    record["soul"] = soul >= familiars::SOUL_CAP - amount ? familiars::SOUL_CAP : soul + amount;
    Dict &crypt = json::rec_mut(record, "sanctuary");
    // The start moves by whole periods instead of jumping to now, which keeps the unfinished part.
    // With a period of 600, a start of 1000 and a clock of 2300, two periods are paid and the
    // start becomes 2200, leaving 100 seconds running.
    crypt["since"] = extras_counter(crypt, "since") + n * period(c, state);
    return amount;
}

} // namespace

// Mastery.

Mastery mastery(const Dict &state, std::string_view slot) {
    const Dict &m = json::rec(json::rec(json::rec(state, KEY), "mastery"), slot);
    return Mastery{extras_counter(m, "level"), extras_counter(m, "points")};
}

int64_t mastery_need(const Content &c, std::string_view slot, int64_t level) {
    const int s = extras_slot(slot);
    if (s < 0)
        return -1;
    const auto &rows = c.mastery[size_t(s)];
    // A level's need sits in its own row, and leaving it requires a next row: with three rows,
    // levels 0 and 1 have a need and level 2 answers -1.
    if (level < 0 || level + 1 >= int64_t(rows.size()))
        return -1;
    return rows[size_t(level)].need;
}

void gain(const Content &c, Dict &record, std::string_view slot, int64_t material_level, bool success) {
    if (c.mastery_gain.empty() || slot.empty() || extras_slot(slot) < 0)
        return;
    // Material levels past the table use its last pair. The first number of a pair is paid for a
    // success, the second for a failure.
    const auto &pair =
        c.mastery_gain[size_t(std::clamp<int64_t>(material_level, 0, int64_t(c.mastery_gain.size()) - 1))];
    const int64_t amount = success ? pair.first : pair.second;
    if (amount <= 0)
        return;
    Dict &all = json::rec_mut(record, "mastery");
    const Dict &before = json::rec(all, slot);
    int64_t level = extras_counter(before, "level");
    int64_t points = extras_counter(before, "points") + amount;
    // Needs of 10 and 20 turn level 0 with 35 points into level 2 with 5. The `need > 0` test ends
    // the climb at the last row, where -1 would otherwise pass the points test; points keep adding
    // up there.
    for (int64_t need = mastery_need(c, slot, level); need > 0 && points >= need;
         need = mastery_need(c, slot, level)) {
        points -= need;
        ++level;
    }
    all[slot] = Dict{{"level", level}, {"points", points}};
}

familiars::MasteryBonus mastery_totals(const Content &c, const Dict &state) {
    familiars::MasteryBonus total;
    for (size_t s = 0; s < SLOTS.size(); ++s) {
        const auto &sums = c.mastery_sums[s];
        if (sums.empty())
            continue;
        // The sums are already cumulative, so one lookup covers all the levels climbed. A saved
        // level beyond the table counts as its last row.
        const int64_t level =
            std::clamp<int64_t>(mastery(state, SLOTS[s]).level, 0, int64_t(sums.size()) - 1);
        const familiars::MasteryBonus &b = sums[size_t(level)];
        total.equip_atk += b.equip_atk;
        total.equip_hp += b.equip_hp;
        total.attribute += b.attribute;
        total.familiar_atk += b.familiar_atk;
        total.player_atk += b.player_atk;
    }
    return total;
}

// The altar.

int64_t stars(const Dict &state) {
    std::map<std::string, int64_t, std::less<>> best;
    for (const auto &entry : json::rec(json::rec(state, KEY), "owned")) {
        const familiars::Copy copy = familiars::parse(entry.key());
        if (copy.id.empty())
            continue;
        // Copies of one kind compete and the number held is irrelevant: levels 2 and 5 of one kind
        // and level 3 of another make 8 stars.
        int64_t &level = best[copy.id];
        level = std::max(level, copy.level);
    }
    int64_t sum = 0;
    for (const auto &[id, level] : best)
        sum += std::max<int64_t>(0, level);
    return sum;
}

int64_t altar_level(const Content &c, const Dict &state) {
    // The loader refuses needs that fall from row to row, so the rows counted here are the first
    // ones of the table, and `altar_totals` can add them from row 0. Needs of 5, 10, 10 and 20
    // with 12 stars open three levels.
    const int64_t have = stars(state);
    return int64_t(std::count_if(c.altar.begin(), c.altar.end(),
                                 [&](const familiars::AltarRow &row) { return have >= row.need; }));
}

AltarTotals altar_totals(const Content &c, const Dict &state) {
    AltarTotals t;
    const int64_t open = altar_level(c, state);
    for (int64_t i = 0; i < open && i < int64_t(c.altar.size()); ++i) {
        t.skill += c.altar[size_t(i)].skill;
        t.soul += c.altar[size_t(i)].soul;
    }
    return t;
}

// The crypt.

familiars::CryptRow sanctuary_row(const Content &c, const Dict &state) {
    if (c.sanctuary.empty())
        return {};
    // Ranks up to 11 use row 0, rank 12 uses row 1, and ranks past the table stay on the last row.
    const int64_t rank = json::whole(json::rec(state, "promotion"), "rank");
    const int64_t last = int64_t(c.sanctuary.size()) - 1;
    return c.sanctuary[size_t(std::clamp<int64_t>(rank - 11, 0, last))];
}

std::string bonus_id(const Content &c, const Dict &state) {
    // The code packs a slot counted from 1 in its hundreds and a position counted from 0 in the
    // rest: 203 is position 3 of the second slot. The clamps keep other codes inside the table.
    const int64_t code = sanctuary_row(c, state).bonus_demon;
    const int64_t slot = std::clamp<int64_t>(code / 100, 1, 3);
    const int64_t position = std::clamp<int64_t>(code % 100, 0, 3);
    return c.slots[size_t(slot - 1)][size_t(position)];
}

Crypt sanctuary(const Dict &state) {
    const Dict &crypt = json::rec(json::rec(state, KEY), "sanctuary");
    return Crypt{json::text(crypt, "key"), extras_counter(crypt, "since")};
}

int64_t period(const Content &c, const Dict &state) {
    // At least one second, because the period is used as a divisor.
    return std::max<int64_t>(1, json::saturate_int64(sanctuary_row(c, state).minutes * 60.0));
}

int64_t harvest_amount(const Content &c, const Dict &state) {
    const Crypt crypt = sanctuary(state);
    // A placed key can outlive its last copy, so ownership is tested again here.
    if (crypt.key.empty() || json::whole(json::rec(json::rec(state, KEY), "owned"), crypt.key) < 1)
        return 0;
    const familiars::Copy copy = familiars::parse(crypt.key);
    double amount = sanctuary_row(c, state).orbs;
    if (!c.level_soul.empty())
        amount *= c.level_soul[size_t(std::clamp<int64_t>(copy.level, 0, int64_t(c.level_soul.size()) - 1))];
    // The stage factor is at least 1, so a hero without a cleared stage still earns. For 10 orbs,
    // a level factor of 2, stage 30, a 50 percent kind bonus and 20 percent from the altar, the
    // yield is 10 × 2 × 30 × 1.5 × 1.2 = 1080.
    amount *= std::max<double>(1.0, double(json::whole(state, "highest_stage")));
    if (copy.id == bonus_id(c, state))
        amount *= 1.0 + c.extras.sanctuary_bonus / 100.0;
    amount *= 1.0 + altar_totals(c, state).soul / 100.0;
    return json::saturate_int64(std::clamp(amount, 0.0, double(familiars::SOUL_CAP)));
}

int64_t harvests_ready(const Content &c, const Dict &state, double now) {
    const Crypt crypt = sanctuary(state);
    if (crypt.key.empty())
        return 0;
    // A clock that reads earlier than the saved start gives a negative count, which becomes 0
    // below.
    const double elapsed = std::floor(now) - double(crypt.since);
    const double periods = std::trunc(elapsed / double(period(c, state)));
    return periods > 0.0 ? int64_t(std::min(periods, double(HARVEST_CAP))) : 0;
}

Dict harvest(GameState &game) {
    const Content &c = familiars::doc(game);
    Dict record = familiars::view(game.state());
    const int64_t collected = extras_collect(c, game.state(), record, extras_now(game));
    // This also covers ready periods that yield nothing: the record with the moved start is
    // discarded, so those periods remain.
    if (collected <= 0)
        return game.result(false, "Nothing to harvest yet.");
    return extras_commit(game, std::move(record), Dict{{"soul", collected}});
}

Dict place(GameState &game, std::string_view k) {
    const Content &c = familiars::doc(game);
    const Dict &state = game.state();
    if (familiars::parse(k).level < c.extras.sanctuary_level)
        return game.result(false, fill("Level %d or higher.", {c.extras.sanctuary_level}));
    const int64_t owned = json::whole(json::rec(json::rec(state, KEY), "owned"), k);
    if (owned < 1 || !familiars::valid_key(c, k))
        return game.result(false, "Not owned.");
    const Crypt crypt = sanctuary(state);
    // Placing the same familiar again succeeds without a save and leaves its running period alone.
    if (crypt.key == k)
        return game.result(true, "");
    // Each slot wearing this key takes one copy, and the crypt needs another: one owned and worn
    // is refused, two owned with one worn is accepted.
    int64_t equipped = 0;
    const Dict &slots = json::rec(json::rec(state, KEY), "equipped");
    for (std::string_view slot : SLOTS)
        equipped += json::text(slots, slot) == k ? 1 : 0;
    if (owned - equipped <= 0)
        return game.result(false, "This wraithkin is in use.");

    // The clock is read once, so the collection and the new start agree. Collecting must come
    // before the crypt record is replaced, since the yield belongs to the old familiar.
    const int64_t now = extras_now(game);
    Dict record = familiars::view(state);
    const int64_t collected = extras_collect(c, state, record, now);
    int64_t start = now;
    if (!crypt.key.empty()) {
        // The running part of the current period carries over; whole periods past the cap are gone.
        const int64_t since = extras_counter(json::rec(record, "sanctuary"), "since");
        // At most one second short of a full period carries over: with a period of 600, a
        // remainder of 700 becomes 599, so the new familiar does not begin with a period ready.
        start = now - std::clamp<int64_t>(now - since, 0, period(c, state) - 1);
    }
    record["sanctuary"] = Dict{{"key", k}, {"since", std::max<int64_t>(0, start)}};
    return extras_commit(game, std::move(record), Dict{{"soul", collected}});
}

// Covens.

int64_t preset_count(const Content &c, const Dict &state) {
    // -1 stands for an empty collection, which opens no covens even if a threshold is 0.
    int64_t highest = -1;
    for (const auto &entry : json::rec(json::rec(state, KEY), "owned"))
        highest = std::max(highest, familiars::parse(entry.key()).level);
    if (highest < 0)
        return 0;
    if (highest >= c.extras.presets_max_level)
        return c.extras.presets_max;
    if (highest >= c.extras.presets_level)
        return c.extras.presets;
    return 0;
}

Dict save_preset(GameState &game, int64_t index) {
    const Content &c = familiars::doc(game);
    if (index < 0 || index >= preset_count(c, game.state()))
        return game.result(false, "Preset locked.");
    Dict record = familiars::view(game.state());
    List &presets = json::list_mut(record, "presets");
    // Gaps are filled with empty records: saving index 2 first leaves two empty covens before it,
    // which `load_preset` refuses.
    while (int64_t(presets.size()) <= index)
        presets.emplace_back(Dict{});
    presets[size_t(index)] = json::rec(record, "equipped");
    record["preset"] = index;
    return extras_commit(game, std::move(record));
}

Dict load_preset(GameState &game, int64_t index) {
    Dict record = familiars::view(game.state());
    const List &presets = json::list(record, "presets");
    if (index < 0 || index >= int64_t(presets.size()) || !presets[size_t(index)].is_object() ||
        presets[size_t(index)].get_object().empty())
        return game.result(false, "Empty preset.");
    const Dict entry = presets[size_t(index)].get_object();
    const Dict &owned = json::rec(record, "owned");
    // Saved covens are not updated when copies are combined away, so each key is checked for
    // ownership before the set replaces what is worn.
    for (const auto &slot : entry) {
        const std::string k =
            slot.value().is_string() ? std::string(slot.value().get_string()) : std::string();
        if (!k.empty() && json::whole(owned, k) < 1)
            return game.result(false, "A wraithkin of this coven is gone.");
    }
    record["equipped"] = entry;
    record["preset"] = index;
    return extras_commit(game, std::move(record));
}

// Stats.

void apply_to_stats(const Content &c, HeroStats &stats, const Dict &state) {
    const Value *v = state.if_contains(KEY);
    if (!v || !v->is_object())
        return;
    const familiars::MasteryBonus m = mastery_totals(c, state);
    // Both attack bonuses share one factor, so 10 and 5 percent give 1.15 rather than 1.155. The
    // upper bound keeps the result finite.
    stats.attack = std::clamp(stats.attack * (1.0 + (m.equip_atk + m.player_atk) / 100.0), 0.0, 1e300);
    stats.health = std::clamp(stats.health * (1.0 + m.equip_hp / 100.0), 0.0, 1e300);
    const std::string element = familiars::element(state);
    // The bonus goes to the element of the worn attribute familiar, so with that slot empty it is
    // lost.
    if (!element.empty() && m.attribute > 0.0)
        for (const auto &[name, member] : ELEMENT_FRACTIONS)
            if (name == element)
                stats.witness_affinity.*member += m.attribute / 100.0;
    // Assigned, not added, and stored as a fraction: 20 percent from mastery and 30 from the altar
    // make 0.5.
    stats.familiar_strike_bonus = (m.familiar_atk + altar_totals(c, state).skill) / 100.0;
}

} // namespace familiar_extras
