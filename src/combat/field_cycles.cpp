// Field cycles: one pass through a stage's waves counted as kills, closed by the field chest.

#include "economy/stage_drop_reference.h"
#include "economy/stage_equipment_drops.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>

namespace {

// Enemies of one field cycle: every spawn of every wave.
int64_t cycle_target(const Dict &stage) {
    int64_t target = 0;
    for (const Value &w : json::list(stage, "waves"))
        if (w.is_object())
            for (const Value &s : json::list(w.get_object(), "spawns"))
                if (s.is_object())
                    target += std::clamp<int64_t>(json::whole(s.get_object(), "count"), 0, 100'000);
    return target;
}

} // namespace

void GameState::_ensure_field_cycle(int64_t number) {
    Dict cycle = json::rec(state, "field_cycle");
    if (cycle.empty() || json::whole(cycle, "stage", -1) != number) {
        // Changing stages drops the progress of the old one.
        cycle =
            Dict{{"version", 1}, {"stage", number}, {"cycle", 0}, {"kills", 0}, {"seen", List{}}, {"run", 0}};
    }
    if (!cycle["seen"].is_array())
        cycle["seen"] = List{};
    const int64_t target = cycle_target(*_combat_stage());
    const int64_t kills = std::clamp<int64_t>(json::whole(cycle, "kills"), 0, target);
    cycle["kills"] = kills;
    cycle["cycle"] = std::max<int64_t>(0, json::whole(cycle, "cycle"));
    cycle["run"] = json::whole(cycle, "run") + 1;
    state["field_cycle"] = std::move(cycle);
    combat.field_resume_skip = kills;
    combat.field_elapsed = 0.0;
    combat.field_sample_valid = kills == 0;
}

Dict GameState::field_cycle_snapshot() const {
    const Dict &cycle = json::rec(state, "field_cycle");
    const int64_t target = cycle_target(*_combat_stage());
    Dict snapshot;
    snapshot["kills"] = std::min(json::whole(cycle, "kills"), target);
    snapshot["target"] = target;
    snapshot["cycle"] = json::whole(cycle, "cycle");
    snapshot["mode"] = text_of(combat.mode);
    snapshot["authored_policy"] = true;
    return snapshot;
}

// Kills are counted and paid once the kill rewards arrive.
void GameState::_record_field_kill(const Enemy & /*enemy*/) {}

void GameState::_spawn_field_chest() {
    combat.enter(EncounterPhase::Chest);
    combat.wave_anchor = combat.hero_position.x;
    _spawn_queue.clear();
    const StageRecord stage = _combat_stage();
    const List &waves = json::list(*stage, "waves");
    static const Dict no_wave;
    const Dict &first_wave = waves.empty() || !waves[0].is_object() ? no_wave : waves[0].get_object();
    const List &spawns = json::list(first_wave, "spawns");
    const std::string id = spawns.empty() || !spawns[0].is_object()
                               ? std::string()
                               : json::text(spawns[0].get_object(), "enemy_id");
    const size_t before = combat.enemies.size();
    _spawn_enemy(id, false);
    if (combat.enemies.size() <= before)
        return;
    // A harmless enemy: it never strikes and breaks like any other.
    Enemy &chest = combat.enemies.back();
    const double health = json::num(_field_rules, "chest_health", 1.0);
    chest.field_chest = true;
    chest.id = "field_chest";
    chest.type = EnemyKind::FieldChest;
    chest.hp = health;
    chest.max_hp = health;
    chest.attack = 0.0;
    chest.defense = 0.0;
    chest.interval = 1'000'000.0;
    chest.attack_timer = 1'000'000.0;
    chest.resistances = Dict{};
}

// The chest's reward arrives with the kill rewards; the cycle closes with a full heal and the pause
// after which the stage starts again.
void GameState::_commit_field_cycle(const Enemy * /*chest*/) {
    combat.hero_hp = _hero_health_stat();
    combat.wave = 0;
    combat.field_clear_beat = FIELD_CLEAR_BEAT;
}

Dict GameState::stage_equipment_drop_preview(int64_t number, bool equipment_buff_active) const {
    if (!data)
        return {};
    const bool known = number >= 1 && number <= INT32_MAX && data->has_stage(int(number));
    Dict profile =
        stage_equipment_drops::profile(data->files(), known ? int(number) : -1, equipment_buff_active);
    if (!known)
        profile["stage"] = number;
    return profile;
}

Dict GameState::stage_drop_reference_metadata(int64_t number) const {
    if (!data)
        return {};
    const bool known = number >= 1 && number <= INT32_MAX && data->has_stage(int(number));
    Dict metadata = stage_drop_reference::metadata(
        data->files(), int(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX)), known);
    metadata["stage"] = number;
    return metadata;
}
