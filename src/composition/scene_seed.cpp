#include "composition/scene_seed.h"

#include "base/format.h"
#include "base/log.h"
#include "base/save_check.h"
#include "game/game_state.h"
#include "save/validation.h"

namespace scene_seed {

debug_grants::Done apply(GameState &game, const Dict &entries) {
    if (game.state().empty())
        return {false, "No game is loaded."};
    // The check fills in defaults as it goes: it judges a copy, and the scene gets its entries as given.
    Dict candidate = game.state().view();
    for (const auto &entry : entries)
        candidate[entry.key()] = entry.value();
    SaveCheck check;
    check.data = game.data().get();
    check.game = &game;
    check.extend_horizon = true;
    if (!save::_valid_state(candidate, check)) {
        // A scene shows its screen either way; the log says why it shows it unseeded.
        log_line::warn("SCENE_SEED", "refused: " + check.reason);
        return {false, fill(NOT_VALID, {check.reason})};
    }
    Dict previous = game.path_transaction_snapshot();
    for (const auto &entry : entries)
        game.state()[entry.key()] = entry.value();
    game.recalculate();
    if (!game.commit_path_transaction(std::move(previous)))
        return {false, debug_grants::NOT_SAVED};
    return {};
}

} // namespace scene_seed
