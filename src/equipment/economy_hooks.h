#pragma once
// What the economy's runtimes (collection, engraving, essence, soul weapons, relics, the offline claim)
// ask of the feature modules: a few numbers and a few notices, one slot each. The feature that answers
// a slot names it in its own record (FeatureEconomy), so the economy never names a feature.
//
// The record is constant: nothing in it changes after start-up, and several game states share it.

#include "base/json.h"
#include "game/features.h"
#include "game/saved_state.h"

#include <cstdint>
#include <string_view>

class ContentDB;
class GameState;

struct EconomyHooks {
    // The companions' keyed bonus (a fraction) of the last recalculation, 0 when absent:
    // "soul_gain:<colour>", "breakdown_pale:<soul>", "chaos_gain".
    double (*companion_bonus)(const GameState &game, std::string_view key);
    // The companions' summed passives by key, from the saved state ("board_bonus:<soul>").
    Dict (*companion_totals)(const GameState &game, const Dict &state);
    // The constellation's gain (a fraction) feeding `buff` in `mode` ("" for every mode).
    double (*star_gain)(const ContentDB *db, const Dict &state, std::string_view mode, std::string_view buff);

    // The legacy's factor of relic attack and health bonuses (its ladder is content of `db`), and the
    // percent a legacy run left on a relic.
    double (*relic_legacy_factor)(const ContentDB *db, const Dict &state);
    double (*relic_legacy_percent)(const Dict &state, std::string_view relic_id);

    // Notices that change the state. A collection blade was equipped in place of `from_id`.
    void (*blade_equipped)(GameState &game, std::string_view from_id, std::string_view to_id);
    // Adds `amount` to a counter of the daily and weekly quests.
    void (*quest_count)(GameState &game, std::string_view counter, int64_t amount);
    // Umbral Fragments for `steps` talisman awakening steps; answers the amount added.
    int64_t (*talisman_fragments)(GameState &game, int64_t steps);
    // Credits up to `amount` Oath Sigils from an offline claim; answers the amount credited.
    int64_t (*offline_sigils)(GameState &game, int64_t amount);
};

// A feature's answers to the slots above.
struct FeatureEconomy {
    Answer<decltype(EconomyHooks::companion_bonus)> companion_bonus{};
    Answer<decltype(EconomyHooks::companion_totals)> companion_totals{};
    Answer<decltype(EconomyHooks::star_gain)> star_gain{};
    Answer<decltype(EconomyHooks::relic_legacy_factor)> relic_legacy_factor{};
    Answer<decltype(EconomyHooks::relic_legacy_percent)> relic_legacy_percent{};
    Answer<decltype(EconomyHooks::blade_equipped)> blade_equipped{};
    Answer<decltype(EconomyHooks::quest_count)> quest_count{};
    Answer<decltype(EconomyHooks::talisman_fragments)> talisman_fragments{};
    Answer<decltype(EconomyHooks::offline_sigils)> offline_sigils{};
};

// The game's economy hooks, flattened from the feature list at the composition root.
const EconomyHooks &shipped_economy_hooks();
