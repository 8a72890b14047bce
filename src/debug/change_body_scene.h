#pragma once
// A developer scene for the body change window: the game, once in play, opens the window for the
// body the hero does not have, as the hero profile will open it.

class AtlasMain;

namespace change_body_scene {

inline constexpr const char *SCENE = "change_body";

// Opens the window once play has begun.
void dress(AtlasMain &host);

} // namespace change_body_scene
