/*
 * Judges the saved companion data, the challenge ledger first and the record's shape second. The
 * save check reaches this through valid_saved, which passes along the runtime held by the game
 * state.
 */
#include "progression/oath_companions.h"

#include "base/validator_kit.h"
#include "game/game_state.h"
#include "progression/companion_challenge_contract.h"

bool OathCompanions::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    if (!companion_challenge_contract::valid_ledger(state))
        return fail(check, "oath_companions",
                    "the companion challenge ledger or materials break their rules");
    return record_or_absent(state, "oath_companions", check);
}

namespace oath_companions {

bool valid_saved(const Dict &state, SaveCheck &check) {
    // A check may carry no game; a null runtime is handed on then.
    return runtime_valid(check.game ? &check.game->oath_companions() : nullptr, SAVED.key, state, check);
}

} // namespace oath_companions
