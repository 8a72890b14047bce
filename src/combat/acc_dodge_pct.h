#pragma once
// Hit and dodge chance texts. Accuracy and dodge are flat ratings whose worth depends on the enemies
// faced, so feature screens follow every accuracy or dodge line with the chance it buys against an
// ordinary enemy of the stage the player is facing: "Dodge +40" then " (+2.1%)". The stage selection
// reads `hit_at` and `dodge_at` for a chosen stage, the character page `reference_stage`. The chance
// formulas are the fight's own (GameState's stage evasion, stage accuracy, miss and dodge chance).
//
// The figures are the player's: the main screen holds a `Binding` to its own game, and previews,
// arena snapshots and trial sandboxes never take its place. The handle is weak: once the game is
// gone the texts are empty and the reference stage is 1.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class GameState;

namespace acc_dodge_pct {

// Main thread only, like the screens that read it.
class Binding {
public:
    void bind(std::weak_ptr<GameState> game);
    // The bound game, or null when none is bound or it is gone.
    std::shared_ptr<GameState> game() const;

private:
    std::weak_ptr<GameState> game_;
};

enum class Kind { None, Accuracy, Dodge };
// "accuracy" and "acc", "dodge" and "evasion"; any other name has no kind.
Kind kind_of(std::string_view stat);

// The larger of 1 and the saved best stage (the fight's stage, default 1, when the save has none);
// 1 without a game.
int64_t reference_stage(const GameState *g);
int64_t reference_stage(const Binding &b);

// Chances from 0 to 1 against the enemies of `stage`.
double hit_at(double accuracy, int64_t stage, bool boss = false, bool elite = false);
double dodge_at(double dodge, int64_t stage, bool boss = false);
// Against an ordinary enemy (no boss, no elite); 0 for `Kind::None`.
double chance(Kind kind, double rating, int64_t stage);

// What `flat` points of `stat` are worth to the hero of `g` at its reference stage. `in_total` is how
// much of `flat` the hero's total already holds: negative (the default) for an owned bonus (all of
// it), 0 for one not owned, the owned part when a new value replaces an owned one. 0 for a stat of no
// kind or without a game.
double gain(std::string_view stat, double flat, double in_total, GameState *g);
double gain(const Binding &b, std::string_view stat, double flat, double in_total = -1.0);

// A chance difference as a signed percent: "+0%", "+<0.01%", "-0.3%", "+1.25%", "+5%".
std::string pct_text(double p);

// " (+3.01%)" with a leading blank; empty for a stat of no kind or without a game.
std::string suffix(std::string_view stat, double flat, double in_total, GameState *g);
std::string suffix(const Binding &b, std::string_view stat, double flat, double in_total = -1.0);

} // namespace acc_dodge_pct
