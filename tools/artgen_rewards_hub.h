#pragma once
// The placeholder pictures of the HUD's reward buttons: the rewards hub's bell and the offline
// earnings' hourglass. Drawn by artgen into the packaged root.

#include <string>

namespace artgen_rewards_hub {

inline constexpr const char *BELL = "assets/presentation/icons/rewards_bell.png";
inline constexpr const char *HOURGLASS = "assets/presentation/icons/offline_reward.png";

// Writes them under the packaged root `root`, keeping a picture already there; 0, or 1 after naming
// what failed on stderr.
int write(const std::string &root);

} // namespace artgen_rewards_hub
