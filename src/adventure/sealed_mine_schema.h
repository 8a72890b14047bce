#pragma once
// The sealed mine's saved record: its key, bounds, fresh form and check. The save validator calls
// `valid` through the feature list; the mine's operations (adventure/sealed_mine.h) keep every
// record they store inside these rules.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace sealed_mine_schema {

inline constexpr std::string_view KEY = "sealed_mine";
// Every counter of the record stops here.
inline constexpr int64_t LIMIT = 1'000'000'000'000;
// The smallest daily reward, in Soul Splinters.
inline constexpr int64_t REWARD_IRON = 4;
// The stage whose first clear opens the mine, and the lowest stage it fights on.
inline constexpr int64_t STAGE = 5;

inline constexpr std::array<std::string_view, 4> STATUSES{"ready", "active", "claimable", "claimed"};
inline constexpr std::array<std::string_view, 5> OUTCOMES{"none", "failed", "abandoned", "interrupted",
                                                          "won"};

// The record before the first entry.
Dict empty();
// An integer or a real without fraction, finite, from `low` to `high`.
bool integer(const Value *value, double low = 0.0, double high = double(LIMIT));

// True without the sub-state; otherwise the record's rules (bounds, statuses and how each status
// ties the counters together). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "sealed_mine_schema",
    .saved = SAVED,
};

} // namespace sealed_mine_schema
