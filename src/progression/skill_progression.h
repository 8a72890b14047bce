#pragma once
// Skill progression: skill cards, crafting leaves and the skill card draw.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace skill_progression {

inline constexpr std::string_view KEY = "skill_progression";

// The skill reward of a field chest: {leaves, card, card_count, learned}, or empty while the skill
// acquisition has no state to pay into (it arrives with the skill draws).
Dict earn_chest(GameState &game);

// The skill screens' quotes and purchases; until the skill rules arrive each answers that the
// feature is not available and changes nothing.
Dict upgrade_quote(GameState &game, std::string_view id);
Dict upgrade(GameState &game, std::string_view id);
Dict summon_quote(GameState &game, int64_t count);
Dict summon(GameState &game, int64_t count, int64_t revision);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

} // namespace skill_progression
