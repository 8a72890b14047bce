#pragma once
// Developer scenes of the companion support window on a fixed state: once a new hero is in play, the
// game stops saving, Mara and Veyra join (Veyra with two advancement wins, lines to lock and sigils
// to change them), Neral and Sera wait for their stages, and the window opens on one companion.
//
//   dravik --headless --scene support:veyra:options --frames 40 --shot support_options.png
//
// "support:<id>" is the INFO page; ":options" the OPTIONS page, ":auto" the automatic change window
// and ":odds" the option odds. "camp" is the companions page, "advancement" the duels board at its
// own tier and "advancement:tier3" at the third.

#include <array>
#include <string>
#include <string_view>
#include <vector>

class GameState;
class ScreenHost;
class Tree;

namespace support_scene {

inline constexpr std::array<std::string_view, 4> VARIANTS = {"", ":options", ":auto", ":odds"};
inline constexpr int SETTLE_FRAMES = 2;
inline constexpr const char *CAMP = "camp";
inline constexpr const char *ADVANCEMENT = "advancement";
inline constexpr int COMPANIONS_ROUTE = 6;

// Every scene name: "support:" + a companion id + a variant.
std::vector<std::string> scenes();
// The fixed state, kept in memory only.
void seed(GameState &game);
// Only the companions of that state, for a window shown on a game of its own.
void sample(GameState &game);
// Opens the window of `scene` over the seeded game.
void open(ScreenHost &host, std::string_view scene);
void register_scenes(Tree &tree);

} // namespace support_scene
