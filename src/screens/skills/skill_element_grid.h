#pragma once
// The skills page's element grid: every catalogue skill, learned or not, in the fire, water, wind and
// earth columns and then the neutral rows, each with its card meter toward the next rank. The skills
// page builds it into its body, and a page brought back from the page cache builds it again. The
// grid it built stays in the page (kept across page clears) with the signature it shows, so a visit
// with nothing changed adds no node and a change rebuilds only the cells whose own signature moved.
// It also builds the preset tabs under the loadout strip and the battle settings button.

#include "base/json.h"
#include "engine/containers.h"
#include "engine/widgets.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
class ScreenHost;

namespace skill_element_grid {

inline constexpr std::array<std::string_view, 4> ELEMENTS = {"fire", "water", "wind", "earth"};
inline constexpr const char *GRID = "SkillCatalogue";
inline constexpr const char *CELL_PREFIX = "SkillCell_";
inline constexpr const char *TILE_PREFIX = "SkillCatalogue_";
inline constexpr const char *PRESET_TABS = "SkillPresetTabs";
inline constexpr const char *LOCK_TEXT = "%s · not learned yet. Summon it in the Shop to learn it.";
inline constexpr float TILE_SIDE = 135;
inline constexpr int WARM_CELLS_PER_FRAME = 2;
// Meter fills: gathering cards, ready to upgrade, and cards enough but the price refused.
inline constexpr Color METER_GATHERING = Color::bytes(0x2f, 0x62, 0x88);
inline constexpr Color METER_PAYABLE = Color::bytes(0x3e, 0x7a, 0x48);
inline constexpr Color METER_REFUSED = Color::bytes(0x94, 0x68, 0x2a);

// Arrangement. A catalogue skill placed by its element and its catalogue order.
struct Placed {
    std::string id;
    std::string element;
    // `catalogue_id`, else `apk_index`, else 9999.
    double order = 9999;
    // Its place in the catalogue file, which breaks ties before the id does.
    size_t file_index = 0;
};
using GridRow = std::array<std::string, 4>;
// The element rows (the r-th skill of each column, "" where a column is shorter), then the neutral
// skills four to a row, the last padded with "".
std::vector<GridRow> rows(std::vector<Placed> skills);
// Every skill of the content's skills table that has a catalogue row, placed.
std::vector<Placed> listed(const ContentDB &db);
// `rows` of those of `ids` that are catalogue skills: the slot picker reads it row by row.
std::vector<GridRow> rows(const ContentDB &db, const std::vector<std::string> &ids);

// Signatures: texts compared before any node is touched.
std::string page_signature(const GameState &game, const void *host);
// What a cell shows of a skill: learned, cards held and needed, rank, equipped, payable and, when
// only the price refuses, the Jade price and the Jade owned.
struct CellState {
    bool learned = false, known = false, equipped = false, payable = false, refused = false;
    int64_t cards = 0, needed = 1, rank = 0;
    double jade = 0, jade_owned = 0;
};
CellState cell_state(const GameState &game, std::string_view id);
std::string cell_signature(const CellState &cell);

// Marker and badge sizes on a tile whose shorter side is `side`; the marker's touch square sits in
// the tile's top right corner.
inline constexpr float MARKER_TOUCH = 48, MARKER_FRAME_INSET = 0.085f;
struct MarkerFit {
    float touch, plate, inset, glyph;
};
MarkerFit marker_fit(float side, bool equipped);
float level_font(float side);
float equipped_font(float side);

// Building.
// "Lv.%d" at 16 px in the body font, centred, its pattern translated and filled again on every
// language change; the dense skills layout leaves it alone.
std::unique_ptr<Label> _level_badge(ScreenHost &host, int64_t level);
// The grid of `page`, built or brought up to date, placed last in the page; none without a game.
Control *build(ScreenHost &host, VBoxContainer &page);
// Builds the grid of `page` off screen, WARM_CELLS_PER_FRAME cells a frame, and parks it hidden in
// `page` for the first `build`; gives way when the skills page opens (route 2) or a grid appears.
// Nothing while a warm-up runs, a grid is kept or the host has no game.
void warm(ScreenHost &host, VBoxContainer &page);
inline constexpr const char *WARM_HOLDER = "SkillGridWarmHolder";
inline constexpr float WARM_AT = -20000;

// The preset row after the loadout strip of the host's skill chrome; none without the strip.
Control *build_preset_tabs(ScreenHost &host);
// A button that opens the battle settings window drawn at `z`.
std::unique_ptr<Button> settings_button(ScreenHost &host, int z = 0);

} // namespace skill_element_grid
