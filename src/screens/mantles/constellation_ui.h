#pragma once
// The firmament's four windows. The MORVANE FIRMAMENT board: while the firmament is dark a locked card
// with its two needs; once it is open the firmament level with the stars delivered toward the next one,
// and the twelve signs on a ring around the four nebulae, sign 1 at the top and the rest clockwise. A
// sign opens its window (its nodes on one winding path, its completion), a node its slot window (what
// is engraved there, the stars in hand to engrave), the nebulae the Ember Cradle where stars are forged.
// Every action runs the firmament's operation and builds its window again; the board, a sign and the
// cradle rebuild themselves once a forge finishes while they are the open window. Opening the board or
// the cradle writes due forges first. The board is opened from the seal mantles window.

#include "base/json.h"
#include "engine/geometry.h"
#include "engine/texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Control;
class GameState;
class ScreenHost;

namespace constellation_ui {
inline constexpr const char *NAME = "ConstellationWindow";
inline constexpr const char *TITLE = "MORVANE FIRMAMENT";
inline constexpr float RING_SIDE = 440;
inline constexpr float SIGN_SIDE = 64;

inline constexpr const char *SIGN_NAME = "ConstellationSignWindow";
inline constexpr const char *SLOT_NAME = "ConstellationSlotWindow";
inline constexpr float PATH_NODE = 64;
inline constexpr float PATH_GAP = 28;

inline constexpr const char *CRADLE_NAME = "EmberCradleWindow";
inline constexpr const char *CRADLE_TITLE = "EMBER CRADLE";
inline constexpr const char *ADVERT_PLACEMENT = "constellation";
// The host's memory of the cradle's element tab while the app runs.
inline constexpr const char *CRADLE_TAB_META = "constellation_cradle_tab";

// A complete sign, and a star that fits its node.
inline constexpr Color CYAN = Color::bytes(0x4f, 0xe3, 0xf0);
// The firmament level and running forges.
inline constexpr Color LEVEL_GOLD = Color::bytes(0xf0, 0xa8, 0x38);
// The path between nodes that are not both engraved.
inline constexpr Color PATH_DIM = Color::bytes(0x5a, 0x42, 0x2c);

// The board; it writes due forges first.
void show(ScreenHost &host);
// Sign `index` (1 to 12): its nodes and completion, or the level it opens at while dark.
void sign_window(ScreenHost &host, int64_t index);
// Node `node_index`: what is engraved there and the stars in hand to engrave.
void slot_window(ScreenHost &host, int64_t node_index);
// The Ember Cradle on the element tab last chosen while the app runs (fire at first).
void cradle_window(ScreenHost &host);
// The help pages: the firmament's, back to the board; the cradle's, with its figures, back to the
// cradle.
void rules(ScreenHost &host);
void _cradle_rules(ScreenHost &host);

// What the layout check and the tour show a window with when the save has no open firmament: the two
// needs met, a star of each kind in hand, the first sign's first node engraved and a fire forge running.
void _sample(ScreenHost &host);

// Texts and colours the windows share.
Color element_color(std::string_view element);
// "Pyre", "Tide", "Gale", "Loam"; "?" for another key. Likewise the sizes, modes and buffs.
std::string_view element_name(std::string_view element);
std::string_view size_name(std::string_view size);
std::string_view mode_name(std::string_view mode);
std::string_view buff_name(std::string_view buff);
// The element and size names joined as the locale joins them: German puts the size after in lower
// case with no space, Japanese and Chinese join with no space, others with a space.
std::string join_star_name(std::string_view locale, std::string_view element, std::string_view size);
// A star's name in the language of `near`'s tree; "?" for a star the content does not have.
std::string star_name(const Control &near, const ScreenHost &host, std::string_view id);
// "%s %s +%s%%" with the mode, the buff and `value` (two decimals at most, none when whole); a node of
// the sealed vale says so. The node's own value when `value` is negative.
std::string effect_text(const Control &near, const ScreenHost &host, int64_t node_index, double value = -1);

// The shared parts of the windows.
// Runs an operation as the player's action ("upgrade" or "error", a refusal toasted, the HUD
// refreshed), then `again` builds the window it came from.
void _act(ScreenHost &host, const std::function<Dict(GameState &)> &op, const std::function<void()> &again);
// Once a second while `window` stays the open one: when the delivered forges or the level moved,
// `again` builds it anew.
void _watch(ScreenHost &host, Control &window, std::function<void()> again);
// A star's picture (or a sign's), `px` square; a disc in the element's colour with `mark` stands in
// while there is no picture.
std::unique_ptr<Control> _star_art(ScreenHost &host, std::string_view star_id, float px,
                                   const std::string &mark = "");
// A round picture `px` square, left without the tile the screen puts behind square art.
std::unique_ptr<Control> _bare_art(const TextureRef &texture, float px);
std::string _star_path(std::string_view star_id);
std::string _sign_path(std::string_view sign_name);
} // namespace constellation_ui
