#pragma once
// Boss knockback: one pattern of each boss throws the hero back along the lane when it hurts. While
// the hero flies, lands and runs back, this module owns the hero's position and holds the camera. Its
// state lives in the combat record; its rules are read once from "data/combat/boss_knockback_v1.json"
// (missing or malformed: no knockback).

#include "base/json.h"

#include <string>
#include <string_view>

class GameState;
struct Enemy;

namespace boss_knockback {
inline constexpr double HERO_SCREEN_X = 90.0;
inline constexpr double WALK_SPEED = 210.0;

// The boss's knockback pattern id; "" when it has none.
std::string pattern_for(const GameState &game, std::string_view boss_id);
// A knockback runs; it owns the hero unless it holds (the hero fights from where it stands).
bool active(const GameState &game);
bool owns_hero(const GameState &game);
// No knockback runs and the combat time allows another.
bool ready(const GameState &game);
// After a boss pattern resolved; `hp_before` is the hero's health plus shield before it.
void after_pattern(GameState &game, const Enemy &boss, const Dict &pattern, double hp_before);
// Throws the hero back.
void start(GameState &game, const Enemy *boss = nullptr);
// The knockback's step in place of the hero's; true while it owns the hero.
bool tick(GameState &game, double dt);
// The hero walked to `x` by other means; true while the knockback keeps the camera.
bool follow(GameState &game, double x);
void finish(GameState &game);
// {phase, t} of a running knockback for the battle view; {} without one.
Dict view_state(const GameState &game);
} // namespace boss_knockback
