#include "progression/seal_mantles.h"
#include "save/validator_kit.h"

// No mantle is owned before the mantle rules arrive.
void SealMantles::apply_to_stats(Dict &stats, const Dict & /*state*/) const {
    Dict bonus;
    bonus["attack_percent"] = 0.0;
    bonus["health_percent"] = 0.0;
    stats["seal_mantle_bonus"] = std::move(bonus);
}

Dict SealMantles::fingerprint(const Dict & /*state*/) const {
    return {};
}

namespace {
constexpr std::string_view KEY = "seal_mantles";
}

bool SealMantles::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    const Value *v = state.if_contains(KEY);
    if (!v)
        return true;
    // A sub-state cannot be judged against content that did not load.
    if (!content_errors_.empty())
        return fail(check, KEY, "its content did not load");
    return record_or_absent(state, KEY, check);
}

void SealMantles::configure(const Value *document, std::string_view name) {
    content_errors_.clear();
    if (!document || !document->is_object())
        content_errors_.push_back("Seal mantles content could not be loaded: " + std::string(name));
}
