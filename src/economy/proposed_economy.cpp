/*
 * Answers the relic bonuses, all zero, and checks three parts of a saved state: the summon
 * milestones, the paid amounts of the field cycle and the draw ledger. The check stops at the
 * first failure, so the reason given is that of the earliest broken part.
 */
#include "economy/proposed_economy.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

// The ledger's shape arrives with the draw rules; a state without it reads as owning no relic.
void ProposedEconomy::ensure(Dict & /*state*/) const {}

// Every key is present with a real 0.0, so a reader finds eight numbers whatever the state holds.
Dict ProposedEconomy::relic_bonuses(const Dict & /*state*/) const {
    Dict d;
    for (const char *key : {"attack_percent", "health_percent", "crit_multiplier", "attack_speed_percent",
                            "hp_regen_ratio", "gold_ratio", "accuracy", "dodge"})
        d[key] = 0.0;
    return d;
}

namespace {

// The collection milestones ledger (`reference_summon_milestones`): version 1, a whole revision and
// eight flags for each category.
bool summon_milestones_valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    const Value *v = state.if_contains("reference_summon_milestones");
    if (!v)
        return true;
    const Dict *d = v->if_object();
    // The null test comes first because a value of another kind leaves no record to look into.
    if (!d || !whole_in(d->if_contains("version"), 1.0, 1.0) ||
        !whole_in(d->if_contains("revision"), 0.0, double(GameState::CURRENCY_CAP)))
        return fail(check, "reference_summon_milestones", "needs version 1 and a whole revision");
    for (const char *category : {"weapon", "accessory"}) {
        const Value *flags = d->if_contains(category);
        // A list of 7 or 9 flags fails as a missing one does; the entries must then be truth
        // values, so 0 or 1 is refused.
        if (!flags || !flags->is_array() || flags->get_array().size() != 8)
            return fail(check, "reference_summon_milestones", std::string(category) + " must hold 8 flags");
        for (const Value &flag : flags->get_array())
            if (!flag.is_bool())
                return fail(check, "reference_summon_milestones",
                            std::string(category) + " must hold 8 flags");
    }
    return true;
}

} // namespace

bool ProposedEconomy::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    if (!summon_milestones_valid(state, check))
        return false;
    // A field cycle that is missing or no record is passed over here; only the paid amounts of a
    // real record are judged.
    if (const Value *cycle = state.if_contains("field_cycle"); cycle && cycle->is_object()) {
        const Dict &c = cycle->get_object();
        if (!absent_or_whole_in(c, "xp_paid", 0.0, 1e15))
            return fail(check, "field_cycle", "xp_paid must be a whole number from 0 to 1e15");
        if (!absent_or_whole_in(c, "gold_paid", 0.0, GameState::GOLD_CAP))
            return fail(check, "field_cycle", "gold_paid must be a whole number from 0 to the gold cap");
    }
    return record_or_absent(state, "economy_balance_v2", check);
}
