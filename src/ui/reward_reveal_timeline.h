#pragma once
// The arithmetic of the reward sheet, apart from its nodes: how the tiles split into rows, when each
// tile starts and the buttons enable, what the banner, the rays, a popping tile, its count-up and a
// flying coin show at a given time, and which sound a landing or an arrival plays. The sheet
// (reward_reveal.cpp) keeps one `SheetTimes`, moves it only through `advance` and copies the answers
// onto its nodes; the tests drive these functions without a tree.

#include "engine/geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace reveal_timeline {

// Timing, in seconds.
inline constexpr double LEAD = 0.22;
inline constexpr double STAGGER = 0.13;
inline constexpr double STAGGER_MIN = 0.05;
// The whole deal is spread over this much when the gaps allow it.
inline constexpr double SPREAD = 1.4;
inline constexpr double POP = 0.26;
inline constexpr double COUNT = 0.45;
inline constexpr double BUTTON_DELAY = 0.2;
// A sheet without tiles still gives the banner its moment.
inline constexpr double EMPTY_END = LEAD + 0.2 + 0.2;
// The count-up begins this far into the pop.
inline constexpr double COUNT_DELAY = POP * 0.4;
inline constexpr double BANNER_FADE = 0.18;
inline constexpr double RAYS_FADE = 0.3;
inline constexpr double RAYS_TURN = 0.15; // radians a second
inline constexpr double ACTIONS_FADE = 0.15;
// A long frame slows the reveal down instead of jumping it.
inline constexpr double MAX_STEP = 0.1;

// The rays sheet: 16 frames of 112 px at 6 a second.
inline constexpr int RAYS_FRAME = 112;
inline constexpr int RAYS_FRAMES = 16;
inline constexpr int RAYS_FPS = 6;

// The grid: at most five tiles to a row, the rows kept balanced.
inline constexpr int COLUMNS = 5;
// Tiers from Epic up glow; from Legendary up brighter, with the grand landing sound.
inline constexpr int GLOW_TIER = 3;
inline constexpr int BRIGHT_TIER = 4;

// Flyers: seven icons a currency tile, leaving 0.03 s apart, 0.55 s in the air.
inline constexpr int FLYERS = 7;
inline constexpr double FLY_GAP = 0.03;
inline constexpr double FLY_TIME = 0.55;
inline constexpr float FLYER_SIDE = 26;

int columns(int tiles);
// Tiles in each grid row, top first.
std::vector<int> row_split(int tiles);
double stagger(int tiles);
double start_of(int index, int tiles);
double end_time(int tiles);

// A tile `age` seconds after its start: it overshoots to 1.18 and settles at 1.
struct Pop {
    float scale = 0;
    float alpha = 0;
};
Pop pop(double age);
// The count-up's share of the full amount, eased so that it runs fast first.
double counted(double age);
struct Banner {
    float alpha = 0;
    float scale = 1.6f;
};
Banner banner(double elapsed);
// A looping sheet's frame `age` seconds in; 0 for an empty sheet.
int frame_at(double age, int frames);
float rays_alpha(double elapsed);
float rays_rotation(double elapsed);
// The confirm and bonus row fades in over the last moment before the buttons enable.
float actions_alpha(double elapsed, double end, bool complete);

// What lands and plays in one step.
struct TileClock {
    double start = 0;
    int tier = 0;
    std::string type;
    bool landed = false;
};
struct SheetTimes {
    double elapsed = 0;
    double end = EMPTY_END;
    bool complete = false;
    std::vector<TileClock> tiles;
};
struct Step {
    std::vector<int> landed;     // tiles that landed in this step, in order
    std::string_view land_sound; // at most one, "" for none
    bool completed = false;      // the buttons enable in this step
};
// A sheet of tiles with these tiers and types, from time 0.
SheetTimes start(const std::vector<std::pair<int, std::string>> &tiles);
// One step of `dt` seconds (not capped here: the per-frame caller caps it at `MAX_STEP`).
Step advance(SheetTimes &times, double dt);
// The jump to the end: every tile lands and the buttons enable. Nothing once complete.
Step skip(SheetTimes &times);
// The landing sound of one tile.
std::string_view land_sound(int tier, std::string_view type);

// The sound of a flying currency's arrival; "" for a type that does not fly.
std::string_view fly_sound(std::string_view type);
// Flyer i's spread away from the tile before it turns to its target.
Vec2 spread(int i);
struct FlyerPose {
    Vec2 center;
    float scale = 1;
};
// At `k` (0 to 1) of its flight the flyer spreads out from `from` through `mid`, then converges on `to`.
FlyerPose flight(Vec2 from, Vec2 mid, Vec2 to, double k);
// Where a currency flies when the HUD shows no readout for it, on a sheet of `size`.
Vec2 fallback_target(Vec2 size, std::string_view type);

} // namespace reveal_timeline
