/*
 * Small tests on JSON values: the number tests only answer yes or no, while the others record the
 * failed rule through `_reject`.
 */
#include "save/validator_kit.h"

#include <cmath>

namespace validator_kit {

bool number_in(const Value *value, double minimum, double maximum) {
    if (!value || !json::is_number(*value))
        return false;
    const double x = *json::number_of(*value);
    return std::isfinite(x) && x >= minimum && x <= maximum;
}

bool whole_in(const Value *value, double minimum, double maximum) {
    // The range test runs first, so the dereferences below it only see a number: 3.0 passes, 3.5
    // fails.
    return number_in(value, minimum, maximum) &&
           *json::number_of(*value) == std::floor(*json::number_of(*value));
}

bool fail(SaveCheck &check, std::string_view who, std::string_view rule) {
    std::string reason(who);
    reason += ": ";
    reason += rule;
    return _reject(check, reason);
}

bool record_or_absent(const Dict &state, std::string_view key, SaveCheck &check) {
    // A missing key passes; a present value that is no object is refused under the key's name.
    const Value *v = state.if_contains(key);
    if (v && !v->is_object())
        return fail(check, key, "must be a record");
    return true;
}

} // namespace validator_kit
