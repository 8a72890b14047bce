#pragma once
// Stage milestones: rewards mailed on a stage's first clear. Tier-end rewards come every fixed number
// of stages; warden rewards grow with the stage curve and are rounded to pleasant numbers. The stage
// finish pays a first clear; a save migration pays, once, the stages an older save had cleared.

#include "base/files.h"
#include "base/json.h"
#include "game/features.h"
#include "rewards/stage_finish_steps.h"

#include <cstdint>

namespace stage_milestones {

// `milestones` of the stage cycle document (empty when the document does not count).
Dict config(const ContentDB &db);
bool is_tier_end(const ContentDB &db, int64_t number);
bool is_warden(const ContentDB &db, int64_t number);
// Reward lines {title, type, amount}: tier-end lines first, then warden lines.
List rewards(const ContentDB &db, int64_t number);
// The nearest pleasant number of the same size (137 -> 150, 2750 -> 3000); below 10 unchanged.
int64_t nice(int64_t v);

// Mails the lines of `rewards(number)` into the saved state and returns them.
List pay(Dict &state, const ContentDB &db, int64_t number);
// Pays every first-cleared stage that has rewards, once each, ascending; returns how many.
int64_t backfill(Dict &state, const ContentDB &db);

// Saves from before the milestones get the ones their first clears reached.
void migrate_1028(Dict &document, const ContentDB &data);
inline constexpr SaveMigrationStep MIGRATION{"stage_milestones_1028", migrate_1028};

// Its step of a stage victory, for the stage finish's list.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report);
inline constexpr StageClearStep STAGE_CLEAR{stage_clear_step};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeatureFinishes FEATURE_FINISHES{
    .before_extras = placed<40, STAGE_CLEAR>,
};
inline constexpr Feature FEATURE{
    .name = "stage_milestones",
    .migrations = placed<70, MIGRATION>,
    .finishes = &FEATURE_FINISHES,
};

} // namespace stage_milestones
