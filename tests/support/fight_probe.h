/*
 * Passes each call straight to the matching member of the fight that `game.fight()` returns, with
 * the arguments unchanged and no step added before or after. The probe keeps no fight state of its
 * own, so a short-lived one made for a single call acts on the same fight as one kept for the
 * whole test.
 */
#pragma once
// The tests' way into the fight's own steps: a test drives one step (the hero's, the enemies', the
// boss's, a spawn, a debuff) or asks one private rule, where the whole tick would say too little.

#include "combat/enemy.h"
#include "combat/game_fight.h"
#include "game/game_state.h"

#include <optional>
#include <string>
#include <string_view>

class FightProbe {
public:
    explicit FightProbe(GameState &game) : game_(game) {}

    std::string _stage_start_refusal(int64_t number) { return game_.fight()._stage_start_refusal(number); }
    void _start_travel(double distance) { game_.fight()._start_travel(distance); }
    void _spawn_tick(double dt) { game_.fight()._spawn_tick(dt); }
    void _hero_tick(double dt) { game_.fight()._hero_tick(dt); }
    void _advance_normal_action(double dt) { game_.fight()._advance_normal_action(dt); }
    void _enemy_tick(double dt) { game_.fight()._enemy_tick(dt); }
    void _remove_dead() { game_.fight()._remove_dead(); }
    void _apply_hero_debuff(std::string_view id, double dps, double duration) {
        game_.fight()._apply_hero_debuff(id, dps, duration);
    }
    void _tick_debuffs(double dt) { game_.fight()._tick_debuffs(dt); }
    double _boss_engage_x(const Enemy &boss) { return game_.fight()._boss_engage_x(boss); }
    // Leaving `context` out hands the fight an empty optional, which is distinct from passing 0.
    void _resolve_boss_effect(std::string_view boss_uid, const Dict &effect,
                              std::optional<int64_t> context = std::nullopt) {
        game_.fight()._resolve_boss_effect(boss_uid, effect, context);
    }
    double _boss_recovery(const Enemy &boss, const Dict &pattern) {
        return game_.fight()._boss_recovery(boss, pattern);
    }
    // Takes a plain number, so unlike `_resolve_boss_effect` it cannot be asked about an absent
    // context.
    bool _boss_effect_context_valid(std::string_view boss_uid, int64_t context) {
        return game_.fight()._boss_effect_context_valid(boss_uid, context);
    }
    void _boss_tick(double dt) { game_.fight()._boss_tick(dt); }
    void _hero_fell() { game_.fight()._hero_fell(); }
    void _record_field_kill(const Enemy &enemy) { game_.fight()._record_field_kill(enemy); }
    void _spawn_field_chest() { game_.fight()._spawn_field_chest(); }

private:
    // Borrowed, not owned: the game must outlive the probe. The fight is fetched from it anew on
    // each call rather than kept here.
    GameState &game_;
};
