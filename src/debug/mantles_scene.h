#pragma once
// Developer scenes for the seal mantle windows: once play has begun, the game takes the windows'
// sample (three mantles owned, the first worn) and opens the list, a mantle's detail on either tab,
// the batch combine window or the daily mantle window.
//
//   dravik --headless --scene mantles:detail:mantle_ash_linen --frames 60 --shot detail.png

#include <string>
#include <string_view>
#include <vector>

class AtlasMain;
class ScreenHost;

namespace mantles_scene {

inline constexpr std::string_view NAME = "mantles";
// Every scene name: "mantles", "mantles:detail:<id>" and "mantles:combine:<id>" for the sample's
// mantles, "mantles:batch" and "mantles:daily".
std::vector<std::string> names();
// Opens the window of the part after "mantles" ("", "detail:<id>", "combine:<id>", "batch", "daily");
// false for one it does not know.
bool open(ScreenHost &host, std::string_view view);
void dress(AtlasMain &host, std::string_view view);

} // namespace mantles_scene
