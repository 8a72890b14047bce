#pragma once
// The Umbral Orb screen: the mana held, the four worn pieces on the orb's stage, the orb's level card
// with its filter and resonance tools, the owned-value line, the new pieces to sort, filter, equip or
// dismantle, and the summon bar. Its level, daily mana, resonance and filter panels, the piece details
// and the dismantle windows each go back to the orb window. Every action calls one operation of the
// orb's rules and builds the window again, so it always shows the saved state.
//
// The window's choices (summon count, sort, type and grade shown, the dismantle window's kept grade)
// live under the host for the running game only.

#include "base/json.h"
#include "engine/geometry.h"
#include "relics/umbral_pieces.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ScreenHost;

namespace umbral_orb_ui {

inline constexpr const char *NAME = "UmbralOrbWindow";
inline constexpr const char *TITLE = "UMBRAL ORB";
inline constexpr const char *DETAIL_NAME = "UmbralPieceWindow";
inline constexpr const char *PENDING_NAME = "UmbralNewPieceWindow";
inline constexpr const char *DISMANTLE_NAME = "UmbralDismantleWindow";
inline constexpr const char *CONFIRM_NAME = "UmbralDismantleAllWindow";
inline constexpr const char *LEVEL_NAME = "UmbralLevelPanel";
inline constexpr const char *MANA_NAME = "UmbralManaPanel";
inline constexpr const char *RESONANCE_NAME = "UmbralResonancePanel";
inline constexpr const char *FILTER_NAME = "UmbralFilterPanel";

inline constexpr std::string_view ICON_DIR = "assets/presentation/icons/umbral/";
inline constexpr std::string_view MANA_ICON = "assets/presentation/icons/umbral/mana.png";
inline constexpr std::string_view FRAGMENT_ICON = "assets/presentation/icons/umbral/fragment.png";
inline constexpr std::string_view ORB_ICON = "assets/presentation/icons/umbral/orb.png";
inline constexpr std::string_view STAGE_ART = "assets/presentation/menu_art_flow/umbral_orb_scene.png";
inline constexpr std::string_view BACKDROP = "assets/presentation/system_backdrops/umbral_orb.png";
inline constexpr std::string_view FILTER_ICON = "assets/presentation/ui/icons_px/glyph_forge.png";
inline constexpr std::string_view DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr std::string_view CLOCK_ICON = "assets/presentation/ui/icons_px/encounter_clock.png";

// Frames and grade names, by grade 0..5.
inline constexpr std::array<Color, 6> GRADE_COLORS = {
    Color::bytes(0xc8, 0xc8, 0xc8), Color::bytes(0x6c, 0xd3, 0x6c), Color::bytes(0x5a, 0xa0, 0xf0),
    Color::bytes(0xb0, 0x70, 0xf0), Color::bytes(0xf0, 0x6a, 0x3a), Color::bytes(0x4f, 0xe3, 0xf0)};
// Amplify lines, by the tier of their value in the table's option values.
inline constexpr std::array<Color, 6> TIER_COLORS = {
    Color::bytes(0xe8, 0xe8, 0xe8), Color::bytes(0x5a, 0xd3, 0x5a), Color::bytes(0xe8, 0x9a, 0x3a),
    Color::bytes(0xa0, 0x60, 0xf0), Color::bytes(0xe8, 0x40, 0x40), Color::bytes(0x4f, 0xe3, 0xf0)};
inline constexpr std::array<const char *, 6> RARITY_WORDS = {"Common", "Great",     "Rare",
                                                             "Epic",   "Legendary", "Mythic"};
inline constexpr std::array<int64_t, 3> COUNTS = {1, 10, 30};
inline constexpr std::array<std::string_view, 3> SORTS = {"rarity", "type", "newest"};
inline constexpr std::array<std::string_view, 4> FILTER_ELEMENTS = {"wind", "earth", "fire", "water"};
// The resonance path: the row height and the rows in view.
inline constexpr float PATH_ROW = 96;
inline constexpr int PATH_ROWS = 6;

// What the window keeps while the game runs.
struct Choices {
    int64_t count = 1;
    std::string sort = "rarity";
    std::string type; // "" for all
    int64_t min_grade = 0;
    int64_t keep = 2;
};
Choices &choices(ScreenHost &host);

// The groups of identical pending pieces the grid shows: of the chosen type (any when none), at
// least the lowest grade shown, in the chosen order.
std::vector<umbral_orb::Stack> pending_view(const umbral_orb::Content &content, const Dict &record,
                                            const Choices &choices);

// The orb window; a level-up whose wait has run out is completed first.
void show(ScreenHost &host);
void dismantle_window(ScreenHost &host);
void dismantle_all_confirm(ScreenHost &host);
// The worn piece of a type (nothing without one) and a pending piece (the orb window past the list).
void detail(ScreenHost &host, const std::string &type_id);
void pending_detail(ScreenHost &host, int64_t index);
// The reveal of a summon's result, `count` the summons asked for.
void reveal(ScreenHost &host, const Dict &result, int64_t count);

// The panels; each goes back to the orb window.
void level_panel(ScreenHost &host);
void mana_panel(ScreenHost &host);
void resonance_panel(ScreenHost &host);
void filter_panel(ScreenHost &host, std::string_view element = "wind");

// The sample the screen table opens the windows on: the orb at a level where every tool is open, mana
// for a few summons, four worn pieces (a Mythic one awakened) and one new piece of each grade.
void _sample(ScreenHost &host);

// The common end of an action: a refusal's message as a toast, then `after`.
void _act(ScreenHost &host, const Dict &result, std::function<void()> after);

// The shown name of a piece type; an unknown id shows itself.
std::string piece_name(std::string_view type_id);
// A grade's colour, whatever the saved grade.
Color grade_color(int64_t grade);
// The colour of an amplify value: its tier in the table's values, the first colour when absent.
Color tier_color(const umbral_orb::Content &content, double value);
// A piece value: a whole number, in the short form from 100000 up.
std::string value_text(double value);
// The resonance path's scroll offset with the first unclaimed node `row` rows from the top.
float path_offset(int64_t row);
// The next of `values` after `value`, the first after the last or for one not in the list.
int64_t next_count(int64_t count);

} // namespace umbral_orb_ui
