// The game state's saving and loading, handed to its saver: the operations a derived game state
// replaces, the commit of a path transaction, and the saver's steps that the game state's own files
// take where they cannot name the saver.

#include "game/game_state.h"
#include "save/game_saver.h"

Dict GameState::save_game(bool update_clock) {
    return saver_->save_game(update_clock);
}

Dict GameState::load_game(bool calculate_offline, int64_t now) {
    return saver_->load_game(calculate_offline, now);
}

bool GameState::commit_path_transaction(Dict previous) {
    return saver_->commit_path_transaction(std::move(previous));
}

void GameState::_join_reward_save() {
    saver_->join_reward_save();
}

void GameState::wait_for_save() {
    saver_->wait_for_save();
}

void GameState::_catch_up_save_generation() {
    saver_->catch_up_save_generation();
}

void GameState::_persist() {
    saver_->persist();
}

bool GameState::_commit_save(bool update_clock) {
    return saver_->commit_save(update_clock);
}

void GameState::_discard_failed_save_temp() {
    saver_->discard_failed_save_temp();
}
