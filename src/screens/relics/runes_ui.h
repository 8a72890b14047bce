#pragma once
// The runes window: the worn blade on its dais with its sockets and layers, the rune bag with each
// rune's detail and bulk actions, the runewords to carve, and the altar. The selected tab and the
// bulk count are kept on the host, so they come back when the window opens again. Every action
// goes through one rune operation, toasts its message and rebuilds the view that was open.

#include "engine/geometry.h"

#include <cstdint>
#include <string>
#include <string_view>

class GameState;
class ScreenHost;

namespace runes_ui {

inline constexpr const char *NAME = "RunesWindow";
inline constexpr const char *TITLE = "RUNES";
inline constexpr const char *DETAIL_NAME = "RuneDetailWindow";
inline constexpr std::string_view TABS[] = {"blade", "bag", "words", "altar"};
inline constexpr const char *TAB_META = "runes_tab";
inline constexpr const char *BULK_META = "runes_bulk";
inline constexpr std::string_view HALL = "assets/presentation/menu_art_flow/hero_pedestal_hall.png";
inline constexpr std::string_view SOCKET_RING = "assets/presentation/runes/socket_empty.png";
inline constexpr const char *PICKER_NAME = "RunePicker";
inline constexpr const char *TRANSMUTE_NAME = "RuneTransmuteWindow";
inline constexpr std::string_view ALTAR_ART = "assets/presentation/menu_art_flow/rune_altar_crypt.png";
inline constexpr std::string_view OWNED_MARK = "assets/presentation/icons/attendance_check.png";
inline constexpr std::string_view DIAMOND = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr std::string_view LOCK_GLYPH = "assets/presentation/ui/icons_px/glyph_lock.png";
// Where the blade stands in the hall picture, and its size there, in the picture's pixels.
inline constexpr float DAIS_X = 281, DAIS_Y = 193, BLADE_SIDE = 260, BLADE_DROP = 55;

// The blade's square in a scene of size `scene` over a hall picture of size `picture` that covers
// it: centred on the dais across, its foot BLADE_DROP (scaled) below the dais point.
Rect2 blade_rect(Vec2 scene, Vec2 picture);

// The window on the kept tab.
void show(ScreenHost &host);
// The window on `tab` ("blade", "bag", "words" or "altar"), which is kept.
void show_tab(ScreenHost &host, std::string_view tab);
// The detail of one rune; its back action returns to the window.
void _detail(ScreenHost &host, const std::string &id);
// The TRANSMUTE window of one rune; its back action returns to that rune's detail.
void _transmute(ScreenHost &host, const std::string &id);
// The socket picker of one socket of `weapon`; its back action returns to the window.
void _pick(ScreenHost &host, const std::string &weapon, int64_t index);
// The runes help page, filled from the altar and the catalogue.
void _help(ScreenHost &host);
// A bag of runes, Grave Salt, a rune in the worn blade's first socket and the promotion that opens
// runes, for the scenes and the layout check.
void sample(GameState &game);
// The kept tab and bulk count.
std::string tab(const ScreenHost &host);
int64_t bulk(const ScreenHost &host);
void set_bulk(ScreenHost &host, int64_t count);

} // namespace runes_ui
