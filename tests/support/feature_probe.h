#pragma once
// The tests' way into what the feature modules keep to themselves, as the game probe is for the
// parts: a test asserts through the game's operations wherever they say enough.

#include "story/story_commits.h"

#include <utility>

class FeatureProbe {
public:
    // The story's commit of a reserved or finished scene, which saves at once.
    static Dict commit_story(GameState &game, Dict result) {
        return StoryCommits::_commit_story(game, std::move(result));
    }
};
