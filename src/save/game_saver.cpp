// The parts of a path transaction that are the saver's to decide: whether a commit saves now, waits
// for the deferred save or runs on the save thread, and what a failed save leaves on disk; and the
// generation a new character's first save starts above.

#include "save/game_saver.h"

#include "base/format.h"
#include "game/game_state.h"
#include "save/save_paths.h"

#include <algorithm>

void GameSaver::catch_up_save_generation() {
    if (game_.save_path().empty())
        return;
    for (const std::string &path : SavePaths(game_.save_path()).copies()) {
        Dict read = read_save(path);
        if (!read.empty())
            set_generation(std::max(generation(), json::whole(read, "generation")));
    }
}

bool GameSaver::commit_path_transaction(Dict previous) {
    if (game_.debug_fail_next_commit() && game_.development_build()) {
        game_.set_debug_fail_next_commit(false);
        game_._put_back(previous, false);
        return false;
    }
    if (!game_.auto_save_enabled()) {
        game_.send_held_reports();
        return true;
    }
    if (game_.defer_saves()) {
        mark_pending();
        game_.send_held_reports();
        return true;
    }
    if (json::flag(game_.save_game(true), "ok")) {
        game_.send_held_reports();
        return true;
    }
    game_._put_back(previous, true);
    discard_failed_save_temp();
    return false;
}

bool GameSaver::commit_transaction_save(std::function<void()> rollback) {
    if (!game_.async_transaction_saves() || game_._transaction_sync) {
        if (json::flag(game_.save_game(true), "ok"))
            return true;
        // A state the game made itself that fails the check stays in play; saving is retried.
        if (last_save_rejected_by_validation()) {
            _keep_after_validation_reject();
            return true;
        }
        if (rollback)
            rollback();
        return false;
    }
    save_async(true, false, std::move(rollback));
    return true;
}

void GameSaver::discard_failed_save_temp() {
    if (game_.save_path().empty() || tmp_is_restored_copy())
        return;
    FileSystem &files = *game_.services().files;
    const std::string tmp = SavePaths(game_.save_path()).tmp();
    if (!files.exists(tmp))
        return;
    if (FileResult r = files.remove(tmp); !r)
        set_last_error(last_error() + fill(" Temporary save cleanup failed: %s", {r.error}));
}
