#include "progression/bound_lanterns.h"
#include "base/validator_kit.h"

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
    return configured_record_or_absent(state, KEY, content_errors_.empty(), check);
}

void BoundLanterns::configure(const Value *document, std::string_view name) {
    content_errors_ = validator_kit::unloaded_content(document, "Bound lanterns", name);
}

double bound_lanterns::normal_gold_bonus(GameState & /*game*/, const Enemy & /*enemy*/, double /*base*/) {
    return 0.0;
}

double bound_lanterns::chest_xp_bonus(GameState & /*game*/, double /*base*/) {
    return 0.0;
}
