#pragma once

#include "base/json.h"
#include "game/game_state.h"

#include <algorithm>
#include <string_view>

namespace record_commit {

// Writes a feature's record back under `key` with its revision raised (held to `revision_limit`),
// recalculates the hero and commits the path transaction `snapshot` opened; a failed save answers
// `unsaved` and the transaction puts everything back.
inline Dict commit(GameState &game, Dict snapshot, std::string_view key, Dict record, int64_t revision_limit,
                   std::string_view unsaved, std::string_view message, const Dict &extra = {}) {
    const int64_t revision = std::clamp<int64_t>(json::whole(record, "revision"), 0, revision_limit);
    record["revision"] = std::min(revision_limit, revision + 1);
    game.state()[key] = std::move(record);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, unsaved);
    return game.result(true, message, extra);
}

} // namespace record_commit
