#pragma once
// The hero stat recalculation (`GameEconomy::recalculate`, in hero_stats.cpp) runs the features' steps
// at their points of src/game/stat_hooks.h. The steps here are those of the modules beside and below
// it (the catalogue skills, the quest rewards, the skill capacity, the relics, the engravings); the
// features above declare theirs in their own headers, and the composition root lists them all.

#include "game/stat_hooks.h"

namespace hero_stats {

void inject_catalogue_skills(GameState &game);
void ensure_quest_rewards(GameState &game);
void earn_skill_capacity(GameState &game);
void ensure_relics(GameState &game);
void apply_engraving(GameState &game, HeroStats &stats);

inline constexpr StatStep CATALOGUE_INJECT{"catalogue_inject", StatPoint::Character, inject_catalogue_skills,
                                           nullptr, 10};
inline constexpr StatStep QUEST_REWARDS{"quest_rewards", StatPoint::Skills, ensure_quest_rewards, nullptr,
                                        30};
inline constexpr StatStep SKILL_CAPACITY{"skill_capacity", StatPoint::Skills, earn_skill_capacity, nullptr,
                                         40};
inline constexpr StatStep RELIC_ENSURE{"relic_ensure", StatPoint::Relics, ensure_relics, nullptr, 60};
inline constexpr StatStep ENGRAVING{"engraving", StatPoint::Bonuses, nullptr, apply_engraving, 220};

} // namespace hero_stats
