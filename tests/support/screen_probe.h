#pragma once
// The tests' one way into what the game screen keeps to itself: the game, content and device it
// drives, put in place of its own so a test can run the screen on a fixture. A test asserts through
// the screen's operations wherever they say enough, and comes here only for the rest.

#include "shell/main_screen.h"

#include <memory>
#include <utility>

class ScreenProbe {
public:
    explicit ScreenProbe(MainScreen &screen) : screen_(screen) {}

    void use_game(GameState *game) { screen_.current_game_ = game; }
    void use_content(std::shared_ptr<const ContentDB> db) { screen_.db_ = std::move(db); }
    void use_device(Device *device) { screen_.device_ = device; }

private:
    MainScreen &screen_;
};
