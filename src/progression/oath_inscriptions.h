#pragma once
// Oath inscriptions: pages of inscribed bonuses paid for with Oath Sigils earned by first clears.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/combat_state.h"
#include "economy/build_fingerprint.h"
#include "economy/stage_finish_steps.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/saved_state.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string_view>

namespace oath_inscriptions {
// The active page's bonus per stat.
Dict bonuses(const Dict &state);
// The active page's bonuses plus the warden garb's, into the stats.
void apply(HeroStats &stats, const Dict &state, const CombatState &combat);
// `inscription_hp_regen` × (1 + `inscription_recovery_percent` / 100).
void apply_recovery_percent(HeroStats &stats);
// Oath Sigils earned by a first clear of `stage` in `mode`; 0 while the feature is closed.
int64_t earn(SavedState &state, int64_t stage, std::string_view mode, double now);
// Credits up to `amount` Oath Sigils while the feature is open and answers the amount credited; 0
// while the inscription rules are not built.
int64_t grant(Dict &state, int64_t amount);

inline constexpr std::string_view KEY = "oath_inscriptions";
// Every change of the record raises its revision, up to this bound.
inline constexpr int64_t REVISION_CAP = 2'000'000'000;

// The Oath Sigils held: the record's `balance`, 0 without the record.
int64_t balance(const Dict &state);
// Takes `amount` (at most the balance) and raises the revision.
void pay(SavedState &state, int64_t amount);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its steps in the hero stat recalculation: the inscriptions, and later their recovery percent.
void apply_to_hero(GameState &game, HeroStats &stats);
void apply_recovery_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"oath_inscriptions", StatPoint::Equipment, nullptr, apply_to_hero, 80};
inline constexpr StatStep RECOVERY_STAT_STEP{"recovery_percent", StatPoint::Recovery, nullptr,
                                             apply_recovery_to_hero, 140};

// Its piece of the build fingerprint: the inscription bonuses.
Value fingerprint_piece(const GameState &game);
inline constexpr FingerprintPiece FINGERPRINT{"inscriptions", fingerprint_piece};

// Its step of a stage victory, for the stage finish's list.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report);
inline constexpr StageClearStep STAGE_CLEAR{stage_clear_step};
} // namespace oath_inscriptions
