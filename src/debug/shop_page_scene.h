#pragma once
// A developer scene ("shop_page", or "shop_page:<tab>" for "relic", "goods", "packs" or
// "keys"; reached only through `--scene`): the shop page on the packs tab's sample player, with a
// blades favour taken, so its wait runs, and the day's diamond advert goods spent, so that card
// greys. Nothing of it is saved.
//
//   dravik --headless --scene shop_page:goods --frames 30 --shot shop_wares.png

#include <array>
#include <cstdint>
#include <string_view>

class AtlasMain;
class GameState;

namespace shop_page_scene {

inline constexpr const char *SCENE = "shop_page";
// "" opens Conjure on Arms, "relic" Conjure on Relics, the others their tab.
inline constexpr std::array<std::string_view, 5> TABS = {"", "relic", "goods", "packs", "keys"};

// Puts the sample state on the game without saving it.
void seed(GameState &game);
// Opens the shop on `tab` once play has begun.
void dress(AtlasMain &host, std::string_view tab);

} // namespace shop_page_scene
