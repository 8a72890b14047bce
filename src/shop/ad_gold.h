#pragma once
// Advert gold: a lump of gold for one rewarded advert. Live battle time runs a countdown; at its end a
// pill shows on the battle HUD for a short while, and a tap plays an advert and pays the gold. The
// defeat panel offers the same gold when the pill is up or due soon. The timing and the day's claims
// are the saved sub-state `ad_gold`; the amount comes from the content table and the hero's farming
// income. The callers wrap `claim` and `claim_defeat` in the advert service.

#include "base/json.h"
#include "base/save_check.h"
#include "game/content_documents.h"
#include "game/features.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameState;

namespace ad_gold {

inline constexpr std::string_view KEY = "ad_gold";
inline constexpr std::string_view PATH = "data/progression/catalogue_ad_gold_v1.json";

inline constexpr double INTERVAL = 600.0;
inline constexpr double VISIBLE = 30.0;
inline constexpr double FIRST_WAIT = 180.0;
inline constexpr int64_t DAILY_LIMIT = 1000000;
inline constexpr double FARM_CYCLES = 6.0;

// The content table: gold for stage 1, 2, … and the factor on the stage's automatic gold past it.
struct Table {
    std::vector<double> ads_gold;
    double ads_gold_per_gold_auto = 20.0;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The game's table; the defaults without content.
const Table &table(const GameState &game);

// True without the sub-state; otherwise its fields' rules. Only reads.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{KEY, valid};

// Today's UTC day of the game's server clock (0 without one).
int64_t today(const GameState &game);
// The stored record {version, day, claimed, wait, shown}, a fresh one when absent; `claimed` restarts
// on a new day while the countdown carries over. Not stored.
Dict view(const Dict &state, int64_t today);

// Amounts. The table's gold of a stage (past the table: the factor times the stage's automatic gold);
// one farming cycle's wave gold of the highest stage with the hero's gold bonuses; and what a claim
// pays now: the larger of the two, the cycle gold taken `FARM_CYCLES` times.
double amount_for_stage(const GameState &game, int64_t stage);
double farm_cycle_gold(const GameState &game);
double amount(const Dict &state, const GameState &game);

// Queries of the saved state.
int64_t left_today(const Dict &state, int64_t today);
bool unlocked(const Dict &state);
bool showing(const Dict &state);
double shown_left(const Dict &state);

// Advances the offer by `delta` seconds of live battle, in place and unsaved: "appear" when a pill
// comes up, "expire" when one runs out unclaimed, else "".
std::string_view tick(Dict &state, int64_t today, double delta);
std::string_view tick(GameState &game, double delta);

// A developer aid: the pill up now with its full time, in place and unsaved.
void force_offer(GameState &game);

// Pays the gold of the pill that is up, in one saved operation: {ok, message, gold}.
Dict claim(GameState &game);
// The defeat panel may offer the gold: a stage is cleared, claims are left today, and the pill is up
// or due within half its interval.
bool defeat_ready(const Dict &state, int64_t today);
// Pays the gold from the defeat panel, using up the pill that is up or the next one.
Dict claim_defeat(GameState &game);

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "ad_gold",
    .saved = SAVED,
    .content = placed<520, CONTENT>,
};

} // namespace ad_gold
