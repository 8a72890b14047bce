#include "save/validation.h"

#include "game/game_state.h"

#include <cmath>

bool _number_valid(const Value *value, double minimum, double maximum) {
    if (!value || !json::is_number(*value))
        return false;
    const double x = *json::number_of(*value);
    return std::isfinite(x) && x >= minimum && x <= maximum;
}

namespace {
bool whole_in(const Value *value, double minimum, double maximum) {
    return _number_valid(value, minimum, maximum) &&
           *json::number_of(*value) == std::floor(*json::number_of(*value));
}
} // namespace

bool _valid_wallets(const Dict &candidate, SaveCheck &check) {
    const Value *wallets = candidate.if_contains("wallets");
    if (!wallets)
        return true;
    if (!wallets->is_object())
        return _reject(check, "wallets must be a record");
    for (const auto &entry : wallets->get_object()) {
        if (!whole_in(&entry.value(), 0.0, double(GameState::CURRENCY_CAP)))
            return _reject(check, "wallets." + std::string(entry.key()) +
                                      " must be a whole number from 0 to 1000000000000");
    }
    return true;
}

bool _valid_state(Dict &candidate, SaveCheck &check) {
    // The stage horizon is extended on the main thread before a check runs (when a job is made or a
    // file is loaded), so the check itself only reads the content.
    if (!_valid_wallets(candidate, check))
        return false;
    return true;
}
