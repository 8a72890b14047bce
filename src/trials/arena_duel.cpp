/*
 * Replays a settled fight log on the live combat record. `start` reads the log through
 * `read_events`, stores the field's health, focus, cooldowns and skill counts in the run, and puts
 * the rival in the enemy list. `tick` moves one clock, begins hero swings early enough to land on
 * their logged hits and applies due events in log order. `skip` applies the remainder silently and
 * leaves `tick` a short beat to run down before `finish` restores the field. Emitted events may
 * reach listeners that end or replace the duel, so the steps look the record up again or ask
 * `duel_gone` afterwards.
 */
#include "trials/arena_duel.h"

#include "cloud/arena_client.h"
#include "cloud/social_rules.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "game/game_state.h"
#include "game/social_word_content.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace arena_duel {
namespace {

// The player's swing during a duel: the log says when it lands, so its look is fixed.
constexpr double DUEL_REACH = 29.0;
// How many events `tick` searches for the hero's next basic hit. A hit behind twelve others is
// found only once the index has moved closer.
constexpr size_t DUEL_LOOK_AHEAD = 12;
// The clock is a sum of short steps: an event due within this of it is due now.
constexpr double DUEL_CLOCK_SLACK = 1e-9;
// A kind names a catalogue row; anything longer is not one and is cut before it travels on.
constexpr size_t DUEL_KIND_MAX = 64;

double duel_finite_or(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// A number the log may carry: absent, finite, or a reason to drop the event.
struct DuelNumber {
    // False only when the key is present without a finite number. An absent key keeps this true
    // and leaves `value` empty, so the two cases stay apart.
    bool ok = true;
    std::optional<double> value;
};
DuelNumber duel_number(const Dict &e, std::string_view key) {
    const Value *v = e.if_contains(key);
    if (!v)
        return {};
    const std::optional<double> n = json::number_of(*v);
    if (!n || !std::isfinite(*n))
        return {false, std::nullopt};
    return {true, n};
}

double duel_full_health(const Dict &side) {
    // Missing, non-finite, zero and negative health all become 1. The figure is the upper bound of
    // the clamps in `read_events`, where a negative one would be an invalid range.
    return std::max(1.0, duel_finite_or(json::num(side, "hp", 1.0), 1.0));
}

// The pointer aims into `c.enemies`, so a change to that list can leave it dangling. Look the
// rival up again after emitting an event.
Enemy *duel_rival(CombatState &c) {
    for (Enemy &e : c.enemies)
        if (e.uid == RIVAL_UID)
            return &e;
    return nullptr;
}

Enemy duel_make_rival(const Dict &them, const std::string &name, double full, double x) {
    Enemy e;
    e.uid = e.id = e.visual_id = std::string(RIVAL_UID);
    e.name = name;
    e.type = EnemyKind::Normal;
    e.combat_role = EnemyKind::Normal;
    e.art_status = "arena_hero";
    e.hp = e.max_hp = full;
    e.position = Point{x, GameState::LANE_Y};
    e.movement_policy = "stationary_world";
    e.contact_frontage = DUEL_REACH;
    e.mirror_x = true;
    e.swing_combo = 1;
    const Dict &look = json::rec(them, "look");
    const double garb = duel_finite_or(json::num(look, "garb", 0.0), 0.0);
    // Any gender but "male" becomes "female". The garb number is finite by now, is held within a
    // billion either way and loses its fraction, so 3.7 becomes 3.
    e.arena_look = Enemy::ArenaLook{json::text(look, "gender") == "male" ? "male" : "female",
                                    std::trunc(std::clamp(garb, -1e9, 1e9)), json::text(look, "weapon")};
    return e;
}

// Events of one side with the same kind and the same time to four decimals share a key: side 'a'
// at 1.25 with kind "x" gives "a|1.2500|x".
std::string duel_fx_key(const ArenaEvent &e) {
    char t[32];
    std::snprintf(t, sizeof t, "%.4f", e.t);
    return std::string(1, e.by) + "|" + t + "|" + e.kind;
}

bool duel_swinging(const CombatState &c) {
    return c.normal_action.has_value();
}

// `age` lets a swing begin part-way through, so that its contact still falls on the logged time.
// The combo index runs 1, 2, 3 and returns to 1 on the fourth swing.
void duel_start_swing(GameState &game, ArenaDuelRun &run, double age) {
    CombatState &c = game.combat();
    run.seq += 1;
    NormalAction a;
    a.uid = "arena_" + std::to_string(run.seq);
    a.target_uid = std::string(RIVAL_UID);
    a.duration = SWING;
    a.age = std::min(age, SWING);
    a.contact_ratio = CONTACT;
    a.combo_index = (run.seq - 1) % 3 + 1;
    a.weapon_type = "sword";
    a.reach = DUEL_REACH;
    a.stage = c.stage;
    a.wave = c.wave;
    c.normal_action = a;
    game.emit_combat(combat_events::normal_attack_start(a, c.hero_position));
}

// Eases both fighters in from `ENTER_DIST` to their marks. Halfway through, p is 0.5 and so is the
// eased share, which leaves each 75 units out. Positions are worked out from `hero_x0` instead of
// being moved step by step, so no error builds up and a skip puts both on their marks at once.
void duel_walk_in(CombatState &c, ArenaDuelRun &run) {
    const double p = std::clamp((run.t + LEAD_IN) / WALK_IN, 0.0, 1.0);
    const double away = ENTER_DIST * (1.0 - p * p * (3.0 - 2.0 * p));
    const bool walking = p < 1.0 && !run.skipped;
    c.hero_position.x = run.hero_x0 - (walking ? away : 0.0);
    if (Enemy *r = duel_rival(c))
        r->position.x = run.hero_x0 + GAP + (walking ? away : 0.0);
}

bool duel_walking(const ArenaDuelRun &run) {
    return (run.t + LEAD_IN) < WALK_IN && !run.skipped;
}

// The skill bar follows the player's hits as the real fight would move it.
void duel_move_skill_bar(GameState &game, const ArenaEvent &e) {
    CombatState &c = game.combat();
    if (!c.catalogue)
        return;
    if (e.kind == "basic") {
        for (const catalogue_skill_runtime::Row *row : catalogue_skill_runtime::acting(game)) {
            if (!row || !row->counted())
                continue;
            // The count stops at the strikes the skill needs, since the log decides when it is
            // cast. With 5 needed, a sixth hit leaves it at 5.
            const int64_t most = catalogue_skill_runtime::eff_strikes(game, row->id, row->trigger_value);
            int64_t &count = c.catalogue->count[row->id];
            count = std::min(count + 1, most);
        }
        return;
    }
    const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(game, e.kind);
    if (!row)
        return;
    // Any other kind that names a skill is its cast: the counter empties and the cooldown starts
    // again at its effective length.
    if (row->counted())
        c.catalogue->count[row->id] = 0;
    if (const double base = row->cooldown_length(); base > 0.0)
        c.skills_cooldown[row->id] = catalogue_skill_runtime::eff_cooldown(game, row->id, base);
}

void duel_show_skill(GameState &game, ArenaDuelRun &run, const ArenaEvent &e) {
    if (e.kind.empty() || e.kind == "basic" || e.kind == "familiar")
        return;
    const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(game, e.kind);
    if (!row)
        return;
    std::string key = duel_fx_key(e);
    if (run.last_fx == key)
        return;
    // Only the latest key is kept, so the hits of one cast show a single effect as long as no
    // other skill comes between them.
    run.last_fx = std::move(key);
    CombatState &c = game.combat();
    // Only the player's cast has a target. A cast by the rival carries none and uses the hero's
    // position as its target position.
    const Enemy *target = e.by == 'a' ? duel_rival(c) : nullptr;
    const std::string uid = "skill_" + std::to_string(game.fight().next_skill_sequence());
    const std::string element = row->element.empty() ? "physical" : row->element;
    combat_events::SkillCast cast{.movement = "none",
                                  .id = row->id,
                                  .skill_action_uid = uid,
                                  .element = element,
                                  .position = c.hero_position,
                                  .target_position = target ? target->position : c.hero_position,
                                  .target = target};
    if (target)
        cast.targets.push_back(target);
    CombatEvent event = combat_events::skill_cast(cast);
    auto &skill = std::get<SkillEvent>(event);
    skill.presentation_only = true;
    skill.arena_by = std::string(1, e.by);
    game.emit_combat(event);
}

// Health is copied from the log, while `dmg` only feeds the events that are shown. With `show`
// false nothing is emitted and only health changes.
void duel_apply(GameState &game, ArenaDuelRun &run, const ArenaEvent &e, bool show) {
    CombatState &c = game.combat();
    if (e.hp_a)
        c.hero_hp = std::max(0.0, *e.hp_a);
    Enemy *r = duel_rival(c);
    if (e.hp_d && r)
        r->hp = std::max(0.0, *e.hp_d);
    if (!show)
        return;
    const double damage = std::max(0.0, e.dmg);
    duel_show_skill(game, run, e);
    if (e.by == 'a') {
        duel_move_skill_bar(game, e);
        std::string landed;
        if (e.kind == "basic") {
            // Ties the hit to the swing that `tick` began for it. `contact_fired` lets one swing
            // claim one hit, so a second basic hit during the same swing goes out with an empty
            // action uid.
            if (c.normal_action && !c.normal_action->contact_fired) {
                c.normal_action->contact_fired = true;
                landed = c.normal_action->uid;
                game.emit_combat(combat_events::normal_attack_contact(*c.normal_action, c.hero_position));
            }
        } else if (e.kind == "familiar") {
            r = duel_rival(c);
            std::vector<FamiliarStrikeEvent::Struck> points;
            if (r)
                points.push_back({r->uid, r->position});
            game.emit_combat(combat_events::familiar_strike(1, "physical", damage, false, std::move(points)));
        } else {
            game.emit_combat(ActionEvent{.action = "cast"});
        }
        // The events emitted above may have changed the enemy list, so the earlier pointer is not
        // reused.
        r = duel_rival(c);
        combat_events::EnemyHit hit;
        hit.amount = damage;
        hit.is_critical = e.crit;
        hit.target_uid = std::string(RIVAL_UID);
        hit.position = r ? r->position : Point{run.hero_x0 + GAP, GameState::LANE_Y};
        hit.element = "physical";
        hit.normal_action_uid = landed;
        game.emit_combat(combat_events::enemy_hit(std::move(hit)));
        return;
    }
    if (e.kind != "familiar") {
        // The rival's combo steps 1, 2, 3 and back to 1. A familiar's strike skips this and the
        // attack start, but still reports the hit on the hero.
        if ((r = duel_rival(c)))
            r->swing_combo = r->swing_combo.value_or(1) % 3 + 1;
        game.emit_combat(combat_events::enemy_attack_start(RIVAL_UID, 0.0));
    }
    game.emit_combat(combat_events::hero_hit(damage, 0.0, game.combat().hero_position, RIVAL_UID, RIVAL_UID));
}

// The step ran on a record that a listener replaced or ended: nothing of it may be touched.
bool duel_gone(const GameState &game, int64_t generation) {
    // The generation catches a new fight that has an unfinished arena run of its own, which the
    // other two checks would let through.
    const CombatState &c = game.combat();
    return game.fight().combat_generation() != generation || !c.arena || c.arena->done;
}

} // namespace

// Bad events are dropped one by one, and the limit counts only those kept. The log's order stands
// without sorting, so in playback an event waits behind one placed before it even if its own time
// is earlier.
std::vector<ArenaEvent> read_events(const Dict &log, double full_a, double full_d) {
    std::vector<ArenaEvent> events;
    for (const Value &v : json::list(log, "events")) {
        if (events.size() >= arena_client::MAX_EVENTS)
            break;
        if (!v.is_object())
            continue;
        const Dict &d = v.get_object();
        const std::string by = json::text(d, "by");
        if (by != "a" && by != "d")
            continue;
        const DuelNumber t = duel_number(d, "t");
        const DuelNumber dmg = duel_number(d, "dmg");
        const DuelNumber hp_a = duel_number(d, "hp_a");
        const DuelNumber hp_d = duel_number(d, "hp_d");
        if (!t.ok || !dmg.ok || !hp_a.ok || !hp_d.ok)
            continue;
        // A missing time or damage counts as 0, but a missing health stays empty, which leaves
        // that side's health as it was.
        const double at = t.value.value_or(0.0);
        if (at < 0.0 || at > arena_client::SIM_SECONDS)
            continue;
        ArenaEvent e;
        e.t = at;
        e.by = by[0];
        e.kind = json::text(d, "kind", "basic").substr(0, DUEL_KIND_MAX);
        e.dmg = std::max(0.0, dmg.value.value_or(0.0));
        e.crit = json::flag(d, "crit");
        if (hp_a.value)
            e.hp_a = std::clamp(*hp_a.value, 0.0, full_a);
        if (hp_d.value)
            e.hp_d = std::clamp(*hp_d.value, 0.0, full_d);
        events.push_back(std::move(e));
    }
    return events;
}

bool active(const CombatState &combat) {
    return combat.mode == FightMode::Arena;
}

bool active(const GameState &game) {
    return active(game.combat());
}

std::string blocked_reason(const GameState &game) {
    const CombatState &c = game.combat();
    if (c.phase() != FightPhase::Fighting || c.mode != FightMode::Field)
        return "Enter from a field stage.";
    return "";
}

Dict start(GameState &game, const Dict &reply) {
    if (const std::string blocked = blocked_reason(game); !blocked.empty())
        return game.result(false, blocked);
    const Dict &log = json::rec(reply, "log");
    const Dict &me = json::rec(reply, "me");
    const Dict &them = json::rec(reply, "them");
    const std::array<double, 2> full{duel_full_health(me), duel_full_health(them)};
    const social_rules::WordList &words = social_word_content::words(game.data().get());

    ArenaDuelRun run;
    run.events = read_events(log, full[0], full[1]);
    // Anything other than "a" counts as the rival's win, so the run holds one of two values.
    run.winner = json::text(log, "winner") == "a" ? "a" : "d";
    // The start event and `result_of` hand out these filtered names.
    run.names = {social_rules::filter_text(json::text(me, "name"), words),
                 social_rules::filter_text(json::text(them, "name"), words)};
    run.hp = full;
    run.result = reply;
    run.result.erase("log");

    // The field's swing and queued spawns must not carry over into the duel, where the rival is
    // the only enemy.
    game.fight().cancel_normal_action("arena");
    game.fight().spawn_queue().clear();
    CombatState &c = game.combat();
    run.back.hero_hp = c.hero_hp;
    // A pending clear beat is set aside and zeroed for the duel. Leaving the stored value empty
    // tells `finish` that there was none to give back.
    if (c.field_clear_beat > 0.0) {
        run.back.field_clear_beat = c.field_clear_beat;
        c.field_clear_beat = 0.0;
    }
    if (c.catalogue) {
        run.back.skill_count = c.catalogue->count;
        c.catalogue->count.clear();
    }
    run.back.skill_cd = c.skills_cooldown;
    // The duel opens with every skill half cooled, as the server's fight does.
    Dict opening;
    // A skill without a cooldown gets no entry. One with an effective cooldown of 8 seconds opens
    // at 4.
    for (const catalogue_skill_runtime::Row *row : catalogue_skill_runtime::equipped(game))
        if (row && row->cooldown_length() > 0.0)
            opening[row->id] =
                catalogue_skill_runtime::eff_cooldown(game, row->id, row->cooldown_length()) * 0.5;
    c.skills_cooldown = std::move(opening);

    c.enemies.clear();
    c.boss_telegraph = {};
    c.mode = FightMode::Arena;
    c.enter(EncounterPhase::Wave);
    c.hero_action = HeroAction::Idle;
    // The server's full health replaces the hero's own maximum for the duel, so that logged health
    // is measured on the right scale. `finish` puts the real stat back.
    c.hero_max_hp = c.hero_hp = full[0];
    run.back.focus = c.focus;
    c.focus = game.fight().mana_max();
    run.hero_x0 = c.hero_position.x;
    c.enemies.push_back(duel_make_rival(them, run.names[1], full[1], run.hero_x0 + GAP));
    // The clock starts below zero: 0.9 + 3 × 0.7 + 0.5 gives -3.5. Log time 0 therefore falls
    // right after the walk-in and the count.
    run.t = -LEAD_IN;
    run.beat = END_BEAT;
    // Copied because `run` is moved into the record before the event goes out, and listeners
    // should find the duel in place.
    const std::string rival_name = run.names[1];
    c.arena = std::move(run);
    game.emit_combat(ArenaStartEvent{rival_name});
    return game.result(true, "");
}

const Enemy *rival(const GameState &game) {
    const CombatState &c = game.combat();
    if (!c.arena)
        return nullptr;
    for (const Enemy &e : c.enemies)
        if (e.uid == RIVAL_UID)
            return &e;
    return nullptr;
}

void tick(GameState &game, double dt) {
    CombatState &c = game.combat();
    if (!c.arena || c.arena->done)
        return;
    // A step of 0.2 seconds advances the duel by 0.05, and one that is not finite by nothing.
    dt = std::isfinite(dt) ? std::clamp(dt, 0.0, MAX_STEP) : 0.0;
    const int64_t generation = game.fight().combat_generation();
    ArenaDuelRun &run = *c.arena;
    run.t += dt;
    duel_walk_in(c, run);
    c.elapsed += dt;
    if (c.normal_action) {
        c.normal_action->age = std::min(c.normal_action->age + dt, c.normal_action->duration);
        if (c.normal_action->age >= c.normal_action->duration)
            c.normal_action.reset();
    }
    // Cooldowns stand still through the walk-in and the count, so the half-cooled opening is
    // intact when the log begins.
    if (run.t > 0.0)
        for (auto &[id, left] : c.skills_cooldown)
            left = std::max(0.0, json::number_of(left).value_or(0.0) - dt);

    const size_t count = run.events.size();
    if (!duel_swinging(c)) {
        const size_t end = std::min(count, size_t(run.i) + DUEL_LOOK_AHEAD);
        for (size_t k = size_t(run.i); k < end; ++k) {
            const ArenaEvent &e = run.events[k];
            if (e.by != 'a' || e.kind != "basic")
                continue;
            // Contact falls 0.45 × 0.6 = 0.27 seconds into a swing, so the swing begins once the
            // hit is that close. With 0.25 seconds left it begins at age 0.02 and still meets the
            // log. Only the nearest basic hit is considered; the loop ends there.
            const double left = e.t - run.t;
            if (left <= SWING * CONTACT + DUEL_CLOCK_SLACK)
                duel_start_swing(game, run, std::max(0.0, SWING * CONTACT - left));
            break;
        }
        if (duel_gone(game, generation))
            return;
    }
    while (size_t(run.i) < count && run.events[size_t(run.i)].t <= run.t + DUEL_CLOCK_SLACK) {
        // The event is copied and the index moved on before it is applied. A listener may destroy
        // the run, and with it the event, and one that skips the duel must not apply this event
        // twice.
        const ArenaEvent e = run.events[size_t(run.i)];
        run.i += 1;
        duel_apply(game, run, e, true);
        if (duel_gone(game, generation))
            return;
    }
    if (duel_walking(run))
        c.hero_action = HeroAction::Move;
    else
        c.hero_action = duel_swinging(c) ? HeroAction::Attack : HeroAction::Idle;
    // The beat runs down only when no events are left, which keeps the last blow in view. `finish`
    // destroys the run, so nothing after it here may use `run`.
    if (size_t(run.i) >= count) {
        run.beat -= dt;
        if (run.beat <= DUEL_CLOCK_SLACK)
            finish(game);
    }
}

void skip(GameState &game) {
    CombatState &c = game.combat();
    if (!c.arena || c.arena->done)
        return;
    ArenaDuelRun &run = *c.arena;
    // Each remaining event is applied, not just the last, because an event may carry the health of
    // one side only.
    for (; size_t(run.i) < run.events.size(); ++run.i)
        duel_apply(game, run, run.events[size_t(run.i)], false);
    c.normal_action.reset();
    run.skipped = true;
    // A beat that is already shorter than `SKIP_BEAT` is kept, so skipping never lengthens the
    // duel.
    run.beat = std::min(run.beat, SKIP_BEAT);
}

void finish(GameState &game) {
    CombatState &c = game.combat();
    if (!c.arena || c.arena->done)
        return;
    // Set first, so that a call back into `finish` during the steps below stops at the guard. The
    // result is taken next, while the run still exists.
    c.arena->done = true;
    Dict result = result_of(game);
    game.fight().cancel_normal_action("arena_end");
    CombatState &now = game.combat();
    if (!now.arena)
        return;
    // Moved out here because `arena.reset()` destroys the run that holds it.
    const ArenaRestore back = std::move(now.arena->back);
    now.mode = FightMode::Field;
    now.start_fight();
    now.enter(EncounterPhase::Wave);
    now.terminal_started = false;
    now.terminal_elapsed = 0.0;
    now.boss_telegraph = {};
    now.enemies.clear();
    game.fight().spawn_queue().clear();
    now.wave = 0;
    now.field_resume_skip =
        std::max<int64_t>(0, json::whole(json::rec(game.state(), "field_cycle"), "kills"));
    now.arena.reset();
    if (now.catalogue)
        now.catalogue->count = back.skill_count;
    now.skills_cooldown = back.skill_cd;

    game.recalculate();
    // Until here the maximum is the server's figure. It must be the hero's own stat again before
    // the saved health is clamped to it.
    game.combat().hero_max_hp = game.fight().hero_health_stat();
    game.next_wave();
    // Health, focus and the clear beat go back after `next_wave`, so nothing it sets can overwrite
    // them. The hero returns with at least 1 health, and a stored clear beat with at least 0.05
    // seconds.
    CombatState &field = game.combat();
    field.hero_hp = std::clamp(back.hero_hp, 1.0, std::max(1.0, field.hero_max_hp));
    field.focus = std::clamp(back.focus, 0.0, game.fight().mana_max());
    if (back.field_clear_beat)
        field.field_clear_beat = std::max(0.05, *back.field_clear_beat);
    // Braced initialisers run in order, so `won` is read before the result is moved away.
    game.emit_combat(ArenaResultEvent{.success = json::flag(result, "won"), .result = std::move(result)});
}

Dict result_of(const GameState &game) {
    const CombatState &c = game.combat();
    if (!c.arena)
        return {};
    const ArenaDuelRun &run = *c.arena;
    Dict result = run.result;
    // These replace any fields of the same names in the reply, so `winner` is the value `start`
    // settled on.
    result["winner"] = run.winner;
    result["won"] = run.winner == "a";
    result["names"] = List{Value(run.names[0]), Value(run.names[1])};
    result["skipped"] = run.skipped;
    return result;
}

namespace {
// Seconds since the walk-in ended; negative before.
double duel_count_seconds(const ArenaDuelRun &run) {
    return run.t + LEAD_IN - WALK_IN;
}
} // namespace

std::string intro_text(const GameState &game) {
    const CombatState &c = game.combat();
    if (!c.arena || c.arena->skipped)
        return "";
    const double s = duel_count_seconds(*c.arena);
    if (s < 0.0 || c.arena->t >= 0.0)
        return "";
    // Each number holds for 0.7 seconds: 1.5 seconds after the walk-in the step is 2 and the text
    // "1", and at 2.3 the step is 3 and the word appears.
    const int64_t step = int64_t(std::floor(s / COUNT_STEP));
    if (step < 3)
        return std::to_string(3 - step);
    return std::string(FIGHT_WORD) + "!";
}

double intro_phase(const GameState &game) {
    const CombatState &c = game.combat();
    if (!c.arena)
        return 1.0;
    const double s = duel_count_seconds(*c.arena);
    if (s < 0.0)
        return 0.0;
    // Numbers and the closing word have different lengths. At 1.05 seconds "2" is at 0.35 / 0.7 =
    // 0.5, and at 2.35 the word is at 0.25 / 0.5 = 0.5. Later times are held at 1.
    const double p =
        s < 3.0 * COUNT_STEP ? std::fmod(s, COUNT_STEP) / COUNT_STEP : (s - 3.0 * COUNT_STEP) / FIGHT_BEAT;
    return std::clamp(p, 0.0, 1.0);
}

} // namespace arena_duel
