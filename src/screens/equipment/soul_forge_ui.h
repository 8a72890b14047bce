#pragma once
// The soul forge window: a column of every soul weapon recipe beside the detail card of the one
// shown, with its costs and its FORGE, EQUIP and DISASSEMBLE actions; the soul wallets above, and the
// ways on to the regional essences and to the engraving board below. It only shows and calls: every
// change is an operation of the soul weapon rules, and each action rebuilds the window from a fresh
// snapshot. Opened from the gear page, the engraving board, the essence screen and by id.
//
// The recipe looked at and the column's place live on the host for the run of the app, so the forge
// reopens where the player left it.

#include "base/json.h"
#include "engine/geometry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Control;
class ScreenHost;

namespace soul_forge_ui {
inline constexpr const char *NAME = "SoulForgeWindow";
inline constexpr const char *TITLE = "SOUL FORGE";
inline constexpr std::string_view ESSENCE_ICON = "assets/presentation/ui/icons_px/currency_essence.png";
// Host marks: the recipe looked at, and the column offset the next build takes back (-1: none).
inline constexpr std::string_view SELECTED_MARK = "soul_forge_selected";
inline constexpr std::string_view SCROLL_MARK = "soul_forge_scroll";

// The souls in the wallet strip's order, with the colour each is drawn in.
struct Soul {
    std::string_view id, name;
    Color colour;
};
inline constexpr Soul SOULS[] = {{"essence_grave", "Grave", Color::bytes(0x8f, 0xd0, 0x7a)},
                                 {"essence_shadow", "Shadow", Color::bytes(0x8f, 0xa8, 0xff)},
                                 {"essence_ember", "Ember", Color::bytes(0xff, 0x8a, 0x52)},
                                 {"essence_pale", "Pale", Color::bytes(0xd8, 0xe4, 0xe2)}};
// The soul of `id`; the Pale row for an id outside the table.
const Soul &soul(std::string_view id);

// The recipe shown: `selected` when it names a recipe, else the soul weapon in hand, else the first
// recipe whose blueprint is known and that is not forged, else the first; "" without recipes.
// `souls` is the saved soul weapon record (`blueprints`, `owned`, `equipped`).
std::string _pick(const std::vector<std::string> &order, const Dict &recipes, const Dict &souls,
                  std::string_view selected);

// Opens or rebuilds the window; `_detail` shows recipe `id` first; `_help` opens the forge's help page,
// whose way back reopens the window.
void show(ScreenHost &host);
void _detail(ScreenHost &host, const std::string &id);
void _help(ScreenHost &host);

// A square picture `px` wide taking no touches, tinted; a missing file draws a plate in the tint, so
// the place of the picture still shows. The engraving board draws its pictures with it too.
std::unique_ptr<Control> _art(ScreenHost &host, std::string_view path, float px, Color tint = WHITE);
} // namespace soul_forge_ui
