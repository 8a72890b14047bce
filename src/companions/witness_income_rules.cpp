/*
 * Works out the extra splinters of a field payout in ten-thousandths and carries the remainder in
 * the saved record, so that small bonuses add up over several payouts. `bonus` first passes a row
 * of gates, then marks the enemy or chest as paid on a copy of `income`, and writes the copy back
 * only when nothing refused. The marks belong to one stage, run and cycle. The validators hold a
 * saved record to the bounds that `bonus` keeps while writing.
 */
#include "companions/witness_income_rules.h"

#include "base/format.h"
#include "combat/combat_state.h"
#include "companions/witness_support.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace witness_income_rules {

namespace {

bool text_within(const Value *v, size_t most) {
    return v && v->is_string() && v->get_string().size() <= most;
}

bool normal_valid(const Value *v) {
    if (!v || !v->is_object())
        return false;
    const Dict &normal = v->get_object();
    if (!text_within(normal.if_contains("context"), CONTEXT_MAX))
        return false;
    const Value *seen = normal.if_contains("seen");
    if (!seen || !seen->is_object() || seen->get_object().size() > SEEN_MAX)
        return false;
    // A mark has to be `true`. `bonus` writes no other value and tests only whether the key is
    // there, so an entry of `false` would still count as paid.
    return std::all_of(seen->get_object().begin(), seen->get_object().end(), [](const auto &kv) {
        return kv.key().size() <= UID_MAX && kv.value().is_bool() && kv.value().get_bool();
    });
}

// The field-cycle kill token a counted kill leaves in `seen` of the saved field cycle.
bool kill_counted(const Dict &cycle, int64_t run, std::string_view uid) {
    // Run 7 and uid "e12" give the token "7:e12".
    const std::string token = fill("%d:%s", {run, uid});
    const List &seen = json::list(cycle, "seen");
    return std::any_of(seen.begin(), seen.end(),
                       [&](const Value &v) { return v.is_string() && v.get_string() == token; });
}

} // namespace

bool integer(const Value *value, double low, double high) {
    const std::optional<double> n = json::finite_of(value);
    return n && *n == std::floor(*n) && *n >= low && *n <= high;
}

Dict empty() {
    return Dict{
        {"version", 1}, {"carry_bps", 0}, {"chest", ""}, {"normal", Dict{{"context", ""}, {"seen", Dict{}}}}};
}

bool valid(const Dict &saved) {
    const Value *v = saved.if_contains("income");
    // A record without `income` is accepted, but one that has it must also hold the chest text and
    // the normal record: leaving either out fails.
    if (!v)
        return true;
    if (!v->is_object())
        return false;
    const Dict &income = v->get_object();
    return integer(income.if_contains("version"), 1, 1) &&
           integer(income.if_contains("carry_bps"), 0, double(CARRY_MAX)) &&
           text_within(income.if_contains("chest"), CONTEXT_MAX) &&
           normal_valid(income.if_contains("normal"));
}

int64_t bonus(GameState &game, std::string_view source, double base, double rate, const Enemy *enemy) {
    const double cap = double(witness_support::CAP);
    // Written as a negated `>=` so that a NaN base is refused as well; `base < 0.0` would let it
    // through.
    if (!(base >= 0.0) || base > cap || !std::isfinite(rate) || !(rate > 0.0) || rate > RATE_MAX)
        return 0;
    const CombatState &fight = game.combat();
    if (!game.is_in_combat() || fight.hero_hp <= 0.0 || fight.mode != FightMode::Field)
        return 0;
    const Value *held = game.state().view().if_contains(witness_support::KEY);
    if (!held || !held->is_object() || !valid(held->get_object()))
        return 0;
    const Value *cycle_value = game.state().view().if_contains("field_cycle");
    if (!cycle_value || !cycle_value->is_object())
        return 0;
    const Dict &cycle = cycle_value->get_object();
    const int64_t stage = json::whole(cycle, "stage"), run = json::whole(cycle, "run");
    const int64_t cycle_no = json::whole(cycle, "cycle");
    // Names one field cycle: stage 3, run 7 and cycle 2 give "3:7:2". Both kinds of payout compare
    // it with the stored text to tell a new cycle from one already paid.
    const std::string context = fill("%d:%d:%d", {stage, run, cycle_no});

    const Value *stored = held->get_object().if_contains("income");
    // A copy, so a refusal further down leaves the saved record as it was, even after the marks
    // have been reset here.
    Dict income = stored ? stored->get_object() : empty();
    if (source == "normal") {
        // The enemy must be dead, ordinary and from this very cycle, and its kill must already
        // stand in the cycle's `seen`. The bonus therefore has to be asked for after the kill is
        // counted; asked before, it gives 0.
        if (!enemy || enemy->hp > 0.0 || enemy->boss || enemy->is_field_chest() ||
            enemy->field_stage != std::optional<int64_t>(stage) ||
            enemy->field_run != std::optional<int64_t>(run) ||
            enemy->field_cycle != std::optional<int64_t>(cycle_no) || !kill_counted(cycle, run, enemy->uid))
            return 0;
        Dict &normal = json::rec_mut(income, "normal");
        // A new cycle drops the old marks, so `SEEN_MAX` limits the enemies paid in one cycle and
        // not over the whole save.
        if (json::text(normal, "context") != context)
            normal = Dict{{"context", context}, {"seen", Dict{}}};
        Dict &seen = json::rec_mut(normal, "seen");
        // A full or over-long mark would break the record's own bounds: such a kill earns nothing.
        if (seen.contains(enemy->uid) || seen.size() >= SEEN_MAX || enemy->uid.size() > UID_MAX)
            return 0;
        seen[enemy->uid] = true;
    } else if (source == "chest") {
        const Dict snapshot = game.field_cycle_snapshot();
        const int64_t target = json::whole(snapshot, "target");
        // The stored context allows one chest payout per cycle, and only in the chest phase with
        // the kill target reached.
        if (target <= 0 || json::whole(snapshot, "kills") < target ||
            fight.encounter_phase() != EncounterPhase::Chest || json::text(income, "chest") == context)
            return 0;
        income["chest"] = context;
    } else {
        return 0;
    }

    // With base 30, rate 0.05 and a carry of 2000, `per` is 500 and `units` is 2000 + 15000 =
    // 17000. That earns 1 splinter and leaves a carry of 7000.
    const double per = std::round(rate * 10000.0); // std::round takes halves away from zero
    const double units = double(json::whole(income, "carry_bps")) + base * per;
    const double earned = std::floor(units / 10000.0);
    income["carry_bps"] = int64_t(units - earned * 10000.0);
    // Written even when `earned` is 0, because the mark and the new carry have to be kept for the
    // next payout.
    game.state().rec_mut(witness_support::KEY)["income"] = std::move(income);

    const double balance = double(json::whole(json::rec(game.state(), EquipmentCollection::KEY), "cubes"));
    // The base is set aside first, as it goes into the same balance. If the cap were 1000, a
    // balance of 900 and a base of 80 would leave room for 20.
    const double room = std::max(0.0, cap - balance - base);
    return int64_t(std::clamp(earned, 0.0, room));
}

} // namespace witness_income_rules
