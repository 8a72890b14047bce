#pragma once
// The placeholder pictures of the FRIENDS window and its HUD button: two allies side by side (the
// button and the invite tile) and a speech bubble (the community tile). Drawn by artgen into the
// packaged root.

#include <string>

namespace artgen_community {

inline constexpr const char *ALLY = "assets/presentation/ui/ui_v2/nav_ally.png";
inline constexpr const char *CHAT = "assets/presentation/icons/social/chat_bubble.png";

// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_community
