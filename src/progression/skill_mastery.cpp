/*
 * Leaves hero stats and skill hits unchanged by answering with factors of 1. The tuned functions
 * are the fight's way in: they take the game, pass its state to the multipliers and return the
 * result.
 */
#include "progression/skill_mastery.h"
#include "base/validator_kit.h"
#include "game/game_state.h"
#include "progression/content_unlocks.h"

void skill_mastery::apply_stats(HeroStats & /*stats*/, const Dict & /*state*/) {}

namespace skill_mastery {

int64_t hits_multiplier(const Dict & /*state*/, std::string_view /*id*/) {
    return 1;
}

double damage_multiplier(const Dict & /*state*/, std::string_view /*id*/) {
    return 1.0;
}

bool unlocked(const GameState &game) {
    return content_unlocks::open(game, "skill_mastery");
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

int64_t tuned_hits(const GameState &game, std::string_view id, int64_t hits) {
    // The multiplier scales the hits passed in, so 3 hits stay 3 at a factor of 1, whereas
    // tuned_damage returns the bare factor.
    return hits * hits_multiplier(game.state(), id);
}

double tuned_damage(const GameState &game, std::string_view id) {
    return damage_multiplier(game.state(), id);
}

} // namespace skill_mastery

namespace skill_mastery {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_stats(stats, game.state());
}

} // namespace skill_mastery
