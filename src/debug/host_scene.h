#pragma once
// A developer scene over the game screen: the game scene is made under a full-screen node, and once
// it has run a few frames to start, a builder fills a page of its own on it.

#include "engine/node.h"

#include <functional>
#include <string>

class AtlasMain;
class Control;
class GameState;
class ScreenHost;
class Tree;

namespace host_scene {

// Makes `scene` a full-screen node that lets clicks through, holding a new game scene; answers that.
NodeRef hold_game_screen(Control &scene, Tree &tree);

// Registers `scene`: a node named `node` holding the game scene, which calls `build` on the game
// screen once `settle` frames have passed. The game scene must be registered with the tree too.
void register_scene(Tree &tree, std::string scene, std::string node, int settle,
                    std::function<Control *(ScreenHost &)> build);

// Waits for play on `host`: a new player's bearer is awakened with saving off (the scene's bearer is
// never written to the data folder), then `ready` runs once with the game in play.
void when_playing(ScreenHost &host, std::function<void(GameState &)> ready);

// Registers `scene` as `register_scene` does, whose builder waits for play and then runs `ready` once.
void register_playing_scene(Tree &tree, std::string scene, std::string node, int settle,
                            std::function<void(ScreenHost &, GameState &)> ready);

// Dresses a fresh game screen: the first page it builds once started with a game defers `act` on it,
// once (the meta `mark` remembers it).
void once_started(AtlasMain &host, std::string mark, std::function<void(AtlasMain &)> act);

} // namespace host_scene
