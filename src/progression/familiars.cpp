#include "progression/familiars.h"
#include "base/validator_kit.h"
#include "combat/combat_events.h"
#include "combat/game_fight.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace familiars {

const Doc &doc() {
    static const Doc tuned;
    return tuned;
}

Equipped equipped(const Dict &state, std::string_view slot) {
    const Dict &record = json::rec(state, KEY);
    Equipped out;
    out.id = json::text(json::rec(record, "equipped"), slot);
    if (out.id.empty())
        return out;
    out.level = std::max<int64_t>(0, json::whole(json::rec(json::rec(record, "mastery"), slot), "level"));
    return out;
}

std::string element(const Dict &state) {
    return equipped(state, ATTRIBUTE).id;
}

StrikePlan strike_plan(const Dict &state) {
    if (equipped(state, BATTLE).id.empty() || equipped(state, WEAPON).id.empty())
        return {};
    const Doc &tuning = doc();
    return StrikePlan{tuning.range, tuning.percent, tuning.hits, element(state)};
}

double hit_gap(int64_t hits) {
    return std::min(0.12, 1.2 / double(std::max<int64_t>(1, hits)));
}

Dict strike(GameState &game) {
    const StrikePlan plan = strike_plan(game.state());
    if (plan.empty())
        return game._result(false, "Equip a battle and a weapon wraithkin.");
    if (game.combat().familiar_cd > 0.0)
        return game._result(false, "The wraithkin is gathering power.");
    const CombatState &fight = game.combat();
    std::vector<std::pair<double, std::string>> reach;
    for (const Enemy &e : fight.enemies) {
        const double distance = std::abs(e.position.x - fight.hero_position.x);
        if (e.alive() && distance <= plan.range)
            reach.emplace_back(distance, e.uid);
    }
    if (reach.empty())
        return game._result(false, "The enemy is too far away");
    std::stable_sort(reach.begin(), reach.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    const HeroStats &stats = game._fight_stats();
    const double per_hit =
        std::max(0.0, stats.attack) * double(plan.percent) / 100.0 * (1.0 + stats.familiar_strike_bonus);
    FamiliarStrikeEvent event;
    event.element = plan.element.empty() ? "physical" : plan.element;
    event.combo = !plan.element.empty();
    // The cooldown starts before the first hit, so a handler of a hit cannot strike again.
    game.combat().familiar_cd = doc().cooldown;
    const int64_t generation = game.combat_generation();
    const double gap = hit_gap(plan.hits);
    const double delay_before = game.hit_display_delay();
    for (int64_t i = 0; i < plan.hits && game.combat_generation() == generation; ++i) {
        // The enemies in reach take the hits in turn, nearest first; a dead one passes its turn on.
        Enemy *target = nullptr;
        for (size_t k = 0; k < reach.size() && !target; ++k) {
            Enemy *e = game._enemy_by_uid(reach[(size_t(i) + k) % reach.size()].second);
            if (e && e->alive())
                target = e;
        }
        if (!target)
            break;
        const bool boosted = event.combo && i == plan.hits - 1;
        const std::string uid = target->uid;
        const Point at = target->position;
        // The numbers show one after another, as the bursts do.
        game.set_hit_display_delay(gap * double(i));
        event.damage += game._damage_enemy(*target, per_hit * (boosted ? doc().combo_factor : 1.0),
                                           event.element, false, false);
        event.points.push_back({uid, at});
        ++event.hits;
    }
    game.set_hit_display_delay(delay_before);
    const Dict extra{{"hits", event.hits}, {"damage", event.damage}};
    game.emit_combat(CombatEvent(std::move(event)));
    return game._result(true, "", extra);
}

// Only the cooldown runs for now; the automatic strike comes with the familiars' own rules.
void tick(GameState &game, double dt) {
    double &cooldown = game.combat().familiar_cd;
    if (cooldown > 0.0)
        cooldown = std::max(0.0, cooldown - std::max(0.0, dt));
}

// No familiar can be owned yet, so a kill feeds no soul.
void on_kill(GameState & /*game*/) {}
} // namespace familiars

void familiars::apply_to_stats(HeroStats & /*stats*/, const Dict & /*state*/) {}

namespace familiars {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace familiars

// A boss fight keeps the running cooldown until the familiars' own rules restart it.
void familiars::on_boss_start(GameState & /*game*/) {}

namespace familiars {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_to_stats(stats, game.state());
}

} // namespace familiars
