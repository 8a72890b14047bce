#pragma once
// The combat events of the game state: one builder per kind (and per variant of a kind), each giving
// exactly the payload keys the receivers read. The battle page routes the events to the battle view,
// the effects and the sound; analytics and the trial screens keep some payloads, so every builder
// makes a fresh record that a receiver may hold on to. Emitters call a builder and hand its result
// to `GameState::emit_combat`.

#include "base/json.h"
#include "combat/combat_state.h"
#include "combat/enemy.h"
#include "combat/point.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CombatEvent {
    std::string kind;
    Dict payload;
};

namespace combat_events {

// Stage start.
CombatEvent stage_boundary(int64_t stage, std::string_view boss_id);

// The hero's swing: the four kinds share the action's payload, taken with the hero where it stands.
Dict normal_action_payload(const NormalAction &action, Point hero);
CombatEvent normal_attack_start(const NormalAction &action, Point hero);
CombatEvent normal_attack_contact(const NormalAction &action, Point hero);
CombatEvent normal_attack_end(const NormalAction &action, Point hero);
CombatEvent normal_attack_cancel(const NormalAction &action, Point hero, std::string_view reason);

// A melee windup (0.35 s) or the moment before a boss pattern's hits (0).
CombatEvent enemy_attack_start(std::string_view source_uid, double windup);

// Hits. `amount` of a hit on an enemy is after every factor and may exceed the health it took.
struct EnemyHit {
    double display_delay = 0.0;
    double amount = 0.0;
    bool is_critical = false;
    bool is_death_strike = false;
    std::string_view target_uid;
    Point position;
    std::string_view element;
    std::string_view normal_action_uid;
    std::string_view normal_weapon_type;
    std::string_view normal_weapon_owner;
    std::string_view skill_action_uid;
    std::string_view skill_id;
};
CombatEvent enemy_hit(const EnemyHit &hit);
// A spirit's health cut, then the spirit's own report of it.
struct SpiritCut {
    double amount = 0.0;
    std::string_view target_uid;
    Point position;
    std::string_view element;
    std::string_view spirit_id;
    std::string_view role;
    std::string_view plan_uid;
};
CombatEvent spirit_hit(const SpiritCut &cut);
CombatEvent spirit_proc(const SpiritCut &cut);
// `amount` is the health lost after the shield; both source texts are "" without a source.
CombatEvent hero_hit(double amount, double absorbed, Point position, std::string_view source_uid,
                     std::string_view source_id);

// Misses: the hero's hit on an enemy, or a hit the hero avoided.
CombatEvent enemy_miss(std::string_view target_uid, Point position);
CombatEvent hero_miss(Point position);

// Deaths: an enemy removed, the hero's fall with its beat, the hero dead at a finish without one.
CombatEvent enemy_death(std::string_view uid, Point position);
CombatEvent hero_death_beat(Point position, double beat);
CombatEvent hero_death(Point position);

// Waves and the terminal encounter.
CombatEvent wave_clear(int64_t stage, int64_t wave, FightMode mode);
CombatEvent terminal_enter(int64_t stage, std::string_view terminal_id, std::string_view terminal_kind,
                           std::string_view name, std::string_view boss_id);

// Bosses. A companion duel dresses its telegraphs and boss skills with its companion.
struct DuelDress {
    std::string_view companion;
    std::string_view companion_element;
    std::string_view fx_sheet;
};
CombatEvent boss_intro(int64_t stage, std::string_view step);
CombatEvent telegraph(const BossTelegraph &telegraph);
CombatEvent boss_skill(std::string_view pattern_id, std::string_view boss_id, std::string_view boss_uid,
                       std::string_view kind, const std::optional<DuelDress> &duel = std::nullopt);
CombatEvent element_shift(std::string_view element);
CombatEvent knockback(Point position, double from_x, double to_x, std::string_view boss_uid);
CombatEvent knockback_land(Point position);
CombatEvent knockback_end(Point position);
CombatEvent knockback_dodge(Point position, std::string_view boss_uid, double chance);
// `stacks` only for a soul-hunger stack.
CombatEvent boss_trait(std::string_view id, std::string_view boss_uid,
                       std::optional<int64_t> stacks = std::nullopt);

// Skills. A cast names its first target and copies every target found; the show of an always-on
// skill fires nothing and stands on the hero.
struct SkillCast {
    std::string_view movement;
    std::string_view shake;
    std::string_view id;
    std::string_view skill_action_uid;
    std::string_view element;
    Point position;
    Point target_position;
    const Enemy *target = nullptr;
    std::vector<const Enemy *> targets;
};
CombatEvent skill_cast(const SkillCast &cast);
CombatEvent skill_show(std::string_view id, std::string_view skill_action_uid, std::string_view element,
                       Point hero);
// A supplemental skill's passive effect; `target_uid` "" when it strikes no enemy.
CombatEvent skill_passive(std::string_view id, Point position, std::string_view target_uid,
                          std::string_view element);

// Field kills and the field cycle.
CombatEvent field_progress(int64_t kills, int64_t target, int64_t cycle, FightMode mode);
CombatEvent seal_ember_gain(int64_t amount, int64_t stage, std::string_view uid, Point position);
CombatEvent oath_sigil_gain(int64_t amount, int64_t stage, std::string_view uid, Point position);
CombatEvent normal_xp_gain(double amount, int64_t stage, std::string_view uid, Point position);
CombatEvent normal_gold_gain(double amount, int64_t stage, std::string_view uid, Point position);
CombatEvent essence_drop(std::string_view id, int64_t amount);
CombatEvent engraving_payment(int64_t chaos);
CombatEvent engraving_gem();
// What the wallets gained from a field cycle's chest.
struct CycleReward {
    double gold = 0.0;
    int64_t ash_iron = 0;
    double xp = 0.0;
    int64_t seal_ember = 0;
    int64_t craft_leaves = 0;
    std::string_view skill_card;
    int64_t skill_card_count = 0;
};
// `chest` is the broken chest (uid and position); none on a retry.
CombatEvent field_cycle_complete(int64_t stage, int64_t cycle, const CycleReward &reward, const Enemy *chest);

// Items and the stage's end.
CombatEvent loot(std::string_view item_id, std::string_view rarity, std::string_view source,
                 std::string_view uid);
// A deep copy of the stage result.
CombatEvent result(const Dict &last_result);
// The open world or guild boss attempt {id, guild, attempt, week, damage, bars, hits}, under the kind
// the dungeons choose for it.
CombatEvent boss_attempt_result(std::string_view kind, const Dict &attempt);

} // namespace combat_events
