#pragma once
// What a game state needs of the parts it holds but cannot name: the fight, the saver and the feature
// runtimes are types of the folders above game/, so the game state holds them through pointers into
// one block that the composition root makes and takes down (src/composition/game_parts.cpp), and
// asks the features for the little else its construction and a new character need through the
// records here.
//
// The kit is constant: nothing in it changes after start-up, and several game states share it.

#include "game/features.h"

#include <span>
#include <string>
#include <vector>

class ContentDB;
class FileSystem;
class GameFight;
struct GameParts;

struct GamePartsKit {
    // Makes the parts of `game` (the fight and the saver, then the feature runtimes in the order they
    // read the packaged root and the quest progress configured with `region_quests`) and points the
    // game state at them; `destroy` takes them down, the saver first.
    GameParts *(*make)(GameState &game, const Dict &region_quests);
    void (*destroy)(GameParts *parts);
    // The problems with the content the runtimes of `parts` were made with, in the order start-up
    // reports them (a packaged root's own problems are the content database's).
    void (*runtime_errors)(const GameParts &parts, std::vector<std::string> &errors);
    // The fight's record as a path snapshot keeps it; a kept one put back replaces the record whole; a
    // reward whose save failed waits in the record, with its stage result, for a retry.
    Dict (*combat_record)(const GameFight &fight);
    void (*put_back_combat)(GameFight &fight, const Dict &record);
    void (*hold_reward)(GameFight &fight, Dict result);
    // A loaded game looks at the offers again at its first step.
    void (*forget_offers)(GameFight &fight);
    // A new character's sub-states: those made before its starter items, and those made once its
    // story is reconciled.
    std::span<const LoadStep> new_character;
    std::span<const LoadStep> new_character_after_story;
};

// The game's parts, defined at the composition root.
const GamePartsKit &shipped_game_parts();

// Owns the block of a game state's parts.
struct GamePartsDeleter {
    void operator()(GameParts *parts) const { shipped_game_parts().destroy(parts); }
};
