#include "progression/skill_proficiency.h"
#include "game/content_db.h"
#include <algorithm>
#include <cmath>

void skill_proficiency::apply(const GameState & /*game*/, HeroStats & /*stats*/) {}

namespace skill_proficiency {

namespace {
constexpr int64_t POINTS_LIMIT = int64_t(1) << 53;

double curve(int64_t x) {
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
        const int64_t above = json::saturate_int64(std::floor(*rank) - 1.0);
        sum = std::min(POINTS_LIMIT, sum + std::min(above, POINTS_LIMIT));
    }
    return sum;
}

double bonus_percent(int64_t x) {
    if (x <= 0)
        return 0.0;
    if (x <= 328)
        return curve(x);
    return curve(328) + double(x - 328) * (curve(328) - curve(327));
}

int64_t points_per_level() {
    return 1;
}

} // namespace skill_proficiency
