#pragma once
// What the developer tools add to the game screen: the screenshot tour at start-up, the Tester
// panel behind the settings' version line, and the developer scenes over the game screen. The shell
// owns these slots and src/debug fills them (`developer_tools::install`, called where the shell is
// made), so the shell never includes a developer scene. Empty slots: a game without the tools.

#include <functional>
#include <memory>

class AtlasMain;
class Label;
class MainScreen;
class Tree;

struct DeveloperHooks {
    // Makes the game screen as the game scene does.
    using ScreenFactory = std::function<std::unique_ptr<AtlasMain>()>;

    // After start-up over a loaded save.
    std::function<void(MainScreen &)> started;
    // The settings window's version line, once it is in the window.
    std::function<void(MainScreen &, Label *)> version_line;
    // Registers the developer scenes that dress the game screen.
    std::function<void(Tree &, const ScreenFactory &)> game_scenes;
};
