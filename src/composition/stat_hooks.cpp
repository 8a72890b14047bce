// The composition root's lists for the hero's power: the stat recalculation's steps and readers, the
// build fingerprint's pieces and the best gear's kinds, all flattened from the feature records; only
// the recalculation's own steps and the worn garb, which belong to the game itself, are named here.

#include "game/stat_hooks.h"
#include "composition/feature_list.h"
#include "equipment/best_gear.h"
#include "game/features.h"
#include "game/game_state.h"
#include "growth/wardens_garb.h"
#include "hero/build_fingerprint.h"
#include "hero/hero_stats.h"

namespace {

// The recalculation's own steps; the features' come with the feature list.
constexpr StatStep CORE_STAT_STEPS[] = {
    hero_stats::CATALOGUE_INJECT, hero_stats::QUEST_REWARDS, hero_stats::SKILL_CAPACITY,
    hero_stats::RELIC_ENSURE,     hero_stats::ENGRAVING,
};

// Each input of the recalculation is read by exactly one reader.
constexpr bool every_input_read_once() {
    for (size_t input = 0; input < STAT_INPUTS; ++input) {
        size_t readers = 0;
        for (const StatReader &reader : feature_list::STAT_READERS.hooks)
            readers += size_t(reader.input) == input ? 1 : 0;
        if (readers != 1)
            return false;
    }
    return true;
}
static_assert(every_input_read_once(), "an input of the stat recalculation has no reader, or two");

int64_t worn_garb_rank(const GameState &g) {
    return g.state().empty() ? 0 : wardens_garb::worn(g);
}

// The core steps and every feature's, in the order they run: by point, then by order, a tie kept in
// the order of the feature list.
constexpr auto STAT_STEPS = [] {
    constexpr size_t N = [] {
        size_t n = std::size(CORE_STAT_STEPS);
        for (const Feature *feature : feature_list::FEATURES)
            n += feature->stat_steps.count;
        return n;
    }();
    std::array<StatStep, N> steps{};
    size_t n = 0;
    for (const StatStep &step : CORE_STAT_STEPS)
        steps[n++] = step;
    for (const Feature *feature : feature_list::FEATURES)
        for (const StatStep *step : feature->stat_steps)
            steps[n++] = *step;
    const auto before = [](const StatStep &a, const StatStep &b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    };
    for (size_t i = 1; i < N; ++i)
        for (size_t j = i; j > 0 && before(steps[j], steps[j - 1]); --j)
            std::swap(steps[j], steps[j - 1]);
    return steps;
}();

constexpr BuildFingerprintList BUILD_FINGERPRINT{
    feature_list::FINGERPRINT_PIECES.hooks,
    [](const GameState &g) { return wardens_garb::worn(g); },
    feature_list::MOUNT.answer,
};

constexpr best_gear::GearKindList BEST_GEAR{feature_list::GEAR_KINDS.hooks};

} // namespace

constexpr StatHookList SHIPPED_STAT_HOOKS{worn_garb_rank, feature_list::STAT_READERS.hooks, STAT_STEPS};

const StatHookList &shipped_stat_hooks() {
    return SHIPPED_STAT_HOOKS;
}

const BuildFingerprintList &shipped_build_fingerprint() {
    return BUILD_FINGERPRINT;
}

const best_gear::GearKindList &best_gear::shipped_kinds() {
    return BEST_GEAR;
}
