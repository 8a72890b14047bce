// The game state's tutorial operations: the record the director keeps, and its saves.

#include "base/log.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "save/game_saver.h"
#include "tutorial/tutorial_catalog.h"
#include "tutorial/tutorial_state.h"

Dict &GameState::tutorial_record() {
    const Value *settings = state().view().if_contains("settings");
    const bool made_now = !settings || !settings->is_object() ||
                          !settings->get_object().contains(tutorial_state::KEY) ||
                          !settings->get_object().at(tutorial_state::KEY).is_object();
    if (!data())
        return tutorial_state::record(state());
    const tutorial_catalog::Catalog &catalog = tutorial_catalog::of(*data());
    // Classifying reads the whole state; every other frame writes the settings entry alone.
    if (made_now)
        return tutorial_state::classified_record(state().edit(), catalog, &content_unlocks::gates(*data()));
    Dict &record = tutorial_state::record(state());
    tutorial_state::migrate(record, catalog);
    return record;
}

void GameState::tutorial_gates_seen() {
    if (state().empty() || !data())
        return;
    content_unlocks::fresh(content_unlocks::gates(*data()), state().edit());
}

bool GameState::save_tutorials() {
    if (state().empty())
        return false;
    if (saver().commit_save(false))
        return true;
    const std::string &error = saver().last_error();
    log_line::warn("TUTORIAL", "the tutorial record waits for the next save: " +
                                   (error.empty() ? std::string("the save failed") : error));
    return false;
}

Dict GameState::set_tutorials_enabled(bool on) {
    if (state().empty())
        return _result(false, "No game is running.");
    Dict &record = tutorial_record();
    record["asked"] = true;
    record["off"] = !on;
    if (!save_tutorials())
        return _result(false, "Settings could not be saved.");
    return _result(true, "");
}
