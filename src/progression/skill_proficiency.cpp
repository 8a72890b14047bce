/*
 * Counts the ranks of known skills beyond the first as points, turns points into a bonus percent,
 * and uses both to migrate older saves. The migration first records how many slot thresholds the
 * points reach, then lowers the selected stage in line with the strength lost.
 */
#include "progression/skill_proficiency.h"
#include "base/validator_kit.h"
#include "game/catalogue_stage_curve.h"
#include "game/content_db.h"
#include "progression/skill_mods.h"
#include <algorithm>
#include <cmath>

void skill_proficiency::apply(const GameState & /*game*/, HeroStats & /*stats*/) {}

namespace skill_proficiency {

namespace {
// Up to 2^53 a double holds each whole number exactly, and the points are later compared as
// doubles.
constexpr int64_t POINTS_LIMIT = int64_t(1) << 53;

double curve(int64_t x) {
    // The integer division raises the exponent once every 5 points: x = 4 gives 20, x = 5 gives
    // 26.75, rounded to 27.
    return std::round(5.0 * double(x) * std::pow(1.07, double(x / 5)));
}
} // namespace

int64_t points(const Dict &state, const ContentDB &data) {
    int64_t sum = 0;
    for (const auto &entry : json::rec(state, "skill_ranks")) {
        if (!data.skills.contains(entry.key()))
            continue;
        const std::optional<double> rank = json::number_of(entry.value());
        if (!rank || !std::isfinite(*rank) || *rank <= 1.0)
            continue;
        // Fractions of a rank are dropped first, so 3.7 counts 2 and 1.5 counts 0.
        const int64_t above = json::saturate_int64(std::floor(*rank) - 1.0);
        // Capping the addend as well keeps the sum at 2^54 or less before the outer cap, far from
        // overflow.
        sum = std::min(POINTS_LIMIT, sum + std::min(above, POINTS_LIMIT));
    }
    return sum;
}

double bonus_percent(int64_t x) {
    if (x <= 0)
        return 0.0;
    if (x <= 328)
        return curve(x);
    // Past 328 each point adds the last step of the curve. Both 327 and 328 have the exponent 65,
    // so that step contains no 1.07 jump.
    return curve(328) + double(x - 328) * (curve(328) - curve(327));
}

int64_t points_per_level() {
    return 1;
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
    if (reached > 0)
        document["grounds_slot_floor"] = reached;

    const int64_t per_level = std::max<int64_t>(1, skill_proficiency::points_per_level());
    // Compares the bonus at one level per point with the bonus at the present rate. At 1 point per
    // level both are equal and the loss is 1; at 10, 20 points would give 2.31 / 1.10 = 2.1.
    const double loss = (1.0 + skill_proficiency::bonus_percent(points) / 100.0) /
                        (1.0 + skill_proficiency::bonus_percent(points / per_level) / 100.0);
    if (!std::isfinite(loss) || loss <= 0.0)
        return;
    // The walk stays within the stages this content has.
    const int64_t top = std::max(1, data.max_stage());
    int64_t stage = 1;
    if (const Value *selected = document.if_contains("selected_stage")) {
        const std::optional<double> s = bounded(selected, 1.0, double(top));
        // A selected stage out of bounds is left as it is, though the slot floor above has already
        // been written.
        if (!s)
            return;
        stage = int64_t(*s);
    }
    const catalogue_stage_curve::Curve &curve = catalogue_stage_curve::curve(data);
    const double target = catalogue_stage_curve::value(curve, "hp", stage) / loss;
    // Steps down until the stage's hp is no more than the target or stage 1 is reached. A loss of
    // 1 leaves the stage alone.
    while (stage > 1 && catalogue_stage_curve::value(curve, "hp", stage) > target)
        --stage;
    // A save without a selected stage does not gain one.
    if (document.contains("selected_stage"))
        document["selected_stage"] = stage;
}

} // namespace skill_proficiency

namespace skill_proficiency {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(game, stats);
}

} // namespace skill_proficiency
