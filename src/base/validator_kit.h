#pragma once
// Small readers shared by the saved-state validators of every feature module. A validator only reads
// the candidate and reports its first failed rule through the check as "<module or key>: <rule>".

#include "base/json.h"
#include "base/save_check.h"

#include <string>
#include <string_view>
#include <vector>

namespace validator_kit {

// A whole or real number (not a truth value), finite, within both bounds.
bool number_in(const Value *value, double minimum, double maximum);
// The same, and equal to its own floor.
bool whole_in(const Value *value, double minimum, double maximum);
// A number or absent.
inline bool absent_or_whole_in(const Dict &d, std::string_view key, double minimum, double maximum) {
    const Value *v = d.if_contains(key);
    return !v || whole_in(v, minimum, maximum);
}
inline bool is_flag(const Value *value) {
    return value && value->is_bool();
}
inline bool is_text(const Value *value) {
    return value && value->is_string();
}
inline bool is_record(const Value *value) {
    return value && value->is_object();
}
inline bool is_list(const Value *value) {
    return value && value->is_array();
}

// "<who>: <rule>" through the check; always false.
bool fail(SaveCheck &check, std::string_view who, std::string_view rule);

// The least check of a feature whose rules have not been built yet: true without the key, and a
// present value must be a record.
bool record_or_absent(const Dict &state, std::string_view key, SaveCheck &check);
// The same, then `rules(record)` judges a present record.
template <class Rules>
bool record_or_absent(const Dict &state, std::string_view key, SaveCheck &check, Rules &&rules) {
    const Value *v = state.if_contains(key);
    if (!v)
        return true;
    if (!v->is_object())
        return fail(check, key, "must be a record");
    return rules(v->get_object());
}

// The same for a feature configured from content: a present value cannot be judged while that
// content did not load, so it fails then.
bool configured_record_or_absent(const Dict &state, std::string_view key, bool content_loaded,
                                 SaveCheck &check);

// A one-time claim saved as {version: 1, claimed: bool}; anything else is refused with `key` alone.
bool claim_record_or_absent(const Dict &state, std::string_view key, SaveCheck &check);

// The start-up error of a feature whose content document is missing or not a record, else empty.
std::vector<std::string> unloaded_content(const Value *document, std::string_view feature,
                                          std::string_view name);

} // namespace validator_kit
