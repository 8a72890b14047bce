/*
 * Makes the view as a `ReedArcherBattleView` and passes ownership to the caller.
 */
#include "presentation/battle_view_leaf.h"

#include "presentation/reed_archer_battle_view.h"

std::unique_ptr<BattleView> make_leaf_battle_view() {
    return std::make_unique<ReedArcherBattleView>();
}
