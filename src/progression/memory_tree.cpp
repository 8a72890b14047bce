#include "progression/memory_tree.h"
#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "game/game_state.h"

// No node is bought yet: the ember multiplier stays at 1.
void memory_tree::apply_to_stats(HeroStats &stats, const Dict & /*state*/, bool /*dungeon*/) {
    stats.memory_ember = 1.0;
    stats.memory_tree = Dict{};
}

namespace memory_tree {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace memory_tree

namespace memory_tree {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_to_stats(stats, game.state(), game.combat().mode == FightMode::Dungeon);
}

} // namespace memory_tree
