#include "progression/promotion.h"

#include <algorithm>

namespace promotion {

// The rank table arrives with the promotion screens; until then no rank caps the saved one.
int64_t rank(const Dict &state) {
    return std::max<int64_t>(0, json::whole(json::rec(state, KEY), "rank", 0));
}

// No promotion trial can be started yet.
void before_remove(GameState & /*game*/) {}
void after_remove(GameState & /*game*/) {}

} // namespace promotion
