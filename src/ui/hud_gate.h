#pragma once
// The HUD gate: the placement rules the battle HUD's widgets share. Every HUD icon button asks it
// where its cell is (by node name alone, so a hidden button leaves its cell empty), whether that cell
// fits, and whether its last placement still holds; the other widgets use its bands and its two
// shared tests, whether a fight takes over the HUD and whether a screen layer covers it.
//
// The geometry is pure functions of two rectangles, the visible screen `view` and the battle `arena`,
// and of names: T is the lower of the two tops, B the higher of the two bottoms, R the view's right
// edge. The gate keeps nothing process-wide: the host's signature and the quit buttons found are
// kept on the host, each widget's last placement on the widget.

#include "base/json.h"
#include "engine/geometry.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class Control;
class Label;
class ScreenHost;
class Node;

namespace hud_gate {

// How long a widget keeps a placement before it places itself again.
constexpr double MAX_AGE_MSEC = 500.0;
// Least time between two searches for a missing quit button.
constexpr double QUIT_RESEARCH_MSEC = 200.0;

// The grid's cells: the right column from the top, the left column's fixed cells, the drawer's
// entries after the column's overflow, and the buttons whose visibility moves every placement.
inline constexpr std::array<std::string_view, 4> COLUMN = {"EventButton", "QuestButton", "AdItemsButton",
                                                           "GuideButton"};
struct LeftCell {
    std::string_view name;
    int row;
};
inline constexpr std::array<LeftCell, 1> LEFT_CELLS = {{{"ErrandButton", 1}}};
inline constexpr std::array<std::string_view, 5> MORE = {
    "NoviceDiaryButton", "RewardsHubButton", "OfferHudButton", "OfflineRewardButton", "CommunityButton"};
inline constexpr std::array<std::string_view, 10> ORDER = {
    "QuestButton",      "NoviceDiaryButton", "AdItemsButton",  "GuideButton",         "ErrandButton",
    "RewardsHubButton", "PlayChestButton",   "OfferHudButton", "OfflineRewardButton", "CommunityButton"};
inline constexpr std::string_view FOLD_BUTTON = "HudFoldButton";
inline constexpr std::string_view PLAY_CHEST = "PlayChestButton";
inline constexpr std::string_view QUIT_NAMES[] = {"QuitEncounter", "PanelQuitEncounter"};

// The drawer's open state under the saved `settings`.
inline constexpr const char *MORE_KEY = "hud_more_open";

constexpr int MORE_COLS = 5;
constexpr int MAX_ROWS = 4;
constexpr int MIN_ROWS = 3;
constexpr float ICON_PX = 56;
constexpr float CAPTION_W = 72;
constexpr float CAPTION_SHARE = 10;
constexpr int CAPTION_MIN_PX = 16;
constexpr float CAPTION_H = 18;
constexpr float COL_RIGHT = 8;
constexpr float LEFT_STEP = 86;
constexpr float CELL_W = LEFT_STEP;
constexpr float PANEL_STEP = 96;
constexpr float ROW_H = 100;
constexpr float GAP = 6;
// The top-right corner slot (the power-saving button): this far below T, and as tall with the caption
// under its foot. Row 0 starts a gap below it, leaving room for a red dot that rises above its cell.
constexpr float CORNER_TOP = 2;
constexpr float CORNER_SLOT_H = 68;
constexpr float DOT_RISE = 2;
constexpr float GRID_TOP = CORNER_TOP + CORNER_SLOT_H + GAP + DOT_RISE;
constexpr float QUEST_H = 88;
constexpr float ROW_TAIL = 80;
constexpr float CORNER = 84;
constexpr float CHAT_H = 48;
constexpr float CHAT_GAP = 12;
// The best-gear prompt's card height and the gap between its cards.
constexpr float GEAR_CARD = 84;
constexpr float GEAR_SLOT_GAP = 4;
// The spirits strip's width and the gap before the battle analysis column.
constexpr float SPIRITS_W = 144;
constexpr float ANALYSIS_GAP = 10;
// Screen layers: direct children drawn from this z index up.
constexpr int SCREEN_LAYER_Z = 90;
// A screen layer marked so (true) points at what lies beneath, as the tutorial overlay does: the HUD
// under it stays in place.
constexpr const char *SEE_THROUGH_LAYER = "hud_see_through";
// A control that is not on screen is judged against a phone's view.
constexpr float OFF_SCREEN_W = 720;
constexpr float OFF_SCREEN_H = 1600;
// Where grid buttons draw, and how tall a button counts for the bottom test.
constexpr int ICON_Z = 20;
constexpr float LEAST_FOOT = 68;

// Markers the gate keeps on widgets and on the host.
constexpr const char *WIDGET_SIGNATURE = "hud_gate_signature";
constexpr const char *WIDGET_AT = "hud_gate_at";
constexpr const char *ICON_MARK = "u30_icon";
constexpr const char *CAPTION_MARK = "u30_caption";
constexpr const char *HOST_SIGNATURE = "hud_gate_layout";
constexpr const char *HOST_SIGNATURE_FRAME = "hud_gate_layout_frame";

// A cell: (column, row) of the grid, column 0 the right one, or slot `index` of the drawer.
struct Cell {
    bool drawer = false;
    int column = 0;
    int index = 0;
    bool operator==(const Cell &) const = default;
};
enum class CaptionKind { Right, Left, Drawer };
// The span a caption may take, in screen x.
struct Span {
    float start = 0;
    float end = 0;
};

// The drawer's open state in a saved state; false without settings or the key.
bool more_open(const Dict &state);

// Layout over the view and the arena.
float rows_top(const Rect2 &view, float arena_top);
int column_rows(const Rect2 &view, const Rect2 &arena);
float quest_top(const Rect2 &view, const Rect2 &arena);
float gear_top(const Rect2 &view, const Rect2 &arena);
float corner_top(const Rect2 &view, const Rect2 &arena);
float columns_left(const Rect2 &view, const Rect2 &arena);
// The drawer's contents in slot order: the column's names from `rows` on, then `MORE`.
std::vector<std::string_view> overflow(int rows);
// A name's cell for a row count; a name the gate does not list takes (0, 0). `known`, when given,
// says whether the name was listed.
Cell cell(std::string_view name, int rows, bool *known = nullptr);
Vec2 cell_position(const Rect2 &view, const Rect2 &arena, const Cell &cell);
// The drawer's backing plate.
Rect2 more_rect(const Rect2 &view, const Rect2 &arena);
// Whether a cell can show: a grid cell always, a drawer cell only while the drawer is open and its
// slot stays above the corner reserve.
bool cell_fits(const Rect2 &view, const Rect2 &arena, const Cell &cell, bool drawer_open);
// Captions: where a cell's caption may lie, and its box (relative to the button) for a text width.
CaptionKind caption_kind(const Cell &cell);
Span caption_span(const Rect2 &view, CaptionKind kind, Vec2 corner);
Rect2 caption_box(const Span &span, CaptionKind kind, Vec2 corner, float text_width);

// Fits the control as an icon (once), places its captions and answers its cell's corner; the caller
// sets the control's global position to it. The arena is the control's parent host's.
Vec2 grid_position(Control &control, const Rect2 &view, float arena_top);
// Whether the control's cell can show now, against `arena` (the view below the top without one).
bool grid_fits(const Control &control, const Control *arena);
// The visible screen rectangle the control is judged on.
Rect2 view_of(const Control &control);

// Bands over the arena.
float band_bottom(const Rect2 &view, const Rect2 &arena);
float spirits_left(const Rect2 &view);
float band_left(const Rect2 &view);
float analysis_left(const Rect2 &view);
// A corner button's place: 8 px in from the view's right edge, 2 px below the arena's top or the
// view's top, whichever is lower.
Vec2 corner_position(const Control &control, const Rect2 &view, float arena_top);
// Whether the control, with its shown captions, would cover a shown grid button of the host that comes
// before it in the grid (every grid button for a control the grid does not place). A finger-sized
// button on a small screen grows past its cell and gives way to such a neighbour rather than cover it.
bool covers_earlier(const Control &control, const ScreenHost &host);

// A fight that takes over the HUD: the main combat is not in field mode, is in its terminal
// encounter, or the world is held. False without a host.
bool special_fight(const ScreenHost *host);
// A visible direct child of the host at z index 90 or more, other than the modal window and the
// toast.
bool screen_layer_open(const ScreenHost *host);
// True while the host's signature equals the one stamped on `widget` less than 0.5 s ago; otherwise
// stamps the widget with the present signature and time and answers false. Removing the widget's
// stamp forces the next call to answer false.
bool settled(Node *widget, const ScreenHost *host);
// The host's signature as the gate compares it; built once per engine frame.
std::string layout_signature(const ScreenHost &host);
// The host's quit-encounter button of that name: held by weak reference once found, searched for
// again at most every 200 ms while missing.
Control *quit_node(const ScreenHost &host, std::string_view name);
// The arena the HUD stands on: the context strip while it shows, else the battle space.
Control *arena_of(const ScreenHost &host);

// The grid button protocol's placement steps (4 to 9), after the button's own poll and `settled`:
// shows the button at its cell when `wanted`, the arena shows and no window blocks it, kept to the
// screen's right edge and giving way to the grid buttons before it; answers whether it shows. A
// button that `ignores_gear_prompt` stays over the best-gear prompt's cards.
bool place_grid_button(Control &button, const ScreenHost &host, bool wanted,
                       bool ignores_gear_prompt = false);

} // namespace hud_gate
