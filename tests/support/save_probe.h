#pragma once
// The tests' way into the steps the saver keeps to itself: whether a reward save is still on the
// thread, whether the save file is still the saver's own last write, and the two halves of one save
// around the writer, for a benchmark that times the writer alone.

#include "game/game_state.h"
#include "save/game_saver.h"
#include "save/save_writer.h"

class SaveProbe {
public:
    explicit SaveProbe(GameState &game) : saver_(game.saver()) {}

    bool reward_save_in_flight() const { return saver_._reward_save_in_flight(); }
    bool primary_is_our_verified_write() { return saver_._primary_is_our_verified_write(); }
    SaveJob prepare_save_snapshot(bool update_clock) { return saver_._prepare_save_snapshot(update_clock); }
    Dict finish_save(const SaveResult &result) { return saver_._finish_save(result); }

private:
    GameSaver &saver_;
};
