/*
 * Throws the hero back after a boss's attack and brings the hero forward again through the phases
 * flight, land, run and hold. `after_pattern` decides whether a hit knocks back and `start`
 * records the path; `tick` then moves hero and camera until the hero is back at the place of the
 * hit, or goes to hold when an enemy stands in the way. In hold `tick` no longer moves the hero,
 * and `follow` keeps the camera in step until the return point is reached. The state is the combat
 * record's `knockback`, and while it is present no other hit can start one.
 */
#include "combat/boss_knockback.h"
#include "combat/game_fight.h"

#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_events.h"
#include "combat/step_timers.h"
#include "combat/supplemental_skill_runtime.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/content_documents.h"
#include "game/game_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// The order of preference for a boss whose pattern the rules do not name.
constexpr std::array<std::string_view, 5> KIND_ORDER{"strike", "volley", "scorch", "poison", "drain"};
constexpr double SLACK = 0.001;

// Sets the hero at x and lets the camera follow once the hero falls behind its room.
void place(GameState &game, double x) {
    CombatState &c = game.combat();
    c.hero_position.x = x;
    if (c.knockback)
        c.knockback->at = x;
    const double room = boss_knockback::rules(game).camera_room;
    // Limited by the camera at the moment of the hit, not the current one, so it comes forward
    // again as the hero runs back. If HERO_SCREEN_X were 100, the room 60 and that camera 500, a
    // hero at 560 would leave it at 500 and one at 520 would pull it to 480.
    const double camera_x = c.knockback ? c.knockback->camera_x : c.camera_offset.x;
    c.camera_offset = {std::max(0.0, std::min(camera_x, x - boss_knockback::HERO_SCREEN_X + room)), 0.0};
}

} // namespace

namespace boss_knockback {

// Hands back a Rules object even when the document cannot be read; problems show only in `errors`.
// The type is erased here, and `resolve_rules` and `rules` cast it back.
std::shared_ptr<const void> load_rules(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Rules>();
    const content_cache::Document read = content_error::read(files, RULES_PATH, errors);
    if (!read.ok())
        return made;
    const Dict &doc = read.doc;
    // None of them may be negative: a negative time or room would run the knockback backwards.
    const std::pair<std::string_view, double *> numbers[] = {
        {"distance_world_units", &made->distance},
        {"first_knockback_after_seconds", &made->first_after},
        {"cooldown_seconds", &made->cooldown},
        {"dodge_scale", &made->dodge_scale},
        {"camera_room_world_units", &made->camera_room},
        {"flight_seconds", &made->flight},
        {"landing_seconds", &made->landing},
    };
    for (const auto &[key, out] : numbers)
        if (content_error::finite(doc, key, *out, RULES_PATH, "", errors) && *out < 0.0)
            errors.push_back(content_error::line(RULES_PATH, key, "must not be negative"));
    // Optional: without the key the member stays empty and `start` uses the normal distance, while
    // a written 0 is kept as 0.
    double epic = 0.0;
    if (doc.contains("epic_distance_world_units") &&
        content_error::finite(doc, "epic_distance_world_units", epic, RULES_PATH, "", errors)) {
        if (epic < 0.0)
            errors.push_back(
                content_error::line(RULES_PATH, "epic_distance_world_units", "must not be negative"));
        made->epic_distance = epic;
    }
    if (const Value *patterns = doc.if_contains("patterns")) {
        if (!patterns->is_object())
            errors.push_back(content_error::line(RULES_PATH, "patterns", "not a record"));
        else
            for (const auto &kv : patterns->get_object()) {
                if (kv.value().is_string())
                    made->patterns.emplace(std::string(kv.key()), std::string(kv.value().get_string()));
                else
                    errors.push_back(
                        content_error::line(RULES_PATH, "patterns." + std::string(kv.key()), "not a text"));
            }
    }
    return made;
}

// Each boss named must be a boss of the table, and its pattern one of that boss's own.
void resolve_rules(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    for (const auto &[boss_id, pattern_id] : static_cast<const Rules *>(loaded)->patterns) {
        const std::string field = "patterns." + boss_id;
        const Value *row = db.bosses.if_contains(boss_id);
        if (!row || !row->is_object()) {
            errors.push_back(content_error::line(RULES_PATH, field, "names no boss"));
            continue;
        }
        bool found = false;
        for (const Value &p : json::list(row->get_object(), "patterns"))
            if (const Dict *pattern = p.if_object(); pattern && json::text(*pattern, "id") == pattern_id)
                found = true;
        if (!found)
            errors.push_back(content_error::line(RULES_PATH, field, "names no pattern of the boss"));
    }
}

// One shared default object stands in when there is no content or no document, so callers need not
// test for null.
const Rules &rules(const GameState &game) {
    static const Rules off;
    const void *loaded = game.data() ? game.data()->document(CONTENT) : nullptr;
    return loaded ? *static_cast<const Rules *>(loaded) : off;
}

std::string pattern_for(const GameState &game, std::string_view boss_id) {
    const Rules &r = rules(game);
    if (auto named = r.patterns.find(boss_id); named != r.patterns.end())
        return named->second;
    const Value *row = game.data() ? game.data()->bosses.if_contains(boss_id) : nullptr;
    if (!row || !row->is_object())
        return "";
    const List &patterns = json::list(row->get_object(), "patterns");
    // The kind is the outer loop, so it outranks the boss's own order: a boss listing poison
    // before volley gives the volley.
    for (std::string_view kind : KIND_ORDER)
        for (const Value &p : patterns)
            if (const Dict *pattern = p.if_object();
                pattern && json::text(json::rec(*pattern, "effect"), "kind") == kind)
                return json::text(*pattern, "id");
    return "";
}

bool active(const GameState &game) {
    return game.combat().knockback.has_value();
}

// In hold the knockback is still active but the hero is free to move and fight outside `tick`.
bool owns_hero(const GameState &game) {
    return game.combat().knockback && game.combat().knockback->phase != "hold";
}

// Both waits must be over: with a cooldown ending at 5 and a first knockback after 8, a fight at 6
// is not ready.
bool ready(const GameState &game) {
    const CombatState &c = game.combat();
    return !c.knockback && step_timers::reached(c.elapsed, c.knockback_ready_at) &&
           step_timers::reached(c.elapsed, rules(game).first_after);
}

void after_pattern(GameState &game, const Enemy &boss, const Dict &pattern, double hp_before) {
    const Rules &r = rules(game);
    if (!(r.distance > 0.0) ||
        json::text(pattern, "id") != pattern_for(game, boss.boss_id.value_or(boss.id)) || !ready(game))
        return;
    CombatState &c = game.combat();
    // `hp_before` must be health plus shield, as the sum here is. From 120, a hero with 100 health
    // and 20 shield lost nothing and is not thrown; damage taken by the shield alone still counts.
    if (c.hero_hp + c.shield >= hp_before - 0.0001)
        return;
    const double accuracy = boss.accuracy > 0.0 ? boss.accuracy : GameFight::stage_accuracy(c.stage, true);
    // A dodge chance of 0.4 with a scale of 0.5 gives 0.2.
    const double chance = std::clamp(
        GameState::dodge_chance(accuracy, game.fight().fight_stats().dodge) * r.dodge_scale, 0.0, 1.0);
    // The roll is drawn only when there is a chance to resist.
    bool resisted = chance > 0.0 && game.rng().randf() < chance;
    // Asked only after a failed roll; the event then still carries the rolled chance.
    if (!resisted && catalogue_skill_runtime::evading(game))
        resisted = true;
    if (resisted) {
        // A resisted knockback costs the full cooldown, just as a finished one does.
        c.knockback_ready_at = c.elapsed + r.cooldown;
        c.knockback_dodges += 1;
        game.emit_combat(combat_events::knockback_dodge(c.hero_position, boss.uid, chance));
        return;
    }
    start(game, &boss);
}

void start(GameState &game, const Enemy *boss) {
    const Rules &r = rules(game);
    const std::string boss_uid = boss ? boss->uid : std::string();
    game.fight().cancel_normal_action("knockback");
    CombatState &c = game.combat();
    double distance = r.distance;
    if (c.mode == FightMode::Dungeon) {
        const DungeonKind kind = c.dungeon.kind;
        // The minimum means the epic distance can shorten the throw but not lengthen it.
        if (kind == DungeonKind::ScoreBoss || kind == DungeonKind::WorldBoss)
            distance = std::min(distance, r.epic_distance.value_or(r.distance));
    }
    const double from = c.hero_position.x;
    const double floor = HERO_SCREEN_X - r.camera_room;
    // The outer minimum keeps a throw from moving the hero forward. With a floor of 40, a hero at
    // 30 and a distance of 100, the inner part gives 40 and the result stays 30.
    const double to = std::min(from, std::max(floor, from - distance));
    Knockback k;
    k.phase = "flight";
    k.from_x = from;
    k.to_x = to;
    k.return_x = from;
    k.camera_x = c.camera_offset.x;
    k.boss_uid = boss_uid;
    k.at = from;
    c.knockback = std::move(k);
    c.knockback_count += 1;
    c.hero_action = HeroAction::Hurt;
    game.emit_combat(combat_events::knockback(c.hero_position, from, to, boss_uid));
}

bool tick(GameState &game, double dt) {
    if (!owns_hero(game))
        return false;
    const Rules &r = rules(game);
    CombatState &c = game.combat();
    // The wait for the next attack goes on running while the hero cannot act.
    c.attack_timer = step_timers::run_down(c.attack_timer, dt);
    Knockback &k = *c.knockback;
    k.t += dt;
    if (k.phase == "flight") {
        const double share = std::clamp(k.t / std::max(0.01, r.flight), 0.0, 1.0);
        // Fast at first, then slowing: at half the flight time 1 - 0.25 = 0.75 of the way is done.
        const double eased = 1.0 - (1.0 - share) * (1.0 - share);
        place(game, k.from_x + (k.to_x - k.from_x) * eased);
        c.hero_action = HeroAction::Hurt;
        if (share >= 1.0) {
            k.phase = "land";
            k.t = 0.0;
            game.emit_combat(combat_events::knockback_land(c.hero_position));
        }
        return true;
    }
    if (k.phase == "land") {
        c.hero_action = k.t < r.landing * 0.5 ? HeroAction::Hurt : HeroAction::Idle;
        if (k.t >= r.landing) {
            k.phase = "run";
            k.t = 0.0;
        }
        return true;
    }
    // The run back stops at the first living enemy ahead, or where the hero was hit.
    const double x = c.hero_position.x;
    const double reach = game.fight().hero_reach();
    double stop = k.return_x;
    bool blocked = false;
    for (const Enemy &e : c.enemies) {
        // The dead, and enemies whose far edge is already behind the hero, do not block the run.
        if (!e.alive() || e.position.x + e.contact_frontage < x)
            continue;
        // An enemy at 500 with a frontage of 20 and a reach of 80 stops the hero at 400. The
        // maximum keeps the stop from falling behind the hero, who never runs backwards here.
        const double engage = std::max(x, e.position.x - e.contact_frontage - reach);
        if (engage < stop) {
            stop = engage;
            blocked = true;
        }
    }
    const double speed = WALK_SPEED * supplemental_skill_runtime::move_multiplier(game);
    place(game, x < stop ? std::min(stop, x + speed * dt) : stop);
    c.hero_action = HeroAction::Move;
    if (std::abs(stop - c.hero_position.x) <= SLACK) {
        // Hold is only for a hero stopped short of the return point. `finish` destroys the record
        // `k` refers to, so nothing may use `k` after it.
        if (blocked && k.return_x - c.hero_position.x > SLACK)
            k.phase = "hold";
        else
            finish(game);
    }
    return true;
}

bool follow(GameState &game, double x) {
    CombatState &c = game.combat();
    if (!c.knockback)
        return false;
    Knockback &k = *c.knockback;
    // `finish` has already put the camera on the route distance, so false tells the caller that no
    // knockback camera applies.
    if (x >= k.return_x - SLACK) {
        finish(game);
        return false;
    }
    // A hero beyond the last recorded place was moved by something other than `place`, so the
    // throw is cut short.
    if ((k.phase == "flight" || k.phase == "land") && x > k.at + SLACK) {
        k.phase = "run";
        k.t = 0.0;
    }
    const double room = rules(game).camera_room;
    c.camera_offset = {std::max(0.0, std::min(k.camera_x, x - HERO_SCREEN_X + room)), 0.0};
    return true;
}

void finish(GameState &game) {
    CombatState &c = game.combat();
    c.knockback.reset();
    // Counted from the end of the knockback, not from the hit.
    c.knockback_ready_at = c.elapsed + rules(game).cooldown;
    c.camera_offset = {c.route_distance, 0.0};
    game.emit_combat(combat_events::knockback_end(c.hero_position));
}

// Empty without a knockback, the form `snapshot_hero_from` reads as none.
Dict view_state(const GameState &game) {
    Dict d;
    if (const auto &k = game.combat().knockback) {
        d["phase"] = k->phase;
        d["t"] = k->t;
    }
    return d;
}

} // namespace boss_knockback
