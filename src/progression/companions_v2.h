#pragma once
// Companions who have joined the hero: their passives add to the hero's stats and their totals answer
// keyed bonuses (boss damage, soul gains) to other features.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "combat/strike_hooks.h"
#include "economy/stage_finish_steps.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string_view>

class GameState;
struct Enemy;

namespace companions_v2 {
void apply(HeroStats &stats, const Dict &state);
// The value of `key` in the companions' totals of the last recalculation, 0 when absent.
double bonus(const GameState &game, std::string_view key);
// The summed passive values of the companions who have joined, by stat key (some keyed by a soul kind,
// as "board_bonus:essence_grave").
Dict totals(const Dict &state);
// The factor of the hero's hits on `enemy`: the companions' boss damage in a boss context.
double boss_factor(const GameState &game, const Enemy &enemy);
// The factor of a hit on the hero from `source` (null for a debuff tick): the hero's damage
// resistance and the companions' boss guard.
double guard_factor(const GameState &game, const Enemy *source);
// The element stone drop of one field kill.
void on_kill(GameState &game);
// Credits the Hollow Jade of a stage's first clear and returns it.
int64_t on_boss_clear(Dict &state, int64_t stage);

// The sum of the companion's saved passive levels; 0 when none.
int64_t passive_total(const Dict &state, std::string_view id);
// The companion's level from that sum: a level for every 5 up to 300, then one for every 10.
int64_t companion_level(const Dict &state, std::string_view id);

inline constexpr std::string_view KEY = "companions_v2";
// The wallet entries the companions spend; each is absent or a whole number of at least 0.
inline constexpr std::string_view WALLETS[] = {"cinderstone", "tidestone", "galestone", "barrowstone",
                                               "hollow_jade"};

// First, even without the sub-state, the wallet entries above; then true without the sub-state, and a
// present one must be a record.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"companions", StatPoint::Companions, nullptr, apply_to_hero, 120};

// What the fight asks of it (src/combat/fight_payouts.h): a counted kill's share; the fight reads
// `bonus` for the Soul Splinters gain.
inline constexpr KillPayout KILL_PAYOUT{[](GameState &game, int64_t) { on_kill(game); }, "rd_companions"};

// What the fight asks of the companions: a factor of the hero's hits and of the hits on the hero.
double hit_factor(const GameState &game, const HeroStats &hero, const Enemy &target, std::string_view element,
                  std::string_view skill_id);
inline constexpr HitFactor HIT_FACTOR{hit_factor};
inline constexpr GuardFactor GUARD_FACTOR{guard_factor};

// Its step of a stage victory, for the stage finish's list.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report);
inline constexpr StageClearStep STAGE_CLEAR{stage_clear_step};
} // namespace companions_v2
