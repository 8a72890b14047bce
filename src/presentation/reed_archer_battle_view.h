#pragma once
// The leaf of the battle view chain: the one class the host and every side-mode frame make. It owns
// the presentation layers added over the chain and calls them, in the order they were added, after
// the chain's own handling of each cue and of each frame.

#include "presentation/battle_view_layer.h"
#include "presentation/mudjaw_view.h"

#include <memory>
#include <vector>

class ReedArcherBattleView : public MudjawView {
public:
    // Adds a layer after those already there; the view keeps it for its life.
    BattleViewLayer &add_layer(std::unique_ptr<BattleViewLayer> layer);
    size_t layer_count() const { return layers_.size(); }

    void show_hit(const HitEvent &hit) override;
    void show_miss(const MissEvent &miss) override;
    void play_skill(const SkillEvent &cast) override;
    void play_skill_proc(const SkillProcEvent &proc) override;
    void play_death(const DeathEvent &death) override;
    void note_normal_contact(const NormalAttackContactEvent &contact) override;
    void _frame(double delta) override;

private:
    std::vector<std::unique_ptr<BattleViewLayer>> layers_;
};
