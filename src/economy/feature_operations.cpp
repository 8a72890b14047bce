// Feature operations of the game state.

#include "economy/regional_essence.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>

// No talent node is active any more; granting waits for the talent rules.
void GameState::_auto_grant_nodes() {}

Dict GameState::exchange_essence(std::string_view target, int64_t amount, int64_t expected_revision) {
    return _essence_runtime->exchange(*this, target, amount, expected_revision);
}

Dict GameState::essence_snapshot(std::string_view region_id) const {
    std::string region(region_id);
    if (region.empty() && data) {
        const StageRecord stage =
            data->stage(int(std::clamp<int64_t>(json::whole(combat, "stage", 1), 1, 1'000'000)));
        region = json::text(*stage, "region_id");
    }
    return _essence_runtime->snapshot(state, region);
}
