// Hero normal attacks and enemy strikes.

#include "game/game_state.h"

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
    p["position"] = json::rec(combat, "hero_position");
    return p;
}

void GameState::_cancel_normal_action(std::string_view reason) {
    Value *running = combat.if_contains("normal_action");
    if (!running || !running->is_object() || running->get_object().empty())
        return;
    const Dict action = std::move(running->get_object());
    combat["normal_action"] = Dict{};
    const bool contact_fired = json::flag(action, "contact_fired");
    // A swing lost to its target may start again at once; every other cancel keeps the cooldown.
    if (reason == "target_invalid" && !contact_fired)
        combat["attack_timer"] = 0.0;
    Dict payload = _normal_action_payload(action);
    payload["reason"] = std::string(reason);
    payload["contact_fired"] = contact_fired;
    combat_event.emit("normal_attack_cancel", payload);
}
