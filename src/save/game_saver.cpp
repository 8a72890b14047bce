// The game state's saving operations, which forward to its saver, and the parts of a path transaction
// that are the saver's to decide: whether a commit saves now, waits for the deferred save or runs on
// the save thread, and what a failed save leaves on disk.

#include "save/game_saver.h"

#include "base/format.h"
#include "game/game_state.h"
#include "save/save_paths.h"

#include <algorithm>

Dict GameState::save_game(bool update_clock) {
    return saver_->save_game(update_clock);
}

void GameState::_persist(bool update_clock) {
    saver_->_persist(update_clock);
}

bool GameState::_commit_save(bool update_clock) {
    return saver_->_commit_save(update_clock);
}

bool GameState::flush_deferred_save() {
    return saver_->flush_deferred_save();
}

bool GameState::has_pending_save() const {
    return saver_->has_pending_save();
}

void GameState::wait_for_save() {
    saver_->wait_for_save();
}

void GameState::_poll_save_thread() {
    saver_->_poll_save_thread();
}

void GameState::_save_async(bool update_clock, bool deferred, std::function<void()> rollback) {
    saver_->_save_async(update_clock, deferred, std::move(rollback));
}

void GameState::wipe_local_save() {
    saver_->wipe_local_save();
}

void GameState::_advance_save_timers(double dt) {
    saver_->_advance_save_timers(dt);
}

SaveJob GameState::_prepare_save(bool update_clock) {
    return saver_->_prepare_save(update_clock);
}

SaveJob GameState::_prepare_save_snapshot(bool update_clock) {
    return saver_->_prepare_save_snapshot(update_clock);
}

Dict GameState::_finish_save(const SaveResult &result) {
    return saver_->_finish_save(result);
}

void GameState::_keep_after_validation_reject() {
    saver_->_keep_after_validation_reject();
}

bool GameState::_primary_is_our_verified_write() {
    return saver_->_primary_is_our_verified_write();
}

bool GameState::_reward_save_in_flight() const {
    return saver_->_reward_save_in_flight();
}

void GameState::_join_reward_save() {
    saver_->_join_reward_save();
}

void GameState::_catch_up_save_generation() {
    if (save_path().empty())
        return;
    for (const std::string &path : SavePaths(save_path()).copies()) {
        Dict read = _read_save(path);
        if (!read.empty())
            saver_->set_generation(std::max(saver_->generation(), json::whole(read, "generation")));
    }
}

bool GameState::_commit_path_transaction(Dict previous) {
    if (debug_fail_next_commit() && development_build()) {
        set_debug_fail_next_commit(false);
        _put_back(previous, false);
        return false;
    }
    if (!auto_save_enabled()) {
        send_held_reports();
        return true;
    }
    if (defer_saves()) {
        saver().mark_pending();
        send_held_reports();
        return true;
    }
    if (json::flag(save_game(true), "ok")) {
        send_held_reports();
        return true;
    }
    _put_back(previous, true);
    _discard_failed_save_temp();
    return false;
}

bool GameState::_commit_transaction_save(std::function<void()> rollback) {
    if (!async_transaction_saves() || _transaction_sync) {
        if (json::flag(save_game(true), "ok"))
            return true;
        // A state the game made itself that fails the check stays in play; saving is retried.
        if (saver().last_save_rejected_by_validation()) {
            _keep_after_validation_reject();
            return true;
        }
        if (rollback)
            rollback();
        return false;
    }
    _save_async(true, false, std::move(rollback));
    return true;
}

void GameState::_discard_failed_save_temp() {
    if (save_path().empty() || saver().tmp_is_restored_copy())
        return;
    FileSystem &files = *services().files;
    const std::string tmp = SavePaths(save_path()).tmp();
    if (!files.exists(tmp))
        return;
    if (FileResult r = files.remove(tmp); !r)
        saver().set_last_error(saver().last_error() + fill(" Temporary save cleanup failed: %s", {r.error}));
}
