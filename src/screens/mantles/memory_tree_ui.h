#pragma once
// The memory tree window: the tree's level, breakthroughs, bonuses and essence, the growth in progress
// with its advert speed-up, the breakthrough button and a row per node that may be raised. Every
// action toasts the operation's message and reopens the window; opening it writes a finished growth
// first. Opened from the promotion page, the seal mantles window and the rewards hub.

#include <cstdint>
#include <string>

class ScreenHost;

namespace memory_tree {
struct Node;
}

namespace memory_tree_ui {
inline constexpr const char *NAME = "MemoryTreeWindow";
inline constexpr const char *TITLE = "MEMORY TREE";
inline constexpr const char *ADVERT_PLACEMENT = "memory_tree";
inline constexpr const char *ESSENCE_ART = "assets/presentation/icons/memory_tree/memory_essence.png";
inline constexpr const char *SCENE_ART = "assets/presentation/menu_art_flow/memory_tree_scene.png";
inline constexpr const char *PURPOSE =
    "Grow lasting ATK, HP, Recovery, Gold and EXP bonuses with Memory Essence.";
inline constexpr const char *NEED = "Awakens with the third mantle form (12 stars).";

// Builds or rebuilds the window.
void show(ScreenHost &host);
// A node row's art and its text in English ("Attack +5%", "Attack +10% · DUNGEON").
std::string node_icon(const memory_tree::Node &node);
std::string node_text(const memory_tree::Node &node);
// "%d:%02d:%02d"; a negative time reads 0:00:00.
std::string countdown(int64_t seconds);
} // namespace memory_tree_ui
