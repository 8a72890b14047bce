#pragma once
// Spirit summons: how one spirit joins a bound lantern record, shared by the summon draws and the
// reward applier's spirit rows (which reach it through the offers' hooks, so paying a reward never
// links a screen).

#include "base/json.h"

#include <cstdint>
#include <string>
#include <string_view>

class BoundLanterns;
class GameState;

namespace spirit_summon {

// Copies one reward row may give: a mailed amount beyond it is cut here rather than looped over.
inline constexpr int64_t COPIES_PER_ROW = 1000;
inline constexpr int64_t SPARES_LIMIT = 1'000'000;

// Whether the lanterns' catalogue holds `id` as a spirit one may own (the retired founding one is not).
bool defined(const BoundLanterns &runtime, std::string_view id);
// Gives one spirit at rarity `grade` (held to 1..5) to the working lantern record `saved` (as `_saved`
// gives it): a spirit not yet owned joins `owned` with the record a claim makes, at that rarity
// ("new"); an owned one gains a copy at that grade ("spares").
std::string _grant(const BoundLanterns &runtime, Dict &saved, std::string_view id, int64_t grade);
// `amount` copies of a defined spirit into the saved record, whose revision rises once; false (and
// nothing given) for an id the definitions do not hold.
bool pay(GameState &game, std::string_view id, int64_t grade, int64_t amount);

} // namespace spirit_summon
