#pragma once
// The arena client's calls in the game's terms. The client sits below the game and takes the
// preset pair's test, the fighters and the look as arguments; these read them off a game state: the
// look from the saved profile and gear, the fighters from the battle presets through the arena
// snapshot, the pair repaired against the presets the game holds.

#include "cloud/arena_client.h"

#include <array>
#include <cstdint>

class GameState;
class OnlineSocial;

namespace arena_game {

// {gender, garb, weapon}: "male" only for a male hero, the worn warden garb (0 when none is owned),
// the equipped weapon's id ("" without one).
Dict look_of(const GameState &game);
// Whether battle preset `index` exists and holds a loadout.
bool preset_filled(const GameState &game, int64_t index);
// The attack and defence pair in force: always two indices the game can fight with.
std::array<int64_t, 2> presets(const OnlineSocial *social, const GameState &game);
// Both fighters of the pair and the look, sent; then, for `refresh`, this week's rivals.
void publish(OnlineSocial *social, const GameState &game, arena_client::Done done);
void refresh(OnlineSocial *social, const GameState &game, arena_client::Done done);

} // namespace arena_game
