/*
 * Gathers the fight, the hero, the settings and the host's measurements into one value for the
 * battle view, and converts that value to a JSON record and back. `build` copies from the live
 * combat state and the content tables and takes over the host's scene; its enemy and telegraph
 * helpers settle derived values on copies, so the fight's own data stays as it was. Writing and
 * reading share the field tables, so a plain member added to a table travels both ways. Nested and
 * optional members are handled by hand in both directions, and those two sides must be changed
 * together.
 */
#include "combat/battle_snapshot.h"

#include "combat/record_fields.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <cmath>
#include <utility>

namespace {

// Null both for an id the table lacks and for a row that is not an object, so callers need one
// test. The pointer reaches into the table itself and is good only while that row stays in place.
const Dict *row_in(const Dict &table, std::string_view id) {
    const Value *v = table.if_contains(id);
    return v && v->is_object() ? &v->get_object() : nullptr;
}

using record_fields::field;

// The hero's look and bars, before its position.
constexpr RecordFields HERO_FIELDS{field("garb", &SnapshotHero::garb),
                                   field("gender", &SnapshotHero::gender),
                                   field("class_id", &SnapshotHero::class_id),
                                   field("evolution_id", &SnapshotHero::evolution_id),
                                   field("weapon_type", &SnapshotHero::weapon_type),
                                   field("collection_weapon_art", &SnapshotHero::collection_weapon_art),
                                   field("paperdoll_sword", &SnapshotHero::paperdoll_sword),
                                   field("worn_garb", &SnapshotHero::worn_garb),
                                   field("armor_type", &SnapshotHero::armor_type),
                                   field("hp", &SnapshotHero::hp),
                                   field("max_hp", &SnapshotHero::max_hp),
                                   field("max_mana", &SnapshotHero::max_mana),
                                   field("mana", &SnapshotHero::mana),
                                   field("action", &SnapshotHero::action)};
// A run of its own because the optional position is written between the two; merging them would
// shift the position key in the record.
constexpr RecordFields HERO_ACTION_FIELDS{field("shield", &SnapshotHero::shield),
                                          field("normal_action", &SnapshotHero::normal_action),
                                          field("mount", &SnapshotHero::mount)};

// The snapshot's plain members, in runs between the ones written or read their own way.
constexpr RecordFields STAGE_FIELDS{field("minion", &BattleSnapshot::minion),
                                    field("phase", &BattleSnapshot::phase),
                                    field("stage", &BattleSnapshot::stage),
                                    field("terminal_visual", &BattleSnapshot::terminal_visual),
                                    field("region_id", &BattleSnapshot::region_id),
                                    field("fallback_region_id", &BattleSnapshot::fallback_region_id),
                                    field("epic_boss", &BattleSnapshot::epic_boss)};
// The two settings for number display are not in this run: they come after the buff list and are
// written by hand.
constexpr RecordFields SETTING_FIELDS{field("boss_telegraph", &BattleSnapshot::boss_telegraph),
                                      field("low_effects", &BattleSnapshot::low_effects),
                                      field("screen_shake", &BattleSnapshot::screen_shake),
                                      field("vibration", &BattleSnapshot::vibration)};
constexpr RecordFields VIEWPORT_FIELDS{field("terminal_kind", &BattleSnapshot::terminal_kind),
                                       field("fill_viewport", &BattleSnapshot::fill_viewport),
                                       field("environment_only", &BattleSnapshot::environment_only)};
// Kept apart from the viewport run by the three rectangles, whose keys appear only when they are
// given.
constexpr RecordFields HUD_FIELDS{
    field("epic_hud_bottom", &BattleSnapshot::epic_hud_bottom),
    field("epic_band_top", &BattleSnapshot::epic_band_top),
    field("boss_time_remaining", &BattleSnapshot::boss_time_remaining),
    field("custom_encounter_hud", &BattleSnapshot::custom_encounter_hud),
    field("hide_player_resource_bars", &BattleSnapshot::hide_player_resource_bars)};

} // namespace

namespace battle_snapshot {

// The hero takes the same path as a hero in a stored record: the game's snapshot is read by
// `snapshot_hero_from`, so one reader decides the defaults for both.
SnapshotHero hero_of(GameState &game) {
    return snapshot_hero_from(game.hero_snapshot());
}

SnapshotEnemy enemy_entry(const ContentDB *db, const Enemy &enemy) {
    SnapshotEnemy entry;
    entry.enemy = enemy;
    // Refers to the copy, so the changes below never reach the fight's enemy.
    Enemy &e = entry.enemy;
    // A kind the enemy already has wins over the content. Without one the role of its row decides,
    // and a missing content database, row or role ends as Normal.
    if (e.type == EnemyKind::None) {
        const Dict *def = db ? row_in(db->enemies, e.id) : nullptr;
        e.type = def ? enemy_kind_from(json::text(*def, "role", "normal")) : EnemyKind::Normal;
        // A role text can itself come back as None; this second check makes sure the entry leaves
        // with a real kind.
        if (e.type == EnemyKind::None)
            e.type = EnemyKind::Normal;
    }
    // Only ever raises the flag: an enemy already marked stays a region boss whatever its terminal
    // kind.
    e.region_boss = e.region_boss || e.terminal_kind == TerminalKind::RegionBoss;
    if (e.boss && db) {
        if (const Dict *boss = row_in(db->bosses, e.id)) {
            // A multiplier within 1e-9 of 1 means the second phase changes nothing, and the phase
            // stays absent rather than 1.
            const double multiplier = json::num(*boss, "phase_two_interval_multiplier", 1.0);
            if (std::abs(multiplier - 1.0) > 1e-9) {
                const double fraction = json::num(*boss, "phase_two_health_fraction", 0.5);
                // The comparison is strict: with 1000 maximum health and the default fraction of
                // 0.5, a boss at 500 is still in phase 1 and at 499 in phase 2.
                entry.boss_phase = e.hp < e.max_hp * fraction ? 2 : 1;
            }
        }
    }
    return entry;
}

BossTelegraph telegraph_of(const BossTelegraph &telegraph) {
    BossTelegraph t = telegraph;
    if (!t.active)
        return t;
    if (t.label.empty())
        t.label = TELEGRAPH_LABEL;
    // Runs up towards 1 as the time left runs out: 0.5 left of 2.0 gives 1 - 0.25 = 0.75. The
    // floor of 0.1 keeps a zero duration from dividing by zero; a duration of 0.05 is measured
    // against 0.1 and so starts at 0.5.
    t.progress = 1.0 - t.remaining / std::max(0.1, t.duration);
    return t;
}

// The scene comes by value and its texts, roster and buffs are moved out of it, so a caller that
// needs its scene again must pass a copy.
BattleSnapshot build(GameState &game, SnapshotScene scene) {
    const CombatState &c = game.combat();
    // May be null; `enemy_entry` accepts that, and the stage lookup below is skipped.
    const ContentDB *db = game.data().get();
    const Dict &settings = json::rec(game.state(), "settings");
    BattleSnapshot s;
    s.hero = hero_of(game);
    s.enemies.reserve(c.enemies.size());
    for (const Enemy &e : c.enemies)
        s.enemies.push_back(enemy_entry(db, e));
    s.minion = c.minion;
    s.phase = c.phase();
    s.stage = c.stage;
    s.terminal_visual = std::move(scene.terminal_visual);
    s.region_id = std::move(scene.region_id);
    // Set before the lookup, so it stands when there is no content or the stage's row names no
    // region.
    s.fallback_region_id = "region_01";
    if (db) {
        // The stage is a 64-bit number and the lookup takes an int. Clamping first keeps the
        // conversion from wrapping: stage 3000000000 asks for 2147483647, and a negative stage
        // asks for 0.
        const StageRecord row = db->stage(int(std::clamp<int64_t>(c.stage, 0, INT32_MAX)));
        const std::string own = json::text(*row, "region_id");
        if (!own.empty())
            s.fallback_region_id = own;
    }
    s.epic_boss = scene.epic_boss;
    s.stage_visual_envelope = std::move(scene.stage_visual_envelope);
    s.boss_telegraph = telegraph_of(c.boss_telegraph);
    s.low_effects = json::flag(settings, "low_effects");
    // The fallbacks repeat the snapshot members' own defaults, so settings without these keys look
    // the same as a record without them.
    s.screen_shake = json::flag(settings, "screen_shake", true);
    s.vibration = json::flag(settings, "vibration", false);
    s.hero_buffs = std::move(scene.hero_buffs);
    s.damage_numbers = json::flag(settings, "damage_numbers", true);
    s.abbreviate_large_numbers = json::flag(settings, "abbreviate_large_numbers", true);
    // Always present in a built snapshot, which puts the view in camera mode. It is sent beside
    // the route distance because the two can differ while a knockback holds the camera back.
    s.camera_offset = c.camera_offset;
    s.route_distance = c.route_distance;
    s.encounter_phase = c.encounter_phase();
    s.terminal_kind = text_of(c.terminal_kind);
    s.fill_viewport = true;
    s.environment_only = scene.environment_only;
    s.arena_rect = scene.arena_rect;
    s.reference_arena_rect = scene.reference_arena_rect;
    s.boss_hud_rect = scene.boss_hud_rect;
    s.epic_hud_bottom = scene.epic_hud_bottom;
    s.epic_band_top = scene.epic_band_top;
    s.boss_time_remaining = scene.boss_time_remaining;
    s.custom_encounter_hud = true;
    s.hide_player_resource_bars = false;
    // The progress is copied in every phase; `active` tells whether it belongs to a travel now
    // under way.
    s.travel.active = c.encounter_phase() == EncounterPhase::Travel;
    s.travel.progress = c.travel_progress;
    return s;
}

} // namespace battle_snapshot

// The size uses x and y for width and height, so `snapshot_rect` can read both halves with the
// same point reader.
Dict to_json(const SnapshotRect &r) {
    return Dict{{"position", Dict{{"x", r.x}, {"y", r.y}}}, {"size", Dict{{"x", r.w}, {"y", r.h}}}};
}

Dict to_json(const SnapshotHero &h) {
    Dict d;
    HERO_FIELDS.write(d, h);
    if (h.position)
        d["position"] = to_json(*h.position);
    HERO_ACTION_FIELDS.write(d, h);
    // Written even without a knockback: the empty record is what `snapshot_hero_from` takes as
    // none.
    d["knockback"] = h.knockback ? Dict{{"phase", h.knockback->phase}, {"t", h.knockback->t}} : Dict{};
    return d;
}

Dict to_json(const SnapshotEnemy &entry) {
    Dict d = to_json(entry.enemy);
    // The enemy's own record carries this key in any case, so it is removed here when the producer
    // gave no position; reading the result back then clears the flag again.
    if (!entry.has_position)
        d.erase("position");
    if (!entry.has_region_boss)
        d.erase("region_boss");
    if (entry.boss_phase)
        d["boss_phase"] = *entry.boss_phase;
    if (entry.suppress_local_hp)
        d["suppress_local_hp"] = true;
    return d;
}

Dict to_json(const VisualEnvelope &envelope) {
    List roster;
    for (const VisualEnvelope::Entry &e : envelope.roster)
        roster.emplace_back(Dict{{"id", e.id},
                                 {"type", e.type},
                                 {"boss", e.boss},
                                 {"visual_id", e.visual_id},
                                 {"fallback_enemy_id", e.fallback_enemy_id}});
    return Dict{{"roster", std::move(roster)}, {"boss_space", envelope.boss_space}};
}

Dict to_json(const BattleSnapshot &s) {
    Dict d;
    d["hero"] = to_json(s.hero);
    List enemies;
    enemies.reserve(s.enemies.size());
    // An entry that was no record is printed as null in its place, so a list of three with a bad
    // second entry stays a list of three.
    for (const SnapshotEnemy &e : s.enemies)
        enemies.emplace_back(e.record ? Value(to_json(e)) : Value(nullptr));
    d["enemies"] = std::move(enemies);
    STAGE_FIELDS.write(d, s);
    d["stage_visual_envelope"] = to_json(s.stage_visual_envelope);
    SETTING_FIELDS.write(d, s);
    List buffs;
    for (const std::string &b : s.hero_buffs)
        buffs.emplace_back(b);
    d["hero_buffs"] = std::move(buffs);
    d["damage_numbers"] = s.damage_numbers;
    d["abbreviate_large_numbers"] = s.abbreviate_large_numbers;
    // The key must be left out, not written as null, because the reader takes even a null here as
    // camera mode.
    if (s.camera_offset)
        d["camera_offset"] = to_json(*s.camera_offset);
    d["route_distance"] = s.route_distance;
    d["encounter_phase"] = s.encounter_phase ? text_of(*s.encounter_phase) : "";
    VIEWPORT_FIELDS.write(d, s);
    if (s.arena_rect)
        d["arena_rect"] = to_json(*s.arena_rect);
    if (s.reference_arena_rect)
        d["reference_arena_rect"] = to_json(*s.reference_arena_rect);
    if (s.boss_hud_rect)
        d["boss_hud_rect"] = to_json(*s.boss_hud_rect);
    HUD_FIELDS.write(d, s);
    d["travel"] = Dict{{"active", s.travel.active}, {"progress", s.travel.progress}};
    return d;
}

// All or nothing: an object with only x gives no point, not one with y at 0. The pointer may be
// null, so the result of a key lookup can be passed straight in.
std::optional<Point> snapshot_point(const Value *value) {
    if (!value)
        return std::nullopt;
    if (value->is_object()) {
        const Dict &d = value->get_object();
        const Value *x = d.if_contains("x");
        const Value *y = d.if_contains("y");
        if (x && y && json::is_number(*x) && json::is_number(*y))
            return Point{*json::number_of(*x), *json::number_of(*y)};
        return std::nullopt;
    }
    if (value->is_array()) {
        const List &l = value->get_array();
        // Further elements are ignored: [4, 7, 9] reads as (4, 7).
        if (l.size() >= 2 && json::is_number(l[0]) && json::is_number(l[1]))
            return Point{*json::number_of(l[0]), *json::number_of(l[1])};
    }
    return std::nullopt;
}

// Needs both halves, and either may be in object or list form: position [10, 20] with size {x:
// 300, y: 200} gives a rectangle at (10, 20), 300 wide and 200 high. Zero or negative sizes pass
// through; `has_area` is the test for those.
std::optional<SnapshotRect> snapshot_rect(const Value *value) {
    if (!value || !value->is_object())
        return std::nullopt;
    const Dict &d = value->get_object();
    const std::optional<Point> position = snapshot_point(d.if_contains("position"));
    const std::optional<Point> size = snapshot_point(d.if_contains("size"));
    if (!position || !size)
        return std::nullopt;
    return SnapshotRect{position->x, position->y, size->x, size->y};
}

SnapshotHero snapshot_hero_from(const Dict &d) {
    SnapshotHero h;
    HERO_FIELDS.read(d, h);
    h.position = snapshot_point(d.if_contains("position"));
    HERO_ACTION_FIELDS.read(d, h);
    const Dict &knockback = json::rec(d, "knockback");
    // Any key at all makes it a running knockback, even if only one of phase and time is there.
    if (!knockback.empty())
        h.knockback = SnapshotHero::Knockback{json::text(knockback, "phase"), json::num(knockback, "t")};
    return h;
}

BattleSnapshot battle_snapshot_from(const Dict &d) {
    BattleSnapshot s;
    s.hero = snapshot_hero_from(json::rec(d, "hero"));
    for (const Value &v : json::list(d, "enemies")) {
        SnapshotEnemy entry;
        // All three flags are cleared together, so the placeholder differs from an enemy made of
        // defaults and `to_json` prints it as null again.
        if (!v.is_object()) {
            entry.record = false;
            entry.has_position = false;
            entry.has_region_boss = false;
            s.enemies.push_back(std::move(entry));
            continue;
        }
        const Dict &e = v.get_object();
        entry.enemy = enemy_from(e);
        // Read again by the view's rules, which also take a list; without a point the flag records
        // that the position was not given.
        if (const std::optional<Point> p = snapshot_point(e.if_contains("position")))
            entry.enemy.position = *p;
        else
            entry.has_position = false;
        const Value *region_boss = e.if_contains("region_boss");
        // Only a real boolean counts as given. With a number or a text here the flag is false and
        // `to_json` leaves the key out.
        entry.has_region_boss = region_boss && region_boss->is_bool();
        if (const Value *phase = e.if_contains("boss_phase"); phase && json::is_number(*phase))
            entry.boss_phase = json::whole(*phase);
        entry.suppress_local_hp = json::flag(e, "suppress_local_hp");
        s.enemies.push_back(std::move(entry));
    }
    STAGE_FIELDS.read(d, s);
    const Dict &envelope = json::rec(d, "stage_visual_envelope");
    for (const Value &v : json::list(envelope, "roster")) {
        // Unlike the enemy list, the roster has no placeholder, so an entry that is no record is
        // dropped and the ones after it move up.
        if (!v.is_object())
            continue;
        const Dict &e = v.get_object();
        s.stage_visual_envelope.roster.push_back({json::text(e, "id"), json::text(e, "type"),
                                                  json::flag(e, "boss"), json::text(e, "visual_id"),
                                                  json::text(e, "fallback_enemy_id")});
    }
    s.stage_visual_envelope.boss_space = json::flag(envelope, "boss_space");
    SETTING_FIELDS.read(d, s);
    for (const Value &v : json::list(d, "hero_buffs"))
        if (v.is_string())
            s.hero_buffs.emplace_back(v.get_string());
    s.damage_numbers = json::flag(d, "damage_numbers", true);
    s.abbreviate_large_numbers = json::flag(d, "abbreviate_large_numbers", true);
    // Any value turns camera mode on; one that is no point puts the camera at the start.
    if (const Value *camera = d.if_contains("camera_offset"))
        s.camera_offset = snapshot_point(camera).value_or(Point{});
    s.route_distance = json::num(d, "route_distance");
    if (const Value *phase = d.if_contains("encounter_phase"); phase && phase->is_string())
        s.encounter_phase = encounter_phase_from(phase->get_string());
    VIEWPORT_FIELDS.read(d, s);
    // Assigned as read: a rectangle that is missing or malformed leaves the member absent, not
    // zero-sized.
    s.arena_rect = snapshot_rect(d.if_contains("arena_rect"));
    s.reference_arena_rect = snapshot_rect(d.if_contains("reference_arena_rect"));
    s.boss_hud_rect = snapshot_rect(d.if_contains("boss_hud_rect"));
    HUD_FIELDS.read(d, s);
    const Dict &travel = json::rec(d, "travel");
    s.travel.active = json::flag(travel, "active");
    s.travel.progress = json::num(travel, "progress");
    return s;
}
