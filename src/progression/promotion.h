#pragma once
// Promotion: ranks won in promotion trials, each multiplying attack and health.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "economy/stage_finish_steps.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string>
#include <string_view>

class GameState;

namespace promotion {
inline constexpr std::string_view KEY = "promotion";
// attack and health × the current rank's multiplier; stores `promotion_multiplier`.
void apply(const GameState &game, HeroStats &stats);
// Ends a promotion trial.
void finish_trial(GameState &game, bool success, std::string_view cause);
// The saved rank, at least 0.
int64_t rank(const Dict &state);
// The promotion ranks, each with `name_en`; empty until the rank table arrives, so every gate that
// asks for a rank stays closed.
List ranks();
// A rank row's state: "complete" below the saved rank, "challenge" at it, "locked" above it.
std::string row_state(const Dict &state, int64_t index);
// The trial of a rank row (`shown_stage`, the stage from which its trial is shown); empty until
// the rank table arrives.
Dict trial_plan(int64_t index);
// The promotion page's next rank and the trial's start; until the rank table arrives they answer
// that the feature is not available and change nothing.
Dict next_info(GameState &game);
Dict start_trial(GameState &game);
// Trial hooks around the removal of the dead; they act only in mode "trial".
void before_remove(GameState &game);
void after_remove(GameState &game);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation; regeneration follows what it does to health.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"promotion", StatPoint::Promotion, nullptr, apply_to_hero, 270};

// What the fight asks of it (src/combat/fight_payouts.h): its two steps around the removal of the
// dead; the offers read `rank`.
inline constexpr TickStep BEFORE_REMOVAL{[](GameState &game, double) { before_remove(game); }};
inline constexpr TickStep AFTER_REMOVAL{[](GameState &game, double) { after_remove(game); }};
// Its place in the stage finish: a trial settles its own encounter.
inline constexpr SideModeFinish TRIAL_FINISH{FightMode::Trial, finish_trial};
} // namespace promotion
