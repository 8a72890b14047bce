#pragma once
// Developer scenes for the spirit window: once play has begun, the game takes a fixed spirit
// collection (a Legendary spirit in the partner slot, a second spirit in slot 2, a third slot ready to
// buy, two more owned spirits and spare copies), stops saving, and opens one view.
//
//   dravik --headless --scene spirits:picker0 --frames 40 --shot picker.png
//
// "spirits" is the window; ":picker0" and ":picker1" the slot pickers of slots 0 and 1;
// ":development" the development window of the partner; ":detail:<id>" a spirit's detail (the
// partner's, with its attack clip, and one not yet claimed); ":catalogue" the catalogue; ":copies" the Common
// copies of the third spirit; ":merge_all" and ":inventory" their windows; ":sync" Level Sync.

#include <array>
#include <string_view>

class AtlasMain;
class GameState;

namespace spirits_scene {

inline constexpr std::string_view NAME = "spirits";
inline constexpr std::array<std::string_view, 11> PAGES = {"",
                                                           "picker0",
                                                           "picker1",
                                                           "development",
                                                           "detail:spirit_ember_moth",
                                                           "detail:spirit_dawn_halo",
                                                           "catalogue",
                                                           "copies",
                                                           "merge_all",
                                                           "inventory",
                                                           "sync"};
inline constexpr std::string_view DETAIL = "detail:";
// The partner's uid.
inline constexpr std::string_view PARTNER = "spirit_ember_moth";

// The collection the scenes show (and the screen's benchmark starts from): kept in memory only.
void seed(GameState &game);
// Opens the view over the host once play has begun.
void dress(AtlasMain &host, std::string_view page);

} // namespace spirits_scene
