/*
 * Turns the spirits slotted in the save into combat roles and carries out their effects in a
 * fight: damage bonuses, HP cuts, finishing blows, a freeze, shorter cooldowns and doubled
 * rewards. compute_active builds ActiveRole rows from the slotted records, and the fight code
 * reads such rows through the runtime. An HP cut takes two steps: queue_hp stores a plan under a
 * token, and consume_hp later trades the token for an amount after checking the plan against the
 * fight as it then stands. tick drops leftover plans, runs the freezes and the encounter clock,
 * and fires the periodic roles whose saved cooldown has run out. Effects may set off events that
 * change the fight, so the loops compare the combat generation and look enemies up again by uid.
 */
#include "spirits/spirit_role_rules.h"
#include "base/digest.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/enemy.h"
#include "combat/game_fight.h"
#include "companions/companions_v2.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/reference_math.h"
#include "game/saved_state.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "trials/vigil_font.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace spirit_role_rules {

namespace {
// definition_problem matches these names exactly. Its message says nine, so adding an element
// means changing the array size and that text together.
constexpr std::array<std::string_view, 9> ROLE_ELEMENTS = {"fire", "ice",   "lightning", "poison", "light",
                                                           "dark", "water", "wind",      "earth"};
// The roles the fight's steps look for, by their place in `ROLES`.
constexpr size_t BOSS_SKILL_DAMAGE = role_kind("boss_skill_damage");
constexpr size_t COOLDOWN_PROGRESS = role_kind("cooldown_progress");
constexpr size_t DEADLINE_BURST = role_kind("deadline_burst");
constexpr size_t HIGH_HP_TARGET_BONUS = role_kind("high_hp_target_bonus");
constexpr size_t HP_MULTIPLIER = role_kind("hp_multiplier");
constexpr size_t NORMAL_SKILL_DAMAGE = role_kind("normal_skill_damage");
constexpr size_t REMAINING_HP_BOSS = role_kind("remaining_hp_boss");
} // namespace

// Returns an empty string for a valid entry, else the first problem found as "field: reason". The
// order matters: the role found first supplies the cap limit used further down, and `tuning` must
// be known to be a record before its numbers are read.
std::string definition_problem(const Dict &entry) {
    using validator_kit::number_in;
    using validator_kit::whole_in;
    const std::string role = json::text(entry, "role");
    const auto found = std::find_if(ROLES.begin(), ROLES.end(), [&](const Role &r) { return r.id == role; });
    if (found == ROLES.end())
        return "role: not one of the spirit roles";
    const std::string element = json::text(entry, "element");
    if (std::find(ROLE_ELEMENTS.begin(), ROLE_ELEMENTS.end(), element) == ROLE_ELEMENTS.end())
        return "element: not one of the nine elements";
    if (!whole_in(entry.if_contains("unlock_stage"), 1, 100000))
        return "unlock_stage: not a whole number from 1 to 100000";
    const Dict *tuning = entry.contains("tuning") ? entry.at("tuning").if_object() : nullptr;
    if (!tuning)
        return "tuning: not a record";
    for (const char *key : {"base_at_q1_level1_r1_a0_e0", "per_unique_rank_step", "hard_cap"})
        if (!number_in(tuning->if_contains(key), 0.0, 2.0))
            return std::string("tuning.") + key + ": not a number from 0 to 2";
    const double cap = json::num(*tuning, "hard_cap");
    // A cap equal to the base is allowed. Growth and the partner bonus can't lower a value, so
    // such a role gives exactly its cap at every level of growth.
    if (cap <= 0.0 || cap < json::num(*tuning, "base_at_q1_level1_r1_a0_e0") || cap > found->hard_cap)
        return "tuning.hard_cap: above 0, at least the base and at most the role's cap";
    const Value *period = entry.if_contains("period_seconds");
    // These are the two roles tick fires on a saved cooldown, so they must have a period. Another
    // role may leave it out, but a period that is present is still range checked.
    const bool periodic = role == "remaining_hp_boss" || role == "cooldown_progress";
    if ((periodic && !period) || (period && !number_in(period, 1.0, 3600.0)))
        return "period_seconds: not a number from 1 to 3600";
    // The ladder is optional. It needs two entries because value() interpolates between
    // neighbours; a shorter list would leave it nothing to interpolate. `tuning` stays required
    // even when a ladder takes its place.
    if (const Value *ladder = entry.if_contains("skill_values")) {
        if (!ladder->is_array() || ladder->get_array().size() < 2)
            return "skill_values: not a list of at least two numbers";
        for (const Value &v : ladder->get_array())
            if (!json::finite_of(&v))
                return "skill_values: not a list of at least two numbers";
    }
    return "";
}

bool is_battle_role(std::string_view role) {
    return std::any_of(ROLES.begin(), ROLES.end(), [role](const Role &r) { return r.id == role; });
}

int64_t evolution_of(const Dict &record) {
    return bound_lanterns::evolution_of(record);
}

// A spirit below this grade gives no role even when slotted, because compute_active leaves out its
// row.
bool skill_open(const Dict &record) {
    return evolution_of(record) >= SKILL_GRADE;
}

// The first table entry for the stat decides, and a form equal to the gate already opens it. A
// stat the table does not list is open at any form.
bool stat_open(std::string_view stat, int64_t form) {
    for (const StatGrade &gate : STAT_GRADES)
        if (gate.stat == stat)
            return form >= gate.form;
    return true;
}

// Gathers the axis weights and the level cap that development() needs. The cap starts from
// `development_level`, or 600 without one, may be replaced by a row of the level limit table, and
// then has the expansion added: 600 with an expansion of 20 gives 620.
Development development_of(const Dict &content, int64_t level_expand) {
    Development out;
    const Dict &parity = json::rec(content, "catalogue_parity");
    const Dict &weights = json::rec(parity, "dev_weights");
    // A weight that is absent or not a finite number leaves the default from Development in place,
    // so incomplete content can't put a NaN into the sum.
    auto weight = [&weights](std::string_view axis, double &into) {
        if (const Value *v = weights.if_contains(axis); v && json::finite_of(v))
            into = json::num(weights, axis);
    };
    weight("rarity", out.rarity);
    weight("unique_rank", out.unique_rank);
    weight("awakening", out.awakening);
    weight("evolution_stage", out.evolution_stage);
    weight("normal_level", out.normal_level);
    int64_t cap = json::whole(parity, "development_level", 600);
    const Dict &tables = json::rec(parity, "spirit_tables");
    // A row counts when it has three columns and the first is 7; its third column then replaces
    // the cap. The loop does not stop at a match, so the last matching row wins.
    for (const Value &row : json::list(json::rec(tables, "level_limit"), "grade_awaken_limit")) {
        const List *r = row.if_array();
        if (r && r->size() == 3 && json::whole((*r)[0]) == 7)
            cap = json::whole((*r)[2]);
    }
    // The floor of 2 keeps `cap - 1`, a divisor in development(), at 1 or more even if the content
    // or the expansion is zero or negative.
    out.level_cap = std::max<int64_t>(2, cap + level_expand);
    return out;
}

// An empty state stands for no expansion and skips the lookup, so this also works with content
// alone.
int64_t top_level_cap(const BoundLanterns &runtime, const Dict &state) {
    const int64_t expand = state.empty() ? 0 : vigil_font::level_expand(runtime.data(), state);
    return development_of(runtime.content(), expand).level_cap;
}

namespace {
// Clamps a saved number to its range, so a damaged or oversized save can't push a bonus past its
// limits. The result is a double so that the callers' divisions by 4, 7 or 18 keep their
// fractions.
double axis(const Dict &record, std::string_view key, int64_t fallback, int64_t low, int64_t high) {
    return double(std::clamp<int64_t>(json::whole(record, key, fallback), low, high));
}
} // namespace

// Boils a spirit's growth down to one number from 0 to 1, which value() uses as a position on the
// ladder. An axis adds a share of its weight: rarity 3 gives (3 - 1) / 4, half the rarity weight,
// and awakening 9 gives 9 / 18, also half.
double development(const Development &w, const Dict &record) {
    // The floor is repeated here because a Development need not come from development_of, and a
    // cap of 1 would divide by zero.
    const int64_t cap = std::max<int64_t>(2, w.level_cap);
    const double d = w.rarity * (axis(record, "rarity", 1, 1, 5) - 1) / 4 +
                     w.unique_rank * (axis(record, "unique_rank", 1, 1, 5) - 1) / 4 +
                     w.awakening * axis(record, "awakening", 0, 0, 18) / 18 +
                     w.evolution_stage * axis(record, "evolution_stage", 0, 0, 7) / 7 +
                     w.normal_level * (axis(record, "normal_level", 1, 1, cap - 1) - 1) / double(cap - 1);
    // std::clamp lets a NaN through, and value() turns this result into an array index, so a sum
    // that is not finite becomes 0 first.
    return std::isfinite(d) ? std::clamp(d, 0.0, 1.0) : 0.0;
}

// Decides which cuts may touch an enemy: boss-like ones take the periodic cut, the rest take the
// opening cut and the finisher. reward_bonus tests `boss` alone, so the two tests are not
// interchangeable.
bool boss_like(const Enemy &enemy) {
    return enemy.boss || enemy.stage_guardian;
}

// A role's strength as a fraction, found in one of two ways. With a ladder, development picks a
// point between entries: for 0.1, 0.2, 0.4 and a development of 0.75, t is 1.5, so the result is
// halfway from 0.2 to 0.4, or 0.3, and 0.33 for the partner. Without one, the tuning numbers are
// grown and capped. The ladder way does not read `hard_cap`.
double value(const Dict &definition, const Dict &record, bool partner, const Development &weights) {
    const double p = partner ? 1.1 : 1.0;
    const List &ladder = json::list(definition, "skill_values");
    if (ladder.size() >= 2) {
        const size_t n = ladder.size();
        const double t = development(weights, record) * double(n - 1);
        // At full development t equals n - 1, the last entry. Holding i at n - 2 keeps `i + 1`
        // inside the list, and the fraction then becomes 1, which still yields the last entry.
        const size_t i = std::min(size_t(std::floor(t)), n - 2);
        const double low = json::finite_of(&ladder[i]).value_or(0.0);
        const double high = json::finite_of(&ladder[i + 1]).value_or(0.0);
        return (low + (high - low) * (t - double(i))) * p;
    }
    const Dict &tuning = json::rec(definition, "tuning");
    // The ranges are narrower than in development(): levels past 20, rarity past 4, awakening past
    // 3 and evolution past 2 add nothing here. All four at their top give 1 + 0.095 + 0.075 + 0.03
    // + 0.04 = 1.24.
    const double growth = 1.0 + 0.005 * (axis(record, "normal_level", 1, 1, 20) - 1) +
                          0.025 * (axis(record, "rarity", 1, 1, 4) - 1) +
                          0.01 * axis(record, "awakening", 0, 0, 3) +
                          0.02 * axis(record, "evolution_stage", 0, 0, 2);
    // Rank steps are added to the base before growth multiplies both. A base of 0.1 with a step of
    // 0.02 at rank 3 gives 0.14.
    const double raised =
        json::num(tuning, "base_at_q1_level1_r1_a0_e0") +
        json::num(tuning, "per_unique_rank_step") * (axis(record, "unique_rank", 1, 1, 5) - 1);
    // The cap comes last, after the partner bonus. Continuing with 0.14 raised and 1.24 growth, a
    // partner reaches 0.19096, which a cap of 0.18 cuts to 0.18.
    return std::min(json::num(tuning, "hard_cap"), raised * growth * p);
}

// Rows come out in slot order, and the spirit in slot 0 is the partner. A slot that is empty,
// points at no record, or holds a spirit without a usable definition or an open battle role is
// skipped without an error, so one bad slot doesn't cost the others their roles.
std::vector<ActiveRole> compute_active(const BoundLanterns &runtime, const Dict &state, const Dict &stored) {
    std::vector<ActiveRole> rows;
    const Development weights = development_of(
        runtime.content(), state.empty() ? 0 : vigil_font::level_expand(runtime.data(), state));
    const Dict &instances = json::rec(stored, "instances");
    const List &slots = json::list(stored, "slots");
    // The companions' spirit bond raises each role of its element.
    const Dict bonds =
        state.empty() ? Dict{} : companions_v2::totals(companions_v2::doc(runtime.data()), state);
    // Saved slots beyond SLOT_COUNT are ignored, however long the saved list is.
    for (size_t i = 0; i < slots.size() && i < size_t(BoundLanterns::SLOT_COUNT); ++i) {
        if (!slots[i].is_string() || slots[i].get_string().empty())
            continue;
        const Value *record = instances.if_contains(slots[i].get_string());
        if (!record || !record->is_object())
            continue;
        const std::string id = json::text(record->get_object(), "id");
        const Value *definition = runtime.definitions().if_contains(id);
        if (!runtime._usable(id) || !definition || !definition->is_object())
            continue;
        const Dict &d = definition->get_object();
        const std::string role = json::text(d, "role");
        if (!is_battle_role(role) || !skill_open(record->get_object()))
            continue;
        // The role grows with the Level Sync level where it lifts the spirit above its own.
        const std::string uid(slots[i].get_string());
        // The raised level goes into a copy, so computing the roles doesn't alter the saved
        // record. The copy is made just when the level differs, and it lives outside the `if`
        // because `used` may point to it until the row is built.
        Dict synced;
        const Dict *used = &record->get_object();
        const int64_t level = runtime._effective_level_of(state, stored, uid);
        if (level > 0 && level != json::whole(*used, "normal_level", 1)) {
            synced = *used;
            synced["normal_level"] = level;
            used = &synced;
        }
        const std::string element = json::text(d, "element");
        // The bond multiplies after value() has applied its cap, so a row may end up above
        // `hard_cap`: 0.18 with a bond of 0.1 becomes 0.198. A bond that is not finite counts as
        // none.
        const double bond = json::num(bonds, "spirit_bond:" + element, 0.0);
        rows.push_back(ActiveRole{
            id, uid, role, element, int64_t(i),
            value(d, *used, i == 0, weights) * (1.0 + (std::isfinite(bond) ? bond : 0.0)), role_kind(role)});
    }
    return rows;
}

const std::vector<ActiveRole> &active(const BoundLanterns &runtime, const SavedState &state) {
    return runtime.active_roles(state);
}

// The gate that the damage, cut, reward and tick code share. Since tick stops here too, freezes
// and the encounter clock stand still while the fight is paused. health_bonus does not ask it.
bool live(const GameState &game) {
    const CombatState &c = game.combat();
    return c.phase() == FightPhase::Fighting && !c.paused && c.mode != FightMode::Arena && c.hero_hp > 0.0;
}

namespace {
// The data pointer is tested first because the content may not be loaded; without it no skill
// counts as castable.
bool castable(const GameState &game, std::string_view skill_id) {
    const auto &castables = GameState::CASTABLE_ACTIVE_SKILLS;
    return game.data() && game.data()->skills.contains(skill_id) &&
           std::find(castables.begin(), castables.end(), skill_id) != castables.end();
}

// The swing `normal_uid` is the hero's current one, its contact fired, aimed at `enemy`.
bool own_swing(const GameState &game, const Enemy &enemy, std::string_view normal_uid) {
    const std::optional<NormalAction> &action = game.combat().normal_action;
    return !normal_uid.empty() && action && action->uid == normal_uid && action->contact_fired &&
           action->target_uid == enemy.uid;
}
} // namespace

// Sums what the active roles add to one hit. A filled `normal_uid` marks a normal swing; an empty
// one marks a skill hit, judged by the skill arguments. No plan means the hit is not one the roles
// act on, while a plan of zeros means it is but no role adds anything.
std::optional<DamagePlan> damage_plan(const BoundLanterns &runtime, GameState &game, const Enemy &enemy,
                                      std::string_view normal_uid, std::string_view skill_uid,
                                      std::string_view skill_id) {
    if (!live(game) || enemy.is_field_chest())
        return std::nullopt;
    const bool skill_hit = normal_uid.empty();
    if (skill_hit) {
        // A skill hit refused here also loses the high HP and deadline bonuses, not just the skill
        // ones, because no plan is made at all.
        if (!skill_uid.starts_with("skill_") || skill_uid.find(":mark") != std::string_view::npos ||
            skill_id == "skill_06" || !castable(game, skill_id))
            return std::nullopt;
    } else if (!own_swing(game, enemy, normal_uid)) {
        return std::nullopt;
    }
    const bool boss = boss_like(enemy);
    // Uses the enemy's health at the time of the call, so asking after the hit has been subtracted
    // can lose the bonus.
    const bool high = enemy.above_health_fraction(0.7);
    double target = 0.0, high_hp = 0.0, deadline = 0.0;
    bool deadline_checked = false, in_window = false;
    // A row feeds at most one of the three sums, and rows with the same role add up.
    for (const ActiveRole &row : active(runtime, game.state())) {
        if (row.kind == NORMAL_SKILL_DAMAGE && skill_hit && !boss)
            target += row.value;
        else if (row.kind == BOSS_SKILL_DAMAGE && skill_hit && boss)
            target += row.value;
        else if (row.kind == HIGH_HP_TARGET_BONUS && high)
            high_hp += row.value;
        else if (row.kind == DEADLINE_BURST && boss) {
            // The clock is looked at once per call at most, and not at all unless a deadline role
            // meets a boss. With a limit of 60, 56 seconds elapsed leaves 4 and is inside the
            // window; 54 leaves 6 and is too early, and 60 leaves 0 and is too late.
            if (!deadline_checked) {
                deadline_checked = true;
                const CombatState &c = game.combat();
                const double left = game.stage_boss_time_limit() - c.terminal_elapsed;
                in_window = c.encounter_phase() == EncounterPhase::Terminal && left > 0.0 && left <= 5.0;
            }
            if (in_window)
                deadline += row.value;
        }
    }
    // The units differ: the first two become percents for the reference_math helpers, while the
    // deadline bonus stays a fraction because the callers add it directly.
    return DamagePlan{target * 100.0, high_hp * 100.0, deadline};
}

// The plan as one multiplier, 1.0 when there is no plan. The two percent factors multiply each
// other and the deadline bonus is added on top: factors of 1.2 and 1.1 with a deadline of 0.5 give
// 1.32 + 0.5 = 1.82. The result does not go below 1.
double damage_factor(const BoundLanterns &runtime, GameState &game, const Enemy &enemy,
                     std::string_view normal_uid, std::string_view skill_uid, std::string_view skill_id) {
    const std::optional<DamagePlan> plan = damage_plan(runtime, game, enemy, normal_uid, skill_uid, skill_id);
    if (!plan)
        return 1.0;
    const double joined = reference_math::damage_bonus_factor(plan->target_percent) *
                          reference_math::damage_bonus_factor(plan->high_hp_percent);
    return 1.0 + std::max(0.0, joined - 1.0 + plan->deadline_bonus);
}

// Applies the same plan to an amount instead of returning a factor. The percent bonuses build on
// each other, but the deadline part is taken from the amount passed in: if 100 has grown to 130, a
// deadline bonus of 0.5 adds 50, not 65.
double damage_after_critical(const BoundLanterns &runtime, GameState &game, const Enemy &enemy, double amount,
                             std::string_view normal_uid, std::string_view skill_uid,
                             std::string_view skill_id) {
    if (amount <= 0.0)
        return amount;
    const std::optional<DamagePlan> plan = damage_plan(runtime, game, enemy, normal_uid, skill_uid, skill_id);
    if (!plan)
        return amount;
    double out = amount;
    // A zero bonus skips the helper, so an amount no role touches comes back exactly as it was
    // given.
    if (plan->target_percent > 0.0)
        out = reference_math::big_damage_bonus(out, plan->target_percent);
    if (plan->high_hp_percent > 0.0)
        out = reference_math::big_damage_bonus(out, plan->high_hp_percent);
    return out + amount * plan->deadline_bonus;
}

// Takes the first matching row and stops, so several HP roles don't add up the way the damage
// roles do.
double health_bonus(const BoundLanterns &runtime, const SavedState &state) {
    for (const ActiveRole &row : active(runtime, state))
        if (row.kind == HP_MULTIPLIER)
            return row.value;
    return 0.0;
}

namespace {
// A plan's clock still matches the step's within this.
constexpr double PLAN_CLOCK_SLACK = 1e-9;
// A saved spirit cooldown at or below this has run out; the freeze's second 8 with the same slack.
constexpr double ROLE_READY = 1e-7;
constexpr double FREEZE_AT = 8.0;

// Creates the ledger on first use. A fight in which no spirit has acted may have none, which is
// why consume_hp and the start of tick test for it themselves.
SpiritBattle &ledger_of(GameState &game) {
    CombatState &c = game.combat();
    return c.lanterns ? *c.lanterns : c.lanterns.emplace();
}

bool has_role(const std::vector<ActiveRole> &rows, std::string_view role) {
    const size_t kind = role_kind(role);
    return std::any_of(rows.begin(), rows.end(), [kind](const ActiveRole &r) { return r.kind == kind; });
}

// The rows of one role, copied: applying a cut may emit, and a receiver may change the slots.
std::vector<ActiveRole> rows_of(const std::vector<ActiveRole> &rows, std::string_view role) {
    std::vector<ActiveRole> out;
    for (const ActiveRole &r : rows)
        if (r.role == role)
            out.push_back(r);
    return out;
}

// Queues each row's cut of `kind` on the enemy `uid` and applies it at once, while the enemy lives.
void cut_with(GameState &game, const std::vector<ActiveRole> &rows, std::string_view uid,
              std::string_view kind) {
    const int64_t generation = game.combat_generation();
    for (const ActiveRole &row : rows) {
        // Looked up afresh for each row, because the previous cut may have killed the enemy or let
        // a receiver change the fight. A changed generation means the uid would be searched in a
        // different combat, so the rest are dropped.
        Enemy *enemy = generation == game.combat_generation() ? game.fight().enemy_by_uid(uid) : nullptr;
        if (!enemy || !enemy->alive())
            return;
        const std::string token = queue_hp(game, row, *enemy, kind);
        game.fight().apply_spirit_hp_plan(token);
    }
}

const Dict *definition_of(const BoundLanterns &runtime, std::string_view id) {
    const Value *d = runtime.definitions().if_contains(id);
    return d ? d->if_object() : nullptr;
}
} // namespace

// Records who cuts whom, why, and at what moment, but no amount: consume_hp works that out when
// the plan is used. The sequence goes up before it is used, so tokens within one ledger don't
// repeat.
std::string queue_hp(GameState &game, const ActiveRole &row, const Enemy &enemy, std::string_view kind) {
    SpiritBattle &ledger = ledger_of(game);
    ledger.hp_plans.sequence += 1;
    std::string token = "spirit_plan_" + std::to_string(ledger.hp_plans.sequence);
    std::string normal_uid;
    const CombatState &c = game.combat();
    // An opening cut is tied to the swing in progress, and a finisher to the swing after_normal
    // has just marked on the enemy. A periodic cut belongs to no swing and leaves the uid empty.
    if (kind == "opening")
        normal_uid = c.normal_action ? c.normal_action->uid : std::string();
    else if (kind == "execute")
        normal_uid = enemy.spirit_last_normal_uid.value_or("");
    ledger.hp_plans.pending[token] = SpiritPlan{row.id, enemy.uid, std::string(kind), c.elapsed, normal_uid};
    return token;
}

// Trades a token for the cut it stands for, or nothing if the fight no longer fits the plan.
// Roles, target and health are read again here, so the amount follows the state at the time of
// use.
std::optional<SpiritHpPlan> consume_hp(const BoundLanterns &runtime, GameState &game,
                                       std::string_view token) {
    CombatState &c = game.combat();
    if (!c.lanterns)
        return std::nullopt;
    auto &pending = c.lanterns->hp_plans.pending;
    const auto found = pending.find(token);
    if (found == pending.end())
        return std::nullopt;
    // Copied before the erase, which destroys the entry `found` points to. Erasing ahead of the
    // checks makes the token good for one try: a refused plan can't be offered again.
    const SpiritPlan plan = found->second;
    pending.erase(found);
    // Written as a negated comparison so that a NaN clock is refused too.
    if (!live(game) || !(std::abs(c.elapsed - plan.elapsed) <= PLAN_CLOCK_SLACK))
        return std::nullopt;
    if (plan.kind == "opening" && plan.normal_uid.empty())
        return std::nullopt;
    if (!plan.normal_uid.empty()) {
        const std::optional<NormalAction> &action = c.normal_action;
        if (!action || action->uid != plan.normal_uid || !action->contact_fired ||
            action->target_uid != plan.target_uid)
            return std::nullopt;
    }
    const ActiveRole *row = nullptr;
    // The row is searched again by spirit id, so a spirit that has left the slots since the plan
    // was queued cuts nothing, and one still there cuts with its current value.
    for (const ActiveRole &r : active(runtime, game.state()))
        if (r.id == plan.id)
            row = &r;
    if (!row)
        return std::nullopt;
    const Enemy *target = game.fight().enemy_by_uid(plan.target_uid);
    if (!target || !target->alive() || target->is_field_chest())
        return std::nullopt;
    double amount = 0.0;
    bool execute = false;
    // The kinds measure from different bases. With 600 of 1000 HP left and a value of 0.1, a
    // periodic cut asks for 10 percent of 600. An opening cut asks for its percent of the full
    // 1000, but would be refused here because the target is already hurt. A finisher takes all the
    // HP that is left.
    if (plan.kind == "periodic") {
        if (row->role != "remaining_hp_boss" || !boss_like(*target) || !target->takes_spirit_cut())
            return std::nullopt;
        amount = reference_math::big_hp_percent(target->hp, row->value * 100.0);
    } else if (plan.kind == "opening") {
        if (row->role != "first_hit_hp_cut" || boss_like(*target) || !target->takes_spirit_cut() ||
            !(target->hp >= target->max_hp))
            return std::nullopt;
        amount = reference_math::big_hp_percent(target->max_hp, row->value * 100.0);
    } else if (plan.kind == "execute") {
        if (row->role != "normal_execute" || boss_like(*target) || !target->takes_execute() ||
            !reference_math::execute_eligible(target->hp, target->max_hp, row->value * 100.0))
            return std::nullopt;
        amount = target->hp;
        execute = true;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(amount))
        return std::nullopt;
    // The clamp keeps a cut from taking more than the target has, whatever the percent helper
    // returned.
    return SpiritHpPlan{plan.target_uid, std::clamp(amount, 0.0, target->hp),
                        row->id,         row->element,
                        row->role,       std::string(token),
                        execute};
}

// Gives each enemy one try at the opening cut, on the first normal swing that reaches it. It has
// to run before that swing's damage is subtracted, since consume_hp wants the target at full
// health.
void before_normal(const BoundLanterns &runtime, GameState &game, Enemy &enemy, std::string_view action_uid,
                   double amount) {
    if (!live(game) || action_uid.empty() || !(amount > 0.0) || !own_swing(game, enemy, action_uid))
        return;
    // Only an opening cut reads the mark: without one the enemy is left as it was.
    const std::vector<ActiveRole> &rows = active(runtime, game.state());
    if (!has_role(rows, "first_hit_hp_cut") || enemy.spirit_first_normal_seen.value_or(false))
        return;
    // Marked before the cut is tried, so a cut that is refused is not tried again on the next
    // swing.
    enemy.spirit_first_normal_seen = true;
    if (boss_like(enemy) || enemy.is_field_chest())
        return;
    // The uid is passed as a copy because applying the cut may change the fight's enemies, and a
    // view into `enemy` might not outlive that.
    cut_with(game, rows_of(rows, "first_hit_hp_cut"), std::string(enemy.uid), "opening");
}

// Tries the finisher once per swing and enemy, after the swing's damage. The mark holds the uid of
// the last swing handled, so further calls for that swing do nothing while a new swing gets a new
// try.
void after_normal(const BoundLanterns &runtime, GameState &game, Enemy &enemy, std::string_view action_uid,
                  double actual) {
    if (!live(game) || action_uid.empty() || !own_swing(game, enemy, action_uid))
        return;
    // Only a finisher reads the mark: without one the enemy is left as it was.
    const std::vector<ActiveRole> &rows = active(runtime, game.state());
    if (!has_role(rows, "normal_execute") || enemy.spirit_last_normal_uid == action_uid)
        return;
    // Must be set before cut_with: queue_hp copies this uid into the plan, and consume_hp compares
    // it with the current swing. A swing that dealt nothing is marked as well, so it has used up
    // its try.
    enemy.spirit_last_normal_uid = std::string(action_uid);
    if (!(actual > 0.0) || !enemy.alive() || boss_like(enemy) || enemy.is_field_chest())
        return;
    cut_with(game, rows_of(rows, "normal_execute"), std::string(enemy.uid), "execute");
}

// The part of the step in which the enemy's action clocks run, as tick left it. Without a freeze
// that is the full step; with 0.03 seconds of freeze left in a 0.1 step it is 0.07. The inner max
// keeps the clamp's bounds in order for a negative step.
double enemy_delta(const GameState & /*game*/, const Enemy &enemy, double step) {
    const double share = enemy.spirit_ai_delta.value_or(step);
    return std::isfinite(share) ? std::clamp(share, 0.0, std::max(0.0, step)) : step;
}

// The same seed and key give the same number, so asking again can't change a result. The first
// eight hex digits are 32 bits, and dividing by 2 to the 32nd gives a value from 0 up to but not
// including 1: "80000000" becomes 0.5.
double roll_of_seed(std::string_view seed, std::string_view key) {
    std::string text(seed);
    text += ':';
    text += key;
    const std::string hex = digest::sha256_hex(text);
    return double(std::stoul(hex.substr(0, 8), nullptr, 16)) / 4294967296.0;
}

// Without a stored seed the roll is 1.0, which is not under any chance of up to 1, so nothing is
// doubled.
double roll(const Dict &stored, std::string_view key) {
    const Value *seed = json::rec(stored, "development").if_contains("reward_seed");
    if (!seed || !seed->is_string())
        return 1.0;
    return roll_of_seed(seed->get_string(), key);
}

namespace {
// The doubling roles' chance on one reward: the base once any of them rolls under its value.
double doubled(const std::vector<ActiveRole> &rows, std::string_view role, const Dict &stored,
               std::string_view key, double base) {
    if (!(base > 0.0))
        return 0.0;
    for (const ActiveRole &row : rows) {
        if (row.role != role)
            continue;
        // The spirit id is part of the key, so each spirit rolls for itself on the same reward.
        // The first success returns, so two successes still add the base once.
        std::string keyed(key);
        keyed += ':';
        keyed += row.id;
        // Strictly less: with a value of 0.2 and a base of 50, a roll of 0.13 pays 50 more, while
        // a roll of exactly 0.2 pays nothing.
        if (roll(stored, keyed) < row.value)
            return base;
    }
    return 0.0;
}
} // namespace

// Returns the extra amount on top of the base, or 0. The reward is checked first, then its receipt
// is written, and the roll comes last. The receipt stands whether or not the roll succeeds, so a
// second call for the same kill or chest gives 0.
double reward_bonus(const BoundLanterns &runtime, GameState &game, std::string_view source, double base,
                    const Enemy *enemy) {
    const CombatState &c = game.combat();
    if (!live(game) || c.mode != FightMode::Field || (source != "normal_gold" && source != "chest_xp"))
        return 0.0;
    SavedState &state = game.state();
    const SavedState &view = state;
    const Dict *stored = runtime.stored_at(view);
    if (!stored || json::whole(*stored, "version") != 2 || !runtime.hot_valid(view))
        return 0.0;
    const Dict &field = json::rec(view, "field_cycle");
    if (source == "normal_gold") {
        // Gold needs a dead, ordinary enemy that belongs to the stage, run and cycle now saved, so
        // a kill left over from an earlier cycle earns nothing.
        if (!enemy || enemy->alive() || enemy->boss || enemy->is_field_chest() ||
            enemy->field_stage != json::whole(field, "stage") ||
            enemy->field_run != json::whole(field, "run") ||
            enemy->field_cycle != json::whole(field, "cycle"))
            return 0.0;
        // The kill must already be in the cycle's `seen` list under run and uid, such as "3:e7"
        // for run 3, so this has to be called after the field cycle has recorded it.
        const std::string token = fill("%d:%s", {json::whole(field, "run"), enemy->uid});
        const List &seen = json::list(field, "seen");
        if (std::none_of(seen.begin(), seen.end(),
                         [&token](const Value &v) { return v.is_string() && v.get_string() == token; }))
            return 0.0;
    } else {
        // A chest counts once the cycle's kills have reached its target. The `target > 0` test
        // matters because a cycle without a target would otherwise pass with 0 kills against 0.
        const Dict snapshot = game.field_cycle_snapshot();
        const int64_t target = json::whole(snapshot, "target");
        if (!(target > 0 && json::whole(snapshot, "kills") >= target &&
              c.encounter_phase() == EncounterPhase::Chest))
            return 0.0;
    }

    // The saved record itself when it has its growth keys, else the read form, which replaces it once
    // the reward is known to be new.
    const Value *development = stored->if_contains("development");
    const bool in_place = development && development->is_object();
    // Read before stored_mut hands out the writable record, because the keep_caches calls below
    // are given this earlier stamp.
    const uint64_t before = runtime.stored_stamp(view);
    Dict copy;
    if (!in_place)
        copy = runtime._saved(view);
    // In place, the writes below reach the save at once. Otherwise they stay in `copy`, and
    // returning early simply discards them.
    Dict &saved = in_place ? *runtime.stored_mut(state) : copy;
    Dict &growth = json::rec_mut(saved, "development");
    const std::string cycle = spirit_growth_rules::cycle_key(game);
    std::string key = std::string(source) + ":" + cycle;
    if (source == "normal_gold") {
        Dict &receipts = json::rec_mut(growth, "normal_receipts");
        // The receipts of another cycle are replaced whole, so the set holds kills of the current
        // cycle and its size limit starts over.
        if (json::text(receipts, "cycle") != cycle)
            receipts = Dict{{"cycle", cycle}, {"seen", Dict{}}};
        Dict &seen = json::rec_mut(receipts, "seen");
        // A full receipt set would make the save invalid: a kill past it is not recorded and earns
        // nothing until the next cycle starts the set again.
        if (seen.contains(enemy->uid) || seen.size() >= RECEIPTS_MAX || enemy->uid.size() > RECEIPT_KEY_MAX) {
            if (!in_place)
                return 0.0;
            runtime.keep_caches(view, before);
            return 0.0;
        }
        seen[enemy->uid] = true;
        key += ":" + enemy->uid;
        // Reached for a newly recorded kill whether or not a doubling spirit is slotted, so growth
        // does not depend on the gold role.
        spirit_growth_rules::earn(runtime, saved);
    } else {
        // One key is enough for chests, since it includes the cycle: the same cycle matches and
        // pays nothing more, and a new cycle overwrites it.
        if (json::text(growth, "chest_receipt") == key) {
            if (in_place)
                runtime.keep_caches(view, before);
            return 0.0;
        }
        growth["chest_receipt"] = key;
    }
    if (in_place)
        runtime.keep_caches(view, before);
    else
        state[NS] = std::move(copy);

    // Read again from the state, because `stored` may refer to the record that has just been
    // replaced.
    const Dict &now = json::rec(view, NS);
    return doubled(active(runtime, view), source == "normal_gold" ? "gold_double_proc" : "xp_double_proc",
                   now, key, base);
}

namespace {
// The skill recovery role: every running skill cooldown falls by the role's share of its full length.
void recover_cooldowns(GameState &game, const ActiveRole &row) {
    CombatState &c = game.combat();
    bool running = false;
    if (c.catalogue)
        for (auto &[id, left] : c.catalogue->cd)
            if (left > 0.0) {
                running = true;
                // The cut is a share of the full length, not of what is left: with a length of 10
                // and a value of 0.2, 5 seconds left become 3, and 1 second left becomes 0.
                left = std::max(0.0, left - game.skill_cooldown(id) * row.value);
            }
    if (running)
        game.emit_combat(SpiritProcEvent{row.id, row.element, row.role, "", row.value, "", std::nullopt});
    const ContentDB *data = game.data().get();
    if (!data)
        return;
    const auto &castables = GameState::CASTABLE_ACTIVE_SKILLS;
    // The skills in the saved slots keep their cooldowns in a separate table and take their full
    // length from the content's `cooldown_seconds`. A slot without an entry there is passed over,
    // so no cooldown is created.
    for (const Value &slot : json::list(game.state(), "skill_slots")) {
        if (!slot.is_string() ||
            std::find(castables.begin(), castables.end(), slot.get_string()) == castables.end())
            continue;
        const std::string_view id = slot.get_string();
        Value *left = game.combat().skills_cooldown.if_contains(id);
        const Value *skill = data->skills.if_contains(id);
        if (!left || !skill || !skill->is_object())
            continue;
        const std::optional<double> now = json::number_of(*left);
        if (now && *now > 0.0)
            *left = std::max(0.0, *now - json::num(skill->get_object(), "cooldown_seconds") * row.value);
    }
}
} // namespace

// Advances the spirits by one step. Existing freezes are run down before a new one can start, so a
// new freeze is not charged twice for the same step. A negative or NaN step is refused; zero is
// accepted.
void tick(const BoundLanterns &runtime, GameState &game, double step) {
    if (!live(game) || !(step >= 0.0))
        return;
    CombatState &c = game.combat();
    // Plans are good for the moment they were queued, so those nobody used are dropped here
    // instead of piling up.
    if (c.lanterns)
        c.lanterns->hp_plans.pending.clear();
    // A running freeze holds the enemy's action clocks for its part of the step. An enemy no freeze
    // holds keeps no marks, so a fight without one records exactly as before.
    for (Enemy &enemy : c.enemies) {
        if (!enemy.spirit_freeze_remaining) {
            enemy.spirit_ai_delta.reset();
            continue;
        }
        const double left = std::max(0.0, *enemy.spirit_freeze_remaining);
        // A freeze that ran out during the last step still held part of it, so its marks stay for
        // that step and are removed at the next one.
        if (left <= 0.0) {
            enemy.spirit_freeze_remaining.reset();
            enemy.spirit_ai_delta.reset();
            continue;
        }
        enemy.spirit_freeze_remaining = std::max(0.0, left - step);
        // The enemy keeps the part of the step the freeze does not cover: with a step of 0.1, 0.03
        // left gives 0.07, and 1 second left gives 0.
        enemy.spirit_ai_delta = step - std::min(step, left);
    }
    const std::vector<ActiveRole> &rows = active(runtime, game.state());
    // Comes after the freeze loop on purpose: a freeze already running must still end when its
    // spirit has left the slots. Without active roles the encounter clock below doesn't advance.
    if (rows.empty())
        return;
    const int64_t generation = game.combat_generation();

    // The encounter clock the freeze runs on.
    SpiritBattle &ledger = ledger_of(game);
    SpiritEncounter &encounter = ledger.encounter;
    SpiritEncounterParts &parts = ledger.encounter_parts;
    const Value *field = json::find_kept(game.state().view(), "field_cycle", parts.field_cycle_at);
    const int64_t run = field && field->is_object() ? json::whole(field->get_object(), "run") : 0;
    // The parts are compared first so that the key text is built just when stage, run or mode has
    // changed. A new key restarts the encounter at age 0 with its freeze unspent; an equal key
    // keeps both.
    if (!parts.known || parts.stage != c.stage || parts.run != run || parts.mode != int(c.mode)) {
        const std::string key = fill("%d:%d:%s", {c.stage, run, std::string(text_of(c.mode))});
        if (encounter.key != key)
            encounter = SpiritEncounter{key, 0.0, false};
        parts.stage = c.stage;
        parts.run = run;
        parts.mode = int(c.mode);
        parts.known = true;
    }
    encounter.age += step;
    // Summed steps can land a hair under 8, and the slack keeps that from delaying the freeze by a
    // whole step.
    if (!encounter.freeze_spent && encounter.age >= FREEZE_AT - ROLE_READY) {
        // Spent even when no freeze role is slotted or no target is found, so slotting one after
        // this moment brings no late freeze in the same encounter.
        encounter.freeze_spent = true;
        const double past = std::max(0.0, encounter.age - FREEZE_AT);
        const std::vector<ActiveRole> freezes = rows_of(rows, "one_enemy_clock_freeze");
        if (!freezes.empty()) {
            const Enemy *nearest = game.fight().target();
            const std::string uid = nearest ? nearest->uid : std::string();
            for (const ActiveRole &row : freezes) {
                Enemy *target =
                    generation == game.combat_generation() ? game.fight().enemy_by_uid(uid) : nullptr;
                if (!target || !target->alive() || target->is_field_chest())
                    break;
                const double duration = boss_like(*target) ? row.value / 2.0 : row.value;
                // The freeze begins at second 8, not at the end of the step, so the part already
                // past is charged now. With a step of 0.5 ending at age 8.2 and a duration of 3,
                // the part is 0.2: 2.8 remain, and the enemy acts for 0.3 of this step.
                const double part = std::min({duration, step, past});
                // A second freeze takes the first one's place.
                target->spirit_freeze_remaining = duration - part;
                target->spirit_ai_delta = std::max(0.0, target->spirit_ai_delta.value_or(step) - part);
                SpiritProcEvent proc{row.id, row.element, row.role, uid, 0.0, "", duration};
                game.emit_combat(proc);
            }
        }
    }
    // The events sent above may have led to another combat, and the periodic roles must not act on
    // that one within this step.
    if (generation != game.combat_generation())
        return;

    // The periodic roles, on the saved record in place.
    const auto is_periodic = [](const ActiveRole &r) {
        return r.kind == REMAINING_HP_BOSS || r.kind == COOLDOWN_PROGRESS;
    };
    if (std::none_of(rows.begin(), rows.end(), is_periodic))
        return;
    const Dict *stored = runtime.stored_at(game.state());
    if (!stored || json::whole(*stored, "version") != 2)
        return;
    // Copied, with readiness judged up front, because applying one role can change the slots or
    // the saved record while the others are still waiting.
    std::vector<ActiveRole> periodic;
    for (const ActiveRole &row : rows)
        if (is_periodic(row) && json::num(json::rec(*stored, "cooldowns"), row.id, 0.0) <= ROLE_READY)
            periodic.push_back(row);
    for (const ActiveRole &row : periodic) {
        if (generation != game.combat_generation())
            return;
        const Dict *definition = definition_of(runtime, row.id);
        const double period = definition ? json::num(*definition, "period_seconds") : 0.0;
        std::string boss_uid;
        // The first living boss-like enemy in the fight's order is the target.
        if (row.kind == REMAINING_HP_BOSS) {
            for (const Enemy &e : game.combat().enemies)
                if (e.alive() && boss_like(e)) {
                    boss_uid = e.uid;
                    break;
                }
            // No boss yet: the cut waits ready for the first one.
            if (boss_uid.empty())
                continue;
        }
        {
            // The cooldown is written before the effect runs, so it is spent even if the cut ends
            // the fight or is refused.
            const SavedState &view = game.state();
            const uint64_t before = runtime.stored_stamp(view);
            if (Dict *saved = runtime.stored_mut(game.state()))
                json::rec_mut(*saved, "cooldowns")[row.id] = period;
            runtime.keep_caches(view, before);
        }
        if (row.kind == REMAINING_HP_BOSS) {
            cut_with(game, {row}, boss_uid, "periodic");
            continue;
        }
        recover_cooldowns(game, row);
    }
}

} // namespace spirit_role_rules
