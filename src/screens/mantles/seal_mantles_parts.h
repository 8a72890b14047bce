#pragma once
// The pieces the seal mantle windows share: a mantle's tile with its badges and copy bar, the lock
// tile, the attack and health effect line, the help button, and the windows beside the list.

#include "base/json.h"
#include "engine/geometry.h"

#include <cstdint>
#include <memory>
#include <string>

class Control;
class GameState;
class PanelContainer;
class ScreenHost;
class VBoxContainer;

namespace seal_mantles_parts {
inline constexpr Color WORN_RIM = Color::bytes(0xec, 0xb8, 0x5e);
inline constexpr Color SELECTED_RIM = Color::bytes(0xc9, 0x94, 0x47);
inline constexpr Color COPY_BAR = Color::bytes(0x3f, 0xae, 0x3f);

// The running game with a character, or null.
GameState *playing(ScreenHost &host);
// The highest stage the content publishes, which every mantle view is taken for.
int64_t published(const GameState &game);
// The host's window `title` named `name`, its rows a list apart; null when it could not open.
VBoxContainer *open_window(ScreenHost &host, const std::string &title, const std::string &name);

// A mantle is found once discovered or while copies are held.
bool found(const Dict &row);
// The row's portrait `px` square with its grade badge ("G%d") and the level in the corner; darkened
// while the mantle is not found.
std::unique_ptr<PanelContainer> portrait_tile(ScreenHost &host, const GameState &game, const Dict &row,
                                              float px, Color rim, const std::string &name);
// The tile of a mantle not there to show, with the lock glyph.
std::unique_ptr<PanelContainer> lock_tile(ScreenHost &host, float px, const std::string &name,
                                          const std::string &badge = "");
// The portrait over a copy bar of at most 5 out of 5 labelled with the real count; a lock mark when
// the found mantle's copies are locked.
std::unique_ptr<VBoxContainer> copies_column(ScreenHost &host, const GameState &game, const Dict &row,
                                             float px, Color rim);
// `caption` over the attack and health icons (tapped: their tips) with their signed percents.
void effect_line(ScreenHost &host, Control &parent, const std::string &caption, double attack, double health,
                 const std::string &name);
// The "?" of the open window's header; it opens the help page.
void help_button(ScreenHost &host);

// The windows of the second tab and beside the list.
void combine_tab(ScreenHost &host, VBoxContainer &box, const Dict &view, const Dict &row);
void batch(ScreenHost &host);
void daily(ScreenHost &host);
void help(ScreenHost &host);
} // namespace seal_mantles_parts
