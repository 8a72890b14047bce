#pragma once
// What leaving a trial of strength for the field asks of the features that run one: the dungeons
// settle a world or guild boss attempt in progress, and a wanted hunt is given up. The fight owns
// these hooks (src/combat/stage_flow.cpp calls them); the features that run a trial name their
// answers in their own records (FeatureTrialLeave).

#include "base/json.h"
#include "game/features.h"

#include <string>

class GameState;

struct TrialLeave {
    // The boss attempt in progress ({} when none runs), and the kind of combat event its result goes
    // out under.
    Dict (*boss_attempt)(GameState &game);
    std::string (*boss_event)(const Dict &attempt);
    // Settles a running wanted hunt as lost.
    void (*abandon_hunt)(GameState &game);
};

// A feature's answers to the slots above.
struct FeatureTrialLeave {
    Answer<decltype(TrialLeave::boss_attempt)> boss_attempt{};
    Answer<decltype(TrialLeave::boss_event)> boss_event{};
    Answer<decltype(TrialLeave::abandon_hunt)> abandon_hunt{};
};

// The game's hooks, flattened from the feature list at the composition root.
const TrialLeave &shipped_trial_leave();
