#pragma once
// The fight of one game state: the combat record (phase, hero, enemies, boss, the running encounter),
// the enemies still to spawn, the id counters of enemies and of the hero's actions, and the tick's own
// clocks. The game state owns one; its combat rules (src/combat/) act on it. Nothing of it is saved:
// a path transaction snapshots and puts back only the record.
//
// The record is only ever replaced whole through `replace`, which raises `combat_generation`: a call
// nested in a hit keeps the generation it started in and can tell when that fight is gone.

#include "combat/combat_state.h"
#include "game/game_state.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

struct SpawnTemplate;
class GameProbe;

class GameFight {
public:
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

private:
    friend class GameProbe;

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
