// Travel, waves and spawning: the hero's walk and camera, the wave sequence, the terminal start, the
// spawn queue with its pacing and placement, the enemy record, the target rule and the damage ledger.

#include "base/format.h"
#include "combat/actor_footprint.h"
#include "combat/boss_knockback.h"
#include "combat/combat_events.h"
#include "combat/element_affinity.h"
#include "combat/game_fight.h"
#include "combat/hero_pace.h"
#include "combat/leader_actors.h"
#include "combat/spawn_template.h"
#include "combat/step_timers.h"
#include "combat/strike_hooks.h"
#include "combat/supplemental_skill_runtime.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves the hero from one encounter to the next and fills each with enemies. _start_travel sets a
// target, _travel_tick walks to it, and arrival calls next_wave, which queues the wave's foes or,
// once the waves are used up, brings the field chest or the terminal. _spawn_tick then feeds the
// queue through spawn_enemy into the shared enemy list, as room and pacing allow. The stage's
// fixed numbers are read once into a spawn template, which is rebuilt when the stage or the
// content changes.
constexpr double HERO_START_X = 90.0;
// Also the least displacement that _spawn_tick passes on to the waiting queue, so rounding noise
// does not shift it.
constexpr double ARRIVAL_SLACK = 0.001;
// Applies when the stage gives no limit of its own.
constexpr double DEFAULT_VISIBLE_LIMIT = 4.0;
// Taken off the first-enemy gap when _spawn_tick works out how much room is left ahead.
constexpr double HERO_MELEE_REACH = 29.0;

// Lane offsets of a pack, from the encounter flow or the game's default stagger.
std::vector<double> depth_rows(const Dict &flow, std::vector<double> fallback) {
    // Entries that are not finite numbers are dropped. The result is empty only if the fallback
    // is, and row_at relies on at least one row.
    std::vector<double> rows;
    for (const Value &v : json::list(flow, "pack_depth_rows"))
        if (auto n = json::number_of(v); n && std::isfinite(*n))
            rows.push_back(*n);
    return rows.empty() ? fallback : rows;
}

// The fights whose foes wait in the queue while no room is left ahead of the hero; the field walks
// on instead.
bool travel_waves_spawn_waits_for_room(FightMode mode) {
    // With no default case, a compiler can point out a mode that is added later and not sorted
    // here.
    switch (mode) {
    case FightMode::Boss:
    case FightMode::Trial:
    case FightMode::Dungeon:
    case FightMode::Advance:
    case FightMode::Arena:
    case FightMode::CompanionDuel:
    case FightMode::Adventure:
        return true;
    case FightMode::Field:
        return false;
    }
    return false;
}

// Wraps in both directions: with seven rows, index 9 gives row 2 and index -1 gives row 6. An
// empty list would divide by zero.
double row_at(const std::vector<double> &rows, int64_t index) {
    const int64_t n = int64_t(rows.size());
    return rows[size_t(((index % n) + n) % n)];
}

// The pointer leads into the table itself and lasts as long as that entry does. A missing id and
// an entry that is not an object both give null.
const Dict *record_in(const Dict &table, std::string_view id) {
    const Value *v = table.if_contains(id);
    return v && v->is_object() ? &v->get_object() : nullptr;
}

// One lasting empty record lets callers bind a reference when a lookup finds nothing; every field
// then reads as its default.
const Dict &empty_record() {
    static const Dict empty;
    return empty;
}

} // namespace

// Reused while both the content and the stage number match. The reference belongs to the template
// being kept, so do not hold it across a change of stage.
const SpawnTemplate &GameFight::_spawn_template() {
    if (const SpawnTemplate *held = stage_spawns();
        held && held->data == game_->data() && held->stage == combat().stage)
        return *held;
    auto made = std::make_shared<SpawnTemplate>();
    made->data = game_->data();
    made->stage = combat().stage;
    {
        const StageRecord held = combat_stage();
        const Dict &stage = *held;
        const Dict &base = json::rec(stage, "base_enemy_stats");
        made->base_health = json::num(base, "health", 1.0);
        made->base_attack = json::num(base, "attack", 0.0);
        made->base_defense = json::num(base, "defense", 0.0);
        made->wave_health = json::num(stage, "wave_health_multiplier", 1.0);
        const Dict &curve = json::rec(stage, "catalogue_curve");
        // A non-empty curve makes spawn_enemy replace boss health and all attack values in field
        // and boss fights.
        made->curve = !curve.empty();
        made->curve_boss_hp = json::num(curve, "boss_hp", 0.0);
        made->curve_boss_atk = json::num(curve, "boss_atk", 0.0);
        // This one enemy's defense, interval and resistances are lent to every regular wave enemy
        // in spawn_enemy.
        const Dict *canon_ptr = game_->data() ? record_in(game_->data()->enemies, "enemy_01") : nullptr;
        const Dict &canon = canon_ptr ? *canon_ptr : empty_record();
        made->canon_defense_multiplier = json::num(canon, "defense_multiplier", 1.0);
        made->canon_interval = json::num(canon, "normal_attack_interval_seconds",
                                         json::num(canon, "attack_interval_seconds", 2.0));
        made->canon_resistances = json::rec(canon, "resistances");
        const double limit = json::num(stage, "max_simultaneous_enemies", DEFAULT_VISIBLE_LIMIT);
        // Bounded before the cast, because converting a double that int64_t cannot hold is
        // undefined; NaN would pass through the clamp, so it is sorted out first.
        made->visible_limit = std::isfinite(limit) ? int64_t(std::clamp(limit, 0.0, 1e6)) : 4;
        const std::string boss_id = json::text(json::rec(stage, "terminal"), "boss_id");
        // The terminal counts as a boss when its id has an entry in the boss table. The tick reads
        // this to decide whether a time limit applies.
        made->boss_terminal = game_->data() && !boss_id.empty() && game_->data()->bosses.contains(boss_id);
        if (const Dict *boss = made->boss_terminal ? record_in(game_->data()->bosses, boss_id) : nullptr) {
            const double own = json::num(*boss, "time_limit_seconds", 0.0);
            // Zero records that the boss brings no usable limit of its own.
            made->boss_time_limit = std::isfinite(own) && own > 0.0 ? own : 0.0;
        }
    }
    if (game_->data()) {
        made->art = actor_footprint::tables(*game_->data());
        made->elements = element_affinity::elements(*game_->data());
        const StageRecord held = combat_stage();
        made->region_element =
            element_affinity::region_element(*game_->data(), json::text(*held, "region_id"));
    }
    // made is moved from here, so the answer is read back from where it is now kept.
    keep_stage_spawns(std::move(made));
    return *stage_spawns();
}

// The stage number is bounded before it is narrowed to int. Callers keep the returned record in a
// local, because the references they take lead into it.
StageRecord GameFight::combat_stage() const {
    if (!game_->data())
        return StageRecord();
    return game_->data()->stage(int(std::clamp<int64_t>(combat().stage, 0, 100'000'000)));
}

// The hero is never moved left: a target behind him keeps his x, while y snaps back to the lane.
void GameFight::move_hero_right(double target_x) {
    Point &position = combat().hero_position;
    const double x = std::max(position.x, target_x);
    position = {x, GameState::LANE_Y};
    // When the knockback answers that it follows the move, route and camera are left as they are.
    if (boss_knockback::follow(*game_, x))
        return;
    // Measured from the starting point and not below zero: x 150 gives a route of 60, x 60 gives
    // 0.
    const double route = std::max(0.0, x - HERO_START_X);
    combat().route_distance = route;
    combat().camera_offset = {route, 0.0};
}

// The wave-clear event must go out before the phase changes, as it depends on still being in a
// wave; a walk begun from any other phase sends none.
void GameFight::_start_travel(double distance) {
    if (combat().encounter_phase() == EncounterPhase::Wave && combat().wave > 0)
        game_->emit_combat(combat_events::wave_clear(combat().stage, combat().wave, combat().mode));
    cancel_normal_action("travel");
    const double x = combat().hero_position.x;
    combat().enter(EncounterPhase::Travel);
    combat().travel_start = x;
    // A distance that is not finite becomes 0, so the hero has arrived at the next travel step
    // instead of chasing an unreachable target.
    combat().travel_target = x + (std::isfinite(distance) ? distance : 0.0);
    combat().travel_progress = 0.0;
    combat().hero_action = HeroAction::Move;
}

void GameFight::_travel_tick(double dt) {
    combat().hero_action = HeroAction::Move;
    const double target = combat().travel_target;
    const double start = combat().travel_start;
    const double speed = GameState::HERO_WALK_SPEED * supplemental_skill_runtime::move_multiplier(*game_);
    // Capped at the target, so a long step or a high speed factor cannot overshoot the meeting
    // point.
    move_hero_right(std::min(target, combat().hero_position.x + speed * dt));
    const double x = combat().hero_position.x;
    // The divisor is at least 1 so that a walk of no length does not divide by zero. From 90 to
    // 290, standing at 140 is 0.25.
    combat().travel_progress = std::clamp((x - start) / std::max(1.0, target - start), 0.0, 1.0);
    // Progress is set to exactly 1 because the slack may leave it a hair short. next_wave then
    // ends the Travel phase.
    if (target - x <= ARRIVAL_SLACK) {
        combat().travel_progress = 1.0;
        game_->next_wave();
    }
}

// Does nothing once the terminal has started, so a late call cannot queue another wave into that
// fight.
void GameFight::next_wave() {
    if (combat().terminal_started)
        return;
    combat().enter(EncounterPhase::Wave);
    // Enemy positions are counted from where the hero stopped, not from where he stands when each
    // one enters.
    combat().wave_anchor = combat().hero_position.x;
    const StageRecord held = combat_stage();
    const Dict &stage = *held;
    const List &waves = json::list(stage, "waves");
    const int64_t wave = std::max<int64_t>(0, combat().wave);
    // No waves left, or none at all: the field gets its chest, every other mode its terminal.
    if (wave >= int64_t(waves.size())) {
        if (combat().mode == FightMode::Field)
            _spawn_field_chest();
        else
            start_terminal(json::rec(stage, "terminal"));
        return;
    }
    const Value &current = waves[size_t(wave)];
    // From here on wave is one more than the index just read, which makes it the number of waves
    // begun.
    combat().wave = wave + 1;

    const double health = hero_health_stat();
    // Each wave restores 6 percent of full health, up to the maximum: with 1000, 800 becomes 860
    // and 970 becomes 1000.
    combat().hero_hp = std::min(health, combat().hero_hp + 0.06 * health);

    const bool field = combat().mode == FightMode::Field;
    const Dict &row = current.is_object() ? current.get_object() : empty_record();
    for (const Value &s : json::list(row, "spawns")) {
        if (!s.is_object())
            continue;
        const Dict &spawn = s.get_object();
        const std::string id = json::text(spawn, "enemy_id");
        // Bounds the loop against a negative or absurd count in the stage record.
        const int64_t count = std::clamp<int64_t>(json::whole(spawn, "count"), 0, 100'000);
        for (int64_t i = 0; i < count; ++i) {
            // Enemies already slain in this field cycle are not brought back.
            if (field && combat().field_resume_skip > 0) {
                // The skip runs across groups and is kept in the fight, so what is left over
                // carries into the next wave. With 3 to skip and groups of 2 and 4, the first
                // group is dropped whole and 3 of the second are queued.
                combat().field_resume_skip -= 1;
                continue;
            }
            SpawnEntry entry;
            entry.id = id;
            // Must be asked before the entry is pushed, since it measures from the last one in the
            // queue.
            entry.world_x = group_world_x(id);
            // The place in the queue later picks the lane row.
            entry.slot = int64_t(spawn_queue().size());
            spawn_queue().push_back(std::move(entry));
        }
    }
    // Follows the queueing, so the mark lands on the last enemy that was really queued, not on one
    // that was skipped.
    if (json::flag(row, "elite_last_enemy") && !spawn_queue().empty())
        spawn_queue().back().elite = true;
    // The first enemy of a wave does not wait for the spawn interval.
    combat().spawn_timer = 0.0;
}

// Runs once per fight, guarded by terminal_started. The ledger, clock, kill count and boss pattern
// start afresh before anything is spawned.
void GameFight::start_terminal(const Dict &terminal) {
    if (combat().terminal_started)
        return;
    combat().terminal_started = true;
    combat().damage_ledger = Dict{};
    combat().terminal_elapsed = 0.0;
    combat().terminal_kills = 0;
    // Entered before the spawn below, because spawn_enemy reads the phase to choose the terminal's
    // multipliers, name and kind.
    combat().enter(EncounterPhase::Terminal);
    combat().boss_pattern_index = 0;
    combat().boss_telegraph = {};

    const std::string boss_id = json::text(terminal, "boss_id");
    const Dict *boss =
        game_->data() && !boss_id.empty() ? record_in(game_->data()->bosses, boss_id) : nullptr;
    // Six seconds also cover a terminal that has no boss record.
    combat().boss_next_pattern = boss ? json::num(*boss, "initial_pattern_delay_seconds", 6.0) : 6.0;

    const std::string kind = json::text(terminal, "kind");
    // A boss id goes before the plain enemy id.
    const std::string guardian = boss_id.empty() ? json::text(terminal, "enemy_id") : boss_id;
    const size_t before = combat().enemies.size();
    game_->spawn_enemy(guardian, kind == "leader");
    // Marked after the spawn, which clears the flag, and only if the list grew; otherwise an enemy
    // already there would be taken for the guardian.
    if (combat().enemies.size() > before)
        combat().enemies.back().stage_guardian = true;

    game_->emit_combat(combat_events::terminal_enter(combat().stage, json::text(terminal, "id"), kind,
                                                     json::text(terminal, "name_en"), boss_id));
}

// Builds an enemy that never joins the fight, with just the art ids, role and boss flag, so that
// spacing can be measured before the real one exists. An id found in both tables counts as a boss.
Enemy GameFight::_footprint_probe(std::string_view id) const {
    const Dict *boss = game_->data() ? record_in(game_->data()->bosses, id) : nullptr;
    const Dict *enemy = game_->data() ? record_in(game_->data()->enemies, id) : nullptr;
    const Dict &def = boss ? *boss : enemy ? *enemy : empty_record();
    Enemy probe;
    probe.visual_id = json::text(def, "visual_id", id);
    probe.fallback_enemy_id = json::text(def, "fallback_enemy_id");
    probe.role = boss ? EnemyKind::Boss : enemy_kind_from(json::text(def, "role", "normal"));
    probe.boss = boss != nullptr;
    return probe;
}

// The first in the queue stands at the wave anchor plus the gap, each further one behind the last
// by the spacing of the two bodies. With anchor 500, gap 120 and a spacing of 40, that gives 620,
// then 660.
double GameFight::group_world_x(std::string_view id) {
    const double gap = json::num(game_->_encounter_flow, "first_enemy_gap", 0.0);
    if (spawn_queue().empty())
        return combat().wave_anchor + gap;
    const SpawnEntry &last = spawn_queue().back();
    const auto &art = _spawn_template().art;
    return last.world_x +
           actor_footprint::spacing(*art, _footprint_probe(last.id), _footprint_probe(id),
                                    json::num(game_->_encounter_flow, "group_member_spacing", 0.0));
}

// Puts the enemy behind every living one and at least the gap ahead of the hero. With the hero at
// 400, the anchor at 380 and a gap of 100, x starts at 500; a living foe at 520 with a spacing of
// 40 pushes it to 560.
void GameFight::place_ahead(Enemy &enemy) {
    const auto &art = _spawn_template().art;
    const double least = json::num(game_->_encounter_flow, "group_member_spacing", 0.0);
    double x = std::max(combat().wave_anchor, combat().hero_position.x) +
               json::num(game_->_encounter_flow, "first_enemy_gap", 0.0);
    int64_t rank = 0;
    const std::string &uid = enemy.uid;
    for (const Enemy &other : combat().enemies) {
        // The enemy may already be in the list, and must not be pushed back by its own body.
        if (!other.alive() || (!uid.empty() && other.uid == uid))
            continue;
        x = std::max(x, other.position.x + actor_footprint::spacing(*art, other, enemy, least));
        if (!other.boss)
            ++rank;
    }
    const std::vector<double> rows = depth_rows(game_->_encounter_flow, {0.0});
    // Bosses and the first regular enemy keep to the lane itself; the others take a row by how
    // many living non-boss enemies there are.
    const double y = enemy.boss || rank == 0 ? GameState::LANE_Y : GameState::LANE_Y + row_at(rows, rank);
    enemy.position = {x, y};
}

// The stage's leader actor comes first, then the definition's own art, and last the id itself.
std::string GameFight::_terminal_actor(const Dict &definition, std::string_view id) const {
    std::string actor =
        game_->data() ? leader_actors::actor(*game_->data(), json::rec(*combat_stage(), "terminal")) : "";
    if (!actor.empty())
        return actor;
    return json::text(definition, "visual_id", id);
}

// Builds the whole record before it joins the list. An id found in neither table still spawns,
// from defaults. A negative reserved_world_x means that no place was reserved, and place_ahead
// chooses one.
void GameFight::spawn_enemy(std::string_view id, bool elite, double reserved_world_x) {
    const StageRecord held = combat_stage();
    const Dict &terminal_row = json::rec(*held, "terminal");
    const bool terminal = combat().encounter_phase() == EncounterPhase::Terminal;
    const Dict *boss_def = game_->data() ? record_in(game_->data()->bosses, id) : nullptr;
    const Dict *enemy_def = game_->data() ? record_in(game_->data()->enemies, id) : nullptr;
    const bool boss = boss_def != nullptr;
    const Dict &def = boss ? *boss_def : enemy_def ? *enemy_def : empty_record();
    const FightMode mode = combat().mode;
    const Dict &flow = game_->_encounter_flow;
    const SpawnTemplate &shared = _spawn_template();

    const double base_health = shared.base_health;
    const double base_attack = shared.base_attack;
    const double base_defense = shared.base_defense;
    const double wave_health = shared.wave_health;
    // A terminal takes its health factor from the stage's terminal row and ignores the wave
    // factor; the others use their own factor times the wave's.
    double health = base_health * (terminal ? json::num(terminal_row, "health_multiplier", 1.0)
                                            : json::num(def, "health_multiplier", 1.0) * wave_health);
    double attack = base_attack * json::num(def, "attack_multiplier", 1.0) *
                    (terminal && !boss ? json::num(terminal_row, "attack_multiplier", 1.0) : 1.0);
    double defense = base_defense * json::num(def, "defense_multiplier", 1.0);
    // With a base health of 100, a wave factor of 1.5 and an own factor of 3, a regular enemy has
    // 150, not 450.
    const bool regular = !terminal && !boss;
    if (regular) {
        // Regular wave enemies differ only in look: their own multipliers do not count.
        health = base_health * wave_health;
        attack = base_attack;
    }
    // The elite bonus is for bosses met outside the terminal; a terminal is scaled by its row
    // instead.
    if (boss && elite && !terminal) {
        health *= 2.0;
        attack *= 1.2;
    }
    // The curve overrides the numbers worked out above, so it has to come after them. Regular
    // enemies take just their attack from it and keep the health they have.
    if (shared.curve && (mode == FightMode::Field || mode == FightMode::Boss)) {
        const double boss_atk = shared.curve_boss_atk;
        if (terminal || boss) {
            health = shared.curve_boss_hp * (elite && !terminal ? 2.0 : 1.0);
            attack = GameState::BOSS_ATK_START_MULTIPLIER * boss_atk;
        } else {
            attack = GameState::FIELD_HIT_SHARE * GameState::BOSS_ATK_START_MULTIPLIER * boss_atk;
        }
    }

    const int64_t enemy_uid = next_enemy_uid();
    const double x = reserved_world_x >= 0.0 ? reserved_world_x
                                             : combat().wave_anchor + json::num(flow, "first_enemy_gap", 0.0);
    const std::string role = json::text(def, "role", "normal");
    const std::string frontage_role = boss ? std::string("boss") : role;
    const Dict &by_role = json::rec(flow, "contact_frontage_world");
    const double normal_frontage = json::num(by_role, "normal", 0.0);
    const Dict &by_id = json::rec(flow, "contact_frontage_by_enemy_id");
    // The most specific entry wins: first the id, then the role, then the normal width.
    double frontage = by_id.contains(id) ? json::num(by_id, id, normal_frontage)
                                         : json::num(by_role, frontage_role, normal_frontage);
    const int64_t stage_number = combat().stage;
    const TerminalKind terminal_kind =
        terminal ? terminal_kind_from(json::text(terminal_row, "kind")) : TerminalKind::None;

    Enemy e;
    e.uid = fill("e%d", {enemy_uid});
    e.id = std::string(id);
    e.name = terminal ? json::text(terminal_row, "name_en") : json::text(def, "name_en", id);
    e.type = boss ? EnemyKind::Boss : enemy_kind_from(role);
    e.boss = boss;
    e.elite = elite;
    e.stage_guardian = false;
    e.terminal = terminal;
    e.terminal_kind = terminal_kind;
    e.region_boss = terminal && terminal_kind == TerminalKind::RegionBoss;
    e.visual_id = terminal && !boss ? _terminal_actor(def, id) : json::text(def, "visual_id", id);
    e.fallback_enemy_id = json::text(def, "fallback_enemy_id");
    e.guard_time = 0.0;
    e.guard_reduction = 0.0;
    e.enrage_time = 0.0;
    e.enrage_bonus = 0.0;
    e.hp = health;
    e.max_hp = health;
    e.attack = attack;
    e.defense = defense;
    e.evasion = stage_evasion(stage_number, boss, elite);
    e.accuracy = stage_accuracy(stage_number, boss);
    e.stage_miss = true;
    e.position = {x, GameState::LANE_Y};
    e.movement_policy = "stationary_world";
    e.contact_frontage = frontage;
    e.action = EnemyAction::Idle;
    // The random part spreads out first strikes so that a group does not hit as one: a draw of 0.5
    // gives 1.2.
    e.attack_timer = 1.0 + 0.4 * game_->rng().randf();
    e.interval =
        json::num(def, "normal_attack_interval_seconds", json::num(def, "attack_interval_seconds", 2.5));
    e.channel = 0.0;
    e.stagger = 0.0;
    e.slow = 0.0;
    e.slow_time = 0.0;
    e.channel_seconds = json::num(def, "channel_seconds", 1.2);
    // A definition without its own debuff record gets the poison below; regular enemies lose
    // either one further down.
    if (const Value *debuff = def.if_contains("channel_debuff"); debuff && debuff->is_object())
        e.channel_debuff = enemy_debuff_from(debuff->get_object());
    else
        e.channel_debuff = EnemyDebuff{"poison", 0.12, 4.0, 0};
    e.basic_hit_count = 0;
    e.basic_hit_debuff = enemy_debuff_from(json::rec(def, "basic_hit_debuff"));
    e.burn_time = 0.0;
    e.burn_stacks = 0;
    e.burn_dps = 0.0;
    e.poison_time = 0.0;
    e.poison_stacks = 0;
    e.poison_dps = 0.0;
    std::string element;
    if (game_->data()) {
        const std::string own = json::text(def, "affinity_element");
        // An enemy's own element counts only if it is among the known ones. Otherwise the field
        // and boss fights lend it the region's.
        if (std::find(shared.elements.begin(), shared.elements.end(), own) != shared.elements.end())
            element = own;
        else if (mode == FightMode::Field || mode == FightMode::Boss)
            element = shared.region_element;
    }
    e.affinity_element = element_from(element);
    e.resistances = json::rec(def, "resistances");

    // Has to follow the fields above, since it overwrites what was read from the definition.
    // Enemies of the chest phase keep their own values.
    if (regular && combat().encounter_phase() != EncounterPhase::Chest) {
        // Every regular enemy fights like the canonical one.
        e.combat_role = EnemyKind::Normal;
        e.defense = base_defense * shared.canon_defense_multiplier;
        e.interval = shared.canon_interval;
        e.contact_frontage = normal_frontage;
        e.channel_seconds = 0.0;
        e.channel_debuff.reset();
        e.basic_hit_debuff.reset();
        e.resistances = shared.canon_resistances;
    }
    // The scale is set before the art is measured, because the measuring is handed this enemy. The
    // largest of the three widths is rounded up, so the result is never below the configured
    // frontage: 31.2 becomes 32.
    if (terminal && !boss && mode != FightMode::Dungeon) {
        // A leader's contact frontage follows its art, so the hero stops where its body is.
        const double scale = json::num(terminal_row, "boss_scale", 1.0);
        e.display_scale = std::isfinite(scale) ? scale : 1.0;
        const auto &art = shared.art;
        e.contact_frontage = std::ceil(std::max(
            {e.contact_frontage, GameState::LEADER_FRONT_SHARE * actor_footprint::width_world(*art, e),
             GameState::LEADER_FRONT_REACH * actor_footprint::front_world(*art, e)}));
    }
    // Stamps the enemy with the stage, run and cycle it was spawned in, read from the saved state.
    if (mode == FightMode::Field) {
        const Dict &cycle = json::rec(game_->state(), "field_cycle");
        e.field_stage = stage_number;
        e.field_run = json::whole(cycle, "run");
        e.field_cycle = json::whole(cycle, "cycle");
    }
    // Left until now because the spacing is measured from the finished art ids, boss flag and
    // scale.
    if (reserved_world_x < 0.0)
        place_ahead(e);
    // The hooks see the complete enemy before it is in the list. They must not keep its address,
    // as the push below moves it.
    for (const EnemyTouch &step : shipped_strike_hooks().spawn_steps)
        step.run(*game_, e);
    combat().enemies.push_back(std::move(e));
}

// The timer falls even while the queue is empty or blocked, so time spent waiting counts towards
// the interval.
void GameFight::_spawn_tick(double dt) {
    combat().spawn_timer -= dt;
    if (spawn_queue().empty())
        return;
    const int64_t limit = _spawn_template().visible_limit;
    // A held entry no longer trusts the place it was given when queued, because the hero may have
    // moved on since.
    auto hold_all = [this] {
        for (SpawnEntry &entry : spawn_queue())
            entry.held = true;
    };
    const std::vector<Enemy> &enemies = combat().enemies;
    // Slain enemies count towards the limit until they are removed.
    if (int64_t(enemies.size()) >= limit) {
        hold_all();
        return;
    }
    if (step_timers::running(combat().spawn_timer))
        return;

    // Taken out of the queue first; if there is no room it goes back to the front, so the order is
    // kept.
    SpawnEntry entry = std::move(spawn_queue().front());
    spawn_queue().pop_front();
    const std::string id = entry.id;
    const double world_x = entry.world_x;
    double reserved = world_x;
    const double hero_x = combat().hero_position.x;
    const double gap = json::num(game_->_encounter_flow, "first_enemy_gap", 0.0);
    if (entry.held) {
        // An enemy that waited enters ahead of the hero, behind the living ones.
        const auto &art = _spawn_template().art;
        const Enemy probe = _footprint_probe(id);
        const double least = json::num(game_->_encounter_flow, "group_member_spacing", 0.0);
        reserved = std::max(reserved, hero_x + gap);
        for (const Enemy &other : enemies)
            if (other.alive())
                reserved = std::max(reserved,
                                    other.position.x + actor_footprint::spacing(*art, other, probe, least));
    }
    if (travel_waves_spawn_waits_for_room(combat().mode)) {
        const Enemy *nearest = nullptr;
        for (const Enemy &other : enemies)
            if (other.alive() &&
                (!nearest || std::abs(other.position.x - hero_x) < std::abs(nearest->position.x - hero_x)))
                nearest = &other;
        // How far beyond the nearest living foe a new one may enter. With a gap of 120 and a
        // normal frontage of 20 that is 71, so with a foe at 600, a place beyond 671 waits.
        const double fit =
            gap - json::num(json::rec(game_->_encounter_flow, "contact_frontage_world"), "normal", 0.0) -
            HERO_MELEE_REACH;
        // The spawn timer is not reset on this path, so the entry is tried again on the next step.
        if (nearest && reserved > nearest->position.x + fit) {
            // No room ahead: it waits until the fight has moved on.
            spawn_queue().push_front(std::move(entry));
            hold_all();
            return;
        }
    }
    if (reserved - world_x > ARRIVAL_SLACK) {
        // Those still waiting move by the same amount, which keeps the group's spacing: if this
        // one goes from 620 to 700, the rest gain 80.
        const double shift = reserved - world_x;
        for (SpawnEntry &waiting : spawn_queue())
            waiting.world_x += shift;
    }
    game_->spawn_enemy(id, entry.elite, reserved);
    std::vector<Enemy> &list = combat().enemies;
    // Staggering needs a limit of at least three; below that, and for bosses, the y given by
    // spawn_enemy stays. With the seven default rows, slot 9 takes the third, 7 off the lane.
    if (limit >= 3 && !list.empty() && !list.back().boss) {
        const std::vector<double> rows =
            depth_rows(game_->_encounter_flow, {0.0, -9.0, 7.0, -4.0, 11.0, -12.0, 3.0});
        list.back().position.y = GameState::LANE_Y + row_at(rows, entry.slot);
    }
    // The full interval starts only after an enemy has really entered.
    combat().spawn_timer = json::num(game_->_encounter_flow, "spawn_interval_seconds", 0.0);
}

// Picks the nearest living enemy in a straight line; on a tie the one earlier in the list stays.
// Each call also rewrites target_uid, empty when nobody is left. The pointer leads into the enemy
// list, so a spawn or removal can invalidate it.
Enemy *GameFight::target() {
    const double hx = combat().hero_position.x;
    const double hy = combat().hero_position.y;
    Enemy *best = nullptr;
    double best_distance = 0.0;
    for (Enemy &e : combat().enemies) {
        if (!e.alive())
            continue;
        const double distance = std::hypot(e.position.x - hx, e.position.y - hy);
        if (!best || distance < best_distance) {
            best = &e;
            best_distance = distance;
        }
    }
    combat().target_uid = best ? best->uid : std::string();
    return best;
}

// Adds up damage by source, for bosses and for enemies flagged for it. The negated comparison also
// turns away NaN, which would spoil the sum for good.
void GameFight::ledger(std::string_view source, double amount, const Enemy &enemy) {
    if (!(amount > 0.0) || !(enemy.boss || enemy.ledger.value_or(false)))
        return;
    Dict &book = combat().damage_ledger;
    book[source] = json::num(book, source, 0.0) + amount;
}

Dict GameFight::take_damage_ledger() {
    Dict book = std::move(combat().damage_ledger);
    // Set explicitly, since a moved-from table is not promised to be empty; a second call would
    // otherwise risk handing out old entries.
    combat().damage_ledger = Dict{};
    return book;
}

double GameFight::hero_pace_bonus() {
    if (!game_->data())
        return 0.0;
    return hero_pace::rules(*game_->data()).attack_speed_bonus;
}
