#pragma once
// Oath companions: the companion bound by oath and its rank. The game state makes one runtime with no
// arguments and keeps it for its life; the feature's rules grow it.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

class OathCompanions {
public:
    // First, even without the sub-state, the companion challenge ledger and materials
    // (src/progression/companion_challenge_contract.h); then true without `oath_companions`, and a
    // present one must be a record.
    bool valid(const Dict &state, SaveCheck &check) const;
};

namespace oath_companions {
// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{"oath_companions", valid_saved};
} // namespace oath_companions
