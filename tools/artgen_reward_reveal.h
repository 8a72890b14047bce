#pragma once
// The placeholder pictures of the reward sheet and the offer dressing: the two banner glyphs the
// icon set lacks (claim, retry), the "REWARDS" ribbon, the purchase chest, the gold plate's frame,
// and the offer halo, rays, ribbon, sparkle, value sticker star and gold price plate. Drawn by artgen
// into the packaged root.

#include <string>

namespace artgen_reward_reveal {

// Writes them all under the packaged root `root`, with a stamp in the offers folder;
// 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_reward_reveal
