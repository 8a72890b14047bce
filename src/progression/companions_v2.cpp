#include "progression/companions_v2.h"

#include "base/validator_kit.h"
#include "game/game_state.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// No companion has joined yet: the totals are empty.
void companions_v2::apply(HeroStats &stats, const Dict & /*state*/) {
    stats.companions_v2 = Dict{};
}

double companions_v2::bonus(const GameState &game, std::string_view key) {
    return json::num(game._fight_stats().companions_v2, key);
}

// No companion bonus reaches a boss yet.
double companions_v2::boss_factor(const GameState & /*game*/, const Enemy & /*enemy*/) {
    return 1.0;
}

// The boss guard of the companions is not kept yet; the hero's own resistance counts.
double companions_v2::guard_factor(const GameState &game, const Enemy * /*source*/) {
    return std::max(0.0, 1.0 - game._fight_stats().damage_resist);
}

Dict companions_v2::totals(const Dict & /*state*/) {
    return {};
}

// Stones drop once a companion has joined; none can join yet, so a kill rolls nothing.
void companions_v2::on_kill(GameState & /*game*/) {}

int64_t companions_v2::on_boss_clear(Dict &state, int64_t stage) {
    constexpr int64_t JADE_PER_BOSS_CLEAR = 2;
    constexpr int64_t JADE_PER_STAGES = 20;
    constexpr int64_t JADE_CAP = 1'000'000'000'000;
    const int64_t amount = JADE_PER_BOSS_CLEAR + std::max<int64_t>(0, stage) / JADE_PER_STAGES;
    Dict &wallets = json::rec_mut(state, "wallets");
    const int64_t before = std::clamp<int64_t>(json::whole(wallets, "hollow_jade"), 0, JADE_CAP);
    wallets["hollow_jade"] = std::min(JADE_CAP, before + amount);
    return amount;
}

namespace companions_v2 {

bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    const Value *wallets = state.if_contains("wallets");
    if (wallets && wallets->is_object())
        for (std::string_view key : WALLETS)
            if (!absent_or_whole_in(wallets->get_object(), key, 0.0, std::numeric_limits<double>::max()))
                return fail(check, KEY,
                            "wallets." + std::string(key) + " must be a whole number of at least 0");
    return record_or_absent(state, KEY, check);
}

double hit_factor(const GameState &game, const HeroStats & /*hero*/, const Enemy &target,
                  std::string_view /*element*/, std::string_view /*skill_id*/) {
    return boss_factor(game, target);
}

} // namespace companions_v2

int64_t companions_v2::passive_total(const Dict &state, std::string_view id) {
    const Value *record = state.if_contains(KEY);
    const Value *levels =
        record && record->is_object() ? record->get_object().if_contains("levels") : nullptr;
    const Value *mine = levels && levels->is_object() ? levels->get_object().if_contains(id) : nullptr;
    if (!mine || !mine->is_object())
        return 0;
    // Each level is bounded well below the sum's range, so a hostile save cannot overflow it.
    constexpr int64_t LEVEL_MAX = 1000000000;
    int64_t total = 0;
    for (const auto &[passive, level] : mine->get_object()) {
        const std::optional<double> n = json::number_of(level);
        if (n && std::isfinite(*n) && *n > 0.0)
            total += int64_t(std::min(std::floor(*n), double(LEVEL_MAX)));
    }
    return total;
}

int64_t companions_v2::companion_level(const Dict &state, std::string_view id) {
    const int64_t p = passive_total(state, id);
    return p <= 300 ? p / 5 : 60 + (p - 300) / 10;
}

namespace companions_v2 {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(stats, game.state());
}

} // namespace companions_v2

// A first clear pays the companions' Hollow Jade.
void companions_v2::stage_clear_step(GameState &game, const StageClear &clear,
                                     StageClearReport & /*report*/) {
    if (clear.first)
        on_boss_clear(game.state().edit(), clear.stage);
}
