#pragma once
// Spirit summons: random spirits for Diamonds in pulls of 1, 11 or 33, five grades of fixed odds and a
// Legendary bonus spirit every 300 draws; the free advert pull runs through the same `summon`. The
// small saved record lives under `summon` of the bound lanterns sub-state, with the pull's own random
// stream (seeded once from entropy, then only from its saved state). How one spirit joins a lantern
// record, `_grant`, is shared with the reward applier's spirit rows (which reach it through the
// offers' hooks, so paying a reward never links a screen).

#include "base/json.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class BoundLanterns;
class GameState;

namespace spirit_summon {

inline constexpr std::string_view KEY = "summon";
// Percent chances of grades 1 to 5.
inline constexpr std::array<double, 5> GRADE_PROBS{89.55, 8.2, 1.4, 0.7, 0.15};
// The three pull sizes and their Diamond prices.
inline constexpr std::array<std::pair<int64_t, int64_t>, 3> COSTS{{{1, 500}, {11, 5000}, {33, 15000}}};
inline constexpr int64_t BONUS_EVERY = 300;
inline constexpr int64_t BONUS_GRADE = 5;
// The lowest newly bound grade that counts as a rare find.
inline constexpr int64_t RARE_GRADE = 3;

inline constexpr const char *BAD_COUNT = "Choose x1, x11 or x33.";
inline constexpr const char *FUNDS = "Not enough Diamonds.";
inline constexpr const char *UNAVAILABLE = "Spirits are unavailable.";
inline constexpr const char *EMPTY_POOL = "No spirit can be summoned.";
inline constexpr const char *FULL = "The spirit inventory is full. Use, merge or expand it.";

// The price of a pull of `count`; 0 for a count that is not sold.
int64_t cost(int64_t count);
// The saved record, or {count 0, bonus 0, rng_state ""} before the first summon.
Dict view(const Dict &state);
// The spirits a pull can give: every ready definition but the founding one, sorted by id.
std::vector<std::string> pool(const BoundLanterns &runtime);
// The grade a uniform number in [0, 1) rolls: the first whose running chance passes it.
int64_t roll_grade(double u);
// Room for `count` draws and for the bonus spirit they would earn.
bool has_room(const BoundLanterns &runtime, const Dict &state, int64_t count);
// A pull of `count` (1, 11 or 33), free for the advert pull; the result record carries `got`, one
// {id, grade, result, bonus?} per spirit in draw order, and `rare` when a newly bound spirit of
// RARE_GRADE or better came.
Dict summon(GameState &game, int64_t count, bool free = false);
// The free single pull a rewarded advert pays for: one of today's advert summons is counted with it,
// and a refused pull counts none.
Dict advert_pull(GameState &game);

// Copies one reward row may give: a mailed amount beyond it is cut here rather than looped over.
inline constexpr int64_t COPIES_PER_ROW = 1000;
inline constexpr int64_t SPARES_LIMIT = 1'000'000;

// Whether the lanterns' catalogue holds `id` as a spirit one may own (the retired founding one is not).
bool defined(const BoundLanterns &runtime, std::string_view id);
// Gives one spirit at rarity `grade` (held to 1..5) to the working lantern record `saved` (as `_saved`
// gives it): a spirit not yet owned joins `owned` with the record a claim makes, at that rarity
// ("new"); an owned one gains a copy at that grade and one `summoned` on its mastery ("spares").
std::string _grant(const BoundLanterns &runtime, Dict &saved, std::string_view id, int64_t grade);
// `amount` copies of a defined spirit into the saved record, whose revision rises once; false (and
// nothing given) for an id the definitions do not hold.
bool pay(GameState &game, std::string_view id, int64_t grade, int64_t amount);

} // namespace spirit_summon
