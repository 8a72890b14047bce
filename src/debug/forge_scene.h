#pragma once
// Developer scenes for the forge screens: once play has begun, the game takes a fixed forge state (three
// soul weapons, gems on the gloomreaver's board and in the pouch, essences to exchange), stops saving,
// and opens one of the soul forge, the engraving board or the essence screen.
//
//   dravik --headless --scene forge:engraving --frames 60 --shot engraving.png

class AtlasMain;
class GameState;

namespace forge_scene {

inline constexpr const char *SOUL = "forge:soul";
inline constexpr const char *ENGRAVING = "forge:engraving";
inline constexpr const char *ESSENCE = "forge:essence";

// The forge state the scenes show (and the screens' tests and benchmarks start from): the game keeps
// it in memory only.
void seed(GameState &game);
// Opens the scene's screen over the host once play has begun; `scene` is one of the names above.
void dress(AtlasMain &host, const char *scene);

} // namespace forge_scene
