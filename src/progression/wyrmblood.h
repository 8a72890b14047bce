#pragma once
// Wyrmblood pages and their awakening. The growth points read both as factors on their flat amounts.
// For now the pages and the awakening hold nothing: no page adds a stat, every factor is 1.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <cstdint>
#include <string_view>

class ContentDB;
class GameState;

namespace wyrmblood {

inline constexpr std::string_view KEY = "wyrmblood";

// Stat id → the sum of that stat's values over all pages; empty without pages.
Dict totals(const Dict &state);
// The awakening's factor on a stat: the product of its rows over the steps taken; 1 without steps.
double awakening_factor(const Dict &state, std::string_view stat);

// Dungeon credits: Wyrmheart Ash (which also opens the pages up to `depth`) and the awakening's Wyrm
// Cinder, and the cinder an ember run at `depth` pays when won. Until the pages and the awakening
// arrive they keep nothing and the cinder reward is 0.
void credit_ash(GameState &game, double amount, int64_t depth);
void credit_cinder(GameState &game, double amount);
double cinder_reward(const ContentDB *db, int64_t depth);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

} // namespace wyrmblood
