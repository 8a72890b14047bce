#pragma once
// The reward sheet as developer scenes over the game screen: `--scene reward_reveal` presents a
// 3-tile sheet with a 16-tile one queued behind it, `--scene reward_purchase` an opened pack in the
// purchase look. The sheets that real claims present are the game's own.

#include <string_view>

class Tree;

namespace reward_reveal_scene {

inline constexpr std::string_view NAME = "reward_reveal";
inline constexpr std::string_view PURCHASE = "reward_purchase";

void register_scenes(Tree &tree);

} // namespace reward_reveal_scene
