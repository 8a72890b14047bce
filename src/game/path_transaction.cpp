// The all-or-nothing wrapper of every state-changing operation: a snapshot before the first edit, then
// a commit that either lets the edit stand (saved, or queued for the deferred save) or puts the
// game's memory back as it was.

#include "base/format.h"
#include "game/game_state.h"
#include "save/save_paths.h"
#include "save/save_writer.h"

namespace {

void take(Dict &from, std::string_view key, Dict &into) {
    if (Value *v = from.if_contains(key); v && v->is_object())
        into = std::move(v->get_object());
    else
        into = Dict{};
}

} // namespace

// The sample fingerprint and the effects stay as they are only after the debug failure.
void GameState::_put_back(Dict &previous, bool whole) {
    take(previous, "state", state);
    Dict record;
    take(previous, "combat", record);
    fight_.replace(combat_state_from(record));
    Dict stats;
    take(previous, "stats", stats);
    _stats = hero_stats_if(stats);
    if (!whole)
        return;
    Dict effects;
    take(previous, "effects", effects);
    _effects = talent_effects_from(effects);
    _set_combat_snapshot_hash(json::text(previous, "sample_hash"));
}

Dict GameState::_path_transaction_snapshot() {
    // A reward still being saved may yet roll back; settle it before anything new builds on it.
    _join_reward_save();
    Dict snapshot;
    snapshot["state"] = state;
    snapshot["combat"] = to_json(combat());
    snapshot["stats"] = to_json(_stats);
    snapshot["effects"] = to_json(_effects);
    snapshot["sample_hash"] = _combat_snapshot_hash;
    return snapshot;
}

void GameState::_restore_path_snapshot(Dict previous) {
    _put_back(previous, true);
}

bool GameState::_commit_path_transaction(Dict previous) {
    if (debug_fail_next_commit && development_build()) {
        debug_fail_next_commit = false;
        _put_back(previous, false);
        return false;
    }
    if (!auto_save_enabled)
        return true;
    if (defer_saves) {
        saver().mark_pending();
        return true;
    }
    if (json::flag(save_game(true), "ok"))
        return true;
    _put_back(previous, true);
    _discard_failed_save_temp();
    return false;
}

bool GameState::_commit_transaction_save(std::function<void()> rollback) {
    if (!async_transaction_saves || _transaction_sync) {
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

void GameState::_rollback_transaction(Dict previous, uint64_t old_rng, int64_t old_uid, Dict pending_result,
                                      std::string message) {
    _put_back(previous, true);
    // The retry starts from the generator and id counter the first attempt had.
    rng.set_state(old_rng);
    _uid = old_uid;
    _discard_failed_save_temp();
    combat().hold_reward(!json::flag(pending_result, "field_cycle"));
    combat().last_result = std::move(pending_result);
    if (!message.empty())
        event.emit(message);
    changed.emit();
}

void GameState::_discard_failed_save_temp() {
    if (save_path.empty() || saver().tmp_is_restored_copy())
        return;
    FileSystem &files = *services().files;
    const std::string tmp = SavePaths(save_path).tmp();
    if (!files.exists(tmp))
        return;
    if (FileResult r = files.remove(tmp); !r)
        saver().set_last_error(saver().last_error() + fill(" Temporary save cleanup failed: %s", {r.error}));
}
