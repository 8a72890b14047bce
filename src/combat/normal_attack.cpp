// Hero normal attacks and enemy strikes.

#include "game/game_state.h"
#include "progression/beasts.h"

#include <vector>

// No normal attack runs before the hero's swing exists, so there is nothing to cancel.
void GameState::_cancel_normal_action(std::string_view /*reason*/) {}

// The hero's swing arrives with the normal attack rules; until then the hero stands idle.
void GameState::_hero_tick(double /*dt*/) {}

// Enemies strike once their attack rules arrive; until then they stand.
void GameState::_enemy_tick(double /*dt*/) {}

// The dead are dropped at the end of the step; a broken field chest completes the field cycle
// instead of counting as a kill.
void GameState::_remove_dead() {
    List &enemies = json::list_mut(combat, "enemies");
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
    combat["enemies"] = std::move(living);
    const bool field = json::text(combat, "mode", "field") == "field";
    for (const Dict &enemy : dead) {
        if (field && json::flag(enemy, "field_chest")) {
            _commit_field_cycle(enemy);
            continue;
        }
        if (field)
            _record_field_kill(enemy);
        if (json::flag(enemy, "boss") || json::flag(enemy, "terminal") ||
            json::text(combat, "encounter_phase") == "terminal")
            combat["terminal_kills"] = json::whole(combat, "terminal_kills") + 1;
        Dict payload;
        payload["uid"] = json::text(enemy, "uid");
        payload["position"] = json::rec(enemy, "position");
        payload["is_hero"] = false;
        combat_event.emit("death", payload);
        beasts::on_trigger(*this, "kills");
    }
}
