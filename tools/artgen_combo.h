#pragma once
// The placeholder art of the battle view's hero layers: the hero's eight native run and eight attack
// frames, the melee trail and contact sheets, the nine arc frames, the four front mimic frames, the
// sword of every row of the sword catalogue (each angle, its animated variants and its icon), the
// catalogue's slash and glint sheets and the event looks' icons. Every sword path drawn is one the
// packaged documents name, so the shipped rows are ready. Drawn for the tests (`frame_tabs`), frames
// that tests and shots tell apart carry a small tab whose colour encodes the index; the game's have none.
//
// artgen calls `run`; tests call `write` on a scratch root.

#include "base/json.h"
#include "engine/geometry.h"
#include "engine/image.h"

#include <string>

namespace artgen_combo {

inline constexpr const char *SWORDS = "equipment/paperdoll_swords_v1.json";
inline constexpr const char *EVENT_LOOKS = "equipment/paperdoll_event_looks_v1.json";
inline constexpr const char *STAMP = "assets/presentation/paperdoll/.artgen";
// Every sword image is this square.
inline constexpr int SWORD_SIDE = 128;
inline constexpr int TAB_SIDE = 6;
// Every native run and attack frame is this square; its tab sits on the figure's belt.
inline constexpr int NATIVE_SIDE = 168;
inline constexpr int FRAME_TAB_SIDE = 8;
// The corner of a native frame's tab, from the frame's foot pixel.
inline constexpr Vec2i NATIVE_TAB_FROM_FOOT{-4, -50};
inline constexpr int ARC_SIDE = 96;
inline constexpr int MIMIC_SIDE = 128;
// The corner of a front mimic frame's tab, on the box's front, from the frame's foot pixel.
inline constexpr Vec2i MIMIC_TAB_FROM_FOOT{-24, -20};

// The tab colour of frame `index`: one distinct, fully opaque colour per index from 0 to 15.
Color tab_colour(int index);
// Which index a pixel's colour is the tab of, or -1.
int tab_index(Color c);

// One frame of each kind, as artgen draws it: a native run or attack frame with its foot pixel and
// hand pixel, an arc frame and a front mimic frame (jaw 0 to 3).
Image native_frame(bool attack, int frame, bool frame_tabs);
Image arc_frame(int frame, bool frame_tabs);
Image mimic_frame(int jaw, bool frame_tabs);

// Writes all of it under the packaged root, reading the documents from the source data folder.
// "" on success, else what failed.
std::string write(const std::string &source_data, const std::string &root, bool frame_tabs);

// artgen's part, with its stamp. The exit status.
int run(const std::string &source_data, const std::string &root, bool frame_tabs);

} // namespace artgen_combo
