#include "progression/skill_stones.h"

#include "base/validator_kit.h"
#include "progression/content_unlocks.h"

namespace skill_stones {

// No stone page can be worn yet.
double cooldown(const GameState & /*game*/, std::string_view /*id*/, double base) {
    return base;
}
double duration(const GameState & /*game*/, std::string_view /*id*/, double base) {
    return base;
}
int64_t strikes(const GameState & /*game*/, std::string_view /*id*/, int64_t base) {
    return base;
}

bool is_open(const GameState &game) {
    return content_unlocks::open(game, "skill_stone");
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace skill_stones
