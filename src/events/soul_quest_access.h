#pragma once
// Whether the soul forge has anything to offer the player yet, for the Task Rewards row "Craft your
// first Soul weapon": a recipe is earned only by first-clearing its blueprint stage, so the task must
// not send the player to a forge that is empty or missing. A pure reading of the saved facts; it
// writes nothing and needs no save.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace soul_quest_access {
inline constexpr std::string_view REVISION = "soul_quest_access_20261014_01";
inline constexpr std::string_view QUEST_ID = "tutorial_first_soul";

inline constexpr const char *AVAILABLE = "Inspect your recipes or equip an owned Soul weapon.";
inline constexpr const char *ROUTE_UNAVAILABLE =
    "Soul crafting is unavailable in this build. Earned task rewards remain claimable.";
inline constexpr const char *CONTENT_PENDING = "Soul recipes are beyond this build's available stages.";
inline constexpr const char *LOCKED = "Defeat the Stage %d boss to unlock your first Soul recipe.";
inline constexpr const char *INVALID =
    "Soul crafting is unavailable. Reopen Task Rewards after your progress is loaded.";

// The verdict: {ok, revision, available, status, message, unlock_stage, earned_recipe_ids,
// owned_recipe_ids, requires_save, changes_claim_eligibility}; a malformed fact gives {ok false,
// available false, status "invalid", error, message, requires_save, changes_claim_eligibility}.
// `recipes` maps a recipe id to its record (`blueprint_stage`); `published_stage_max` is the highest
// stage whose stages 1 to it all exist; `route_ready` whether the host offers the soul forge.
Dict evaluate(const Dict &state, const Dict &recipes, int64_t published_stage_max, bool route_ready = true);

// A finite number without fraction from `minimum` to `maximum`.
bool _integer(const Value *value, double minimum, double maximum);
} // namespace soul_quest_access
