#pragma once
// The battle view: draws the fight from the snapshots the battle page sends it. So far a plain
// stand-in: the backdrop, the lane, the hero and each living enemy as blocks with health bars.

#include "base/json.h"
#include "engine/control.h"

class BattleView : public Control {
public:
    static constexpr Color SKY = Color::bytes(0x2a, 0x22, 0x30);
    static constexpr Color GROUND = Color::bytes(0x3a, 0x2e, 0x24);
    static constexpr Color HERO = Color::bytes(0xec, 0xb8, 0x5e);
    static constexpr Color ENEMY = Color::bytes(0xe2, 0x67, 0x4f);
    static constexpr Color HEALTH = Color::bytes(0x8f, 0xd1, 0x6f);

    BattleView();

    // A snapshot: {hero_position, hero_hp, hero_max_hp, enemies: [{position, hp, max_hp, boss}],
    // elapsed}, or a display record ({fill_viewport, environment_only}).
    void receive(const Dict &snapshot);
    const Dict &snapshot() const { return snapshot_; }
    int snapshots() const { return snapshots_; }
    // Redraws per second the view keeps while something covers it (0: not covered).
    int covered_hz = 0;
    // Where the fight is drawn, in the view's own units (the battle page's arena).
    void set_arena(const Rect2 &rect);
    const Rect2 &arena() const { return arena_; }

protected:
    void draw(Canvas &canvas) override;

private:
    Dict snapshot_;
    Rect2 arena_;
    int snapshots_ = 0;
};
