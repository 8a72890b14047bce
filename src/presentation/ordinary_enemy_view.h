#pragma once
// The ordinary enemy layer: ordinary enemies stand in their idle pose and flinch when struck; they
// never play their attack, cast or walk clips. Bosses, terminal encounters and field chests go to
// the layer below unchanged.

#include "presentation/combo_hero_view.h"

#include <map>
#include <string>

class OrdinaryEnemyView : public ComboHeroView {
public:
    // Records kept by uid before the map is emptied whole.
    static constexpr size_t WITNESS_MAX = 64;

    static bool suppresses_attack_clip(const Enemy &enemy);
    void _draw_enemy(Vec2 position, const SnapshotEnemy &enemy) override;

    // The latest draw's record and the records by uid, for outside inspection only.
    const Dict &ordinary_visual_witness() const { return _ordinary_witness; }
    const std::map<std::string, Dict, std::less<>> &ordinary_visual_witnesses() const {
        return _ordinary_witnesses;
    }

private:
    void _witness(Vec2 position, const SnapshotEnemy &entry);
    Dict _ordinary_witness;
    std::map<std::string, Dict, std::less<>> _ordinary_witnesses;
};
