#pragma once
// The wyrmblood awakening: a ladder of steps, grouped into grades of up to five stars, that multiplies
// the growth stats. It opens once enough wyrmblood pages are open. Wyrm Cinder pays each ignition:
// ignite once adds one spark at the step's price; random ignite costs a surcharge drawn anew after each
// random ignition and adds a random number of sparks, perhaps none or fewer. A full spark bar lights
// the next step. The Unslain Ember pays cinder by depth from this table. The module is static.
//
// Its state is the sub-block "awaken" of the wyrmblood record; every write stores the whole six-key
// block and raises the record's revision, making the record from the empty one when absent.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/content_loaders.h"
#include "game/saved_state.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace wyrmblood_awakening {

inline constexpr std::string_view PATH = "data/progression/wyrmblood_awakening_v1.json";
inline constexpr std::string_view BLOCK = "awaken";
inline constexpr int64_t CINDER_CAP = 1'000'000'000'000'000;

// A step: grade and stars shown while it is the next to light (stars 0 opens a grade), the cinder of
// one ignite once, then the factors of str, hp, vit, cri and luk it multiplies in when it lights.
using Row = std::array<double, 8>;
inline constexpr size_t GRADE = 0, STARS = 1, PRICE = 2;
// The growth stat → its factor's place in a row; -1 for a stat the ladder leaves alone.
int stat_col(std::string_view stat);

struct Content {
    bool loaded = false;
    std::vector<Row> rows;
    int64_t sparks_to_awaken = 1;
    std::vector<int64_t> random_cost_percent;
    std::vector<int64_t> random_weights;
    std::vector<int64_t> random_values;
    int64_t total_weight = 0;
    std::vector<double> cinder_reward;
    int64_t unlock_pages = 4;
    std::vector<std::string> stats;
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
inline constexpr content_loaders::Lookup<Content, CONTENT> doc{};

// {step 0, sparks 0, cinder 0, earned 0, cost_index 0, rng_state ""}, and the stored block over it.
Dict empty();
Dict view(const Dict &state);
// The stored block's rules; the wyrmblood validator calls it when the record holds one.
bool valid_block(const ContentDB *db, const Value &block);

// Where the ladder stands.
bool unlocked(const ContentDB *db, const Dict &state);
bool maxed(const ContentDB *db, const Dict &state);
int64_t grade(const ContentDB *db, const Dict &state);
int64_t stars(const ContentDB *db, const Dict &state);
// The grade once unlocked, else 0.
int64_t stage(const ContentDB *db, const Dict &state);

// The product of a stat's factors over the first `lit` steps; 1 for a stat outside the ladder.
double factor_at(const ContentDB *db, std::string_view stat, int64_t lit);
double factor(const ContentDB *db, const Dict &state, std::string_view stat);
double next_factor(const ContentDB *db, const Dict &state, std::string_view stat);

// Prices.
int64_t cost_once(const ContentDB *db, const Dict &state);
int64_t random_percent(const ContentDB *db, const Dict &state);
int64_t cost_random(const ContentDB *db, const Dict &state);
// The Unslain Ember's cinder at `depth`, clamped into the table; 0 without one.
double cinder_reward(const ContentDB *db, int64_t depth);

// Cinder in and out, inside the caller's transaction: the credit is floored, clamped at CINDER_CAP
// (a negative one adds nothing but still raises the revision); a spend stops at 0.
void credit(GameState &game, double amount);
void spend(SavedState &state, double amount);

// The spark gain a draw from 0 to `total_weight` − 1 selects.
int64_t pick_sparks(const ContentDB *db, int64_t draw);
int64_t total_weight(const ContentDB *db);
// One ignition; the result carries `sparks` (the gain), `lit` and `cost`.
Dict ignite(GameState &game, bool random);

} // namespace wyrmblood_awakening
