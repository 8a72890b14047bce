#pragma once
// Bound lanterns (spirits): slotted spirits, their roles and growth. The game state makes one runtime with no
// arguments and keeps it for its life; the feature's rules grow it.

#include "base/json.h"

class GameState;

class BoundLanterns {
public:
    // The slotted spirits' power records; empty when none is active.
    Dict fingerprint(const Dict &state) const;
    // The spirits' health fraction.
    double health_bonus(const Dict &state) const;
    // The spirits' step during a live fight; no spirit can be slotted yet.
    void tick(GameState & /*game*/, double /*delta*/) {}
};
