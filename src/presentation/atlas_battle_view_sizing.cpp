// How large the atlas view draws each actor and where it stands: the arena body scale that fits the
// stage's tallest actor into the arena, draw sizes with the boss grandeur, the compact cap and the
// epic boss fit, the epic lane shift, front clearances, stage offsets, summon slots, the shadows,
// the local bar anchor, HUD tracking and the screen points other layers ask for.

#include "combat/combat_events.h"
#include "engine/json_geometry.h"
#include "presentation/atlas_battle_view.h"

#include "combat/actor_footprint.h"
#include "engine/canvas.h"
#include "engine/tree.h"
#include "presentation/actor_manifest.h"

#include <algorithm>
#include <cmath>

namespace {

// The first key with four finite leading numbers wins, so a short or broken alpha_bounds falls
// through to native_bounds. The order is left, top, right, bottom, and entries after the fourth
// are ignored.
std::optional<std::array<double, 4>> four_bounds(const Dict &frame) {
    for (const char *key : {"alpha_bounds", "native_bounds"}) {
        const List &b = json::list(frame, key);
        if (b.size() < 4)
            continue;
        std::array<double, 4> out{};
        bool numbers = true;
        for (size_t i = 0; i < 4; ++i) {
            const std::optional<double> n = json::number_of(b[i]);
            numbers = numbers && n && std::isfinite(*n);
            out[i] = n.value_or(0.0);
        }
        if (numbers)
            return out;
    }
    return std::nullopt;
}

// The length 6 here must match the substr(6) in _enemy_of_key, which cuts off the same prefix.
bool starts_with_enemy(std::string_view key) {
    return key.substr(0, 6) == "enemy:";
}

double lookup(const std::map<std::string, double, std::less<>> &m, std::string_view key, double def) {
    auto it = m.find(key);
    return it == m.end() ? def : it->second;
}

} // namespace

// The pivot is the point of the art that stands on the ground, so its y is also the art's height
// above the feet. An absent actor and an actor without a pivot both get DEFAULT_PIVOT.
Vec2 AtlasBattleView::_actor_pivot(const Dict *entry) {
    if (!entry)
        return DEFAULT_PIVOT;
    return leading_vec2_of(*entry, "pivot").value_or(DEFAULT_PIVOT);
}

// Stricter than the other manifest readers: it needs the actor's own pivot, with no default, and
// four finite alpha_bounds on the first idle frame. If anything is lacking the result is empty,
// and each caller picks its own fallback, such as a zero extent or an empty rectangle.
std::optional<AtlasBattleView::IdleBox> AtlasBattleView::_idle_box(const std::string &name) const {
    const Dict *entry = _art_actor(name);
    if (!entry)
        return std::nullopt;
    const std::optional<Vec2> pivot = leading_vec2_of(*entry, "pivot");
    if (!pivot)
        return std::nullopt;
    const Value *idle = json::rec(*entry, "animations").if_contains("idle");
    if (!idle || !idle->is_object())
        return std::nullopt;
    const List &frames = json::list(idle->get_object(), "frames");
    if (frames.empty() || !frames[0].is_object())
        return std::nullopt;
    const List &b = json::list(frames[0].get_object(), "alpha_bounds");
    if (b.size() < 4)
        return std::nullopt;
    IdleBox box{*pivot, {}};
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<double> n = json::number_of(b[i]);
        if (!n || !std::isfinite(*n))
            return std::nullopt;
        box.bounds[i] = *n;
    }
    return box;
}

// Carries over just the fields that pick the art and the boss rule. The rest, display_scale
// included, stays at Enemy's defaults, so roster measurements don't reflect a size set on a single
// live enemy.
Enemy AtlasBattleView::_roster_enemy(const VisualEnvelope::Entry &entry) {
    Enemy e;
    e.id = entry.id;
    e.type = enemy_kind_from(entry.type);
    e.boss = entry.boss;
    e.visual_id = entry.visual_id;
    e.fallback_enemy_id = entry.fallback_enemy_id;
    return e;
}

// Remembers the scale for one tree frame, one snapshot and one set of layout inputs, because
// nearly every size query comes through here. Without a tree the frame is -1, and the other two
// keys decide alone. Anything new that _arena_body_scale_now reads must be reflected in this key,
// or a stale scale is served.
double AtlasBattleView::_arena_body_scale() const {
    const Tree *t = tree();
    const int64_t frame = t ? t->frame() : -1;
    const ScaleInputs inputs{size(), _scale, _arena_active, _arena_rect, _art_textures.size()};
    if (_abs_inputs && frame == _abs_frame && _abs_snapshot == _snapshot_serial && *_abs_inputs == inputs)
        return _abs_value;
    _abs_frame = frame;
    _abs_snapshot = _snapshot_serial;
    _abs_inputs = inputs;
    _abs_value = _arena_body_scale_now();
    ++_abs_computations;
    return _abs_value;
}

// Divides the height free above the lane by the tallest actor, and never enlarges: with 66 units
// free and a tallest of 88 the scale is 0.75, with 200 free it is 1. Heights use the base size, so
// boss grandeur and display_scale don't shrink the whole cast. The starting value of 88 keeps a
// stage of small actors from being measured as shorter than that.
double AtlasBattleView::_arena_body_scale_now() const {
    if (!_arena_active || !_combat_foreground_visible())
        return 1.0;
    double tallest = 88.0;
    const std::vector<VisualEnvelope::Entry> &roster = _snapshot.stage_visual_envelope.roster;
    if (!roster.empty()) {
        for (const VisualEnvelope::Entry &entry : roster) {
            const Enemy enemy = _roster_enemy(entry);
            const std::string name = _enemy_art(enemy);
            tallest =
                std::max(tallest, double(_actor_pivot(_art_actor(name)).y) * _base_actor_size(name, enemy));
        }
    } else {
        // Every table actor as a boss: walked once per manifest, not per snapshot.
        const Dict &actors = actor_manifest::cached_actors(tree());
        // The stored height belongs to one manifest, recognised by its address and its number of
        // actors. If either differs, the table is walked again.
        if (!_rosterless_tallest || _rosterless_tallest->actors != &actors ||
            _rosterless_tallest->count != actors.size()) {
            Enemy boss;
            // The boss flag matters because _base_actor_size gives some names a different size as
            // a boss.
            boss.boss = true;
            double most = 0.0;
            for (const art_metrics::Row &row : art_metrics::ROWS()) {
                const Value *entry = actors.if_contains(row.name);
                const Vec2 pivot = _actor_pivot(entry && entry->is_object() ? &entry->get_object() : nullptr);
                most = std::max(most, double(pivot.y) * _base_actor_size(std::string(row.name), boss));
            }
            _rosterless_tallest = RosterlessTallest{&actors, actors.size(), most};
        }
        tallest = std::max(tallest, _rosterless_tallest->tallest);
    }
    // Room kept free above the heads, in world units. A stage without a roster is treated like one
    // with a boss and gets the larger reserve.
    const double reserved = roster.empty() || _snapshot.stage_visual_envelope.boss_space ? 60.0 : 18.0;
    // The snapshot may name a reference arena to measure against instead of the live one. It is
    // clipped to the view first, and if nothing of it lies inside, the live rectangle stays in
    // use.
    Rect2 reference = _arena_rect;
    if (const std::optional<SnapshotRect> &given = _snapshot.reference_arena_rect;
        given && given->has_area()) {
        const Rect2 cut = Rect2(float(given->x), float(given->y), float(given->w), float(given->h))
                              .intersection(Rect2(Vec2(), size()));
        if (!cut.empty())
            reference = cut;
    }
    // Height of the ground line in world units, with a gap of at least 40 pixels below it. A
    // bottom edge at 400, a gap of 40 and a _scale of 2 give 180.
    const double lane = std::floor(
        (double(reference.bottom()) - std::max(40.0, double(reference.size.y) * GROUND_GAP_SHARE)) / _scale);
    const double available = std::max(1.0, lane - double(reference.top()) / _scale - reserved);
    // Written as a side effect and read by _actor_size and the epic methods, so _arena_body_scale
    // has to run before they use it. Large actors get 60% of the reserve back: with a lane of 300,
    // a top of 0 and a reserve of 60, available is 240 but this is 276.
    _arena_available = available + reserved * 0.6;
    return std::min(1.0, available / tallest);
}

// Size before grandeur, display scale and arena scale. Three names have a fixed size when they
// appear as a boss; the same names as ordinary enemies take the table value.
double AtlasBattleView::_base_actor_size(const std::string &name, const Enemy &enemy) const {
    if (enemy.boss && name != "bell_devourer") {
        if (name == "guardian" || name == "acolyte")
            return 0.9;
        if (name == "skeleton")
            return 0.95;
    }
    return art_metrics::actor_scale(name);
}

// Size before the arena scale. A boss takes BOSS_GRANDEUR and ignores its display_scale.
double AtlasBattleView::_native_actor_size(const std::string &name, const Enemy &enemy) const {
    double size =
        _base_actor_size(name, enemy) * (enemy.boss ? BOSS_GRANDEUR : enemy.display_scale.value_or(1.0));
    // Caps the size so that the highest pixel of any animation stays within MAX_ACTOR_TOP.
    // _measuring_top switches the cap on for stage_sprite_top_extent even when the arena isn't
    // compact.
    if (compact_arena || _measuring_top)
        size = std::min(size, MAX_ACTOR_TOP / std::max(1.0, _actor_top(name)));
    return size;
}

// Finds how far the art rises above its pivot over all frames of all animations, not just idle. A
// clip may bring its own pivot and scale: pivot y 120, top bound 20 and scale 1.5 give 150. If no
// frame yields a positive height, the actor's pivot height stands in.
double AtlasBattleView::_actor_top_uncached(const std::string &name) const {
    const Dict *entry = _art_actor(name);
    const Vec2 pivot = _actor_pivot(entry);
    double top = 0.0;
    if (entry)
        for (const auto &[action, clip_value] : json::rec(*entry, "animations")) {
            if (!clip_value.is_object())
                continue;
            const Dict &clip = clip_value.get_object();
            const double clip_pivot_y = leading_vec2_of(clip, "pivot").value_or(pivot).y;
            const double scale = json::num(clip, "scale", 1.0);
            for (const Value &frame : json::list(clip, "frames"))
                if (frame.is_object())
                    if (std::optional<std::array<double, 4>> b = four_bounds(frame.get_object()))
                        top = std::max(top, (clip_pivot_y - (*b)[1]) * scale);
        }
    return top > 0.0 ? top : double(pivot.y);
}

// Keeps the first measurement per name, so the walk over all the frames isn't repeated on each
// size query.
double AtlasBattleView::_actor_top(const std::string &name) const {
    auto it = _top_cache.find(name);
    if (it == _top_cache.end())
        it = _top_cache.emplace(name, _actor_top_uncached(name)).first;
    return it->second;
}

// The size the actor is really drawn at, in world units per art pixel. An epic boss with a table
// row is fitted to the arena and the HUD, and skips the arena scale; the others take native size
// times arena scale.
double AtlasBattleView::_actor_size(const std::string &name, const Enemy &enemy) const {
    // Has to come first, even for the epic branch that doesn't use the result, because the call
    // refreshes _arena_available.
    const double a = _arena_body_scale();
    const art_metrics::Row *row = art_metrics::find(name);
    if (enemy.boss && _epic() && _arena_available > 0.0 && row) {
        const double body = row->body_height;
        // A size fixed in the manifest wins outright. The HUD was already taken into account
        // through _epic_fit, so the caps below are skipped.
        if (const double fixed = _epic_fixed_size(name, false); fixed > 0.0)
            return fixed;
        double epic = _arena_available * EPIC_BOSS_FILL / body;
        // The ground line in view pixels, the same space as the HUD values it is compared with.
        const double ground = double(_origin.y) + (GROUND_Y + _lane_offset) * _scale;
        // epic_hud_bottom takes precedence, and the boss HUD rectangle counts only when it isn't
        // set. A cap that would be zero or negative is dropped, so the boss can't vanish when the
        // HUD reaches down to the ground.
        if (_snapshot.epic_hud_bottom > 0.0 && _scale > 0.0) {
            const double under = (ground - _snapshot.epic_hud_bottom - EPIC_HUD_CLEAR) / _scale;
            if (under > 0.0)
                epic = std::min(epic, under / body);
        } else if (const std::optional<SnapshotRect> &hud = _snapshot.boss_hud_rect; hud && hud->has_area()) {
            // With the ground at 500, the HUD ending at 74 and a _scale of 2, 200 units remain. A
            // body height of 100 then limits the size to 2.
            const double room = (ground - (hud->y + hud->h) - 26.0) / _scale;
            if (room > 0.0)
                epic = std::min(epic, room / body);
        }
        return epic;
    }
    const double base = _base_actor_size(name, enemy);
    double size = _native_actor_size(name, enemy) * a;
    // Enlarged actors are held to the free arena height, but the lower bound wins, so they are
    // never drawn smaller than the plain actor. With base 1, arena scale 0.8 and display_scale 2
    // the size is 1.6; 180 free units over a pivot of 120 bring it down to 1.5.
    if ((enemy.boss || enemy.display_scale.value_or(1.0) > 1.0) && _arena_available > 0.0) {
        const double pivot_y = _actor_pivot(_art_actor(name)).y;
        size = std::max(base * a, std::min(size, _arena_available / std::max(1.0, pivot_y)));
    }
    return size;
}

// In world units: callers that need pixels still have to multiply by _scale.
double AtlasBattleView::_body_height(const std::string &name, const Enemy &enemy) const {
    return art_metrics::body_height(name) * _actor_size(name, enemy);
}

// Width follows from height by a common ratio unless the name has its own. A body 100 high with a
// ratio of 0.6 gives a half width of 30.
double AtlasBattleView::actor_half_width(const std::string &name, const Enemy &enemy) const {
    return _body_height(name, enemy) * 0.5 *
           lookup(actor_footprint::WIDTH_OVERRIDES(), name, actor_footprint::WIDTH_PER_HEIGHT);
}

// Highest point any roster sprite can reach, at native size without the arena scale, and at least
// 87. _measuring_top must be on during the loop and off afterwards, or the cap would leak into
// normal drawing.
double AtlasBattleView::stage_sprite_top_extent(const VisualEnvelope &envelope) {
    _measuring_top = true;
    double extent = 87.0;
    for (const VisualEnvelope::Entry &entry : envelope.roster) {
        const Enemy enemy = _roster_enemy(entry);
        const std::string name = _enemy_art(enemy);
        extent = std::max(extent, _actor_top_uncached(name) * _native_actor_size(name, enemy));
    }
    _measuring_top = false;
    return extent;
}

// Turns a size given in screen pixels into world units, so the boss keeps its pixel size whatever
// _scale is. A value of 3 at a _scale of 1.5 gives 2, and an _epic_fit of 0.8 makes that 1.6. Zero
// means the actor has no fixed size; raw leaves the fit out.
double AtlasBattleView::_epic_fixed_size(const std::string &name, bool raw) const {
    const Dict *entry = _art_actor(name);
    const double px = entry ? json::num(*entry, "epic_draw_px") : 0.0;
    if (!(px > 0.0) || !(_scale > 0.0))
        return 0.0;
    return px / _scale * (raw ? 1.0 : _epic_fit);
}

namespace {

// The first boss of the snapshot whose sprite actor has a table row.
template <class View> const SnapshotEnemy *epic_boss_of(const View &view, const BattleSnapshot &snapshot) {
    for (const SnapshotEnemy &e : snapshot.enemies)
        if (e.record && e.enemy.boss && art_metrics::find(view._enemy_art(e.enemy)))
            return &e;
    return nullptr;
}

} // namespace

// Uses the raw size because _update_layout settles the lane shift before it renews _epic_fit; the
// fitted size would bring in the factor of the previous layout. Zero means there is no boss to
// fit.
double AtlasBattleView::_epic_boss_body() const {
    const SnapshotEnemy *boss = epic_boss_of(*this, _snapshot);
    if (!boss)
        return 0.0;
    const std::string name = _enemy_art(boss->enemy);
    if (const double raw = _epic_fixed_size(name, true); raw > 0.0)
        return art_metrics::body_height(name) * raw;
    return _arena_available * EPIC_BOSS_FILL;
}

double AtlasBattleView::_epic_boss_drop_px() const {
    const SnapshotEnemy *boss = epic_boss_of(*this, _snapshot);
    return boss ? _epic_foot_drop(boss->enemy) * _scale : 0.0;
}

// How far below the lane the boss's feet are drawn, converted from manifest pixels to world units.
// Positive values move it down the screen. Outside an epic fight, and for actors without epic
// settings, it is zero.
double AtlasBattleView::_epic_foot_drop(const Enemy &enemy) const {
    if (!(_scale > 0.0) || !enemy.boss || !_epic())
        return 0.0;
    const std::string name = _enemy_art(enemy);
    const Dict *entry = _art_actor(name);
    if (!entry || (_epic_fixed_size(name, true) <= 0.0 && !entry->contains("epic_foot_drop_px")))
        return 0.0;
    return json::num(*entry, "epic_foot_drop_px", 0.0) / _scale;
}

// Shrink factor that brings a fixed-size boss under the HUD. With 450 pixels of room and a body of
// 500 it is 0.9; with room for 100 it would be 0.2 and is held at 0.4. The first boss with a fixed
// size decides, and without one, or without both HUD limits, the factor is 1.
double AtlasBattleView::_epic_fit_wanted() const {
    if (!(_snapshot.epic_hud_bottom > 0.0) || !(_snapshot.epic_band_top > 0.0) || !(_scale > 0.0))
        return 1.0;
    for (const SnapshotEnemy &e : _snapshot.enemies) {
        if (!e.record || !e.enemy.boss)
            continue;
        const std::string name = _enemy_art(e.enemy);
        const art_metrics::Row *row = art_metrics::find(name);
        const double raw = row ? _epic_fixed_size(name, true) : 0.0;
        if (!(raw > 0.0))
            continue;
        // Reads _lane_offset, so the epic lane shift has to be applied before this runs.
        const double feet =
            double(_origin.y) + (GROUND_Y + _lane_offset) * _scale + _epic_foot_drop(e.enemy) * _scale;
        const double room = feet - _snapshot.epic_hud_bottom - EPIC_HUD_CLEAR;
        const double body = row->body_height * raw * _scale;
        return body == 0.0 ? 1.0 : std::clamp(room / body, 0.4, 1.0);
    }
    return 1.0;
}

// World units to move the lane so that the epic boss fits between HUD and lower band; positive is
// down. Moving down, it rounds toward less: ground 500, wanted 560, lowest 530 and _scale 2 give
// 15.
double AtlasBattleView::_epic_lane_shift_wanted() const {
    if (!_arena_active || !(_snapshot.epic_hud_bottom > 0.0) || !_epic() || !(_scale > 0.0))
        return 0.0;
    // Called for its side effect: it brings _arena_available up to date for the check below and
    // for _epic_boss_body.
    _arena_body_scale();
    if (_arena_available <= 0.0)
        return 0.0;
    // Takes out the shift already contained in _lane_offset. Otherwise a second call would measure
    // from the moved ground and the shifts would feed on each other.
    const double ground = double(_origin.y) + (GROUND_Y + _lane_offset - _epic_applied) * _scale;
    const double body = _epic_boss_body();
    // With no boss to measure, the shift in force is kept.
    if (body <= 0.0)
        return _epic_applied;
    const double wanted = _snapshot.epic_hud_bottom + EPIC_HUD_CLEAR + body * _scale;
    double lowest = double(_arena_rect.bottom()) - EPIC_GROUND_MIN;
    if (_snapshot.epic_band_top > 0.0) {
        // The lower band outranks the HUD: if the feet would reach into it, the lane goes up even
        // when the head loses room. Rounding up makes sure the band is cleared, so 25 pixels at a
        // _scale of 2 become -13.
        const double feet_max = _snapshot.epic_band_top - EPIC_BAND_CLEAR - _epic_boss_drop_px();
        if (feet_max < ground)
            return -std::ceil((ground - feet_max) / _scale);
        lowest = std::min(lowest, feet_max);
    }
    return std::floor(std::clamp(wanted - ground, 0.0, std::max(0.0, lowest - ground)) / _scale);
}

// The order matters. The base layout supplies a lane without shift, so _epic_applied is cleared
// before the new shift is worked out, and _epic_fit comes last because it measures from the
// shifted ground.
void AtlasBattleView::_update_layout() {
    BattleView::_update_layout();
    _epic_applied = 0.0;
    _epic_lane_shift = _epic_lane_shift_wanted();
    if (_epic_lane_shift != 0.0) {
        _lane_offset += float(_epic_lane_shift);
        // The background moves by the same amount as the lane, so the actors keep standing on its
        // ground. The environment offsets are renewed once both have changed.
        _background_scene_y += float(_epic_lane_shift);
        _epic_applied = _epic_lane_shift;
        _update_environment_offsets();
    }
    _epic_fit = _epic_fit_wanted();
}

// Resolves a position key to its snapshot entry. Each enemy answers to one identity: its uid, or
// its id if it has no uid, or its index if it has neither. The index counts entries without a
// record too, so it must be taken from the full list.
const SnapshotEnemy *AtlasBattleView::_enemy_of_key(std::string_view key) const {
    if (!starts_with_enemy(key))
        return nullptr;
    const std::string_view rest = key.substr(6);
    for (size_t i = 0; i < _snapshot.enemies.size(); ++i) {
        const SnapshotEnemy &e = _snapshot.enemies[i];
        if (!e.record)
            continue;
        const Enemy &en = e.enemy;
        const bool match = !en.uid.empty()  ? en.uid == rest
                           : !en.id.empty() ? en.id == rest
                                            : std::to_string(i) == rest;
        if (match)
            return &e;
    }
    return nullptr;
}

// Where an actor is drawn: the shown position plus the offsets that keep large bodies apart. An
// actor with no shown position gets the plain fallback without offsets. Flooring comes last, so
// the fractions of all offsets are added up first.
Vec2 AtlasBattleView::_render_position(const std::string &key, Vec2 fallback) const {
    const std::optional<Vec2> shown = _shown_position(key);
    if (!shown)
        return fallback.floor();
    Vec2 p = *shown;
    if (const SnapshotEnemy *e = _enemy_of_key(key)) {
        p.x += float(_front_clearance(e->enemy) + _stage_offset(key, e->enemy));
        p.y += float(_epic_foot_drop(e->enemy));
        if (e->enemy.summoned.value_or(false))
            p += _summon_offset(key, e->enemy, p);
    }
    return p.floor();
}

double AtlasBattleView::_hero_base_x() const {
    return BattleView::_render_position("hero", _hero_position(_snapshot.hero)).x;
}

// Distance from the pivot to the left edge of the idle art, the side that faces the hero. The art
// distance is cached per name, but the size is applied on each call because it changes with the
// layout. A pivot x of 64, a left bound of 20 and a size of 0.5 give 22.
double AtlasBattleView::_body_front_world(const std::string &name, const Enemy &enemy) const {
    auto it = _front_extent_px.find(name);
    if (it == _front_extent_px.end()) {
        const std::optional<IdleBox> box = _idle_box(name);
        it = _front_extent_px.emplace(name, box ? std::max(0.0, double(box->pivot.x) - box->bounds[0]) : 0.0)
                 .first;
    }
    return it->second * _actor_size(name, enemy);
}

// Pushes an enemy right when its art is wider than its contact distance allows. Bosses are placed
// by _stage_offset instead. With reach 30, frontage 20, stop distance 40, hero front 12 and gap 4,
// the candidates are 10 and 6, so it moves by 10.
double AtlasBattleView::_front_clearance(const Enemy &enemy) const {
    if (enemy.boss || enemy.terminal)
        return 0.0;
    const double reach = _body_front_world(_enemy_art(enemy), enemy);
    const double contact = enemy.contact_frontage > 0.0 ? enemy.contact_frontage : DEFAULT_FRONTAGE;
    const double frontage = contact * POSITION_X_SCALE;
    const double stop = (contact + DEFAULT_FRONTAGE) * POSITION_X_SCALE;
    const double clear = reach + HERO_BODY_FRONT * _arena_body_scale() + HERO_BODY_GAP - stop;
    return std::max({0.0, reach - frontage, clear});
}

// Moves bosses and enlarged enemies from their contact stop to a staged place further right. The
// result is relative to that stop and is added to the moving position, so the actor still walks
// in.
double AtlasBattleView::_stage_offset(const std::string &key, const Enemy &enemy) const {
    if (!enemy.boss && !(enemy.display_scale.value_or(1.0) > 1.0))
        return 0.0;
    // Once chosen, the offset is held for as long as the actor has a target position, so later
    // size or layout changes don't make it jump.
    if (auto it = _stage_offsets.find(key); it != _stage_offsets.end())
        return it->second;
    // Returns without storing anything, so the placement is tried again once the hero has a
    // position.
    if (!(_scale > 0.0) || !_visual_positions.contains("hero"))
        return 0.0;
    const std::string name = _enemy_art(enemy);
    // Enlarged enemies take over the offset of one that is already placed, so the group moves as a
    // whole and keeps its spacing.
    if (!enemy.boss)
        for (const auto &[other, actor] : _stage_group) {
            auto stored = _stage_offsets.find(other);
            if (other != key && stored != _stage_offsets.end() && _target_positions.contains(other)) {
                const double shared = stored->second;
                _stage_offsets[key] = shared;
                _stage_group[key] = name;
                return shared;
            }
        }
    const double a = _arena_body_scale();
    const double hero_x = _hero_base_x();
    const double contact = enemy.contact_frontage > 0.0 ? enemy.contact_frontage : DEFAULT_FRONTAGE;
    const double at_stop = hero_x + (contact + DEFAULT_FRONTAGE) * POSITION_X_SCALE;
    const double half = actor_half_width(name, enemy);
    const double stand = _arena_active ? (double(_arena_rect.position.x) +
                                          double(_arena_rect.size.x) * EPIC_BOSS_X - double(_origin.x)) /
                                             _scale
                                       : at_stop;
    // The staged place gives way when the body would overlap the hero: half the width or the reach
    // of the art, whichever is more, must fit in between.
    double wanted = std::max(stand, hero_x + HERO_BODY_FRONT * a + BOSS_HERO_GAP +
                                        std::max(half, _body_front_world(name, enemy)));
    // A fixed-size boss ignores the staged place and stands close to the hero. Just a share of its
    // front extent counts, so protruding art may overlap him.
    if (enemy.boss && _epic())
        if (const double fixed = _epic_fixed_size(name, false); fixed > 0.0) {
            const std::optional<IdleBox> box = _idle_box(name);
            const double front = box ? std::max(0.0, double(box->pivot.x) - box->bounds[0]) * fixed : 0.0;
            wanted = hero_x + HERO_BODY_FRONT * a + std::max(half, front * EPIC_FRONT_SHARE);
        }
    const double edge = _arena_active ? double(_arena_rect.right()) : double(size().x);
    const double right = (edge - double(_origin.x)) / _scale - std::max(12.0, half);
    // The right edge limits the wanted place, but the contact stop has the last word, so the
    // offset is never negative. With a stop at 100, wanted 180 and right 160 it is 60; with right
    // at 90 it is 0.
    const double offset = std::max(0.0, std::max(at_stop, std::min(wanted, right)) - at_stop);
    _stage_offsets[key] = offset;
    if (!enemy.boss)
        _stage_group[key] = name;
    return offset;
}

// Runs after the base class has renewed the targets. Actors that are gone lose their held offset,
// and one that comes back is placed afresh.
void AtlasBattleView::_update_position_targets() {
    BattleView::_update_position_targets();
    std::erase_if(_stage_offsets,
                  [this](const auto &entry) { return !_target_positions.contains(entry.first); });
    std::erase_if(_stage_group,
                  [this](const auto &entry) { return !_target_positions.contains(entry.first); });
}

// Lays the summons out again only when the list of living ones changes, which the joined keys
// reveal. Movement alone doesn't reshuffle them. A summon without an offset, such as one that has
// died, is moved away by SUMMON_AWAY.
Vec2 AtlasBattleView::_summon_offset(const std::string &key, const Enemy & /*enemy*/, Vec2 /*at*/) const {
    std::vector<Summon> alive;
    std::string sig;
    for (size_t i = 0; i < _snapshot.enemies.size(); ++i) {
        const SnapshotEnemy &e = _snapshot.enemies[i];
        if (!e.record || !e.enemy.summoned.value_or(false) || !(e.enemy.hp > 0.0))
            continue;
        alive.push_back({_enemy_key(e, int(i)), &e});
        if (!sig.empty())
            sig += ",";
        sig += alive.back().key;
    }
    if (sig != _summon_sig) {
        _summon_sig = sig;
        _layout_summons(alive);
    }
    auto it = _summon_offsets.find(key);
    return it == _summon_offsets.end() ? Vec2(float(SUMMON_AWAY), 0.0f) : it->second;
}

// Gives each living summon a numbered slot in a row to the right of the hero. Survivors keep their
// slot when others come or go, and those that don't fit wait out of the way until one is free.
void AtlasBattleView::_layout_summons(const std::vector<Summon> &alive) const {
    if (alive.empty()) {
        _summon_offsets.clear();
        _summon_slots.clear();
        return;
    }
    std::vector<Summon> order = alive;
    // Newcomers nearest the hero pick first and get the lowest free slots. Equal positions keep
    // their snapshot order.
    std::stable_sort(order.begin(), order.end(), [](const Summon &a, const Summon &b) {
        return a.entry->enemy.position.x < b.entry->enemy.position.x;
    });
    const double a = _arena_body_scale();
    const double hero_x = _hero_base_x();
    double w = 0.0, front = 0.0;
    for (const Summon &s : order) {
        const std::string name = _enemy_art(s.entry->enemy);
        // All slots share the width of the widest summon plus a margin, so any summon fits into
        // any slot.
        w = std::max(w, 2.0 * actor_half_width(name, s.entry->enemy) + 4.0);
        front = std::max(front, _body_front_world(name, s.entry->enemy));
    }
    const double left =
        hero_x + std::max(26.0, HERO_BODY_FRONT * a) + SUMMON_HERO_GAP + std::max(w / 2.0, front);
    const double right =
        (double(size().x) - double(_origin.x)) / std::max(0.01, _scale) - SUMMON_HUD_EDGE - w / 2.0;
    // left and right are the centres of the first and last possible slot, hence the added one.
    // From 100 to 260 with a width of 50 there are four slots, at 100, 150, 200 and 250. A view
    // that is too narrow still gets one.
    const int slots = std::max(1, int(std::floor((right - left) / w)) + 1);
    std::erase_if(_summon_slots, [&](const auto &entry) {
        return std::none_of(order.begin(), order.end(),
                            [&](const Summon &s) { return s.key == entry.first; });
    });
    // Relies on the slots having been cleaned up just before: an offset goes when its slot is
    // gone.
    std::erase_if(_summon_offsets, [&](const auto &entry) { return !_summon_slots.contains(entry.first); });
    for (const Summon &s : order) {
        // A summon that was left waiting at -1 doesn't count as placed and tries again here.
        auto held = _summon_slots.find(s.key);
        if (held != _summon_slots.end() && held->second >= 0)
            continue;
        int slot = -1;
        for (int n = 0; n < slots && slot < 0; ++n)
            if (std::none_of(_summon_slots.begin(), _summon_slots.end(),
                             [n](const auto &entry) { return entry.second == n; }))
                slot = n;
        // Stored inside the loop so that the next summon sees this number as taken.
        _summon_slots[s.key] = slot;
    }
    for (const Summon &s : order) {
        const int slot = _summon_slots[s.key];
        if (slot < 0) {
            _summon_offsets[s.key] = Vec2(float(SUMMON_AWAY), 0.0f);
            continue;
        }
        const Enemy &e = s.entry->enemy;
        const Vec2 mapped = _map_position(s.entry->has_position ? e.position : Point{0.0, 0.0});
        // Asks the base class on purpose, since this class's own version would already include the
        // clearance and the old summon offset.
        const double base_x = BattleView::_render_position(s.key, mapped).x;
        // Subtracts what _render_position adds, so that the sum lands on the slot. For slot 2 at x
        // 200, a base x of 230 and a clearance of 10 give -40.
        _summon_offsets[s.key] = Vec2(float(left + slot * w - (base_x + _front_clearance(e))), 0.0f);
    }
}

// Scales an offset meant for a body 56 units high to the real body: at a height of 112, (0, -25)
// becomes (0, -50). An empty uid takes the first enemy with a record, and an unknown one falls
// back to the hero's factor.
Vec2 AtlasBattleView::_body_offset(Vec2 offset, bool is_hero, const std::string &target_uid) const {
    const double hero = 1.5 * _arena_body_scale();
    if (is_hero)
        return offset * float(hero);
    for (const SnapshotEnemy &e : _snapshot.enemies) {
        if (!e.record || (!target_uid.empty() && e.enemy.uid != target_uid))
            continue;
        return offset * float(_body_height(_enemy_art(e.enemy), e.enemy) / 56.0);
    }
    return offset * float(hero);
}

// A boss gets a smaller lift because it is multiplied by its much larger body height. The hero is
// measured by his current appearance here, not by the fixed factor in _body_offset.
Vec2 AtlasBattleView::_damage_anchor_offset(bool is_hero, const std::string &target_uid) const {
    if (!is_hero) {
        const SnapshotEnemy *target = _snapshot_enemy(target_uid);
        return _body_offset(Vec2(0.0f, target && target->enemy.boss ? -40.0f : -66.0f), false, target_uid);
    }
    const double units = _body_height(_appearance_actor(_snapshot.hero), Enemy{});
    return Vec2(0.0f, -66.0f) * float(units / 56.0);
}

Vec2 AtlasBattleView::_minion_offset() const {
    return Vec2(-44.0f, -5.0f);
}

// A ratio to the 56-unit reference body, so 1 means an effect is drawn at its plain size.
double AtlasBattleView::_skill_target_body_scale(const SkillEvent &cast) const {
    if (!cast.target)
        return BattleView::_skill_target_body_scale(cast);
    const Enemy &enemy = *cast.target;
    return _body_height(_enemy_art(enemy), enemy) / 56.0;
}

// Moves the canvas origin to the actor's feet, so that art can be drawn in its own pixels around
// its pivot. Must be paired with _end_actor; until then _ground_shadow also works in this scaled
// space.
void AtlasBattleView::_begin_actor(Vec2 foot, double actor_scale) {
    _actor_frame_open = true;
    _actor_draw_foot = foot;
    _actor_draw_scale = actor_scale;
    if (_canvas) {
        const float s = float(_scale * actor_scale);
        _canvas->set_transform(Transform2D::make(_origin + foot * float(_scale), 0.0f, Vec2(s, s)));
    }
}

// Puts back the plain view transform, without which whatever is drawn next would stay tied to this
// actor's feet and size.
void AtlasBattleView::_end_actor() {
    _actor_frame_open = false;
    _actor_draw_foot = Vec2();
    _actor_draw_scale = 1.0;
    if (_canvas)
        _canvas->set_transform(Transform2D::make(_origin, 0.0f, Vec2(float(_scale), float(_scale))));
}

void AtlasBattleView::_ground_shadow(Vec2 position, int width, int height) {
    // A procedural figure drawn in place of a missing sheet keeps its own shadow.
    if (!_actor_frame_open) {
        BattleView::_ground_shadow(position, width, height);
        return;
    }
    Canvas *canvas = _target();
    if (!canvas)
        return;
    // The canvas is already enlarged by the actor's scale, so dividing by it keeps the shadow's
    // limits in world units. At a scale of 2 a width of 100 gives min(42, 15), that is 15 local
    // units or 30 in the world.
    const double frame = std::max(1.0, _actor_draw_scale);
    const Vec2 radii(float(std::min(width * 0.42, 30.0 / frame)), float(2.0 / frame));
    canvas->draw_ellipse(position, radii, Color{0.035f, 0.04f, 0.05f, 0.28f}, 16);
}

// Stacks three ellipses from large to small; where they overlap the shadow darkens toward the
// feet. A cell 128 wide gives a radius of about 43.5 and a depth of about 3.9.
void AtlasBattleView::_contact_shadow(Vec2 position, const std::string &name) {
    Canvas *canvas = _target();
    if (!canvas)
        return;
    const Dict *entry = _art_actor(name);
    const double cell_width =
        entry ? leading_vec2_of(*entry, "cell").value_or(Vec2(128.0f, 128.0f)).x : 128.0;
    const double radius = cell_width * 0.34;
    const double depth = std::max(3.0, radius * 0.09);
    constexpr std::array<std::pair<double, float>, 3> rings = {{{1.0, 0.22f}, {0.72, 0.30f}, {0.45, 0.34f}}};
    for (const auto &[factor, alpha] : rings)
        canvas->draw_ellipse(position, Vec2(float(radius * factor), float(depth * factor)),
                             Color{0.03f, 0.02f, 0.03f, alpha}, 24);
}

// Shifts the bar sideways to the middle of the visible body, which need not be above the pivot.
// Bounds from 20 to 100 with a pivot at 64 lie 4 to the left, or 8 at a size of 2. Rounding keeps
// the shift in whole units.
Vec2 AtlasBattleView::_enemy_bar_offset(const std::string &name, const Enemy &enemy) const {
    auto it = _body_center_px.find(name);
    if (it == _body_center_px.end()) {
        const std::optional<IdleBox> box = _idle_box(name);
        const double centre = box ? (box->bounds[0] + box->bounds[2]) / 2.0 - double(box->pivot.x) : 0.0;
        it = _body_center_px.emplace(name, centre).first;
    }
    const double x = it->second * _actor_size(name, enemy);
    return ENEMY_BAR_OFFSET + Vec2(float(std::round(x)), 0.0f);
}

// Tells whether the enemy's health belongs to the HUD. A terminal enemy counts only in the
// Terminal phase and while at most one of its kind lives. The count includes the enemy itself, and
// zero also passes, so the last one stays tracked after it dies.
bool AtlasBattleView::_hud_tracked(const SnapshotEnemy &entry) const {
    if (entry.enemy.boss || entry.suppress_local_hp)
        return true;
    if (!entry.enemy.terminal || _snapshot.encounter_phase != EncounterPhase::Terminal)
        return false;
    const auto living =
        std::count_if(_snapshot.enemies.begin(), _snapshot.enemies.end(), [](const SnapshotEnemy &e) {
            return e.record && e.enemy.terminal && e.enemy.hp > 0.0;
        });
    return living <= 1;
}

Vec2 AtlasBattleView::_view_to_screen(Vec2 view_point) const {
    return global_transform().apply(view_point);
}

Vec2 AtlasBattleView::hero_global_foot() const {
    const Vec2 foot = _render_position("hero", _hero_position(_snapshot.hero));
    return _view_to_screen(foot * float(_scale) + _origin);
}

// For a known enemy the drawn position replaces the given world point, which serves as the
// fallback for an unknown uid. The point is then raised from the feet into the body, in proportion
// to its height.
Vec2 AtlasBattleView::enemy_global_point(const std::string &uid, Point world) const {
    Vec2 p = _map_position(world);
    if (const SnapshotEnemy *e = _snapshot_enemy(uid))
        p = _render_position("enemy:" + uid, _map_position(e->enemy.position));
    p += _body_offset(Vec2(0.0f, -25.0f), false, uid);
    return _view_to_screen(p * float(_scale) + _origin);
}

// Passing 56, the reference height, makes _body_offset return the body height itself: 90 units
// give 90. An unknown uid yields the hero's factor, 84 units times the arena scale.
double AtlasBattleView::enemy_body_pixels(const std::string &uid) const {
    const double y_scale = double(global_transform().y.length());
    return std::abs(double(_body_offset(Vec2(0.0f, 56.0f), false, uid).y)) * _scale * y_scale;
}

// Screen rectangle of the first idle frame's visible pixels, whatever animation is playing. It is
// empty when the uid is unknown or the actor has no idle box, so callers must be ready for that.
Rect2 AtlasBattleView::enemy_global_rect(const std::string &uid) const {
    const SnapshotEnemy *e = _snapshot_enemy(uid);
    if (!e)
        return Rect2();
    const std::string name = _enemy_art(e->enemy);
    const std::optional<IdleBox> box = _idle_box(name);
    if (!box)
        return Rect2();
    const float s = float(_actor_size(name, e->enemy));
    const Vec2 mapped = _map_position(e->has_position ? e->enemy.position : Point{0.0, 0.0});
    const Vec2 foot = _render_position("enemy:" + uid, mapped);
    const auto corner = [&](double x, double y) {
        const Vec2 world = foot + (Vec2(float(x), float(y)) - box->pivot) * s;
        return _view_to_screen(world * float(_scale) + _origin);
    };
    const Vec2 a = corner(box->bounds[0], box->bounds[1]);
    const Vec2 b = corner(box->bounds[2], box->bounds[3]);
    // Sorting the corners keeps the size positive even if the view's transform mirrors an axis.
    const Vec2 lo(std::min(a.x, b.x), std::min(a.y, b.y));
    const Vec2 hi(std::max(a.x, b.x), std::max(a.y, b.y));
    return Rect2(lo, hi - lo);
}
