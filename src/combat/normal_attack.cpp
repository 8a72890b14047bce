// Hero normal attacks and enemy strikes.

#include "game/game_state.h"
#include "progression/beasts.h"

#include <algorithm>
#include <utility>
#include <vector>

Dict GameState::_normal_action_payload(const Dict &action) const {
    Dict p;
    p["normal_action_uid"] = json::text(action, "normal_action_uid", json::text(action, "uid"));
    p["target_uid"] = json::text(action, "target_uid");
    p["combo_index"] = json::whole(action, "combo_index");
    const std::string weapon = json::text(action, "weapon_type");
    p["weapon_type"] = json::text(action, "contact_weapon_type", weapon);
    p["started_weapon_type"] = weapon;
    p["contact_weapon_owner"] = json::text(action, "contact_weapon_owner");
    p["duration"] = json::num(action, "duration");
    p["contact_ratio"] = json::num(action, "contact_ratio");
    p["position"] = to_json(combat.hero_position);
    return p;
}

void GameState::_cancel_normal_action(std::string_view reason) {
    if (combat.normal_action.empty())
        return;
    const Dict action = std::exchange(combat.normal_action, Dict{});
    const bool contact_fired = json::flag(action, "contact_fired");
    // A swing lost to its target may start again at once; every other cancel keeps the cooldown.
    if (reason == "target_invalid" && !contact_fired)
        combat.attack_timer = 0.0;
    Dict payload = _normal_action_payload(action);
    payload["reason"] = std::string(reason);
    payload["contact_fired"] = contact_fired;
    combat_event.emit("normal_attack_cancel", payload);
}

// The hero's swing arrives with the normal attack rules; until then the hero stands idle.
void GameState::_hero_tick(double /*dt*/) {}

// Enemies strike once their attack rules arrive; until then they stand.
void GameState::_enemy_tick(double /*dt*/) {}

// The dead are dropped at the end of the step; a broken field chest completes the field cycle
// instead of counting as a kill.
void GameState::_remove_dead() {
    std::vector<Enemy> &enemies = combat.enemies;
    // Most steps nobody dies: the list stands as it is.
    const auto falls = [](const Enemy &e) { return !e.alive(); };
    if (std::none_of(enemies.begin(), enemies.end(), falls))
        return;
    std::vector<Enemy> dead;
    auto keep =
        std::stable_partition(enemies.begin(), enemies.end(), [](const Enemy &e) { return e.alive(); });
    dead.assign(std::make_move_iterator(keep), std::make_move_iterator(enemies.end()));
    enemies.erase(keep, enemies.end());
    const bool field = combat.mode == FightMode::Field;
    for (const Enemy &enemy : dead) {
        if (field && enemy.is_field_chest()) {
            _commit_field_cycle(&enemy);
            continue;
        }
        if (field)
            _record_field_kill(enemy);
        if (enemy.boss || enemy.terminal || combat.encounter_phase() == EncounterPhase::Terminal)
            combat.terminal_kills += 1;
        Dict payload;
        payload["uid"] = enemy.uid;
        payload["position"] = to_json(enemy.position);
        payload["is_hero"] = false;
        combat_event.emit("death", payload);
        beasts::on_trigger(*this, "kills");
    }
}
