// The partner beast in the fight: the triggered buff on the beast clock and the Rift strike.
#include "beasts/beasts.h"
#include "combat/combat_events.h"
#include "combat/game_fight.h"
#include "game/game_state.h"
#include "trials/dungeons.h"

#include <algorithm>
#include <cmath>

namespace beasts {

namespace {

// The partner's row while it is owned, else null.
const Beast *beast_owned_partner(const Content &c, const Dict &state, Dict &record) {
    // Missing sub-state, no partner chosen and a partner no longer owned all give null. `record`
    // is filled on the way, so the caller can work out the skill value without a second lookup.
    const Value *sub = state.if_contains(KEY);
    if (!sub || !sub->is_object())
        return nullptr;
    const int64_t partner = json::whole(sub->get_object(), "partner");
    if (partner <= 0)
        return nullptr;
    record = owned(state, partner);
    return record.empty() ? nullptr : c.beast(partner);
}

// Stuns the struck guardian for the partner's stun seconds, when its chance holds.
void beast_rift_stun(GameState &game, const Beast &b, Enemy &enemy) {
    const double seconds = b.stun_seconds;
    if (!(seconds > 0.0) || !(enemy.hp > 0.0))
        return;
    // A sure stun draws nothing, so a partner without a chance leaves the game's sequence alone.
    if (b.stun_chance < 1.0 && game.rng().randf() >= b.stun_chance)
        return;
    // Taking the larger value keeps a longer stagger or slow that is already running: 2 seconds
    // left against a stun of 1.5 stays at 2.
    enemy.stagger = std::max(enemy.stagger, seconds);
    enemy.slow = 1.0;
    enemy.slow_time = std::max(enemy.slow_time, seconds);
    CombatState &c = game.combat();
    // An interruptible telegraph of this guardian is cancelled. One that cannot be interrupted
    // runs on, and then the next pattern's time is left alone too; in the other cases that pattern
    // is held back by at least the stun's length.
    const bool showing = c.boss_telegraph.active && c.boss_telegraph.boss_uid == enemy.uid;
    bool cancelled = false;
    if (showing && c.boss_telegraph.interruptible) {
        c.boss_telegraph = {};
        cancelled = true;
    }
    if (!showing || cancelled)
        c.boss_next_pattern = std::max(c.boss_next_pattern, seconds);
    game.emit_combat(combat_events::beast_skill(b.index, "stun", seconds, enemy.uid));
}

// Counts fight time towards the partner's strike, which falls once `condition` seconds have passed
// with no active skill cast; `on_trigger` sets the count back on a cast. Outside the fighting
// phase of this dungeon the count stands still.
void beast_rift_step(GameState &game, const Content &c, double dt) {
    CombatState &combat = game.combat();
    if (combat.mode != FightMode::Dungeon || combat.dungeon.id != "mourning_rift" ||
        combat.phase() != FightPhase::Fighting)
        return;
    Dict record;
    const Beast *b = beast_owned_partner(c, game.state(), record);
    if (!b || b->trigger != "rift_idle")
        return;
    BeastBuff &buff = combat.beast ? *combat.beast : combat.beast.emplace();
    buff.rift_idle += dt;
    if (buff.rift_idle < b->condition)
        return;
    // Reset before the guardian is looked for, so a charge that finds no living boss is spent as
    // well.
    buff.rift_idle = 0.0;
    const auto boss = std::find_if(combat.enemies.begin(), combat.enemies.end(),
                                   [](const Enemy &e) { return e.boss && e.hp > 0.0; });
    if (boss == combat.enemies.end())
        return;
    Enemy &target = *boss;
    // The skill value is a percentage of the guardian's full HP, capped by what it has left: 5 %
    // of 10,000 is 500, but a guardian at 300 HP takes 300, and that is the amount reported.
    const double damage = std::min(target.hp, target.max_hp * skill_value(c, b->index, record) / 100.0);
    target.hp = std::max(0.0, target.hp - damage);
    const std::string uid = target.uid;
    // The damage step may end the fight or replace its enemies, so `target` is not touched after
    // it. The guardian is found again by uid, and only if the combat generation is unchanged.
    const int64_t generation = game.combat_generation();
    dungeons::on_damage(game, target, damage, -1.0);
    Enemy *struck = generation == game.combat_generation() ? game.fight().enemy_by_uid(uid) : nullptr;
    if (!struck)
        return;
    game.ledger("beast", damage, *struck);
    combat_events::EnemyHit hit;
    hit.display_delay = game.hit_display_delay();
    hit.amount = damage;
    hit.target_uid = uid;
    hit.position = struck->position;
    hit.element = "earth";
    game.emit_combat(combat_events::enemy_hit(std::move(hit)));
    game.emit_combat(combat_events::beast_skill(b->index, "rift_damage", damage));
    // Looked up once more, since handling the two events may also have changed the fight.
    struck = generation == game.combat_generation() ? game.fight().enemy_by_uid(uid) : nullptr;
    if (struck)
        beast_rift_stun(game, *b, *struck);
}

} // namespace

// Counts one event for a partner whose trigger matches `kind`, and starts its timed buff when the
// count is full. Always-on partners are left out, as their effect is already part of the stats.
void on_trigger(GameState &game, std::string_view kind) {
    const Dict &state = game.state();
    const int64_t partner = json::whole(json::rec(state, KEY), "partner");
    if (partner <= 0)
        return;
    CombatState &combat = game.combat();
    // Any active skill breaks the Rift's quiet.
    if (kind == "skill_casts" && combat.beast)
        combat.beast->rift_idle = 0.0;
    const Content &c = content(game);
    const Beast *b = c.beast(partner);
    const Dict record = owned(state, partner);
    if (!b || record.empty() || b->trigger != kind || always_on(c, partner))
        return;
    BeastBuff &buff = combat.beast ? *combat.beast : combat.beast.emplace();
    buff.count += 1;
    // A fractional condition rounds up: 2.5 fires on the third matching event.
    if (double(buff.count) < std::ceil(b->condition))
        return;
    buff.count = 0;
    // The end is set on the beast clock that `tick` advances. Firing again during a running buff
    // restarts its time instead of adding to it.
    buff.until = combat.elapsed_total + b->seconds;
    buff.value = skill_value(c, b->index, record);
    buff.effect = b->effect;
    // Copied out first, so the event below does not depend on `buff` staying in place through the
    // recalculation.
    const double value = buff.value;
    const std::string effect = buff.effect;
    game.recalculate(true);
    game.emit_combat(combat_events::beast_skill(b->index, effect, value));
}

// The clock moves first, so a buff ends in the very step that reaches its time, and the stats are
// recalculated without it before the Rift strike is worked out.
void tick(GameState &game, double dt) {
    CombatState &combat = game.combat();
    combat.elapsed_total += dt;
    if (combat.beast && combat.beast->until && combat.elapsed_total >= *combat.beast->until) {
        combat.beast->until.reset();
        game.recalculate(true);
    }
    const Value *sub = game.state().view().if_contains(KEY);
    if (sub && sub->is_object() && json::whole(sub->get_object(), "partner") > 0)
        beast_rift_step(game, content(game), dt);
}

} // namespace beasts
