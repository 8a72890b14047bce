#pragma once
// Developer scenes that open one registered window over the game once play has begun: the story
// window (the crypt's passage as it plays before its boss, with SKIP, without reserving the scene)
// and the rules layer of the online screens on a sample. A new hero's opening scene is skipped
// for them.

#include <string>

class AtlasMain;

namespace story_window_scene {

inline constexpr const char *SCENE = "story_scene";
inline constexpr const char *HELP_LAYER_SCENE = "help_layer";

// Opens the window registered as `window` once play has begun.
void dress(AtlasMain &host, std::string window = SCENE);

} // namespace story_window_scene
