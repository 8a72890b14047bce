/*
 * Hands the layer below a changed copy of an ordinary enemy, with its action set to Idle and any
 * forced attack out of the way, after recording the action it really had.
 */
#include "presentation/ordinary_enemy_view.h"

#include "combat/point.h"

bool OrdinaryEnemyView::suppresses_attack_clip(const Enemy &enemy) {
    // An unset field_chest counts as not a chest.
    return !enemy.boss && !enemy.terminal && !enemy.field_chest.value_or(false);
}

void OrdinaryEnemyView::_witness(Vec2 position, const SnapshotEnemy &entry) {
    const Enemy &e = entry.enemy;
    const std::string key = _enemy_key(entry);
    std::string visual = _hurt_timers.contains(key) || e.stagger > 0.0 ? "hurt" : "idle";
    // Death is tested last so that it wins over a flinch.
    if (e.hp <= 0.0 || _dead_uids.contains(e.uid))
        visual = "death_or_removed";
    _ordinary_witness = Dict{{"uid", e.uid},
                             {"core_action", text_of(e.action)},
                             {"visual_action", visual},
                             {"world_position", to_json(e.position)},
                             {"render_position", List{position.x, position.y}}};
    // Only a new uid can empty the full map; one already held is just overwritten.
    if (!_ordinary_witnesses.contains(e.uid) && _ordinary_witnesses.size() >= WITNESS_MAX)
        _ordinary_witnesses.clear();
    _ordinary_witnesses[e.uid] = _ordinary_witness;
}

void OrdinaryEnemyView::_draw_enemy(Vec2 position, const SnapshotEnemy &enemy) {
    if (!suppresses_attack_clip(enemy.enemy)) {
        ComboHeroView::_draw_enemy(position, enemy);
        return;
    }
    _witness(position, enemy);
    // The forced attack is set aside for the draw and put back as it was, so its clock keeps
    // running for whatever reads it after.
    const std::string key = _enemy_key(enemy);
    std::optional<ForcedAction> kept;
    if (auto it = _forced_enemy_actions.find(key); it != _forced_enemy_actions.end()) {
        kept = it->second;
        _forced_enemy_actions.erase(it);
    }
    // The change is made on a copy, so the caller's enemy keeps its real action.
    SnapshotEnemy idle = enemy;
    idle.enemy.action = EnemyAction::Idle;
    ComboHeroView::_draw_enemy(position, idle);
    if (kept)
        _forced_enemy_actions[key] = *kept;
}
