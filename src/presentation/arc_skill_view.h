#pragma once
// The arc skill layer: the arc skill drawn as a travelling impact image instead of the procedural
// arc, its repeated events ignored. Every other skill goes to the layer below.

#include "presentation/ordinary_enemy_view.h"

class ArcSkillView : public OrdinaryEnemyView {
public:
    void _start_up() override;
    void play_skill(const Dict &payload) override;
    void _draw_spell(const SpellEffect &spell, bool ground_pass) override;
};
