#pragma once
// The most derived battle view: the one class every screen that shows a fight makes, named here
// only, so a new layer of the view moves this one line.

#include <memory>

class BattleView;

std::unique_ptr<BattleView> make_leaf_battle_view();
