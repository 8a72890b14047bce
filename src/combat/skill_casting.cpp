// Casting catalogue skills: the dock's tap, firing each effect, targeting, the control hold, the
// skill events, the charge count of normal attacks, the recording release and the dash.

#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_events.h"
#include "combat/game_fight.h"
#include "combat/step_timers.h"
#include "combat/strike_hooks.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace catalogue_skill_runtime {
namespace {

constexpr double SPLASH_REACH = 48.0;
// Bounds the legs of one dash step, as each arrival during travel may start another leg.
constexpr int DASH_ROUNDS = 3;

Dict plain(bool ok, std::string_view message) {
    Dict d;
    d["ok"] = ok;
    d["message"] = std::string(message);
    return d;
}

double reach_of(const GameState &game, const Row &row) {
    return std::max(row.range, 1.0) * catalogue(game).rules.range_world_units_per_source;
}

// Gap from the hero to the enemy's nearer edge: positions 100 and 150 with a frontage of 20 give
// 30, and an overlap gives 0.
double contact(const Enemy &e, double hero_x) {
    return std::max(0.0, std::abs(e.position.x - hero_x) - e.contact_frontage);
}

// Hits are dealt by uid rather than by pointer, because a hit may change the enemy list the
// pointers lead into.
std::vector<std::string> uids_of(const std::vector<const Enemy *> &targets) {
    std::vector<std::string> out;
    out.reserve(targets.size());
    for (const Enemy *e : targets)
        out.push_back(e->uid);
    return out;
}

// Falls back to the health stat while the fight has no positive health maximum, so a heal is not
// worked out from zero.
double heal_base(const GameState &game) {
    const double m = game.combat().hero_max_hp;
    return m > 0.0 ? m : game.fight().hero_health_stat();
}

// The texts of a refusal, made once: a due skill that is refused is tried again every step.
const std::string &cast_text(CastOutcome outcome) {
    static const std::string LOCKED = "This skill is still locked.";
    static const std::string NO_MANA = "Not enough Mana.";
    static const std::string NO_TARGET = "No living target in range.";
    static const std::string NONE;
    switch (outcome) {
    case CastOutcome::Locked:
        return LOCKED;
    case CastOutcome::NoMana:
        return NO_MANA;
    case CastOutcome::NoTarget:
        return NO_TARGET;
    case CastOutcome::Cast:
        break;
    }
    return NONE;
}

// Whether `targets_for` would find anyone, without ordering, picking or drawing: a refusal for want
// of a target stays as cheap as the check.
bool any_target(const GameState &game, const Row &row) {
    // These tests must match those in `targets_for`; if they differ, a skill could pay its mana
    // with no one to hit, or be refused with an enemy in reach.
    const double hero_x = game.combat().hero_position.x;
    const double reach = reach_of(game, row) + 0.001;
    const bool viewed =
        game.combat().mode == FightMode::Field && (row.area == "random_one" || row.area == "random_strikes");
    for (const Enemy &e : game.combat().enemies) {
        if (!e.alive() || e.position.x + e.contact_frontage < hero_x)
            continue;
        const double d = contact(e, hero_x);
        if (d <= reach || (viewed && d <= GameState::FIELD_SKILL_VIEW_REACH))
            return true;
    }
    return false;
}

// Fires a skill that is not locked: spends its mana and acts by its effect, or shows why it cannot.
CastOutcome fire_row(GameState &game, const Row &row);

} // namespace

bool is_dash(const GameState &game, std::string_view id) {
    const Row *r = find(game, id);
    return r && r->movement == "dash";
}

double _hero_reach(const GameState &game) {
    return game.fight().hero_reach();
}

// Farthest x a dash may reach: one hero reach short of the nearest edge of whatever stands or is
// still to spawn ahead. An enemy at 300 with a frontage of 20 and a hero reach of 40 gives 240.
double _dash_limit(GameState &game) {
    const double hero_x = game.combat().hero_position.x;
    const double reach = _hero_reach(game);
    double limit = INFINITY;
    for (const Enemy &e : game.combat().enemies)
        if (e.alive() && e.position.x + e.contact_frontage >= hero_x)
            limit = std::min(limit, e.position.x - e.contact_frontage - reach);
    const double normal =
        json::num(json::rec(game.encounter_flow(), "contact_frontage_world"), "normal", 0.0);
    for (const SpawnEntry &s : game.fight().spawn_queue())
        limit = std::min(limit, s.world_x - normal - reach);
    // With nobody ahead the limit is still infinite; the hero's own x then means no room.
    if (!std::isfinite(limit))
        return hero_x;
    return std::max(limit, hero_x);
}

// Lets a damage dash start without a target in range, as long as there is ground to cover: up to
// the travel target between waves, up to the dash limit otherwise.
bool dash_room(GameState &game) {
    const CombatState &c = game.combat();
    if (c.encounter_phase() == EncounterPhase::Travel)
        return c.travel_target - c.hero_position.x > 0.5;
    return _dash_limit(game) - c.hero_position.x > 1.0;
}

// Moves the hero up to `step` and returns the distance covered. While travelling it runs to the
// travel target, starts the next wave and keeps the rest for a further round: a step of 100 with
// 30 left to travel moves 30 and carries 70 over.
double _dash_step(GameState &game, double step) {
    CombatState &c = game.combat();
    const double start = c.hero_position.x;
    double left = step;
    for (int round = 0; round < DASH_ROUNDS && left >= 0.001 && c.phase() == FightPhase::Fighting; ++round) {
        const double x = c.hero_position.x;
        if (c.encounter_phase() == EncounterPhase::Travel) {
            const double move = std::min(left, std::max(0.0, c.travel_target - x));
            game.fight().move_hero_right(x + move);
            left -= move;
            if (c.travel_target - c.hero_position.x <= 0.001) {
                c.travel_progress = 1.0;
                game.next_wave();
            }
            continue;
        }
        const double move = std::clamp(_dash_limit(game) - x, 0.0, left);
        game.fight().move_hero_right(x + move);
        break;
    }
    return c.hero_position.x - start;
}

// Picks the enemies a cast strikes, nearest first except for the random areas. The result points
// into the fight's enemy list, so callers turn it into uids before that list can change. The
// random areas draw from the game's generator here, so an extra call shifts later draws.
std::vector<const Enemy *> targets_for(GameState &game, std::string_view id) {
    std::vector<const Enemy *> out;
    const Row *row = find(game, id);
    if (!row)
        return out;
    const double hero_x = game.combat().hero_position.x;
    const double reach = reach_of(game, *row) + 0.001;
    std::vector<const Enemy *> candidates;
    std::vector<const Enemy *> viewed;
    const bool random_area = row->area == "random_one" || row->area == "random_strikes";
    const bool field = game.combat().mode == FightMode::Field;
    for (const Enemy &e : game.combat().enemies) {
        if (!e.alive() || e.position.x + e.contact_frontage < hero_x)
            continue;
        const double d = contact(e, hero_x);
        if (d <= reach)
            candidates.push_back(&e);
        if (field && random_area && d <= GameState::FIELD_SKILL_VIEW_REACH)
            viewed.push_back(&e);
    }
    // In the field a random skill draws from the whole view reach; the list within range counts
    // only when this one is empty.
    if (!viewed.empty())
        candidates = std::move(viewed);
    if (candidates.empty())
        return out;
    // Equally near enemies keep their order in the list.
    std::stable_sort(candidates.begin(), candidates.end(), [hero_x](const Enemy *a, const Enemy *b) {
        return contact(*a, hero_x) < contact(*b, hero_x);
    });
    const std::string &area = row->area;
    if (area == "all" || area == "line")
        return candidates;
    if (area == "nearest")
        return {candidates.front()};
    if (area == "random_one")
        return {candidates[game.rng().randi() % candidates.size()]};
    if (area == "random_strikes") {
        // One draw per strike over the enemies not yet struck as often as the limit allows.
        const int64_t limit = catalogue(game).rules.strike_limit_per_target;
        // An enemy leaves the open list at its limit: with a limit of 2, two enemies and 5
        // strikes, the loop ends after 4. A limit of 0 keeps all of them open.
        std::vector<const Enemy *> open = candidates;
        std::map<const Enemy *, int64_t> struck;
        for (int64_t s = 0; s < std::max<int64_t>(1, row->targets) && !open.empty(); ++s) {
            const size_t pick = game.rng().randi() % open.size();
            const Enemy *e = open[pick];
            out.push_back(e);
            if (limit > 0 && ++struck[e] >= limit)
                open.erase(open.begin() + std::ptrdiff_t(pick));
        }
        return out;
    }
    if (area == "projectile_splash") {
        const double first_x = candidates.front()->position.x;
        for (const Enemy *e : candidates)
            if (std::abs(e->position.x - first_x) <= SPLASH_REACH)
                out.push_back(e);
        return out;
    }
    const size_t n = size_t(std::max<int64_t>(1, row->targets));
    candidates.resize(std::min(n, candidates.size()));
    return candidates;
}

// One draw per living target, in target order, after the hits.
void _control(GameState &game, const Row &row, const std::vector<std::string> &targets) {
    if (!row.control)
        return;
    for (const std::string &uid : targets) {
        Enemy *e = game.fight().enemy_by_uid(uid);
        if (!e || !e->alive())
            continue;
        if (game.rng().randf() < row.control->chance) {
            e->slow = 1.0;
            // A longer hold still running is kept. A boss is held for a quarter of the time, so 4
            // seconds become 1.
            e->slow_time =
                std::max(e->slow_time, e->boss ? row.control->seconds * 0.25 : row.control->seconds);
        }
    }
}

// Announces a cast and returns the uid that ties its later hits to it. The cast steps and tallies
// run before the event goes out.
std::string _emit(GameState &game, std::string_view id, const std::vector<std::string> &targets) {
    const Row *row = find(game, id);
    const std::string uid = "skill_" + std::to_string(game.fight().next_skill_sequence());
    const StrikeHooks &hooks = shipped_strike_hooks();
    for (const CastStep &step : hooks.cast_steps)
        step.run(game, id);
    if (row && row->kind == "active")
        for (const FightTally &t : hooks.tallies)
            t.count(game, "skill_casts");
    std::vector<const Enemy *> found;
    for (const std::string &t : targets)
        if (const Enemy *e = game.fight().enemy_by_uid(t))
            found.push_back(e);
    combat_events::SkillCast cast;
    cast.movement = row ? std::string_view(row->movement) : "";
    cast.shake = row ? std::string_view(row->shake) : "";
    cast.id = id;
    cast.skill_action_uid = uid;
    cast.element = row && !row->element.empty() ? std::string_view(row->element) : "physical";
    cast.position = game.combat().hero_position;
    cast.target = found.empty() ? nullptr : found.front();
    cast.target_position = cast.target ? cast.target->position : game.combat().hero_position;
    cast.targets = found;
    game.emit_combat(combat_events::skill_cast(cast));
    return uid;
}

// Shows a skill without casting it: no cast steps, tallies or targets. `tick` uses it for an
// always-on skill.
void _show(GameState &game, std::string_view id) {
    const Row *row = find(game, id);
    const std::string uid = "skill_" + std::to_string(game.fight().next_skill_sequence());
    const std::string_view element =
        row && !row->element.empty() ? std::string_view(row->element) : "physical";
    game.emit_combat(combat_events::skill_show(id, uid, element, game.combat().hero_position));
}

// Pays out a recording, for the tap in `manual` and for the end of the window in `_tick_record`.
// `silent` only changes how an empty release is answered; a paying one goes through `game.result`
// either way.
Dict _release(GameState &game, std::string_view id, CatalogueRecording &entry, bool silent) {
    const double stored = entry.stored;
    entry.window = 0.0;
    entry.stored = 0.0;
    const std::vector<std::string> targets = uids_of(targets_for(game, id));
    if (targets.empty() || stored <= 0.0)
        return silent ? plain(false, "") : game.result(false, "Nothing recorded.");
    const std::string uid = _emit(game, id, targets);
    // Shared evenly: 600 stored at a coefficient of 150 over three targets gives 300 each. The
    // share of a target that falls in between is not passed on.
    const double each = stored * coefficient(game, id) / 100.0 / double(targets.size());
    for (const std::string &t : targets) {
        Enemy *e = game.fight().enemy_by_uid(t);
        if (e && e->alive())
            game.fight().damage_enemy(*e, each, "physical", false, false, true, "", uid, id);
    }
    return game.result(true, game.skill_name(id));
}

Dict fire(GameState &game, std::string_view id) {
    if (game.duel_skill_locked(id))
        return plain(false, cast_text(CastOutcome::Locked));
    const Row *row = find(game, id);
    if (!row)
        return game.result(false, "Skill is not ready.");
    const CastOutcome outcome = fire_row(game, *row);
    return plain(outcome == CastOutcome::Cast,
                 outcome == CastOutcome::Cast ? game.skill_name(id) : cast_text(outcome));
}

CastOutcome _fire(GameState &game, const Row &row) {
    if (game.duel_skill_locked(row.id))
        return CastOutcome::Locked;
    return fire_row(game, row);
}

namespace {

CastOutcome fire_row(GameState &game, const Row &found) {
    const Row *row = &found;
    const std::string_view id = row->id;
    const double mana = eff_mana(game, *row);
    // Both refusals come before the mana is spent and before the battle record is changed here, so
    // a refused skill can be tried again at the next step.
    if (game.combat().focus < mana) {
        game.event().emit(cast_text(CastOutcome::NoMana));
        return CastOutcome::NoMana;
    }
    // A dash may start with no target if it has room, since its first step can bring enemies into
    // reach.
    const bool dash = row->movement == "dash";
    std::vector<std::string> targets;
    if (row->effect == Effect::Damage) {
        // The cheap check goes first: `targets_for` may draw random numbers, and a refused skill
        // uses none up this way.
        if (any_target(game, *row)) {
            targets = uids_of(targets_for(game, id));
        } else if (!(dash && dash_room(game))) {
            game.event().emit(cast_text(CastOutcome::NoTarget));
            return CastOutcome::NoTarget;
        }
    }
    game.combat().focus -= mana;
    const double c = coefficient(game, *row);
    const double duration = eff_duration(game, *row);
    CatalogueBattle &battle = _battle(game);
    const std::string sid(id);
    switch (row->effect) {
    case Effect::Damage: {
        const StrikeHooks &hooks = shipped_strike_hooks();
        const size_t ramp = row->ramp.size();
        const int64_t hits = hooks.tuned(&SkillTuning::hits, game, id, ramp > 0 ? int64_t(ramp) : row->hits);
        double mastery = 1.0;
        for (const SkillTuning &t : hooks.skill_tunings)
            if (t.damage)
                mastery *= t.damage(game, id);
        // The cast goes out before its hits, which carry its uid.
        const std::string uid = _emit(game, id, targets);
        const BrandRecord brand = hooks.brand.active(game, id);
        const std::string element = row->element.empty() ? "physical" : row->element;
        for (int64_t h = 0; h < hits; ++h) {
            // Each hit of a dash moves first and aims again, so the targets of the last hit are
            // the ones `_control` and the brand's cast step receive.
            if (dash) {
                _dash_step(game, reach_of(game, *row));
                targets = uids_of(targets_for(game, id));
            }
            // The last hit of this skill counts double: three hits weigh 1, 1 and 2.
            double bonus = sid == "skill_s40" && h == hits - 1 ? 2.0 : 1.0;
            // Ramp values are divided by the ramp's length: 1, 2 and 3 weigh a third, two thirds
            // and one. The index wraps when tunings give more hits than the ramp has entries.
            if (ramp > 0)
                bonus *= row->ramp[size_t(h) % ramp] / double(ramp);
            for (const std::string &t : targets) {
                Enemy *e = game.fight().enemy_by_uid(t);
                if (!e || !e->alive())
                    continue;
                double raw = game.fight().fight_stats().attack * c / 100.0 * bonus;
                for (const SkillTuning &tuning : hooks.skill_tunings)
                    if (tuning.target_damage)
                        raw *= tuning.target_damage(game, id, *e);
                raw *= mastery;
                const double dealt =
                    game.fight().damage_enemy(*e, raw, element, true, false, true, "", uid, id);
                // The hit may have changed the enemy list: the target is found again.
                e = game.fight().enemy_by_uid(t);
                if (e && hits > 1)
                    for (const EnemyTouch &step : hooks.multi_hit_steps)
                        step.run(game, *e);
                if (e && !brand.empty() && dealt > 0.0)
                    hooks.brand.on_strike(game, brand, *e, dealt);
            }
        }
        _control(game, *row, targets);
        if (!brand.empty())
            hooks.brand.on_cast(game, id, brand, targets);
        break;
    }
    case Effect::BuffAttack:
    case Effect::BuffAttackSpeed:
    case Effect::BuffMoveSpeed: {
        // Stacking buffs keep a capped count and no timed entry; the others add a new timed entry
        // with each cast.
        if (row->stacking) {
            int64_t &stacks = battle.stacks[sid];
            stacks = std::min(stacks + 1, catalogue(game).rules.stack_cap);
        } else {
            double value = c;
            CombatState &cs = game.combat();
            // Grows with missing health: at a quarter of the maximum the value is c times 75, at
            // full health 0.
            if (sid == "skill_s33")
                value = c * 100.0 * (1.0 - cs.hero_hp / std::max(1.0, cs.hero_max_hp));
            // These two pay with half the current health but cannot kill: 300 becomes 150, and 1.5
            // becomes 1.
            if (sid == "skill_s41" || sid == "skill_s43")
                cs.hero_hp = std::max(1.0, cs.hero_hp * 0.5);
            const BuffStat stat = row->effect == Effect::BuffAttack        ? BuffStat::Attack
                                  : row->effect == Effect::BuffAttackSpeed ? BuffStat::AttackSpeed
                                                                           : BuffStat::MoveSpeed;
            battle.buffs.push_back(CatalogueBuff{sid, stat, value, std::max(duration, 0.1), false});
        }
        battle.dirty = true;
        _emit(game, id, {});
        break;
    }
    case Effect::ManaRegen:
        game.combat().focus = std::min(game.mana_max(), game.combat().focus + c);
        _emit(game, id, {});
        break;
    case Effect::HpRegen:
    case Effect::Restore: {
        // The coefficient is in tenths of a percent of the health maximum.
        const double m = heal_base(game);
        // A maximum of 2000 with c at 50 heals 100, and the total stops at the maximum.
        game.combat().hero_hp = std::min(m, game.combat().hero_hp + m * c / 1000.0);
        if (row->effect == Effect::Restore)
            game.combat().focus = std::min(game.mana_max(), game.combat().focus + 0.3 * game.mana_max());
        _emit(game, id, {});
        break;
    }
    case Effect::Dodge:
        battle.evade = std::max(battle.evade, c);
        _emit(game, id, {});
        break;
    case Effect::Recharge:
        // Helps the other equipped skills by c percent of their trigger value: a value of 10 with
        // c at 20 takes 2 off the cooldown.
        for (const Row *other : equipped(game)) {
            if (other->id == sid)
                continue;
            const double v = other->trigger_value;
            if (other->trigger == Trigger::Cooldown || other->trigger == Trigger::DelayedCooldown ||
                other->trigger == Trigger::RecordRelease) {
                double &cd = battle.cd[other->id];
                cd -= v * c / 100.0;
            } else if (other->trigger == Trigger::AttackCount) {
                // Rounded up, then capped at the trigger value: 8 strikes with c at 30 add 3.
                int64_t &n = battle.count[other->id];
                n = std::min(n + int64_t(std::ceil(v * c / 100.0)), int64_t(v));
            }
        }
        _emit(game, id, {});
        break;
    case Effect::RecordRelease:
        // Opens the window with nothing stored and replaces an earlier recording of this skill.
        battle.record[sid] = CatalogueRecording{catalogue(game).rules.record_seconds, 0.0};
        _emit(game, id, {});
        break;
    case Effect::StatMultiplier:
        break;
    }
    game.combat().hero_action = HeroAction::Cast;
    // What the game's result record of a cast would announce.
    if (const std::string name = game.skill_name(id); !name.empty())
        game.event().emit(name);
    game.changed().emit();
    return CastOutcome::Cast;
}

} // namespace

// The tap from `cast_skill`, past its slot checks. Each trigger kind has its own readiness test,
// and Auto plays no part; a cooldown or count is reset only after a successful cast, so a refused
// tap keeps the charge.
Dict manual(GameState &game, std::string_view id) {
    const Row *row = find(game, id);
    if (!row)
        return game.result(false, "Skill is not ready.");
    CatalogueBattle &battle = _battle(game);
    const std::string sid(id);
    if (row->trigger == Trigger::RecordRelease) {
        auto it = battle.record.find(sid);
        // An open window or stored damage turns the tap into a release, before the cooldown is
        // looked at.
        if (it != battle.record.end() && (it->second.window > 0.0 || it->second.stored > 0.0))
            return _release(game, id, it->second, false);
    }
    if (row->counted()) {
        const int64_t need = eff_strikes(game, id, row->trigger_value);
        const int64_t have = charge(game, id);
        if (have < need)
            return game.result(false, fill("%d/%d strikes.", {have, need}));
        Dict r = fire(game, id);
        if (json::flag(r, "ok"))
            _battle(game).count[sid] = 0;
        return r;
    }
    if (row->trigger == Trigger::DelayedCooldown)
        return game.result(false, "This skill works by itself.");
    if (row->trigger != Trigger::Cooldown && row->trigger != Trigger::RecordRelease)
        return game.result(false, "Skill is not ready.");
    // `_wait_left` also covers a skill not yet used in this fight, whose first wait has no entry
    // in `cd`.
    if (row->trigger == Trigger::Cooldown &&
        step_timers::running(_wait_left(game, battle, id, row->trigger_value)))
        return game.result(false, "Skill is not ready.");
    // Here a missing entry means ready: no first wait applies to a recording skill.
    if (row->trigger == Trigger::RecordRelease) {
        const auto it = battle.cd.find(sid);
        if (it != battle.cd.end() && step_timers::running(it->second))
            return game.result(false, "Skill is not ready.");
    }
    Dict r = fire(game, id);
    if (json::flag(r, "ok"))
        _battle(game).cd[sid] = eff_cooldown(game, id, row->trigger_value);
    return r;
}

// Counts one normal attack for each equipped skill charged by strikes, and tries to fire those
// that are full.
void on_basic_attack(GameState &game) {
    if (catalogue(game).rows.empty())
        return;
    for (const Row *row : equipped(game)) {
        if (row->trigger != Trigger::AttackCount)
            continue;
        const int64_t need = eff_strikes(game, row->id, row->trigger_value);
        int64_t &count = _battle(game).count[row->id];
        // Capped, so strikes beyond the need are not saved up: with a need of 5, a seventh strike
        // leaves 5.
        count = std::min(count + 1, need);
        // Stacking skills fire here whatever Auto says; `tick` leaves them out, so this is where
        // they go off by themselves.
        if (count < need || !(row->stacking || _auto(game, row->id)))
            continue;
        if (_fire(game, *row) == CastOutcome::Cast)
            _battle(game).count[row->id] = 0;
    }
}

} // namespace catalogue_skill_runtime

// The dock's way in: rejects what the fight or the slots do not allow, then hands over to
// `manual`.
Dict GameFight::cast_skill(std::string_view id) {
    if (duel_skill_locked(id))
        return game_->result(false, "This skill is still locked.");
    const bool fighting =
        combat().phase() == FightPhase::Fighting && !combat().paused && combat().mode != FightMode::Arena;
    const List &slots = json::list(game_->state(), "skill_slots");
    int64_t position = -1;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].is_string() && slots[i].get_string() == id) {
            position = int64_t(i);
            break;
        }
    // The skill must sit in a slot within the active capacity; one left in a slot beyond it is
    // refused like an unequipped one.
    if (!fighting || combat().encounter_phase() == EncounterPhase::Travel || position < 0 ||
        position >= active_skill_capacity())
        return game_->result(false, "Skill is not ready.");
    return catalogue_skill_runtime::manual(*game_, id);
}
