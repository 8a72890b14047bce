/*
 * Answers questions about the diary from its saved record through one shared view, writing nothing
 * and falling back to defaults.
 */
#include "progression/novice_diary.h"

#include "base/validator_kit.h"

#include <algorithm>

namespace novice_diary {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

const Dict &view(const Dict &state) {
    return json::rec(state, KEY);
}

std::string tier(const Dict &state) {
    return json::text(view(state), "tier", "novice");
}

bool finished(const Dict & /*state*/) {
    return false;
}

int64_t score(const Dict &state) {
    // A negative saved score reads as 0.
    return std::max<int64_t>(0, json::whole(view(state), "score", 0));
}

} // namespace novice_diary
