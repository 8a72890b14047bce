// Boss intros, boss behaviour and the terminal time limit.

#include "game/game_state.h"
#include "progression/catalogue_stage_drops.h"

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

// The first stages of the field are won quickly: the hero's hits count double there.
double GameState::opening_damage_factor() const {
    constexpr double OPENING_DAMAGE = 2.0;
    const bool field = combat.mode == FightMode::Field || combat.mode == FightMode::Boss;
    return field && combat.stage <= catalogue_stage_drops::OPENING_LAST_STAGE ? OPENING_DAMAGE : 1.0;
}

bool GameState::_boss_effect_context_valid(std::string_view boss_uid, int64_t context) const {
    if (context != combat_generation || combat.phase() != FightPhase::Fighting || !(combat.hero_hp > 0.0))
        return false;
    for (const Enemy &e : combat.enemies)
        if (e.uid == boss_uid)
            return e.alive();
    return false;
}
