// The game state's tutorial operations: the record the director keeps, and its saves.

#include "tutorial/tutorial_operations.h"
#include "base/log.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "save/game_saver.h"
#include "tutorial/tutorial_catalog.h"
#include "tutorial/tutorial_state.h"

namespace tutorial_operations {

// Whether the record exists is asked of the read-only view first, because `tutorial_state::record`
// makes a missing one and the question could no longer be answered after it. Without game data
// there is no catalogue to classify or migrate by, so the record is then only made or repaired.
Dict &tutorial_record(GameState &game) {
    const Value *settings = game.state().view().if_contains("settings");
    const bool made_now = !settings || !settings->is_object() ||
                          !settings->get_object().contains(tutorial_state::KEY) ||
                          !settings->get_object().at(tutorial_state::KEY).is_object();
    if (!game.data())
        return tutorial_state::record(game.state());
    const tutorial_catalog::Catalog &catalog = tutorial_catalog::of(*game.data());
    // Classifying reads the whole state; every other frame writes the settings entry alone.
    if (made_now)
        return tutorial_state::classified_record(game.state().edit(), catalog,
                                                 &content_unlocks::gates(*game.data()));
    Dict &record = tutorial_state::record(game.state());
    // Costs one version check on a current record, so it can run on each call; only an older
    // record goes through the catalogue.
    tutorial_state::migrate(record, catalog);
    return record;
}

void tutorial_gates_seen(GameState &game) {
    if (game.state().empty() || !game.data())
        return;
    content_unlocks::fresh(content_unlocks::gates(*game.data()), game.state().edit());
}

// A failed save undoes nothing: the changed record stays in the state and the reason is logged. An
// empty state returns false with no warning.
bool save_tutorials(GameState &game) {
    if (game.state().empty())
        return false;
    if (game.saver().commit_save(false))
        return true;
    const std::string &error = game.saver().last_error();
    log_line::warn("TUTORIAL", "the tutorial record waits for the next save: " +
                                   (error.empty() ? std::string("the save failed") : error));
    return false;
}

// Setting the switch also counts as answering the opt-in question, hence `asked`. The choice is
// stored inverted: `on` = true writes `off` = false.
Dict set_tutorials_enabled(GameState &game, bool on) {
    if (game.state().empty())
        return game.result(false, "No game is running.");
    Dict &record = tutorial_record(game);
    record["asked"] = true;
    record["off"] = !on;
    if (!save_tutorials(game))
        return game.result(false, "Settings could not be saved.");
    return game.result(true, "");
}

} // namespace tutorial_operations
