#pragma once
// Developer scenes for the beast windows: once play has begun, the game takes the windows' sample (two
// beasts owned, the wolf as partner and mount) and opens the lair or one of its windows.
//
//   dravik --headless --scene beasts:detail:1 --frames 60 --shot detail.png

#include <string>
#include <string_view>
#include <vector>

class AtlasMain;
class ScreenHost;

namespace beasts_scene {

inline constexpr std::string_view NAME = "beasts";
// Every scene name: "beasts", "beasts:collection", "beasts:detail:<index>" and "beasts:feeder:<index>"
// for the sample's beasts, "beasts:mount", "beasts:call", "beasts:shop" and "beasts:scouting".
std::vector<std::string> names();
// Opens the window of the part after "beasts"; false for one it does not know.
bool open(ScreenHost &host, std::string_view view);
void dress(AtlasMain &host, std::string_view view);

} // namespace beasts_scene
