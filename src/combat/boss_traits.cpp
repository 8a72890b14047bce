/*
 * Gives a boss the trait named in its content row. Three hooks read that record at different
 * moments: when a skill's hit is weighed, after damage, and after a boss pattern has resolved.
 * Each answers to a single kind and does nothing for the others. What a trait remembers lives in
 * the Enemy, so it ends with that enemy and nothing is kept here.
 */
#include "combat/boss_traits.h"

#include "combat/combat_events.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>

namespace {

constexpr double TRAIT_GUARD_CAP = 0.5;
constexpr double REGROW_CAP = 0.1;
// A long fight casts many skills; past this many the guard's memory starts over.
constexpr size_t SEEN_LIMIT = 64;

// Static, so callers can hold the reference.
const Dict &empty() {
    static const Dict none;
    return none;
}

const Dict &trait_of(const GameState &game, const Enemy &enemy) {
    if (!enemy.boss)
        return empty();
    return boss_traits::of(game, enemy.boss_id.value_or(enemy.id));
}

} // namespace

namespace boss_traits {

const Dict &of(const GameState &game, std::string_view boss_id) {
    const Value *row = game.data() ? game.data()->bosses.if_contains(boss_id) : nullptr;
    if (!row || !row->is_object())
        return empty();
    return json::rec(row->get_object(), "trait");
}

double incoming_factor(GameState &game, Enemy &enemy, std::string_view skill_action_uid) {
    if (skill_action_uid.empty() || !enemy.boss)
        return 1.0;
    const Dict &trait = trait_of(game, enemy);
    if (json::text(trait, "kind") != "first_hit_guard")
        return 1.0;
    // Only the first hit of a skill action is weakened; later hits with the same uid count in
    // full.
    if (std::find(enemy.trait_seen.begin(), enemy.trait_seen.end(), skill_action_uid) !=
        enemy.trait_seen.end())
        return 1.0;
    if (enemy.trait_seen.size() > SEEN_LIMIT)
        enemy.trait_seen.clear();
    enemy.trait_seen.emplace_back(skill_action_uid);
    // A reduction of 0.3 gives 0.7; one of 0.8 is capped and gives 0.5.
    return 1.0 - std::clamp(json::num(trait, "reduction", 0.0), 0.0, TRAIT_GUARD_CAP);
}

void after_damage(GameState &game, Enemy &enemy) {
    if (!enemy.boss || enemy.trait_regrown.value_or(false) || !enemy.alive())
        return;
    const Dict &trait = trait_of(game, enemy);
    if (json::text(trait, "kind") != "regrow" || enemy.hp > json::num(trait, "at", 0.5) * enemy.max_hp)
        return;
    // Set for good, so falling below the threshold again heals nothing.
    enemy.trait_regrown = true;
    const double heal = std::clamp(json::num(trait, "heal", 0.0), 0.0, REGROW_CAP);
    enemy.hp = std::min(enemy.max_hp, enemy.hp + heal * enemy.max_hp);
    game.emit_combat(combat_events::boss_trait(json::text(trait, "id"), enemy.uid));
}

void after_pattern(GameState &game, Enemy &boss, const Dict &pattern) {
    const Dict &trait = trait_of(game, boss);
    if (json::text(trait, "kind") != "soul_hunger" ||
        json::text(pattern, "id") != json::text(trait, "pattern"))
        return;
    const int64_t stacks = boss.trait_stacks.value_or(0);
    if (stacks >= json::whole(trait, "max_stacks", 0))
        return;
    // The attack before the first stack is kept, so stacks add up and do not compound: 100 at 0.1
    // per stack gives 110, then 120, not 121.
    if (!boss.trait_base_attack)
        boss.trait_base_attack = boss.attack;
    boss.trait_stacks = stacks + 1;
    boss.attack =
        *boss.trait_base_attack * (1.0 + json::num(trait, "attack_per_stack", 0.0) * double(stacks + 1));
    game.emit_combat(combat_events::boss_trait(json::text(trait, "id"), boss.uid, stacks + 1));
}

} // namespace boss_traits
