// Offline rewards and the foreground presence file.

#include "game/game_state.h"

// The presence file is written once offline rewards count time away from it.
bool GameState::record_foreground_presence(int64_t /*now*/) {
    return false;
}

// Pending offline earnings. Until the offline rules land nothing is earned; the step still saves, so
// a migrated or repaired state reaches the disk as soon as it is loaded.
Dict GameState::prepare_offline(int64_t /*now*/) {
    Dict r;
    r["ok"] = true;
    r["message"] = "";
    if (auto_save_enabled && !state.empty()) {
        Dict saved = save_game(true);
        r["ok"] = json::flag(saved, "ok");
        r["message"] = json::text(saved, "message");
    }
    r["pending"] = json::rec(state, "offline_pending");
    r["clock_rollback"] = false;
    return r;
}
