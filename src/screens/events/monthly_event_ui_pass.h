#pragma once
// The PASS page of the event window, "VIGIL PASS": a stage with the hero in the pass's looks, the
// time left, the seal, a plate per look and the unlock or claim button, and under it the track of
// the 20 tiers with their free and paid tiles. The layout rules are pure functions over a text
// measure, so they are tested with fake metrics; the page builds on them.

#include "engine/geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class GameState;
class ScreenHost;
class VBoxContainer;

namespace monthly_event_ui {

inline constexpr const char *PASS_TITLE = "VIGIL PASS";
inline constexpr float PASS_TOP = 46;
// The showcase window's side margins.
inline constexpr float PASS_SIDE = 3;
inline constexpr float SEAL_DISC = 0.59f;
inline constexpr float SEAL_BOX = 180;
inline constexpr float COL_W = 115;
inline constexpr float TRACK_TILE = 90;
inline constexpr float TRACK_HEAD_H = 35;
inline constexpr float TRACK_FREE_H = 115;
inline constexpr float TRACK_LINE_H = 45;
inline constexpr float TRACK_PASS_H = 100;
inline constexpr float TRACK_LEVEL_GAP = 30;
inline constexpr float TRACK_LABEL_W = 60;
inline constexpr float TRACK_H = 435;
inline constexpr float TRACK_BAND_W = 652;
inline constexpr float STAGE_MIN_H = 540;
inline constexpr float STAGE_BOTTOM = 700;
inline constexpr float PASS_ACTION_W = 520, PASS_ACTION_H = 72;
inline constexpr float HERO_SCALE = 3;
inline constexpr int SEAL_BIG = 30, SEAL_SMALL = 18, SEAL_LEAST = 16;
inline constexpr int SEAL_TRIES = 40;
inline constexpr const char *LOOKS_DATA = "data/equipment/paperdoll_event_looks_v1.json";

// How text is measured: the width of a text as given at a size, and a line's height at a size.
struct TextMeasure {
    std::function<float(std::string_view text, int size)> width;
    std::function<float(int size)> height;
};

// One line of the seal: `room` is the width the disc leaves that line, `width` the line measured in
// capitals, `rect` its band within the seal.
struct SealLine {
    int index = 0;
    std::string text;
    int size = SEAL_SMALL;
    float room = 0;
    float width = 0;
    Rect2 rect;
};
// Lays `text` out in the disc of a seal `seal` in size: the first line big, the others small, the
// first line that overflows shrunk first, at most `SEAL_TRIES` rounds.
std::vector<SealLine> seal_layout(std::string_view text, Vec2 seal, const TextMeasure &measure);
// The text with no-break spaces and a word joiner between every two letters, so a plate never
// wraps inside its title.
std::string unbroken(std::string_view text);

// How much of a tier's progress line is filled, 0 to 1: the column spans half a step either side
// of the tier's threshold.
float tier_fill(int64_t earned, int64_t tier, int64_t step);
// The tier the track opens on: the first not reached yet or still waiting to be claimed, else the
// last. `claimed(tier, paid)` answers for each track.
int64_t pass_focus(int64_t earned, int64_t step, bool owned,
                   const std::function<bool(int64_t tier, bool paid)> &claimed);
// The scroll that brings the focus column near the middle of a view `visible` wide.
float pass_scroll(int64_t focus, float visible);

// The hero's outfit from the look tiers, lowest tier first: a "garb_<number>" look gives the garb,
// any other the sword; the highest tier of each kind wins.
struct LookTier {
    int64_t tier = 0;
    std::string item;
};
struct HeroLook {
    int64_t garb = 0;
    std::string sword;
    bool operator==(const HeroLook &) const = default;
};
HeroLook hero_look(const std::vector<LookTier> &tiers);

// A row label in the narrow label column: upright on one or two lines, or turned to run along the
// row; `size` is the size it was fitted to.
struct RowLabel {
    bool upright = true;
    std::vector<std::string> lines;
    int size = 16;
};
// The text split in two at the space or hyphen nearest its middle (a hyphen ends the first line);
// one line without a break point.
std::vector<std::string> split_middle(std::string_view text);
// The free label (`paid` false) always runs along the row; the paid one stands upright on two lines
// when each fits the column. `run` is the length along the row. Widths are of the text in capitals.
RowLabel row_label(std::string_view text, bool paid, float run, const TextMeasure &measure);

// Builds the page into the open window's body.
void pass_page(ScreenHost &host, VBoxContainer &box, GameState &game);

} // namespace monthly_event_ui
