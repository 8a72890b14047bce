/*
 * Reads the skills table and the saved ranks on each call and keeps nothing itself, so an answer
 * follows the data as it stands. The target list asks the one-enemy test, and that test asks for
 * the radius, so a change to either reaches the list.
 */
#include "combat/classic_skill_runtime.h"

#include "combat/combat_state.h"
#include "combat/enemy.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace classic_skill_runtime {

namespace {
// Each rank above the first adds this share of the damage.
constexpr double GROWTH_PER_RANK = 0.08;
// GROWTH_PER_RANK in percent, for display; the two must change together.
constexpr double GROWTH_PERCENT_PER_RANK = 8.0;
} // namespace

Dict rank_preview(const GameState &game, std::string_view id) {
    if (std::find(IDS.begin(), IDS.end(), id) == IDS.end() || !game.data())
        return Dict{};
    const Value *entry = game.data()->skills.if_contains(id);
    if (!entry || !entry->is_object())
        return Dict{};
    const int64_t rank = json::whole(json::rec(game.state(), "skill_ranks"), id, 1);
    // Rank 1 gives 1.0 and rank 5 gives 1.32, shown as a 32 percent bonus. The rank is not
    // clamped, so a saved 0 gives 0.92.
    const double scale = 1.0 + GROWTH_PER_RANK * double(rank - 1);
    Dict d;
    d["id"] = std::string(id);
    d["rank"] = rank;
    d["cap"] = json::whole(entry->get_object(), "rank_max", 1);
    d["rank_scale"] = scale;
    d["damage_growth_percent_per_rank"] = GROWTH_PERCENT_PER_RANK;
    d["bonus_percent"] = (scale - 1.0) * 100.0;
    return d;
}

double blizzard_radius(const GameState &game) {
    if (game.data())
        if (const Value *entry = game.data()->skills.if_contains("skill_23"); entry && entry->is_object()) {
            const double r =
                json::num(json::rec(entry->get_object(), "params"), "radius", BLIZZARD_RADIUS_FALLBACK);
            if (std::isfinite(r) && r > 0.0)
                return r;
        }
    return BLIZZARD_RADIUS_FALLBACK;
}

bool blizzard_target_is_eligible(const GameState &game, const Enemy &enemy, Point center) {
    // Written as a negation so that a NaN health counts as dead too.
    if (!(enemy.hp > 0.0))
        return false;
    const double r = blizzard_radius(game);
    return std::hypot(enemy.position.x - center.x, enemy.position.y - center.y) <= r;
}

// The pointers lead into the fight's own list and must not be kept past a change to it.
std::vector<const Enemy *> blizzard_targets(const GameState &game, Point center) {
    std::vector<const Enemy *> out;
    for (const Enemy &e : game.combat().enemies)
        if (blizzard_target_is_eligible(game, e, center))
            out.push_back(&e);
    return out;
}

} // namespace classic_skill_runtime
