#pragma once
// The mastery windows: the tree window, a full-screen board of one grade of the mastery tree with the
// selected node's family row and information panel, and the pages window, one card per element page
// with its awakening pips and AWAKEN. The skills page's "Mastery" entry calls `show`; the help
// sheet's back action returns to it. Every change goes through `skill_mastery::awaken` and
// `buy_node`; the window then opens again from the new state.
//
// What the windows remember while the app runs (the last grade, each grade's selected node, the
// board's scroll for one reopening) is kept on the host, never saved.

#include "engine/geometry.h"

#include <cstdint>
#include <string>
#include <string_view>

class ContentDB;
class ScreenHost;
namespace skill_mastery {
struct Node;
}

namespace skill_mastery_ui {

inline constexpr const char *TITLE = "MASTERY";
inline constexpr const char *TREE_NAME = "SkillMasteryTreeWindow";
inline constexpr const char *PAGES_NAME = "SkillMasteryWindow";
inline constexpr const char *HELP_PAGE = "skill_mastery";
inline constexpr const char *NODE_PREFIX = "MasteryNode_";
inline constexpr std::string_view POINTS_ICON = "assets/presentation/icons/skill_tab/mastery.png";
inline constexpr std::string_view BACKDROP = "assets/presentation/menu_art_flow/mastery_rune_wall.png";

// A tile and the board's gaps between tiles.
inline constexpr float TILE_W = 172, TILE_H = 140, TILE_GAP = 12;
inline constexpr float DISC = 92;
// The disc's rim by the node's state.
inline constexpr Color RIM_LEARNED = Color::bytes(0xe0, 0x9a, 0x3c);
inline constexpr Color RIM_OPEN = Color::bytes(0x7a, 0x5a, 0x38);
inline constexpr Color RIM_CLOSED = Color::bytes(0x3e, 0x32, 0x28);
// The bright line of a lit and of an unlit link.
inline constexpr Color LINK_LIT = Color::bytes(0xf0, 0xb8, 0x48);
inline constexpr Color LINK_UNLIT = Color::bytes(0x8a, 0x64, 0x40);

void show(ScreenHost &host);
void show_tree(ScreenHost &host, int64_t grade);
void show_pages(ScreenHost &host);

// A node's caption ("AWAKEN", "REWARD SEAL", "ATK +5%") and its picture ("" for none).
std::string node_caption(const ContentDB *db, const skill_mastery::Node &node);
std::string node_art(const ContentDB *db, const skill_mastery::Node &node);
// The multiplier a step's label shows: "×" and the trimmed text after its first "×" up to the next
// one; the whole label when it has none.
std::string label_multiplier(std::string_view label);
// A factor with at most one decimal ("2", "1.5").
std::string factor_text(double factor);
// A page's colour by element.
Color element_color(std::string_view element);

} // namespace skill_mastery_ui
