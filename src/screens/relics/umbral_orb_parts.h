#pragma once
// What the orb window and its panels share: the labels and buttons they are built of, the piece
// tiles and the piece card, and the way back to the orb window.

#include "relics/umbral_orb.h"
#include "relics/umbral_pieces.h"
#include "ui/window_kit.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Button;
class Control;
class GameState;
class Label;
class PanelContainer;
class ScreenHost;
class VBoxContainer;

namespace umbral_orb_ui::parts {

// The game when one is loaded with a state; null otherwise.
GameState *game_of(ScreenHost &host);
std::unique_ptr<Label> text(ScreenHost &host, const std::string &s, int size, Color color,
                            const std::string &name = "");
// A kit button added to `parent`, named `name`.
Button *button(ScreenHost &host, Control &parent, const std::string &caption, const std::string &name,
               std::function<void()> call, bool primary, float w = 0, float h = 56);
// Shows `icon` on the button, never wider than `max_width`.
void button_icon(ScreenHost &host, Button &button, const window_kit::Icon &icon, int max_width = 32);
window_kit::Icon piece_icon(std::string_view type_id);
window_kit::Icon element_icon(std::string_view element);
// The element with a capital first letter; "all" reads "all Attributes".
std::string element_word(std::string_view element);
// A whole percent, cut.
int64_t whole(double value);
// A piece tile `px` wide: its item level and element, the art (the grade-coloured initial when the
// picture is missing) and the grade name, framed in the grade colour. No piece: "Empty", dimmed.
std::unique_ptr<PanelContainer> piece_tile(ScreenHost &host, const umbral_orb::Content &content,
                                           std::string_view type_id, const umbral_orb::Piece *piece,
                                           float px);
// The piece card both details lead with: the name, the tile, the main line and the amplify lines.
void piece_card(ScreenHost &host, VBoxContainer &box, const umbral_orb::Content &content,
                const umbral_orb::Piece &piece);
// The open window goes back to the orb window.
void back_to_orb(ScreenHost &host);

} // namespace umbral_orb_ui::parts
