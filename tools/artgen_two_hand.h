#pragma once
// The placeholder art of the two-hand paper-doll hero: every body frame the shipped body manifests
// name, painted without its blade by the battle view's procedural hero figure (one pose per frame,
// the foot on the frame's foot pixel), the near-hand mask of each frame, and the four effect
// atlases with their frame lists. The hand the figure paints must land on the frame's grip pixel:
// a manifest whose grips no longer match the figure is refused, so the art never drifts from it.
//
// artgen calls `run`; tests call `write` on a scratch root, with frame tabs when they read frames
// back from the pictures.

#include "base/json.h"
#include "engine/geometry.h"

#include <array>
#include <string>

namespace artgen_two_hand {

// The manifests drawn, relative to the source data folder.
inline constexpr std::array<const char *, 4> MANIFESTS = {
    "combat/paperdoll/hero_pd_base.json", "combat/paperdoll/hero_pd_f_base.json",
    "combat/paperdoll/hero_pd_4.json", "combat/paperdoll/hero_pd_f4.json"};
inline constexpr const char *STAMP = "assets/presentation/paperdoll/bodies/.artgen";
// Frame pixels per figure unit.
inline constexpr float FIGURE_SCALE = 2.0f;
// A painted hand this far from its grip pixel is a mismatch.
inline constexpr float GRIP_TOLERANCE = 1.5f;
inline constexpr int TAB_SIDE = 6;
// A tab's corner from the frame's foot pixel: beside the feet, where the figure never reaches.
inline constexpr Vec2i TAB_AT{-44, -12};

struct Options {
    // A tab beside each body frame's feet whose colour encodes the frame's index in its clip.
    bool frame_tabs = false;
};

// The tab colour of a clip's frame `frame` (the sword art's tab colours: distinct for 0 to 15).
Color frame_tab(int frame);
// Which frame a pixel's colour is the tab of, or -1.
int tab_frame(Color c);

// Writes every picture under the packaged root, reading the manifests from the source data
// folder. "" on success, else what failed.
std::string write(const std::string &source_data, const std::string &root, const Options &options = {});

// artgen's part, with its stamp. The exit status.
int run(const std::string &source_data, const std::string &root);

} // namespace artgen_two_hand
