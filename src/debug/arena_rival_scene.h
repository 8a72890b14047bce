#pragma once
// A developer scene for the arena rival: once the game is in play, every frame the running battle
// view is handed the host's battle snapshot with its enemies replaced by one arena rival, a female
// look in a garb with the immortal weapon, standing ahead of the hero. The arena itself does not
// exist yet; this shows what its rival will look like in the running game.

#include "combat/enemy.h"
#include "combat/point.h"

class AtlasMain;

namespace arena_rival_scene {

inline constexpr const char *SCENE = "arena_rival";
inline constexpr const char *FEED = "ArenaRivalFeed";
// How far ahead of the hero the rival stands, in world units.
inline constexpr double AHEAD = 70.0;

// The rival the scene shows, standing at `at`.
Enemy rival(Point at);

// Adds the feed to the host.
void dress(AtlasMain &host);

} // namespace arena_rival_scene
