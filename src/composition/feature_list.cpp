// The save's lists, flattened from the one feature list (composition/feature_list.h).

#include "composition/feature_list.h"

namespace {

using feature_list::FEATURES;

// Counted first because an array's size must be a constant.
constexpr size_t SAVED_COUNT = [] {
    size_t n = 0;
    for (const Feature *f : FEATURES)
        n += f->saved.key.empty() ? 0 : 1;
    return n;
}();

// Uses the same key test as SAVED_COUNT, so n ends at the array's size; if the tests differed, an
// entry would stay blank or a write would run past the end.
constexpr std::array<SavedFeature, SAVED_COUNT> SAVED = [] {
    std::array<SavedFeature, SAVED_COUNT> out{};
    size_t n = 0;
    for (const Feature *f : FEATURES)
        if (!f->saved.key.empty())
            out[n++] = f->saved;
    return out;
}();

constexpr FeatureList LIST{
    FEATURES,
    SAVED,
    feature_list::MIGRATIONS.hooks,
    feature_list::READ_REPAIRS.hooks,
    feature_list::LOAD_STEPS.hooks,
    feature_list::LOAD_RESETS.hooks,
};

} // namespace

const FeatureList &shipped_features() {
    return LIST;
}
