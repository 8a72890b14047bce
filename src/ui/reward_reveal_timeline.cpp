/*
 * Answers what the sheet shows at a given moment from plain times and tile counts. `start` builds
 * a `SheetTimes` with a clock for each tile; `advance` moves its time and reports each landing and
 * the completion once, and `skip` reuses `advance` from the end time. The other functions keep no
 * state, so they can be asked in any order.
 */
#include "ui/reward_reveal_timeline.h"

#include <algorithm>
#include <cmath>

namespace reveal_timeline {

namespace {

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

double blend(double a, double b, double t) {
    return a + (b - a) * t;
}

} // namespace

// Rounds up twice: the fewest rows that fit, then the widest of those rows. Seven tiles need 2
// rows, so 4 columns, split 4 and 3 instead of 5 and 2. Zero tiles still give 1, so `row_split`
// has a positive step.
int columns(int tiles) {
    const int n = std::max(0, tiles);
    const int rows = std::max(1, (n + COLUMNS - 1) / COLUMNS);
    return std::clamp((n + rows - 1) / rows, 1, COLUMNS);
}

std::vector<int> row_split(int tiles) {
    std::vector<int> rows;
    const int per_row = columns(tiles);
    for (int left = std::max(0, tiles); left > 0; left -= per_row)
        rows.push_back(std::min(left, per_row));
    return rows;
}

double stagger(int tiles) {
    // Two tiles are cut from 1.4 s to 0.13, 15 get 1.4 / 14 = 0.1, and past 29 the 0.05 floor
    // makes the deal outlast `SPREAD`. The inner max avoids dividing by zero for one tile.
    return std::clamp(SPREAD / std::max(1, tiles - 1), STAGGER_MIN, STAGGER);
}

double start_of(int index, int tiles) {
    return LEAD + index * stagger(tiles);
}

double end_time(int tiles) {
    if (tiles <= 0)
        return EMPTY_END;
    return start_of(tiles - 1, tiles) + POP + COUNT + BUTTON_DELAY;
}

Pop pop(double age) {
    if (age < 0)
        return {};
    const double k = clamp01(age / POP);
    // Both branches give 1.18 at k = 0.7, so the scale does not jump at its peak.
    const double scale = k < 0.7 ? blend(0.2, 1.18, k / 0.7) : blend(1.18, 1.0, (k - 0.7) / 0.3);
    return {float(scale), float(clamp01(2 * k))};
}

double counted(double age) {
    const double c = clamp01((age - COUNT_DELAY) / COUNT);
    const double rest = 1 - c;
    return 1 - rest * rest * rest;
}

Banner banner(double elapsed) {
    const double k = clamp01(elapsed / BANNER_FADE);
    return {float(k), float(blend(1.6, 1.0, k))};
}

int frame_at(double age, int frames) {
    // The negated test also sends a NaN age to frame 0.
    if (frames <= 0 || !(age >= 0))
        return 0;
    return int(std::fmod(std::floor(age * RAYS_FPS), double(frames)));
}

float rays_alpha(double elapsed) {
    return float(0.55 * clamp01(elapsed / RAYS_FADE));
}

float rays_rotation(double elapsed) {
    return float(elapsed * RAYS_TURN);
}

float actions_alpha(double elapsed, double end, bool complete) {
    if (complete)
        return 1;
    return float(clamp01((elapsed - end + ACTIONS_FADE) / ACTIONS_FADE));
}

SheetTimes start(const std::vector<std::pair<int, std::string>> &tiles) {
    SheetTimes times;
    const int n = int(tiles.size());
    times.end = end_time(n);
    for (int i = 0; i < n; ++i)
        times.tiles.push_back({start_of(i, n), tiles[size_t(i)].first, tiles[size_t(i)].second, false});
    return times;
}

std::string_view land_sound(int tier, std::string_view type) {
    // Tier is tested before type, so gold of tier 4 plays "loot_epic", not "coin".
    if (tier >= BRIGHT_TIER)
        return "loot_epic";
    if (type == "gold")
        return "coin";
    if (type == "diamond" || type == "diamonds")
        return "gem";
    return "loot";
}

Step advance(SheetTimes &times, double dt) {
    Step step;
    times.elapsed += dt;
    for (size_t i = 0; i < times.tiles.size(); ++i) {
        TileClock &tile = times.tiles[i];
        if (tile.landed || times.elapsed - tile.start < 0)
            continue;
        tile.landed = true;
        step.landed.push_back(int(i));
        // Many tiles landing at once (a long frame, a skip) make one sound, not a din.
        if (step.land_sound.empty())
            step.land_sound = land_sound(tile.tier, tile.type);
    }
    if (!times.complete && times.elapsed >= times.end) {
        times.complete = true;
        step.completed = true;
    }
    return step;
}

Step skip(SheetTimes &times) {
    if (times.complete)
        return {};
    times.elapsed = std::max(times.elapsed, times.end);
    // Every tile starts before `end`, so a step of 0 from there lands those left and completes the
    // sheet.
    return advance(times, 0);
}

std::string_view fly_sound(std::string_view type) {
    if (type == "gold")
        return "coin_burst";
    if (type == "diamond" || type == "diamonds")
        return "gem";
    return {};
}

Vec2 spread(int i) {
    return {float(46 * std::cos(0.9 * i)), float(30 * std::sin(1.7 * i) - 20)};
}

FlyerPose flight(Vec2 from, Vec2 mid, Vec2 to, double k) {
    const double t = clamp01(k);
    const Vec2 a = from + (mid - from) * float(t);
    const Vec2 b = mid + (to - mid) * float(t);
    // Squaring t keeps the flyer near its first leg for longer: at t = 0.5 it is a quarter of the
    // way from a to b.
    return {a + (b - a) * float(t * t), float(blend(1.2, 0.6, t))};
}

Vec2 fallback_target(Vec2 size, std::string_view type) {
    return {size.x * (type == "gold" ? 0.62f : 0.82f), 40};
}

} // namespace reveal_timeline
