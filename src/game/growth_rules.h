#pragma once
// Growth rules: the hero's trained stats and levels: their caps and unlock gates, the price of every
// level in closed form, what a rank adds, a pure quote of how many levels a budget buys and the check
// of the saved training record. The prices are the reference formulas' (game/reference_math.h).
// The quotes against a live game and the purchases are the growth runtime's.
//
// Pure functions. Two values follow the content and are read through the database: the experience
// curve (the stage curve's once its document loaded, else the built-in one) and the Deathblow cap
// (the lore trials'); a null database reads as a game without content.

#include "base/json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

class ContentDB;
class GameState;

namespace growth_rules {

// The highest hero level a save may hold.
inline constexpr int64_t LIMIT = 1'000'000;
inline constexpr int64_t MAIN_LEVELS = 2'275'000;
inline constexpr int64_t CRIT_CHANCE_LEVELS = 1000;
inline constexpr int64_t CRIT_DAMAGE_LEVELS = 10'000;
inline constexpr int64_t DEATH_STRIKE_CHANCE_LEVELS = 1000;
// {level, stage cleared} that open the two critical stats.
inline constexpr std::array<int64_t, 2> CRIT_CHANCE_GATE = {8, 5};
inline constexpr std::array<int64_t, 2> CRIT_DAMAGE_GATE = {12, 10};
// The crit_chance rank that opens the two Deathblow stats.
inline constexpr int64_t DEATH_STRIKE_UNLOCK = 1000;
inline constexpr double CRIT_CHANCE_STEP = 0.001;
// The retired defense training's first thirty level prices.
inline constexpr std::array<int64_t, 30> PRICES = {20,  24,  28,  33,  39,   46,   54,   64,   76,   89,
                                                   105, 124, 146, 172, 203,  240,  283,  334,  394,  465,
                                                   548, 647, 763, 901, 1063, 1063, 1063, 1063, 1063, 1063};

// The gold-trained stats, in the training page's order.
inline constexpr std::array<std::string_view, 7> STATS = {
    "attack", "health", "recovery", "crit_chance", "crit_multiplier", "death_strike", "death_strike_chance"};
bool source_stat(std::string_view stat);
bool is_stat(std::string_view stat);

// n × k, k being 1 plus the number of the edges 100, 1,000, 10,000, 100,000 and 1,000,000 that n reaches.
int64_t main_value(int64_t n);

// The highest Deathblow rank the lore trials allow; none while their document did not load.
std::optional<int64_t> death_strike_max(const ContentDB *data);
// Whether levels price by the stage curve.
bool catalogue_levels(const ContentDB *data);

// The cap of a trained stat, of "level" (LIMIT - 1) and of any other name (LIMIT). Deathblow without
// the lore trials' document trains nothing.
int64_t cap(std::string_view stat, const ContentDB *data = nullptr);
// Cap of a gold-trained stat (0 for a name that is none).
int64_t training_cap(std::string_view stat, const ContentDB *data = nullptr);

// Price of rank -> rank + 1 ("level" in experience, the rest in gold); 0 for any other name.
double cost(std::string_view stat, int64_t rank, const ContentDB *data = nullptr);
// Total price of levels 1 to n; 0 for n <= 0. "defense" is the retired curve the save migration
// refunds: a rank past the largest training cap is priced at that cap, so the sum stays exact.
double prefix(std::string_view stat, int64_t n, const ContentDB *data = nullptr);
// n(n - 1)(2n - 1)/6 and the sum of ceil(j²/4) for j from 0 to n - 1, in whole numbers.
int64_t squares(int64_t n);
int64_t quarter_squares(int64_t n);

// How many levels from `rank` the `budget` pays for, up to `request` (1, 10, 100 or -1 for as many as
// possible). None for a stat, rank, budget or request that cannot be quoted.
struct Quote {
    int64_t count = 0;
    double cost = 0.0;
    int64_t after = 0;
    bool operator==(const Quote &) const = default;
};
std::optional<Quote> quote(std::string_view stat, int64_t rank, double budget, int64_t request,
                           const ContentDB *data = nullptr);
bool valid_request(int64_t request);

// The unlock gates, read from the game's saved level, first clears, training and hero stats.
bool unlocked(const GameState &game, std::string_view stat);

// Every key a gold-trained stat, every value a whole number from 0 to its cap, `attack` and `health`
// present. Deathblow is bounded by the lore trials' highest cap, or by the main cap while their
// document did not load: a save is never judged against content that is not there.
bool valid_training(const Value &training, const ContentDB *data = nullptr);

} // namespace growth_rules
