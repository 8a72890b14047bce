#pragma once
// The story's commits on a game: the reconciliation of its record with the quest progress, and the
// scenes a reserved or finished passage saves at once, even while saves are deferred. The game state's
// story operations call these.

#include "base/json.h"

#include <string_view>

class GameState;

class StoryCommits {
public:
    static Dict reconcile_story(GameState &game, bool existing_character, bool loading);
    static Dict reserve_story_scene(GameState &game, std::string_view id, const Dict &action);
    static Dict finish_story_scene(GameState &game, std::string_view id, std::string_view disposition);
    static Dict replay_story_scene(GameState &game, std::string_view id);

private:
    friend class FeatureProbe;

    static Dict _commit_story(GameState &game, Dict result);
};
