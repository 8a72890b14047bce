#pragma once
// The fight of one game state: the combat record (phase, hero, enemies, boss, the running encounter),
// the enemies still to spawn, the id counters of enemies and of the hero's actions, the tick's own
// clocks, and the fight's rules, each group defined in the file it names. The game state owns one and
// forwards the operations screens call (src/composition/game_facade.cpp); other rules reach the
// fight as `game.fight()`. Nothing of it is saved: a path transaction snapshots and puts back only the
// record.
//
// The record is only ever replaced whole through `replace`, which raises `combat_generation`: a call
// nested in a hit keeps the generation it started in and can tell when that fight is gone.

#include "combat/combat_state.h"
#include "game/game_state.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SpawnTemplate;
class StageRecord;
struct NormalAction;
class GameProbe;
class FightProbe;

class GameFight {
public:
    explicit GameFight(GameState &game) : game_{&game} {}
    GameFight(const GameFight &) = delete;
    GameFight &operator=(const GameFight &) = delete;

    // The combat record, and a fresh one in its place.
    CombatState &combat() { return combat_; }
    const CombatState &combat() const { return combat_; }
    void replace(CombatState record) {
        combat_ = std::move(record);
        combat_generation_ += 1;
    }
    int64_t combat_generation() const { return combat_generation_; }

    // The enemies still to come in the wave, in spawn order, and what every spawn of the stage shares
    // (null until made; made again when the stage or the content changes).
    std::deque<SpawnEntry> &spawn_queue() { return _spawn_queue; }
    const std::deque<SpawnEntry> &spawn_queue() const { return _spawn_queue; }
    const SpawnTemplate *stage_spawns() const { return _stage_spawns.get(); }
    void keep_stage_spawns(std::shared_ptr<const SpawnTemplate> made) { _stage_spawns = std::move(made); }

    // The next number of an enemy, a normal attack and a skill action; none is ever given twice.
    int64_t next_enemy_uid() { return ++_enemy_uid; }
    int64_t next_attack_sequence() { return ++_attack_sequence; }
    int64_t next_skill_sequence() { return ++_skill_sequence; }

    // The tick's clocks. Play time counts for the quests in whole seconds: the seconds `dt` completes,
    // the rest kept for the next step.
    double take_quest_seconds(double dt);
    // The offers are looked at again only when the level, the best stage or the rank moved: true when
    // `signature` differs from the last one looked at, which it then becomes.
    bool offers_moved(const std::string &signature);
    void forget_offers() { _offers_sig.clear(); }
    // A refused restart is tried every step but reported once: true when `refusal` is new.
    bool restart_refusal_is_new(const std::string &refusal);
    void forget_restart_refusal() { _restart_refusal.clear(); }

    // Kills settled together recalculate the hero's stats once, after the last of them. While the
    // settling holds it, a kill that changed the build asks for the recalculation (true: it waits);
    // the last release answers whether one was asked for.
    void hold_recalculation() { ++_recalculation_holds; }
    bool defer_recalculation() { return _recalculation_holds > 0 && (_recalculation_wanted = true); }
    bool release_recalculation();

    // A fresh idle record in place of the fight (src/combat/game_fight.cpp).
    void idle_combat();
    // The fight's own answers to the steps a trial or preview state may play its own way
    // (game/fight_overrides.h): the step (src/combat/tick.cpp), spawning and the next wave
    // (src/combat/travel_waves.cpp), the boss time limit (src/combat/boss_rules.cpp) and the first
    // cast's wait (src/combat/skill_slots.cpp). The fight itself calls them through its game state.
    void tick(double delta);
    void spawn_enemy(std::string_view id, bool elite, double reserved_world_x = -1.0);
    void next_wave();
    double stage_boss_time_limit();
    bool first_cast_waits();
    // Starting and stopping a stage (src/combat/stage_flow.cpp).
    Dict begin_stage(int64_t number);
    Dict stop_combat();
    Dict pause();
    Dict resume();
    // Stills the fight, quietly, under a screen that runs a fight of its own; answers whether it was
    // paused already, which `release_fight` puts back.
    bool hold_fight();
    void release_fight(bool was_paused);
    bool is_in_combat() const;
    // Travel, waves and spawning (src/combat/travel_waves.cpp).
    void move_hero_right(double target_x);
    void start_terminal(const Dict &terminal);
    double group_world_x(std::string_view id);
    void place_ahead(Enemy &enemy);
    // The nearest living enemy (null when none lives); sets `target_uid`.
    Enemy *target();
    void ledger(std::string_view source, double amount, const Enemy &enemy);
    // The fight's damage book, handed over once: it is emptied, so a second end event of the same
    // fight finds nothing.
    Dict take_damage_ledger();
    double hero_pace_bonus();
    // The stage record of the fight in progress (empty when the content lacks it).
    StageRecord combat_stage() const;
    // The fight's readers of the hero's stats (src/combat/stage_flow.cpp): the stats of the last
    // recalculation, a neutral hero's before the first; they never recalculate.
    const HeroStats &fight_stats() const;
    // The hero's health and focus maxima.
    double hero_health_stat() const;
    double mana_max() const;
    // Hero and enemy steps (src/combat/normal_attack.cpp). The hero's reach now: a staff reaches further than
    // every other weapon.
    double hero_reach() const;
    // The enemy of that uid in the list, dead or alive; null when it is gone.
    Enemy *enemy_by_uid(std::string_view uid);
    // Damage and debuffs (src/combat/damage.cpp). Every hit on an enemy goes through `damage_enemy`
    // and answers the health it took; every hit on the hero through `damage_hero`.
    double damage_enemy(Enemy &enemy, double raw, std::string_view element, bool can_crit, bool lifesteal,
                        bool show_number = true, std::string_view normal_action_uid = "",
                        std::string_view skill_action_uid = "", std::string_view skill_id = "");
    // `source` is the striking enemy, null for a debuff tick.
    void damage_hero(double raw, const Enemy *source = nullptr);
    double apply_spirit_hp_plan(std::string_view token);
    static double stage_evasion(int64_t stage, bool boss, bool elite);
    static double stage_accuracy(int64_t stage, bool boss);
    static double stage_miss_chance(double accuracy, double evasion, bool boss, int64_t stage = 100);
    static double dodge_chance(double knee, double dodge);
    // Boss intro, boss step and the hero's fall (src/combat/boss_rules.cpp).
    // Turns the running field fight into a boss challenge; the intro then plays.
    Dict begin_stage_boss();
    bool boss_challenge_ready() const;
    bool boss_intro_active() const;
    // End or hurry a running intro; false when none runs.
    bool skip_boss_intro();
    bool dash_boss_intro();
    // The factor of every hit on an enemy on the opening stages of the field.
    double opening_damage_factor() const;
    // Field cycles (src/combat/field_cycles.cpp).
    Dict field_cycle_snapshot() const;
    void commit_field_cycle(const Enemy *chest = nullptr);
    // Drops the hero's normal action in progress (src/combat/normal_attack.cpp).
    void cancel_normal_action(std::string_view reason);
    // The skill dock (src/combat/skill_slots.cpp): the skills that may be slotted, the open slots
    // and their early opening, slotting and clearing, the repair of the slot list and the locks.
    std::vector<std::string> available_skills() const;
    int64_t active_skill_capacity() const;
    void earn_active_skill_capacity();
    // "Lv. %d" with the level that opens slot `index`, or "Invalid slot".
    std::string active_slot_requirement(int64_t index) const;
    // The price of opening slot `index` now: a plain record that emits nothing.
    Dict active_slot_early_quote(int64_t index) const;
    Dict open_active_slot_early(int64_t index);
    Dict set_skill_slot(int64_t index, std::string_view id);
    Dict clear_skill_slot(std::string_view id);
    void sync_skills(bool fill_empty_slots = true);
    bool skills_locked() const;
    // What the dock, the skill screens and casting read of a skill: a catalogue skill answers from
    // its row and effective values, any other id from the skills table.
    std::string skill_name(std::string_view id) const;
    bool is_passive_skill(std::string_view id) const;
    double skill_cost(std::string_view id) const;
    double skill_cooldown(std::string_view id) const;
    bool is_charge_skill(std::string_view id) const;
    int64_t skill_charge(std::string_view id) const;
    int64_t skill_required_strikes(std::string_view id) const;
    bool skill_is_ready(std::string_view id) const;
    // Locked while the advancement duel's companion holds the skill's element.
    bool duel_skill_locked(std::string_view id) const;
    // The player's cast from the dock (src/combat/skill_casting.cpp).
    Dict cast_skill(std::string_view id);
    // The auto-cast policy (src/combat/skill_auto_policy.cpp): a copy of a skill's entry, and a change
    // saved at once.
    Dict skill_auto_policy(std::string_view id) const;
    Dict set_skill_auto(std::string_view id, bool enabled, int64_t priority);
    // The auto-cast switch of the whole dock, saved at once; a failed save puts it back.
    Dict set_auto_skills(bool enabled);
    // Skill rules the saved-state check asks for (src/combat/skill_slots.cpp; the auto-cast policies in
    // src/combat/skill_auto_policy.cpp). They read only what the object fixed when it was made (the
    // content and the slot progression), so the save thread may call them.
    bool valid_skill_acquisition(const Value &value) const;
    bool valid_skill_auto(const Value &policies) const;
    int64_t level_active_capacity(int64_t level) const;

private:
    friend class GameProbe;
    friend class FightProbe;

    // Why `number` cannot start now, or "" when it can; changes nothing.
    std::string _stage_start_refusal(int64_t number) const;
    // The tick's own steps (src/combat/tick.cpp).
    void _offers_poll();
    // Travel, waves and spawning (src/combat/travel_waves.cpp).
    void _start_travel(double distance);
    void _travel_tick(double dt);
    void _spawn_tick(double dt);
    Enemy _footprint_probe(std::string_view id) const;
    // What every spawn of the fight's stage shares; made again when the stage or the content changes.
    const SpawnTemplate &_spawn_template();
    std::string _terminal_actor(const Dict &definition, std::string_view id) const;
    // Hero and enemy steps and the removal of the dead (src/combat/normal_attack.cpp). Damage calls
    // inside them may emit, and a receiver may replace the fight or grow the enemy list: the steps
    // find their enemies again by uid after every such call.
    void _hero_tick(double dt);
    double _normal_target_distance(const Enemy &target, double hero_x) const;
    void _advance_normal_action(double dt);
    void _normal_attack(Enemy &target, std::string_view normal_action_uid = "",
                        double committed_reach = GameState::HERO_MELEE_REACH);
    void _enemy_tick(double dt);
    void _enemy_melee_strike(Enemy &enemy);
    void _remove_dead();
    void _hold_boss_for_show();
    // The kill point: settles one enemy taken off the list (a field chest's cycle, a field kill, a
    // terminal kill, its death event and the beasts' count).
    void _settle_dead(const Enemy &enemy);
    // Debuffs on the hero (src/combat/damage.cpp).
    void _apply_hero_debuff(std::string_view id, double dps, double duration);
    void _tick_debuffs(double dt);
    // Boss intro, boss step and the hero's fall (src/combat/boss_rules.cpp). Where the hero stops in
    // front of `boss`.
    double _boss_engage_x(const Enemy &boss) const;
    void _boss_intro_reveal();
    void _boss_intro_finish();
    // Carries out one pattern's effect for the boss `boss_uid`; with a `context` (a
    // `combat_generation`) every hit and the follow-up first check that the fight still stands.
    void _resolve_boss_effect(std::string_view boss_uid, const Dict &effect,
                              std::optional<int64_t> context = std::nullopt);
    // The pause after `pattern`.
    double _boss_recovery(const Enemy &boss, const Dict &pattern) const;
    // The content row of a boss enemy; null when the content has none.
    const Dict *_boss_row(const Enemy &boss) const;
    void _begin_hero_death();
    // True while the fight `context` (a `combat_generation`) still runs with the hero and the boss
    // `boss_uid` alive in it.
    bool _boss_effect_context_valid(std::string_view boss_uid, int64_t context) const;
    void _boss_intro_tick(double dt);
    void _boss_tick(double dt);
    void _hero_fell();
    // Field cycles (src/combat/field_cycles.cpp).
    void _ensure_field_cycle(int64_t number);
    void _record_field_kill(const Enemy &enemy);
    void _spawn_field_chest();
    // The wave part of the stage reward plan {gold, xp, ...}, kept while the stage and the best stage
    // stay the same; {gold 0, xp 0} for a plan without one.
    const Dict &_kill_wave_reward(int64_t number);
    // The share of the wave reward the kills of a cycle pay; the chest pays the rest.
    double _field_kill_share(int64_t target) const;
    // The normal action as its events carry it (src/combat/normal_attack.cpp).
    Dict _normal_action_payload(const NormalAction &action) const;

    // The game state this fight is part of; a const step sees it const, so a read never moves a
    // saved entry's stamp.
    struct Owner {
        GameState *game;
        GameState *operator->() { return game; }
        const GameState *operator->() const { return game; }
        GameState &operator*() { return *game; }
        const GameState &operator*() const { return *game; }
    };
    Owner game_;
    CombatState combat_;
    int64_t combat_generation_ = 0;
    std::deque<SpawnEntry> _spawn_queue;
    std::shared_ptr<const SpawnTemplate> _stage_spawns;
    int64_t _enemy_uid = 0;
    int64_t _attack_sequence = 0;
    int64_t _skill_sequence = 0;
    double _quest_play = 0.0;
    std::string _offers_sig;
    std::string _restart_refusal;
    int _recalculation_holds = 0;
    bool _recalculation_wanted = false;
    // The field cycle's wave reward and the stage and best stage it was made for ("%d:%d").
    std::string _kill_wave_key;
    Dict _kill_wave_cache;
};

inline bool GameFight::release_recalculation() {
    if (_recalculation_holds > 0 && --_recalculation_holds > 0)
        return false;
    return std::exchange(_recalculation_wanted, false);
}

inline double GameFight::take_quest_seconds(double dt) {
    _quest_play += dt;
    if (_quest_play < 1.0)
        return 0.0;
    const double whole = std::floor(_quest_play);
    _quest_play -= whole;
    return whole;
}

inline bool GameFight::offers_moved(const std::string &signature) {
    if (signature == _offers_sig)
        return false;
    _offers_sig = signature;
    return true;
}

inline bool GameFight::restart_refusal_is_new(const std::string &refusal) {
    if (refusal == _restart_refusal)
        return false;
    _restart_refusal = refusal;
    return true;
}

inline int64_t GameState::combat_generation() const {
    return fight_->combat_generation();
}
