/*
 * Prices flat accuracy or dodge points by running the fight's chance formulas twice, with and
 * without them, and taking the difference. A stat name is mapped to a kind, the stage comes from
 * the saved state, and the difference is printed as a signed percent. Overloads taking a `Binding`
 * lock it for the whole call and pass on a plain pointer, so a game that is gone takes the null
 * path.
 */
#include "combat/acc_dodge_pct.h"
#include "combat/game_fight.h"

#include "base/format.h"
#include "base/json.h"
#include "combat/combat_state.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace acc_dodge_pct {

void Binding::bind(std::weak_ptr<GameState> game) {
    game_ = std::move(game);
}

std::shared_ptr<GameState> Binding::game() const {
    return game_.lock();
}

Kind kind_of(std::string_view stat) {
    if (stat == "accuracy" || stat == "acc")
        return Kind::Accuracy;
    if (stat == "dodge" || stat == "evasion")
        return Kind::Dodge;
    return Kind::None;
}

int64_t reference_stage(const GameState *g) {
    if (!g)
        return 1;
    // The fight's stage counts only when the key is absent; a saved 0 still wins here and is then
    // raised to 1.
    const Value *best = g->state().if_contains("highest_stage");
    const int64_t stage = best ? json::whole(*best, 0) : g->combat().stage;
    return std::max<int64_t>(1, stage);
}

int64_t reference_stage(const Binding &b) {
    return reference_stage(b.game().get());
}

double hit_at(double accuracy, int64_t stage, bool boss, bool elite) {
    return 1.0 -
           GameState::stage_miss_chance(accuracy, GameFight::stage_evasion(stage, boss, elite), boss, stage);
}

double dodge_at(double dodge, int64_t stage, bool boss) {
    return GameState::dodge_chance(GameFight::stage_accuracy(stage, boss), dodge);
}

double chance(Kind kind, double rating, int64_t stage) {
    switch (kind) {
    case Kind::Accuracy:
        return hit_at(rating, stage);
    case Kind::Dodge:
        return dodge_at(rating, stage);
    case Kind::None:
        break;
    }
    return 0.0;
}

double gain(std::string_view stat, double flat, double in_total, GameState *g) {
    const Kind kind = kind_of(stat);
    // NaN has to stop here: it would pass the `< 0.0` test and the clamp below would turn it into
    // a base of 0.
    if (kind == Kind::None || !g || !std::isfinite(flat) || std::isnan(in_total))
        return 0.0;
    // With a total of 140 and `flat` 40, an owned bonus compares 140 with 100, while `in_total` 0
    // compares 180 with 140.
    if (in_total < 0.0)
        in_total = flat;
    // The hero's current rating; stats are worked out first when none are cached yet.
    if (!g->stats())
        g->recalculate();
    const HeroStats &stats = g->fight().fight_stats();
    double total = kind == Kind::Accuracy ? stats.accuracy : stats.dodge;
    if (!std::isfinite(total))
        total = kind == Kind::Accuracy ? 100.0 : 0.0;
    const int64_t stage = reference_stage(g);
    const double base = std::max(0.0, total - in_total);
    const double result = chance(kind, base + flat, stage) - chance(kind, base, stage);
    return std::isfinite(result) ? result : 0.0;
}

double gain(const Binding &b, std::string_view stat, double flat, double in_total) {
    return gain(stat, flat, in_total, b.game().get());
}

std::string pct_text(double p) {
    const double v = p * 100.0;
    // Rounding noise counts as no change; without this it would print as "+<0.01%".
    if (!std::isfinite(v) || std::fabs(v) < 1e-9)
        return "+0%";
    const char *sign = v > 0.0 ? "+" : "-";
    // A `p` of 0.00004 is 0.004 percent, which two decimals would round down to nothing.
    if (std::fabs(v) < 0.01)
        return std::string(sign) + "<0.01%";
    return sign + trimmed_decimal(std::fabs(v), 2) + "%";
}

std::string suffix(std::string_view stat, double flat, double in_total, GameState *g) {
    // Checked before `gain`, whose 0 for these cases would otherwise be printed as " (+0%)".
    if (kind_of(stat) == Kind::None || !g)
        return {};
    return fill(" (%s)", {pct_text(gain(stat, flat, in_total, g))});
}

std::string suffix(const Binding &b, std::string_view stat, double flat, double in_total) {
    return suffix(stat, flat, in_total, b.game().get());
}

} // namespace acc_dodge_pct
