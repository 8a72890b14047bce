#include "presets/arena_snapshot.h"

#include "base/log.h"
#include "combat/catalogue_skill_runtime.h"
#include "companions/familiars.h"
#include "game/game_state.h"
#include "presets/battle_presets.h"

#include <algorithm>

namespace arena_snapshot {

namespace {

namespace csr = catalogue_skill_runtime;

// The familiars' strike waits this long when their document names no cooldown.
constexpr double DEFAULT_FAMILIAR_EVERY_S = 10.0;

std::unique_ptr<GameState> scratch_game(const GameState &game, int64_t index) {
    std::unique_ptr<GameState> scratch = game.make_preview();
    scratch->set_auto_save_enabled(false);
    scratch->set_save_path(SCRATCH_FILE);
    scratch->recalculate();
    const List &presets = json::list(battle_presets::view(scratch->state()), "presets");
    // A refused switch leaves the copy on the current loadout, which is then what fights.
    if (index >= 0 && index < int64_t(presets.size()) && battle_presets::filled(presets[size_t(index)]))
        battle_presets::apply(*scratch, index);
    return scratch;
}

List skill_entries(const GameState &scratch) {
    List out;
    for (const csr::Row *row : csr::equipped(scratch)) {
        if (!row || row->passive())
            continue;
        const bool timed = row->trigger == csr::Trigger::Cooldown ||
                           row->trigger == csr::Trigger::DelayedCooldown ||
                           row->trigger == csr::Trigger::RecordRelease;
        const double cooldown = timed ? csr::eff_cooldown(scratch, row->id, row->cooldown_length()) : 0.0;
        const int64_t every =
            row->trigger == csr::Trigger::AttackCount ? json::saturate_int64(row->trigger_value) : 0;
        // A skill that neither waits out a cooldown nor counts attacks never strikes on its own.
        if (cooldown <= 0.0 && every <= 0)
            continue;
        out.emplace_back(
            Dict{{"id", row->id},
                 {"coef", csr::coefficient(scratch, *row) / 100.0},
                 {"hits", std::max<int64_t>(1, csr::eff_strikes(scratch, row->id, double(row->hits)))},
                 {"cooldown", cooldown},
                 {"every", every}});
    }
    return out;
}

} // namespace

arena_client::Snapshot build(const GameState &game, int64_t index) {
    std::unique_ptr<GameState> scratch = scratch_game(game, index);
    const HeroStats stats = scratch->hero_stats();
    Dict snap{{"attack", stats.attack},
              {"hp", stats.health},
              {"attack_speed", stats.attack_speed},
              {"crit", stats.crit_chance},
              {"crit_mult", stats.crit_multiplier},
              {"dmg_mult", 1.0},
              {"heal_per_s", stats.inscription_hp_regen},
              {"skills", skill_entries(*scratch)}};
    const familiars::StrikePlan plan = familiars::strike_plan(familiars::doc(*scratch), scratch->state());
    if (!plan.empty()) {
        const double cooldown = familiars::doc(*scratch).cooldown;
        snap["familiar"] = Dict{{"coef", plan.percent / 100.0 * double(plan.hits)},
                                {"every_s", cooldown > 0.0 ? cooldown : DEFAULT_FAMILIAR_EVERY_S}};
    }
    // The server refuses a fighter outside the bounds; a hero that gets there is a fault elsewhere,
    // and the arena still publishes what it can.
    if (const std::string breach = arena_client::fighter_error(snap); !breach.empty())
        log_line::warn("MORVANE_SOCIAL", "arena fighter clamped: " + breach);
    return arena_client::read_snapshot(snap);
}

Pair pair(const GameState &game, int64_t attack_index, int64_t defence_index) {
    return Pair{build(game, attack_index), build(game, defence_index)};
}

} // namespace arena_snapshot
