// A story scene over the fight: while it plays the world stands still (the frame loop ticks
// nothing and sends no snapshot), and its end is saved with how it ended.

#include "game/game_state.h"
#include "shell/main_screen.h"

void MainScreen::_start_story_scene(std::string_view id, double seconds) {
    _story_active = Dict{{"id", id}, {"stage", game() ? game()->combat().stage : 0}};
    _story_remaining = std::max(0.0, seconds);
}

void MainScreen::_finish_story_scene(std::string_view disposition) {
    if (_story_active.empty())
        return;
    const std::string id = json::text(_story_active, "id");
    _story_active = Dict{};
    _story_remaining = 0.0;
    if (game()) {
        const Dict result = game()->finish_story_scene(id, disposition);
        if (!json::flag(result, "ok"))
            _toast_message("Your passage could not be saved. The road continues.");
    }
    _signature.clear();
}

// The story scenes a stage's start opens arrive with the story; none opens yet.
void MainScreen::_story_boundary(const StageBoundaryEvent & /*event*/) {}
