#pragma once
// The adventure record, saved under `adventure`: the candle stock, the Ash Candles reserved today, the
// run counter the oath chapters and the cinder mine share, the chapters won, the one oath run in play
// or waiting for its diamonds, and the mine's own sub-record. This module holds its constants, its
// empty form and its check; the adventure runtime, the mine and the candle purse edit it.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace adventure_schema {

inline constexpr std::string_view KEY = "adventure";
inline constexpr int64_t LIMIT = 1'000'000'000'000;
inline constexpr std::string_view RULE = "full_map_draft2";
inline constexpr std::array<std::string_view, 9> CHAPTERS{
    "oath_01", "oath_02", "oath_03", "oath_04", "oath_05", "oath_06", "oath_07", "oath_08", "oath_09"};
// 9999-12-31 in whole UTC days.
inline constexpr int64_t LAST_DAY = 2'932'896;
inline constexpr int64_t STOCK_LIMIT = 1'000'000;
// Ash Candles the oath runs of one day may reserve.
inline constexpr int64_t GLOW_SPEND_CAP = 6;
inline constexpr int64_t FIRST_WIN_DIAMOND = 50;

// A whole number (or a real without fraction), finite, from lo to hi.
bool number(const Value *value, double lo = 0.0, double hi = double(LIMIT));

// The record before any run: no candles, no chapter won, no run yet, and no `mine`.
Dict empty();
// The saved record, or `empty()` when the state holds none.
Dict view(const Dict &state);
// The place of a chapter in `CHAPTERS`, -1 for any other id.
int chapter_index(std::string_view id);
// Whether `story` lists the chapter.
bool in_story(const Dict &record, std::string_view chapter);

// True without the sub-state; otherwise every counter within its bound, the story a prefix of the
// chapters, at most one run slot of the record and its mine occupied, each run the latest one and
// consistent with its escrow and the story, and the mine's runs re-derived from their areas. Only
// reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "adventure_schema",
    .saved = SAVED,
};

} // namespace adventure_schema
