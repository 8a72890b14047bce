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
    List &enemies = combat.enemies;
    // Most steps nobody dies: the list stands as it is.
    const auto falls = [](const Value &v) {
        return !v.is_object() || !(json::num(v.get_object(), "hp", 0.0) > 0.0);
    };
    if (std::none_of(enemies.begin(), enemies.end(), falls))
        return;
    List living;
    std::vector<Dict> dead;
    for (Value &v : enemies) {
        if (!v.is_object())
            continue;
        if (json::num(v.as_object(), "hp", 0.0) > 0.0)
            living.emplace_back(std::move(v));
        else
            dead.push_back(std::move(v.as_object()));
    }
    combat.enemies = std::move(living);
    const bool field = combat.mode == FightMode::Field;
    for (const Dict &enemy : dead) {
        if (field && json::flag(enemy, "field_chest")) {
            _commit_field_cycle(enemy);
            continue;
        }
        if (field)
            _record_field_kill(enemy);
        if (json::flag(enemy, "boss") || json::flag(enemy, "terminal") ||
            combat.encounter_phase() == EncounterPhase::Terminal)
            combat.terminal_kills += 1;
        Dict payload;
        payload["uid"] = json::text(enemy, "uid");
        payload["position"] = json::rec(enemy, "position");
        payload["is_hero"] = false;
        combat_event.emit("death", payload);
        beasts::on_trigger(*this, "kills");
    }
}
