#include "progression/umbral_orb.h"
#include "base/validator_kit.h"
#include "combat/enemy.h"
#include "game/game_state.h"
#include "progression/content_unlocks.h"

double umbral_orb::target_factor(const HeroStats &stats, const Enemy &enemy) {
    return 1.0 + (enemy.boss || enemy.terminal ? stats.orb_boss_damage : stats.orb_normal_damage);
}

void umbral_orb::apply_to_stats(HeroStats & /*stats*/, const Dict & /*state*/) {}

// The orb takes no fragments until its rules arrive.
int64_t umbral_orb::grant_talisman_fragments(Dict & /*state*/, int64_t /*steps*/) {
    return 0;
}

namespace umbral_orb {

bool unlocked(const GameState &game) {
    return content_unlocks::open(game, "umbral_orb");
}

// The daily mana and the orb's rewards arrive with its rules: nothing is ready or waiting.
bool mana_ready(const Dict & /*state*/) {
    return false;
}

Dict view(const Dict & /*state*/) {
    return Dict{{"pending", List{}}};
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

double hit_factor(const GameState & /*game*/, const HeroStats &hero, const Enemy &target,
                  std::string_view /*element*/, std::string_view /*skill_id*/) {
    return target_factor(hero, target);
}

} // namespace umbral_orb

namespace umbral_orb {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_to_stats(stats, game.state());
}

} // namespace umbral_orb
