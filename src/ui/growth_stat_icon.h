#pragma once
// A stat's glyph drawn with shapes, for stats that have no painted art yet: a sword, a heart, a
// shield, a target, a bolt or an upward arrow on a dark disc. The training page hands one to the
// growth visual layout (which puts the painted art in its place once it exists) and the mastery
// window shows one for a tree node without art. The glyph is designed in a 64 × 64 square and drawn
// at the size of the shorter side from the top-left corner.

#include "engine/control.h"

#include <string>
#include <string_view>

class GrowthStatIcon : public Control {
public:
    static constexpr float DESIGN = 64;
    static constexpr Color DISC = Color::bytes(0x24, 0x1f, 0x22);
    static constexpr Color RIM = Color::bytes(0x64, 0x53, 0x40);
    static constexpr Color GLYPH = Color::bytes(0xd2, 0xb5, 0x7c);

    explicit GrowthStatIcon(std::string kind = "level", std::string name = "GrowthStatIcon");

    // "attack", "health", "defense", "crit_chance", "crit_multiplier"; anything else is the arrow.
    const std::string &kind() const { return kind_; }
    void set_kind(std::string kind);

    // The glyph a kind draws.
    enum class Glyph { Sword, Heart, Shield, Target, Bolt, Arrow };
    static Glyph glyph_of(std::string_view kind);

protected:
    void draw(Canvas &canvas) override;
    void on_resized() override { queue_redraw(); }

private:
    std::string kind_;
};
