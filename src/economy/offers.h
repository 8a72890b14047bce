#pragma once
// Offers: opened by triggers, bought in the shop, with a defeat streak per boss.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"
#include "game/saved_state.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameState;

namespace offers {
// Opens every offer whose trigger now holds; answers the ids newly opened ("" for paid instalments
// alone); empty when nothing changed.
std::vector<std::string> check(SavedState &state);
// Consecutive defeats against the same boss key.
void note_defeat(Dict &state, std::string_view key);
void note_clear(Dict &state);

inline constexpr std::string_view KEY = "offers";

// The ids of the timed offers active now. No offer is defined yet, so none is; a test stands ids
// in for one game with `stand_in_timed` (empty puts it back).
std::vector<std::string> timed_active(const GameState &game);
void stand_in_timed(GameState &game, std::vector<std::string> ids);
// The offers the shop shows for the given kinds, every defined offer (records with `id` and
// `kind`), and one offer's active flag and remaining seconds. Read for display only; with no offer
// defined the lists are empty and nothing is active.
std::vector<std::string> shop_list(const Dict &state, const std::vector<std::string> &kinds);
List all();
bool active(const Dict &state, const Dict &offer);
int64_t remaining(const Dict &state, const Dict &offer);

// The player owns an offer that carries the ad-free benefit. No offer carries it yet; a test stands
// the benefit in for one game with `stand_in_ad_free`.
bool ad_free(const GameState &game);
void stand_in_ad_free(GameState &game, bool owned);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
} // namespace offers
