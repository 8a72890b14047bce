#pragma once
// The battle of an oath chapter: the trial sandbox, opened only on a chapter's gate stage that the
// content publishes. Its foes and waves are the sandbox's own typed fight; it adds no state.

#include "adventure/sealed_mine_trial.h"

#include <cstdint>

class OathTrial : public SealedMineTrial {
public:
    static constexpr const char *UNPUBLISHED = "This story arena is not published.";

    using SealedMineTrial::SealedMineTrial;

    // Refuses, telling no one, a stage that is no chapter's gate or that the content does not hold;
    // otherwise the sandbox's `prepare` on the world.
    Dict prepare_oath(const GameState &world, int64_t identity, int64_t stage = 3);
};
