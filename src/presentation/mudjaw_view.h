#pragma once
// The mudjaw layer of the battle view chain. It adds nothing yet and calls down for every operation
// it takes part in.

#include "presentation/two_hand_view.h"

class MudjawView : public TwoHandView {
public:
    void _start_up() override;
    void set_snapshot(BattleSnapshot snapshot) override;
    void show_hit(const HitEvent &hit) override;
    void _frame(double delta) override;
    void _draw_enemy(Vec2 position, const SnapshotEnemy &enemy) override;
    void draw(Canvas &canvas) override;
};
