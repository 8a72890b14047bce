#pragma once
// A presentation layer over the battle view: an object the leaf view owns and calls after the chain's
// own handling of each cue, in the order the layers were added. A new layer of the view is one more
// object, not one more class in the chain. Every hook does nothing unless the layer takes it.

class BattleView;
struct DeathEvent;
struct HitEvent;
struct MissEvent;
struct NormalAttackContactEvent;
struct SkillEvent;
struct SkillProcEvent;

class BattleViewLayer {
public:
    virtual ~BattleViewLayer() = default;

    // The cues, after the chain has shown them.
    virtual void hit(BattleView & /*view*/, const HitEvent & /*hit*/) {}
    virtual void miss(BattleView & /*view*/, const MissEvent & /*miss*/) {}
    virtual void skill(BattleView & /*view*/, const SkillEvent & /*cast*/) {}
    virtual void skill_proc(BattleView & /*view*/, const SkillProcEvent & /*proc*/) {}
    virtual void death(BattleView & /*view*/, const DeathEvent & /*death*/) {}
    virtual void normal_contact(BattleView & /*view*/, const NormalAttackContactEvent & /*contact*/) {}
    // The view's frame, after the chain's.
    virtual void frame(BattleView & /*view*/, double /*delta*/) {}
};
