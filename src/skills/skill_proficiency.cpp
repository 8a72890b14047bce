/*
 * Turns the skill ranks into one damage bonus and converts older saves to the slower level count.
 * Points are recomputed from the ranks at each call and nothing is cached, so level, gauge and
 * bonus cannot disagree. The stat step goes from points to level to percent to the four element
 * affinities, while the migration reads the same points and compares two readings of them.
 */
#include "skills/skill_proficiency.h"
#include "base/validator_kit.h"
#include "combat/catalogue_skill_runtime.h"
#include "game/catalogue_stage_curve.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "skills/skill_mods.h"
#include "skills/skill_progression.h"
#include <algorithm>
#include <cmath>

namespace skill_proficiency {

namespace {
constexpr int64_t POINTS_LIMIT = int64_t(1) << 53;

// Rounded half away from zero, on the double power.
double curve(int64_t x) {
    // The inner division is on integers, so the power rises once every five levels: 4 gives 20,
    // while 5 gives 25 x 1.07 = 26.75, rounded to 27.
    return std::round(5.0 * double(x) * std::pow(1.07, double(x / 5)));
}
} // namespace

int64_t points(const Dict &state, const ContentDB &data) {
    int64_t sum = 0;
    for (const auto &entry : json::rec(state, "skill_ranks")) {
        if (!data.catalogue_skills || !data.catalogue_skills->find(entry.key()))
            continue;
        const std::optional<double> rank = json::number_of(entry.value());
        if (!rank || !std::isfinite(*rank) || *rank <= 1.0)
            continue;
        // Fractions of a rank are dropped: 3.7 counts as 3 and gives 2 points.
        const int64_t above = json::saturate_int64(std::floor(*rank) - 1.0);
        sum = std::min(POINTS_LIMIT, sum + std::min(above, POINTS_LIMIT));
    }
    return sum;
}

double bonus_percent(int64_t x) {
    if (x <= 0)
        return 0.0;
    if (x <= SOFT)
        return curve(x);
    // Levels 327 and 328 both divide to 65, so the slope is a plain step within one power, not a
    // jump between two.
    return curve(SOFT) + double(x - SOFT) * (curve(SOFT) - curve(SOFT - 1));
}

int64_t points_per_level(const ContentDB &data) {
    return std::max<int64_t>(1, skill_progression::rules(data).proficiency_points_per_level);
}

int64_t level(const Dict &state, const ContentDB &data) {
    return points(state, data) / points_per_level(data);
}

int64_t gauge(const Dict &state, const ContentDB &data) {
    return points(state, data) % points_per_level(data);
}

void apply(const GameState &game, HeroStats &stats) {
    if (!game.data())
        return;
    const int64_t lvl = level(game.state(), *game.data());
    const double percent = bonus_percent(lvl);
    if (percent <= 0.0)
        return;
    for (const auto &[name, member] : ELEMENT_FRACTIONS)
        stats.witness_affinity.*member += percent / 100.0;
    stats.skill_proficiency = Dict{{"level", lvl}, {"percent", percent}};
}

} // namespace skill_proficiency

namespace skill_proficiency {

namespace {
// A finite number within bounds, or nullopt.
std::optional<double> bounded(const Value *v, double lo, double hi) {
    return validator_kit::number_in(v, lo, hi) ? json::number_of(*v) : std::nullopt;
}
} // namespace

void lore_gauge_v1(Dict &document, const ContentDB &data) {
    const int64_t points = skill_proficiency::points(document, data);
    int64_t reached = 0;
    for (double at : skill_mods::content(data).slot_proficiency)
        if (double(points) >= at)
            ++reached;
    // Written before the early returns below, so the slots are kept even when the stage cannot be
    // adjusted.
    if (reached > 0)
        document["grounds_slot_floor"] = reached;

    const int64_t per_level = skill_proficiency::points_per_level(data);
    // Strength with each point counted as a level, over strength with per_level points to a level.
    // For 20 points at 5 per level: 2.31 / 1.20 = 1.925.
    const double loss = (1.0 + skill_proficiency::bonus_percent(points) / 100.0) /
                        (1.0 + skill_proficiency::bonus_percent(points / per_level) / 100.0);
    if (!std::isfinite(loss) || loss <= 0.0)
        return;
    // The walk stays within the stages this content has.
    const int64_t top = std::max(1, data.max_stage());
    int64_t stage = 1;
    if (const Value *selected = document.if_contains("selected_stage")) {
        const std::optional<double> s = bounded(selected, 1.0, double(top));
        if (!s)
            return;
        stage = int64_t(*s);
    }
    const catalogue_stage_curve::Curve &curve = catalogue_stage_curve::curve(data);
    const double target = catalogue_stage_curve::value(curve, "hp", stage) / loss;
    // Stops at the first stage going down whose hp is at most the old one divided by loss, or at
    // stage 1.
    while (stage > 1 && catalogue_stage_curve::value(curve, "hp", stage) > target)
        --stage;
    if (document.contains("selected_stage"))
        document["selected_stage"] = stage;
}

} // namespace skill_proficiency

namespace skill_proficiency {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(game, stats);
}

} // namespace skill_proficiency
