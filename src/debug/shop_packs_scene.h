#pragma once
// A developer scene ("shop_packs", reached only through `--scene`): the shop's packs tab on a
// player past stage 60, so three stage caches share the banner, with the day's first daily pack
// already taken (its card greys out). Nothing of it is saved.
//
//   dravik --headless --scene shop_packs --frames 30 --shot shop_packs.png

#include <cstdint>

class AtlasMain;
class GameState;

namespace shop_packs_scene {

inline constexpr const char *SCENE = "shop_packs";
inline constexpr int64_t STAGE = 65;
inline constexpr const char *SOLD_OUT = "daily_1";

// Puts the sample state on the game without saving it: the stage, the caches it opens, the sold
// out daily pack.
void seed(GameState &game);
// Opens the shop's packs tab on the seeded game once play has begun.
void dress(AtlasMain &host);

} // namespace shop_packs_scene
