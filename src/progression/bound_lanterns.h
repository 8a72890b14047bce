#pragma once
// Bound lanterns (spirits): slotted spirits, their roles and growth. The game state makes one runtime with no
// arguments and keeps it for its life; the feature's rules grow it.

class GameState;

class BoundLanterns {
public:
    // The spirits' step during a live fight; no spirit can be slotted yet.
    void tick(GameState & /*game*/, double /*delta*/) {}
};
