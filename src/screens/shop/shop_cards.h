#pragma once
// The two small builders the shop's screens share: the card grid of the packs tab and the Ember
// Key shop, and the icon-and-amount pill of the goods rows. Plain controls; neither keeps state or
// reads the game.

#include "engine/containers.h"

#include <memory>
#include <string>
#include <string_view>

class ScreenHost;

namespace shop_cards {

inline constexpr int GAP = 8;
inline constexpr float PILL_ART = 44;
inline constexpr Color PILL_STRONG = Color::bytes(0xff, 0xf3, 0xc4);

// A grid `name` of `columns` columns, `GAP` apart both ways, stretched to the parent's width.
GridContainer *grid(Control &parent, const std::string &name, int columns);
// `WarePill`: the icon (an empty place when the path is empty or missing) and the amount; `strong`
// sets it larger in light yellow. The row carries `tip` and passes the pointer on.
std::unique_ptr<HBoxContainer> pill(ScreenHost &host, std::string_view icon, const std::string &amount,
                                    const std::string &tip = "", bool strong = false);

} // namespace shop_cards
