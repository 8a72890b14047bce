#pragma once
// Still pictures of the actor manifest's actors, for the screens that show a face beside their text.
// A boss's portrait is the first cell of its sheet cut to its visible pixels (the stage map, the
// dungeon, hunt and chronicle lobbies, the promotion trial); a still frame is the first cell of its
// idle row (the chronicle's dialogue, the raven errands, the refinement grounds), "hero" being the
// paper-doll body's first idle frame. Each picture is made once and kept, misses too: portraits for
// the tree, still frames for the host.

#include "engine/texture.h"

#include <string_view>

class Node;
class ScreenHost;

namespace actor_portrait {

inline constexpr const char *HERO_FRAME = "assets/presentation/paperdoll/body/base/idle/frame_00.png";

// The boss portrait of `actor` for the tree near `near`; none without a picture, where callers show
// their stand-in.
TextureRef portrait(const Node &near, std::string_view actor);
// The still frame of `actor` ("boss_01" reads as "bell_devourer"), or none without art.
TextureRef still(ScreenHost &host, std::string_view actor);

} // namespace actor_portrait
