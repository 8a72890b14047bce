#pragma once
// Developer scenes for the wraithkin screens: once play has begun, the game takes a fixed familiar
// collection (an equipped trio, spare copies to combine, a placed crypt familiar and a saved coven),
// stops saving, and opens one page of the familiar window or of its extras.
//
//   dravik --headless --scene familiars:combine --frames 60 --shot combine.png

#include <array>
#include <string_view>

class AtlasMain;
class GameState;

namespace familiars_scene {

inline constexpr std::string_view NAME = "familiars";
// The pages after "familiars:"; "" is the kin page.
inline constexpr std::array<std::string_view, 8> PAGES = {"",        "summon",  "combine", "odds",
                                                          "kinship", "ossuary", "crypt",   "covens"};

// The collection the scenes show (and the screens' tests and benchmarks start from): kept in memory only.
void seed(GameState &game);
// Opens the page over the host once play has begun.
void dress(AtlasMain &host, std::string_view page);

} // namespace familiars_scene
