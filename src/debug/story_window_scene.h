#pragma once
// A developer scene for the story window: the game, once in play, shows the crypt's passage as it
// plays before its boss, with SKIP, without reserving the scene; a new hero's opening scene is
// skipped for it.

class AtlasMain;

namespace story_window_scene {

inline constexpr const char *SCENE = "story_scene";

// Shows the passage once play has begun.
void dress(AtlasMain &host);

} // namespace story_window_scene
