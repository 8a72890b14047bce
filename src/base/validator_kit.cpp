/*
 * Tests numbers and records inside parsed JSON and turns a broken rule into one refusal text
 * handed to the save check. The whole-number test builds on the range test, and the record checks
 * share one path on which an absent key passes.
 */
#include "base/validator_kit.h"

#include <cmath>

namespace validator_kit {

bool number_in(const Value *value, double minimum, double maximum) {
    if (!value || !json::is_number(*value))
        return false;
    // The test above has to come first, because the result of number_of is dereferenced here
    // without a look.
    const double x = *json::number_of(*value);
    return std::isfinite(x) && x >= minimum && x <= maximum;
}

bool whole_in(const Value *value, double minimum, double maximum) {
    return number_in(value, minimum, maximum) &&
           *json::number_of(*value) == std::floor(*json::number_of(*value));
}

bool fail(SaveCheck &check, std::string_view who, std::string_view rule) {
    std::string reason(who);
    reason += ": ";
    reason += rule;
    return save::_reject(check, reason);
}

bool record_or_absent(const Dict &state, std::string_view key, SaveCheck &check) {
    return record_or_absent(state, key, check, [](const Dict &) { return true; });
}

bool configured_record_or_absent(const Dict &state, std::string_view key, bool content_loaded,
                                 SaveCheck &check) {
    if (state.if_contains(key) && !content_loaded)
        return fail(check, key, "its content did not load");
    return record_or_absent(state, key, check);
}

bool claim_record_or_absent(const Dict &state, std::string_view key, SaveCheck &check) {
    const Value *v = state.if_contains(key);
    if (!v)
        return true;
    const Dict *d = v->if_object();
    // Missing fields need no test of their own: if_contains then gives null, which both whole_in
    // and is_flag refuse. Equal bounds make 1 the single accepted version.
    if (!d || !whole_in(d->if_contains("version"), 1.0, 1.0) || !is_flag(d->if_contains("claimed")))
        return save::_reject(check, key);
    return true;
}

std::vector<std::string> unloaded_content(const Value *document, std::string_view feature,
                                          std::string_view name) {
    if (document && document->is_object())
        return {};
    return {std::string(feature) + " content could not be loaded: " + std::string(name)};
}

} // namespace validator_kit
