// Boss intros, boss behaviour and the terminal time limit.

#include "game/game_state.h"

namespace {
double positive(const Dict &d, std::string_view key, double def) {
    const double v = json::num(d, key, def);
    return v > 0.0 ? v : def;
}
} // namespace

double GameState::stage_boss_time_limit() {
    const FightMode mode = combat.mode;
    if (mode == FightMode::Trial)
        return positive(combat.trial, "seconds", 30.0);
    if (mode == FightMode::Dungeon)
        return positive(combat.dungeon, "seconds", 30.0);
    if (mode == FightMode::Advance)
        return positive(combat.advance, "seconds", 45.0);
    const double guardian = positive(_field_rules, "guardian_time_limit_seconds", 30.0);
    if ((mode == FightMode::Field || mode == FightMode::Boss) &&
        combat.terminal_kind == TerminalKind::RegionBoss)
        return positive(_field_rules, "region_boss_time_limit_seconds", guardian);
    return guardian;
}

bool GameState::boss_intro_active() const {
    return combat.encounter_phase() == EncounterPhase::BossIntro && combat.boss_intro.has_value();
}

// No boss challenge starts an intro yet.
void GameState::_boss_intro_tick(double /*dt*/) {}

// Boss patterns arrive with the boss rules; until then a boss stands like any enemy.
void GameState::_boss_tick(double /*dt*/) {}

// Until the death beat exists, a fallen hero loses the stage at once.
void GameState::_hero_fell() {
    _finish_stage(false, "", "hero_death");
}
