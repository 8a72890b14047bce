#pragma once
// The combo hero layer of the battle view chain, over the sprite-atlas view: where the hero's native
// run and attack frames, the melee trail and the contact flashes go. Every operation it overrides
// calls down to the atlas view.

#include "presentation/atlas_battle_view.h"

class ComboHeroView : public AtlasBattleView {
public:
    void _start_up() override;
    void _frame(double delta) override;
    void show_hit(const Dict &payload) override;
    void draw(Canvas &canvas) override;
    void _draw_hero(Vec2 position, const SnapshotHero &hero) override;
    void _draw_weapon(Vec2 position, const std::string &kind, bool attacking) override;
    Vec2 _skill_weapon_position(Vec2 position) const override;
};
