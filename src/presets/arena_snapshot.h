#pragma once
// The arena fighter of a loadout: the hero's base numbers, the skills that strike on their own and
// the familiars' strike, read off a scratch copy of the game with the loadout put on it. The arena
// publishes a pair of them (attack and defence), the arena screen rates each loadout with one, and the
// guild sends one for a member's power. The player's game is never touched: the copy never saves,
// writes no file and nobody hears its signals.
//
// Lives with the features it reads (battle presets, the skill catalogue, familiars); the rules of
// the snapshot itself are the arena client's in src/cloud.

#include "cloud/arena_client.h"

#include <cstdint>

class GameState;

namespace arena_snapshot {

// Where a save of the scratch copy would go, so that one could never land on the player's file.
inline constexpr const char *SCRATCH_FILE = "arena_snapshot_scratch.json";
// The hero's current loadout, in place of a battle preset's index.
inline constexpr int64_t CURRENT = -1;

// The fighter of battle preset `index` (0 to 4), or of the current loadout for −1, an index outside
// the presets, an empty preset or one that no longer fits the hero. Clamped into the fighter bounds.
arena_client::Snapshot build(const GameState &game, int64_t index);

struct Pair {
    arena_client::Snapshot atk;
    arena_client::Snapshot def;
};
Pair pair(const GameState &game, int64_t attack_index, int64_t defence_index);

} // namespace arena_snapshot
