#pragma once
// What the cloud sync node may do to a game state: read and cut its diamonds, save it, wipe it, and
// tell its changes. The node sits below the game, so the game screen hands it this link.

#include "cloud/cloud_sync.h"

class GameState;

// `game` outlives the node it is handed to.
CloudGame cloud_game_of(GameState &game);
