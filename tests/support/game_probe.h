#pragma once
// The tests' one way into what a game state's parts keep to themselves: clocks to wind on, marks to
// plant, bookkeeping no operation reports. A test asserts through the operations wherever they say
// enough, and comes here only for the rest.

#include "game/game_state.h"
#include "support/game_probe.h"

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

private:
    GameState &game_;
};
