#pragma once
// The tests' one way into what a game state's parts keep to themselves: clocks to wind on, marks to
// plant, bookkeeping no operation reports. A test asserts through the operations wherever they say
// enough, and comes here only for the rest.

#include "combat/game_fight.h"
#include "game/game_state.h"
#include "save/game_saver.h"

class GameProbe {
public:
    explicit GameProbe(GameState &game) : game_(game) {}

    // The saver: the autosave and deferred-save clocks, the save on the thread and the save file it
    // last wrote.
    double &save_timer() { return game_.saver()._save_timer; }
    bool &save_pending() { return game_.saver()._save_pending; }
    double &save_idle() { return game_.saver()._save_idle; }
    double &save_pending_age() { return game_.saver()._save_pending_age; }
    bool save_in_flight() const { return game_.saver()._save_flight != nullptr; }
    int64_t verified_primary_length() const { return game_.saver()._verified_primary_length; }

    // The fight: the tick's part second of play and the offers signature it looked at last.
    double quest_play() const { return game_.fight()._quest_play; }
    const std::string &offers_sig() const { return game_.fight()._offers_sig; }

    // The game state's own: the hero's stats and effects (tests set a figure outright), the item id
    // counter, the sample's build hash and the cheap check's mark, the worn garb, the construction
    // tables and the switch that makes transaction saves wait.
    std::optional<HeroStats> &stats() { return game_._stats; }
    TalentEffects &effects() { return game_._effects; }
    int64_t &uid() { return game_._uid; }
    std::string &combat_snapshot_hash() { return game_._combat_snapshot_hash; }
    bool &build_check_dirty() { return game_._build_check_dirty; }
    int64_t &worn_garb() { return game_._worn_garb; }
    // The game's own copy of the stat steps and readers, for a test to replace one.
    StatHooks &stat_hooks() { return game_.stat_hooks_; }
    Dict &active_slot_progression() { return game_._active_slot_progression; }
    Dict &normal_profiles() { return game_._normal_profiles; }
    Dict &field_rules() { return game_._field_rules; }
    bool &transaction_sync() { return game_._transaction_sync; }

private:
    GameState &game_;
};
