#include "progression/companions_v2.h"

#include "save/validator_kit.h"

#include <limits>

namespace companions_v2 {

bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    const Value *wallets = state.if_contains("wallets");
    if (wallets && wallets->is_object())
        for (std::string_view key : WALLETS)
            if (!absent_or_whole_in(wallets->get_object(), key, 0.0, std::numeric_limits<double>::max()))
                return fail(check, KEY,
                            "wallets." + std::string(key) + " must be a whole number of at least 0");
    return record_or_absent(state, KEY, check);
}

} // namespace companions_v2
