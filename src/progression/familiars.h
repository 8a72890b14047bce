#pragma once
// Familiars: owned and equipped familiars, their strikes and their stat extras.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace familiars {
void apply_to_stats(HeroStats &stats, const Dict &state);
// Counts the strike cooldown down and strikes when it has run out.
void tick(GameState &game, double dt);
// A boss fight begins: the first familiar strike comes one full cooldown later.
void on_boss_start(GameState &game);
// The familiars' soul of one field kill.
void on_kill(GameState &game);

inline constexpr std::string_view KEY = "familiars";
// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"familiars", StatPoint::Bonuses, nullptr, apply_to_hero, 150};

// What the fight asks of it (src/combat/fight_payouts.h): a counted kill's soul, the strikes' step and
// the boss fight's first cooldown.
inline constexpr KillPayout KILL_PAYOUT{[](GameState &game, int64_t) { on_kill(game); }, ""};
inline constexpr TickStep TICK_STEP{tick};
inline constexpr GameStep BOSS_START{on_boss_start};
} // namespace familiars
