#include "progression/bound_lanterns.h"
#include "save/validator_kit.h"

// No spirit is bound before the spirit rules arrive.
Dict BoundLanterns::fingerprint(const Dict & /*state*/) const {
    return {};
}

double BoundLanterns::health_bonus(const Dict & /*state*/) const {
    return 0.0;
}

namespace {
constexpr std::string_view KEY = "bound_lanterns";
}

bool BoundLanterns::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    const Value *v = state.if_contains(KEY);
    if (!v)
        return true;
    // A sub-state cannot be judged against content that did not load.
    if (!content_errors_.empty())
        return fail(check, KEY, "its content did not load");
    return record_or_absent(state, KEY, check);
}

void BoundLanterns::configure(const Value *document, std::string_view name) {
    content_errors_.clear();
    if (!document || !document->is_object())
        content_errors_.push_back("Bound lanterns content could not be loaded: " + std::string(name));
}
