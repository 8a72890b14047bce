#pragma once
// The passive-skill row of a fight: the passive skills the hero carries, shown beside the dock. The
// row is switched off for now, so it is built where a fight asks for it and stays hidden.

#include "engine/control.h"

class GameState;
class ScreenHost;

class PassiveSlots : public Control {
public:
    explicit PassiveSlots(std::string name = "PassiveSlots");

    // Binds to the host; the row stays hidden while it is switched off.
    void setup(ScreenHost &host);
    // Set by a frame that shows a trial: its game and its field.
    GameState *fight = nullptr;
    NodeRef fight_field;

    static constexpr bool ENABLED = false;
};
