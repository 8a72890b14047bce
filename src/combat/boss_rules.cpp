// Boss challenges: the intro, the boss's pattern cycle, the terminal time limit, the opening damage
// factor and the hero's fall.

#include "base/format.h"
#include "combat/boss_knockback.h"
#include "combat/boss_traits.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_events.h"
#include "combat/fight_payouts.h"
#include "combat/game_fight.h"
#include "combat/spawn_template.h"
#include "combat/step_timers.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Hero and stop count as met within this distance, so arrival does not hang on two doubles being
// exactly equal.
constexpr double ARRIVAL_SLACK = 0.001;
// Seconds a dashed intro stands ready, in place of BOSS_INTRO_READY.
constexpr double DASHED_READY = 0.1;
// Summoned enemies are sized from the boss and not from their own row: with 10000 maximum health
// and 200 attack, each gets 600 health and 70 attack.
constexpr double SUMMON_HEALTH_SHARE = 0.06;
constexpr double SUMMON_ATTACK_SHARE = 0.35;
constexpr double SUMMON_BOSS_FRONTAGE = 40.0;

// A zero or negative number in the content counts as missing and gives `def`; `def` itself is not
// checked.
double positive(const Dict &d, std::string_view key, double def) {
    const double v = json::num(d, key, def);
    return v > 0.0 ? v : def;
}

// Null for an index outside the list and for an entry that is no object. A telegraph keeps its
// index over many steps, so the list may have changed under it.
const Dict *pattern_at(const List &patterns, int64_t index) {
    if (index < 0 || index >= int64_t(patterns.size()))
        return nullptr;
    return patterns[size_t(index)].if_object();
}

// Static, so the reference handed out stays valid after the call.
const List &default_cycle() {
    static const List cycle{"water", "fire", "earth", "wind"};
    return cycle;
}

} // namespace

// The row is found by boss_id when the enemy has one, else by its own id. Null without content,
// without such a row, or when the row is no object.
const Dict *GameFight::_boss_row(const Enemy &boss) const {
    if (!game_->data())
        return nullptr;
    const Value *row = game_->data()->bosses.if_contains(boss.boss_id.value_or(boss.id));
    return row ? row->if_object() : nullptr;
}

// Clears the field for the challenge and starts the "run" step. The enemy list stays empty through
// the run, as start_terminal is not called until _boss_intro_reveal. The event goes out last, so
// its receivers find mode, phase and intro already set.
Dict GameFight::begin_stage_boss() {
    if (!boss_challenge_ready())
        return game_->result(false, "A boss challenge cannot start now.");
    cancel_normal_action("boss_entry");
    spawn_queue().clear();
    combat().enemies.clear();
    combat().mode = FightMode::Boss;
    catalogue_skill_runtime::_battle(*game_);
    combat().wave_anchor = combat().hero_position.x;
    combat().enter(EncounterPhase::BossIntro);
    combat().boss_intro = BossIntro{};
    game_->emit_combat(combat_events::boss_intro(combat().stage, "run"));
    return game_->result(true, "Boss challenge started.");
}

// Asks for Field mode, so a second call during a challenge, which has set Boss mode, is refused.
bool GameFight::boss_challenge_ready() const {
    return combat().phase() == FightPhase::Fighting && combat().mode == FightMode::Field;
}

// Phase and intro record must both be there: _boss_intro_tick reads the record without asking, so
// this has to hold before it runs.
bool GameFight::boss_intro_active() const {
    return combat().encounter_phase() == EncounterPhase::BossIntro && combat().boss_intro.has_value();
}

// Where the hero stops with the boss just in reach. A boss at 500 with a frontage of 40 and a
// reach of 60 gives 400; a hero already at 420 stays there, as the result is never left of the
// hero.
double GameFight::_boss_engage_x(const Enemy &boss) const {
    const double x = combat().hero_position.x;
    return std::max(x, boss.position.x - boss.contact_frontage - hero_reach());
}

// Takes the intro from "run" through "approach" to "ready", then ends it. The clock intro.t runs
// on over all steps. The branches for the first two return, so a new step is first acted on in the
// next tick.
void GameFight::_boss_intro_tick(double dt) {
    BossIntro &intro = *combat().boss_intro;
    intro.t += dt;
    const double speed = GameState::HERO_WALK_SPEED * (intro.fast ? GameState::BOSS_SKIP_DASH : 1.0);
    const double x = combat().hero_position.x;
    if (intro.step == "run") {
        combat().hero_action = HeroAction::Move;
        move_hero_right(x + speed * dt);
        if (step_timers::reached(intro.t, GameState::BOSS_INTRO_RUN))
            _boss_intro_reveal();
        return;
    }
    if (intro.step == "approach") {
        // Without an enemy the stop is the hero's own place, so the approach ends in this same
        // tick instead of waiting for a boss.
        const double stop = combat().enemies.empty() ? x : _boss_engage_x(combat().enemies.front());
        combat().hero_action = HeroAction::Move;
        move_hero_right(std::min(stop, x + speed * dt));
        // A long walk is cut early enough that the ready pause still fits into BOSS_INTRO_MAX. A
        // dashed intro is not cut.
        const bool cut = !intro.fast && step_timers::reached(intro.t, GameState::BOSS_INTRO_MAX -
                                                                          GameState::BOSS_INTRO_READY);
        if (std::abs(stop - combat().hero_position.x) <= ARRIVAL_SLACK || cut) {
            // After a cut the hero may still be far off, and is put at the stop at once so that
            // the fight opens in reach.
            move_hero_right(stop);
            intro.step = "ready";
            // The pause is measured from here, because intro.t also holds the time of the run and
            // the approach.
            intro.ready_at = intro.t;
            game_->emit_combat(combat_events::boss_intro(combat().stage, "ready"));
        }
        return;
    }
    combat().hero_action = HeroAction::Idle;
    if (step_timers::reached(intro.t - intro.ready_at,
                             intro.fast ? DASHED_READY : GameState::BOSS_INTRO_READY))
        _boss_intro_finish();
}

// Shared by the timed run, the skip and the dash, each of which calls it only while the step is
// "run", so the terminal is started once per intro.
void GameFight::_boss_intro_reveal() {
    combat().wave_anchor = combat().hero_position.x;
    // Held in a local for the whole call, since start_terminal is given a reference into the
    // record.
    const StageRecord held = combat_stage();
    start_terminal(json::rec(*held, "terminal"));
    // Entered again after start_terminal, so that the intro goes on whatever phase that call
    // leaves behind.
    combat().enter(EncounterPhase::BossIntro);
    if (combat().boss_intro)
        combat().boss_intro->step = "approach";
    game_->emit_combat(combat_events::boss_intro(combat().stage, "reveal"));
}

// Ends the intro for the walk and the skip alike. The record goes before the phase changes, and
// the payout steps run before the "fight" event, so receivers of that event see the fight fully
// set up.
void GameFight::_boss_intro_finish() {
    combat().boss_intro.reset();
    combat().enter(EncounterPhase::Terminal);
    // The time limit counts from the first moment of the fight, not from the walk.
    combat().terminal_elapsed = 0.0;
    combat().hero_action = HeroAction::Idle;
    for (const GameStep &step : shipped_fight_payouts().boss.fight_start)
        step.run(*game_);
    game_->emit_combat(combat_events::boss_intro(combat().stage, "fight"));
}

// Does the rest of the intro in one call: reveal if still running, place the hero, start the
// fight. The "ready" event is not sent on this path.
bool GameFight::skip_boss_intro() {
    if (!boss_intro_active())
        return false;
    if (combat().boss_intro->step == "run")
        _boss_intro_reveal();
    if (!combat().enemies.empty())
        move_hero_right(_boss_engage_x(combat().enemies.front()));
    _boss_intro_finish();
    return true;
}

// Unlike the skip, this leaves the fight to _boss_intro_tick: the boss is revealed now, then the
// hero covers the approach at BOSS_SKIP_DASH times the walking speed.
bool GameFight::dash_boss_intro() {
    if (!boss_intro_active())
        return false;
    if (combat().boss_intro->step == "run")
        _boss_intro_reveal();
    if (combat().boss_intro)
        combat().boss_intro->fast = true;
    return true;
}

// Two clocks take turns. While a telegraph shows, its remaining time runs down and the pattern
// then resolves; otherwise boss_next_pattern runs down and the next telegraph is put up.
void GameFight::_boss_tick(double dt) {
    // A pattern's own hits (thorns reaching back into the boss) must not start another.
    if (combat().boss_resolving)
        return;
    // Most steps of the field have no boss at all: nothing to look for.
    if (std::none_of(combat().enemies.begin(), combat().enemies.end(), [](const Enemy &e) { return e.boss; }))
        return;
    // The hero's target goes first if it is a boss; failing that, the first living boss in the
    // list acts. Only one boss acts in a step.
    Enemy *boss = target();
    if (!boss || !boss->boss) {
        boss = nullptr;
        for (Enemy &e : combat().enemies)
            if (e.boss && e.alive()) {
                boss = &e;
                break;
            }
    }
    if (!boss)
        return;
    const BossPayouts &pay = shipped_fight_payouts().boss;
    // The payouts decide how much of the step this boss gets. At zero or less both clocks stand
    // still.
    const double step = pay.enemy_delta(*game_, *boss, dt);
    if (step <= 0.0)
        return;
    const Dict *row = _boss_row(*boss);
    const List &patterns = row ? json::list(*row, "patterns") : json::list(Dict{}, "");
    if (patterns.empty())
        return;

    BossTelegraph &shown = combat().boss_telegraph;
    if (shown.active) {
        const Dict *pattern = pattern_at(patterns, shown.index);
        // The telegraph must still fit this boss and the pattern now at its index. If the boss was
        // replaced or the content changed, it is dropped without any effect, since another pattern
        // might otherwise resolve in its place.
        if (shown.boss_uid != boss->uid || shown.boss_id != boss->id || !pattern ||
            json::text(*pattern, "id") != shown.pattern_id) {
            shown = {};
            return;
        }
        shown.remaining -= step;
        // With a duration of 2 and 0.5 remaining this is 0.75. The floor under the divisor keeps a
        // duration of 0 from dividing by zero; progress is then 1.
        shown.progress = 1.0 - std::max(0.0, shown.remaining) / std::max(1e-9, shown.duration);
        boss->action = EnemyAction::Cast;
        if (step_timers::running(shown.remaining))
            return;

        // Taken out and cleared before any event is sent, so receivers find no telegraph and the
        // same one cannot resolve twice.
        const BossTelegraph resolved = std::move(shown);
        shown = {};
        // The pattern is copied: a receiver below may replace the content.
        const Dict held_pattern = *pattern;
        const Dict &effect = json::rec(held_pattern, "effect");
        // From here on the boss is known by its uid: events and hits may move the enemy list,
        // which would leave the pointer dangling.
        const std::string uid = boss->uid;
        // The generation marks this fight. If it has changed by a later check, the rest of the
        // pattern is dropped.
        const int64_t context = combat_generation();
        combat().boss_resolving = true;
        // Shield counts too, so a hit the shield soaks up entirely still shows as a loss. Taken
        // before the event, so that whatever its receivers do to the hero is measured as well.
        const double hp_before = combat().hero_hp + combat().shield;
        std::optional<combat_events::DuelDress> dress;
        if (!resolved.companion.empty())
            dress =
                combat_events::DuelDress{resolved.companion, resolved.companion_element, resolved.fx_sheet};
        game_->emit_combat(combat_events::boss_skill(resolved.pattern_id, resolved.boss_id, uid,
                                                     json::text(effect, "kind"), dress));
        _resolve_boss_effect(uid, effect, context);
        // Cleared before the first early return below; left set, it would stop every later boss
        // tick.
        combat().boss_resolving = false;
        if (!_boss_effect_context_valid(uid, context))
            return;
        // Looking up the uid without a null check is sound only because the context check just
        // above found this boss alive. The check is repeated after the trait, whose event may
        // change the fight.
        boss_traits::after_pattern(*game_, *enemy_by_uid(uid), held_pattern);
        if (!_boss_effect_context_valid(uid, context))
            return;
        // Worked out after effect and trait, so a boss healed by its own drain is judged by its
        // new health.
        combat().boss_next_pattern = _boss_recovery(*enemy_by_uid(uid), held_pattern);
        boss_knockback::after_pattern(*game_, *enemy_by_uid(uid), held_pattern, hp_before);
        return;
    }

    combat().boss_next_pattern -= step;
    if (step_timers::running(combat().boss_next_pattern))
        return;
    const int64_t count = int64_t(patterns.size());
    // Wraps in both directions: with 3 patterns, 7 gives 1 and -1 gives 2. The plain remainder
    // would be negative for a negative index.
    const int64_t index = ((combat().boss_pattern_index % count) + count) % count;
    combat().boss_pattern_index += 1;
    const Dict &pattern = *pattern_at(patterns, index);
    BossTelegraph t;
    t.active = true;
    t.index = index;
    // The id is kept beside the index so that later steps can tell whether the list still holds
    // the same pattern there.
    t.pattern_id = json::text(pattern, "id");
    t.boss_id = boss->id;
    t.boss_uid = boss->uid;
    t.progress = 0.0;
    t.label = json::text(pattern, "name_en", "Bell pattern");
    t.duration = json::num(pattern, "telegraph_seconds", 1.0);
    t.remaining = t.duration;
    t.interruptible = json::flag(pattern, "interruptible");
    t.counter_hint = json::text(pattern, "counter_hint");
    t.telegraph_style = json::text(pattern, "telegraph_style");
    t.effect_kind = json::text(json::rec(pattern, "effect"), "kind");
    t.terminal_kind = boss->terminal_kind;
    // Must run before the message below, which is left out when the telegraph carries a companion.
    pay.dress_telegraph(*game_, t);
    shown = t;
    const std::string uid = boss->uid;
    const int64_t context = combat_generation();
    if (t.companion.empty())
        game_->event().emit(fill("%s — %s", {t.label, t.counter_hint}));
    // Receivers of the message may have ended the fight or changed the telegraph; it is announced
    // only if it still stands unchanged.
    if (_boss_effect_context_valid(uid, context) && combat().boss_telegraph == t)
        game_->emit_combat(combat_events::telegraph(t));
}

// Applies one effect by its kind; a kind not named here does nothing. Without a context the boss
// need only be found by uid, and the checks on fight, hero and life are left out.
void GameFight::_resolve_boss_effect(std::string_view boss_uid, const Dict &effect,
                                     std::optional<int64_t> context) {
    const std::string uid(boss_uid);
    // Every hit may end the fight or move the enemy list: the boss is found afresh each time.
    auto standing = [&]() -> Enemy * {
        if (context && !_boss_effect_context_valid(uid, *context))
            return nullptr;
        return enemy_by_uid(uid);
    };
    Enemy *boss = standing();
    if (!boss)
        return;
    const std::string kind = json::text(effect, "kind");

    if (kind == "strike" || kind == "volley" || kind == "poison" || kind == "scorch" || kind == "drain") {
        game_->emit_combat(combat_events::enemy_attack_start(uid, 0.0));
        const double coefficient = json::num(effect, "attack_coefficient", 0.0);
        // A content value outside 0 to 1000 is held to that range. With 0 hits no damage is dealt,
        // but a poison, scorch or drain still takes hold below.
        const int64_t hits = std::clamp<int64_t>(json::whole(effect, "hits", 1), 0, 1000);
        for (int64_t i = 0; i < hits; ++i) {
            if (!(boss = standing()))
                return;
            // Attack is read anew for each hit. A coefficient of 0.5 with 200 attack and 3 hits
            // asks for 100 damage three times.
            damage_hero(coefficient * boss->attack, boss);
        }
        if (!(boss = standing()))
            return;
        const double attack = boss->attack;
        if (kind == "poison" || kind == "scorch") {
            _apply_hero_debuff(kind == "poison" ? "poison" : "burn",
                               json::num(effect, "dot_coefficient") * attack, json::num(effect, "duration"));
        } else if (kind == "drain") {
            // Resistance lowers the loss: 30 focus at a resistance of 0.2 takes 24. Focus stops at
            // 0.
            const double drained =
                json::num(effect, "focus_amount") * (1.0 - fight_stats().affliction_resist);
            combat().focus = std::max(0.0, combat().focus - drained);
            // The heal is a share of the boss's maximum health, not of the focus drained: 0.05 of
            // 10000 gives 500 even when the hero had no focus left.
            if (effect.contains("heal_fraction"))
                boss->hp =
                    std::min(boss->max_hp, boss->hp + json::num(effect, "heal_fraction") * boss->max_hp);
        }
        return;
    }
    if (kind == "barrier") {
        // Written over, not added: a second barrier replaces the time and strength of the first.
        // Enrage below works the same way.
        boss->guard_time = json::num(effect, "duration");
        boss->guard_reduction = json::num(effect, "reduction");
        return;
    }
    if (kind == "enrage") {
        boss->enrage_time = json::num(effect, "duration");
        boss->enrage_bonus = json::num(effect, "attack_bonus");
        return;
    }
    if (kind == "vulnerable") {
        boss->vuln_time = json::num(effect, "duration");
        boss->vuln_multiplier = json::num(effect, "multiplier", 1.5);
        // Ends a barrier still running, so that it does not overlap the vulnerable time.
        boss->guard_time = 0.0;
        return;
    }
    if (kind == "shift_element") {
        const Value *given = effect.if_contains("cycle");
        const List &cycle =
            given && given->is_array() && !given->get_array().empty() ? given->get_array() : default_cycle();
        const std::string current(text_of(boss->affinity_element));
        // An element outside the cycle leaves this at 0, so the shift starts with the first entry.
        // In the default cycle fire turns to earth, and wind wraps round to water.
        size_t next = 0;
        for (size_t i = 0; i < cycle.size(); ++i)
            if (cycle[i].is_string() && cycle[i].get_string() == current) {
                next = (i + 1) % cycle.size();
                break;
            }
        const std::string element = cycle[next].is_string() ? std::string(cycle[next].get_string()) : "";
        boss->affinity_element = element_from(element);
        // Copied before the event, after which the boss pointer may no longer be valid.
        const std::string name = boss->name;
        game_->emit_combat(combat_events::element_shift(element));
        if (context && !_boss_effect_context_valid(uid, *context))
            return;
        std::string shown = element;
        // The cast is needed because toupper is undefined for a negative char.
        if (!shown.empty())
            shown[0] = char(std::toupper(static_cast<unsigned char>(shown[0])));
        game_->event().emit(fill("%s turns %s.", {name, shown}));
        return;
    }
    if (kind == "summon") {
        // A companion duel is the hero and the companion alone.
        if (combat().mode == FightMode::Advance)
            return;
        const std::string id = json::text(effect, "enemy_id", "enemy_01");
        const Value *row_value = game_->data() ? game_->data()->enemies.if_contains(id) : nullptr;
        const Dict *row = row_value ? row_value->if_object() : nullptr;
        // Content load reports a summon naming no enemy; at run time it calls in nothing.
        if (!row)
            return;
        const int64_t count = std::clamp<int64_t>(json::whole(effect, "count", 1), 0, 100);
        const double spacing = json::num(game_->_encounter_flow, "group_member_spacing", 0.0);
        const double frontage =
            json::num(json::rec(game_->_encounter_flow, "contact_frontage_world"), "normal", 0.0);
        for (int64_t i = 0; i < count; ++i) {
            if (!(boss = standing()))
                return;
            const double boss_frontage =
                boss->contact_frontage > 0.0 ? boss->contact_frontage : SUMMON_BOSS_FRONTAGE;
            // Summons line up from the boss's front at half the group spacing: with the boss at
            // 500, a frontage of 40 and a spacing of 30 they stand at 460, 475 and 490.
            const double x = boss->position.x - boss_frontage + double(i) * spacing * 0.5;
            // Health and attack are worked out before the spawn, which may move the list the boss
            // pointer points into.
            const double health = boss->max_hp * SUMMON_HEALTH_SHARE;
            const double attack = boss->attack * SUMMON_ATTACK_SHARE;
            const size_t before = combat().enemies.size();
            game_->spawn_enemy(id, false, std::max(0.0, x));
            // If nothing was added, back() would be some other enemy, perhaps the boss itself, and
            // the lines below would overwrite it.
            if (combat().enemies.size() <= before)
                continue;
            Enemy &add = combat().enemies.back();
            add.hp = health;
            add.max_hp = health;
            add.attack = attack;
            // Takes off the marks of a stage's closing enemy, whatever the spawn has set.
            add.terminal = false;
            add.terminal_kind = TerminalKind::None;
            add.region_boss = false;
            add.stage_guardian = false;
            add.name = json::text(*row, "name_en", id);
            add.visual_id = json::text(*row, "visual_id", id);
            add.display_scale.reset();
            add.contact_frontage = frontage;
            add.summoned = true;
            add.position = {x, GameState::LANE_Y};
        }
        return;
    }
}

// Seconds until the next telegraph. A repeat of 8 with a phase two multiplier of 0.7 gives 5.6; a
// multiplier of 0.25 gives 2, which the gap of 3 raises to 3. Phase two needs health strictly
// below its fraction. Without a boss row the pattern's own fields are asked.
double GameFight::_boss_recovery(const Enemy &boss, const Dict &pattern) const {
    const Dict *row = _boss_row(boss);
    const Dict &rules = row ? *row : pattern;
    const double gap = json::num(rules, "minimum_gap_after_pattern_seconds", 3.0);
    const bool phase_two = boss.hp < json::num(rules, "phase_two_health_fraction", 0.5) * boss.max_hp;
    const double factor = phase_two ? json::num(rules, "phase_two_interval_multiplier", 1.0) : 1.0;
    return std::max(gap, json::num(pattern, "minimum_repeat_seconds", 8.0) * factor);
}

double GameFight::stage_boss_time_limit() {
    const FightMode mode = combat().mode;
    // These three modes bring their own seconds, and a missing, zero or negative value falls back
    // to a fixed limit.
    if (mode == FightMode::Trial)
        return combat().trial.seconds && *combat().trial.seconds > 0.0 ? *combat().trial.seconds : 30.0;
    if (mode == FightMode::Dungeon)
        return combat().dungeon.seconds && *combat().dungeon.seconds > 0.0 ? *combat().dungeon.seconds : 30.0;
    if (mode == FightMode::Advance)
        return combat().advance && combat().advance->seconds > 0.0 ? combat().advance->seconds : 45.0;
    const double own = _spawn_template().boss_time_limit;
    const double guardian = positive(game_->_field_rules, "guardian_time_limit_seconds", 30.0);
    if (mode == FightMode::Field || mode == FightMode::Boss) {
        const double rule = combat().terminal_kind == TerminalKind::RegionBoss
                                ? positive(game_->_field_rules, "region_boss_time_limit_seconds", guardian)
                                : guardian;
        // In the field the template can only shorten the rule: with a rule of 30, an own limit of
        // 20 gives 20 and one of 45 gives 30. In the remaining modes below, it replaces the rule.
        return own > 0.0 ? std::min(own, rule) : rule;
    }
    return own > 0.0 ? own : guardian;
}

// The hero falls in a fight that shows it; in the others (a sandboxed run among them) the stage
// ends at once.
void GameFight::_hero_fell() {
    switch (combat().mode) {
    case FightMode::Field:
    case FightMode::Boss:
    case FightMode::Dungeon:
    case FightMode::Trial:
    case FightMode::Advance:
        _begin_hero_death();
        return;
    case FightMode::Arena:
    case FightMode::CompanionDuel:
    case FightMode::Adventure:
        break;
    }
    game_->finish_stage(false, "", "hero_death");
}

void GameFight::_begin_hero_death() {
    // A beat already running is neither restarted nor announced again when the hero is struck down
    // twice.
    if (combat().hero_death_beat)
        return;
    cancel_normal_action("hero_death");
    combat().hero_death_beat = GameState::HERO_DEATH_BEAT;
    combat().hero_action = HeroAction::Death;
    combat().death_beat_shown = true;
    // Windups are dropped so no strike lands on the fallen hero; channels keep their progress.
    for (Enemy &e : combat().enemies) {
        e.action = EnemyAction::Idle;
        e.windup.reset();
    }
    game_->emit_combat(combat_events::hero_death_beat(combat().hero_position, GameState::HERO_DEATH_BEAT));
}

// The first stages of the field are won quickly: the hero's hits count double there.
double GameFight::opening_damage_factor() const {
    // Boss mode counts as field, so the factor does not drop when a challenge starts from an early
    // stage.
    const bool field = combat().mode == FightMode::Field || combat().mode == FightMode::Boss;
    return field && combat().stage <= catalogue_stage_drops::OPENING_LAST_STAGE ? GameState::OPENING_DAMAGE
                                                                                : 1.0;
}

// Whether a pattern may go on: same fight, still fighting, hero standing, boss present and alive.
// To be asked again after each call that sends events or deals damage.
bool GameFight::_boss_effect_context_valid(std::string_view boss_uid, int64_t context) const {
    // Written as a negated comparison, so a health that is not a number also counts as fallen.
    if (context != combat_generation() || combat().phase() != FightPhase::Fighting ||
        !(combat().hero_hp > 0.0))
        return false;
    for (const Enemy &e : combat().enemies)
        if (e.uid == boss_uid)
            return e.alive();
    return false;
}
