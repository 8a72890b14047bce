#pragma once
// The accuracy and dodge readouts of the battle page read the hero's stats from the player's game.
// The screen host that shows them owns a `Binding` and binds its game there, so a trial sandbox and
// the main game never read each other's hero. The handle is weak: once the game is gone the readouts
// show the values of stage 1.

#include <memory>

class GameState;

namespace acc_dodge_pct {

// Main thread only, like the screens that read it.
class Binding {
public:
    void bind(std::weak_ptr<const GameState> game);
    // The bound game, or null when none is bound or it is gone.
    std::shared_ptr<const GameState> bound() const;

private:
    std::weak_ptr<const GameState> game_;
};

} // namespace acc_dodge_pct
