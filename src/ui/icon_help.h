#pragma once
// The icon help card: what a tap on an icon explains. `open` lays a dimmed full-screen card over
// the host (`IconHelp`, drawn at layer 130, a direct child of the host, one at a time): the art of
// the icon when one is given, the title in a title band, one line, and the details of an item of
// the content items table when `item` names one. Any tap closes it. `tile` makes the flat
// icon-and-amount button whose tap opens such a card.

#include "ui/window_kit.h"

#include <memory>
#include <string>
#include <string_view>

class ContentDB;
class ScreenHost;

namespace icon_help {

inline constexpr std::string_view NODE_NAME = "IconHelp";
inline constexpr int LAYER = 130;
inline constexpr float CARD_WIDTH = 520;
inline constexpr float ART = 96;
// What the companion screens say of Hollow Jade and the element stones.
inline constexpr std::string_view JADE = "Raises companion passives. Bosses drop it.";
inline constexpr std::string_view STONE = "Element stone. Raises this companion's passives.";

// Opens the card, replacing one that is open. With an `anchor` the card stands just below the
// anchor (above it when the screen has no room below), inside the screen; else in the middle.
// Returns the card's full-screen layer.
Control *open(ScreenHost &host, const window_kit::Icon &icon, const std::string &title,
              const std::string &line, const std::string &item = "", Control *anchor = nullptr);
// The open card's layer, or null.
Control *current(ScreenHost &host);
// Makes an open card's `layer` close at the next tap anywhere and let that tap through to what lies
// under it, so a hint never costs the player a tap.
void let_taps_through(Control &layer);
// A flat button `node_name` of the icon ("HelpTileArt") and the amount ("HelpTileAmount") whose tap
// opens the card with the icon, the title and the line.
std::unique_ptr<Button> tile(ScreenHost &host, const window_kit::Icon &icon, const std::string &amount,
                             const std::string &title, const std::string &line, const std::string &node_name);

// The details of an item of the content items table, added to `parent` as "ItemDetails": its
// name, rarity, grade (when above 0) and purpose. Null when the table has no such item.
VBoxContainer *item_details(const Node &near, Control &parent, const ContentDB &db, std::string_view item,
                            int grade = 0);
// What an item is for, by its slot ("Weapon", "Talisman", "Armor").
std::string purpose_of(std::string_view slot);

} // namespace icon_help
