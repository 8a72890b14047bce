// The battle view's frame: start-up, snapshot intake, layout, position targets and their glide,
// the boss state and panel and the redraw gate.

#include "presentation/battle_view.h"

#include "equipment/stage_reference_farm.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/damage_readout.h"

#include <algorithm>
#include <cmath>

BattleView::BattleView() : Control("BattleView") {
    set_mouse_filter(MouseFilter::Ignore);
}

BattleView::~BattleView() = default;

// Keeps pointers without taking ownership, so the game and the database must outlive their use
// here. A null game clears the combat and saved-state pointers with it.
void BattleView::set_world(const GameState *game, const ContentDB *db) {
    _game = game;
    _combat = game ? &game->combat() : nullptr;
    _saved = game ? &game->state() : nullptr;
    _db = db;
}

void BattleView::notification(Notice notice) {
    Control::notification(notice);
    // Entering again must not add the planes a second time. The flag is set before the call, so a
    // notice raised during start-up cannot start it again.
    if (notice == Notice::Enter && !_started_up) {
        _started_up = true;
        _start_up();
    }
}

void BattleView::_start_up() {
    set_custom_minimum_size({WORLD_SIZE.x, 400.0f});
    set_mouse_filter(MouseFilter::Ignore);
    set_clip_contents(true);
    set_filter(FilterMode::Nearest);
    _load_background_art();
    // The four planes sit behind the view's own canvas in this order; the readout draws in front.
    auto plane = [this](const char *name, Vec2 size, bool shown, void (BattleView::*painter)(Canvas &)) {
        auto p = std::make_unique<CachedBackdrop>(name);
        p->set_draw_behind_parent(true);
        p->set_size(size);
        p->set_visible(shown);
        // Each plane calls back into a member painter through `this`; the planes are added to the
        // view as its children.
        p->paint = [this, painter](Canvas &canvas) { (this->*painter)(canvas); };
        return add(std::move(p));
    };
    // The floor and decor planes start hidden; the layout pass below updates their visibility.
    _backdrop = plane("Backdrop", WORLD_SIZE, true, &BattleView::_paint_cached_background);
    _floor_backdrop = plane("FloorBackdrop", {768.0f, 96.0f}, false, &BattleView::_paint_floor);
    _decor_backdrop = plane("DecorBackdrop", {768.0f, 200.0f}, false, &BattleView::_paint_decor);
    _ambient_backdrop = plane("AmbientBackdrop", WORLD_SIZE, true, &BattleView::_paint_ambient);
    _damage_readout = add(std::make_unique<DamageReadout>());
    set_process(true);
    // Comes after the planes exist, because the layout skips any plane whose pointer is still
    // null.
    _update_layout();
    queue_redraw();
}

void BattleView::on_resized() {
    Control::on_resized();
    // Sizes that arrive before start-up are not lost: `_start_up` runs the layout itself, from the
    // size at that time.
    if (_started_up)
        _update_layout();
}

// The order matters: layout sets the lane offset, the camera is settled next, then the admitted
// count, and only then the position targets and the boss, which loop up to that count and use the
// lane.
void BattleView::set_snapshot(BattleSnapshot snapshot) {
    // Copied before the move below replaces the snapshot, or there would be nothing left to
    // compare the new arena with.
    const std::optional<SnapshotRect> previous_arena = _snapshot.arena_rect;
    _snapshot = std::move(snapshot);
    ++_snapshots_taken;
    if (_snapshot.fill_viewport != _fill_viewport || _snapshot.arena_rect != previous_arena) {
        _fill_viewport = _snapshot.fill_viewport;
        _update_layout();
    }
    const bool camera = _snapshot.camera_offset.has_value();
    // The previous target is kept for the rewind test further down, since `_target_camera_offset`
    // is overwritten here.
    const Vec2 old_target = _target_camera_offset;
    if (camera)
        _target_camera_offset = Vec2(float(std::max(0.0, _snapshot.camera_offset->x)), 0.0f);
    else
        _target_camera_offset = Vec2();
    // Positions are stored differently with and without a camera, so old ones cannot glide into
    // new ones. Clearing them makes `_update_position_targets` place everyone straight on target.
    if (camera != _camera_mode) {
        _camera_mode = camera;
        _visual_camera_offset = _target_camera_offset;
        _visual_positions.clear();
        if (_backdrop)
            _backdrop->queue_redraw();
        _update_environment_layer_visibility();
    }
    const int64_t stage = _snapshot.stage;
    const bool knocked_back = _snapshot.hero.knockback.has_value();
    // A camera cut: a new stage, or a target that jumps back by more than CAMERA_CUT_REWIND. A
    // knocked-back hero also moves the camera back, so that case keeps gliding. Effects, sparks
    // and damage numbers belong to the old place and are dropped.
    if (_camera_mode && (stage != _last_camera_stage ||
                         (_target_camera_offset.x < old_target.x - CAMERA_CUT_REWIND && !knocked_back))) {
        _visual_camera_offset = _target_camera_offset;
        _visual_positions.clear();
        _spell_effects.clear();
        _sparks.clear();
        reset_damage_numbers();
        _action_time = 0.0;
    }
    _last_camera_stage = stage;
    _admitted = _admitted_enemy_render_count(_snapshot.enemies);
    _update_position_targets();
    _update_region_boss();
    _update_damage_layout();
    // Erases from the front and keeps the last LOW_EFFECT_SPARKS entries.
    if (_snapshot.low_effects && _sparks.size() > LOW_EFFECT_SPARKS)
        _sparks.erase(_sparks.begin(), _sparks.end() - long(LOW_EFFECT_SPARKS));
}

void BattleView::_update_layout() {
    const Vec2 view = size();
    if (_fill_viewport) {
        // The scale is a whole number taken from the width alone. A view 2.7 worlds wide gets
        // scale 2 and shows 1.35 worlds across; a view narrower than the world stays at 1.
        _scale = std::max(1.0, std::floor(double(view.x) / WORLD_SIZE.x));
        _visible_world_size = view / float(_scale);
        _origin = Vec2();
        // How far the lane drops below GROUND_Y when no arena is in force: the ground goes to 72%
        // of the visible height, and never above its normal place.
        const float free_lane = std::max(0.0f, std::floor(_visible_world_size.y * 0.72f) - GROUND_Y);
        const Rect2 whole(Vec2(), view);
        const std::optional<SnapshotRect> &given = _snapshot.arena_rect;
        const bool counts = given && given->has_area();
        // Starts as the whole view. A given rectangle with an area replaces it after clipping, and
        // the arena counts as active only if something is left of it.
        _arena_rect = whole;
        _arena_active = false;
        if (counts) {
            const Rect2 cut =
                Rect2(float(given->x), float(given->y), float(given->w), float(given->h)).intersection(whole);
            _arena_rect = cut;
            _arena_active = !cut.empty();
        }
        if (_arena_active) {
            // The gap is in view pixels, so it is taken off before dividing by the scale. With the
            // arena bottom at 600, a gap of 40 and scale 2, the ground lands at 280 world units
            // and the offset is 280 minus GROUND_Y.
            const double gap = std::max(40.0, double(_arena_rect.size.y) * GROUND_GAP_SHARE);
            _lane_offset = float(std::floor((double(_arena_rect.bottom()) - gap) / _scale) - GROUND_Y);
        } else {
            _lane_offset = free_lane;
        }
        // Moves the background by the difference between the arena's lane and the free one;
        // without an active arena this is zero.
        _background_scene_y = _lane_offset - free_lane;
    } else {
        // The fixed view must fit both ways, so the smaller ratio decides. The leftover is split
        // evenly and floored to whole pixels; a view smaller than the world gets a negative origin
        // and is cut on both sides.
        _scale =
            std::max(1.0, std::floor(std::min(double(view.x) / WORLD_SIZE.x, double(view.y) / WORLD_SIZE.y)));
        _visible_world_size = WORLD_SIZE;
        _origin = ((view - WORLD_SIZE * float(_scale)) / 2.0f).floor();
        _lane_offset = 0.0f;
        _arena_active = false;
        _arena_rect = Rect2(Vec2(), view);
        _background_scene_y = 0.0f;
    }
    if (_fill_viewport && _source_background_image) {
        _prepare_adaptive_background();
    } else if (_fill_viewport && _lane_offset > 0.0f) {
        const int height = int(_lane_offset);
        // Sky textures are cached by whole-unit height. New ones go to the end and the front one
        // is evicted, so the oldest made leaves first, however recently it was used.
        auto it = std::find_if(_sky_cache.begin(), _sky_cache.end(),
                               [&](const auto &entry) { return entry.first == height; });
        if (it == _sky_cache.end()) {
            if (_sky_cache.size() >= TEXTURE_CACHE_SIZE)
                _sky_cache.erase(_sky_cache.begin());
            _sky_cache.emplace_back(height, _make_atmosphere_texture(height));
            // Fetched again because the insertion may have moved the storage and left the old
            // iterator dangling.
            it = _sky_cache.end() - 1;
        }
        _sky_texture = it->second;
    }
    const Vec2 plane_scale = Vec2(float(_scale), float(_scale));
    if (_backdrop) {
        float scene_width = WORLD_SIZE.x;
        if (_fill_viewport && _adaptive_far_texture)
            scene_width = float(_adaptive_far_texture->width());
        else if (_far_texture)
            scene_width = float(_far_texture->width());
        _backdrop->set_scale(plane_scale);
        _backdrop->set_size(Vec2(std::max(4.0f * WORLD_SIZE.x, 2.0f * scene_width + _visible_world_size.x),
                                 _visible_world_size.y));
        _backdrop->queue_redraw();
    }
    if (_floor_backdrop) {
        _floor_backdrop->set_scale(plane_scale);
        // Keeps the plane at least one unit high when a low lane pushes the floor's top past the
        // bottom of the view.
        _floor_backdrop->set_size(
            Vec2(3.0f * FLOOR_TILE_WIDTH, std::max(1.0f, _visible_world_size.y - FLOOR_TOP - _lane_offset)));
        _floor_backdrop->queue_redraw();
    }
    // The decor repaints only when its size changes.
    if (_decor_backdrop) {
        _decor_backdrop->set_scale(plane_scale);
        _decor_backdrop->set_size(Vec2(3.0f * FLOOR_TILE_WIDTH, _visible_world_size.y));
    }
    _update_environment_layer_visibility();
    _update_environment_offsets();
    if (_ambient_backdrop) {
        // Sized in view pixels and left unscaled, unlike the planes above, which take world units
        // and `plane_scale`.
        _ambient_backdrop->set_size(size());
        _ambient_backdrop->queue_redraw();
    }
    queue_redraw();
}

// The result is a prefix length: callers use the first so many entries of the list. The farm limit
// applies only when every condition in the lambda holds; otherwise MAX_ENEMIES does.
int BattleView::_admitted_enemy_render_count(const std::vector<SnapshotEnemy> &enemies) const {
    const int count = int(enemies.size());
    int limit = MAX_ENEMIES;
    const bool farm_wave = [&] {
        // The stage row and mode are read from the live game, so they say nothing about a snapshot
        // of another stage.
        if (!_game || !_db || _snapshot.stage != _game->combat().stage)
            return false;
        if (_snapshot.encounter_phase == EncounterPhase::Terminal)
            return false;
        // One boss, terminal enemy, field chest or entry without a record is enough to refuse the
        // farm limit.
        for (const SnapshotEnemy &e : enemies)
            if (!e.record || e.enemy.boss || e.enemy.terminal || e.enemy.is_field_chest())
                return false;
        // Checked before the cast below, since the snapshot's stage can be wider than an int.
        if (_snapshot.stage < 1 || _snapshot.stage > INT32_MAX)
            return false;
        const int stage = int(_snapshot.stage);
        const StageRecord row = _db->stage(stage);
        if (json::whole(*row, "max_simultaneous_enemies") != FARM_ENEMIES)
            return false;
        return stage_reference_farm::is_field(stage_reference_farm::table(*_db), *row, stage,
                                              text_of(_game->combat().mode));
    }();
    if (farm_wave)
        limit = FARM_ENEMIES;
    return std::min(count, limit);
}

// The uid wins, then the id. The index is a last resort and follows the slot rather than the
// enemy, so a reordered list would hand one enemy's glide to another.
std::string BattleView::_enemy_key(const SnapshotEnemy &enemy, int index) {
    if (!enemy.enemy.uid.empty())
        return "enemy:" + enemy.enemy.uid;
    if (!enemy.enemy.id.empty())
        return "enemy:" + enemy.enemy.id;
    return "enemy:" + std::to_string(index);
}

// Fills rows of three: index 4 is column 1, row 1, which gives (261, 167).
Vec2 BattleView::enemy_default_position(int index) {
    return Vec2(float(230 + 31 * (index % 3)), float(135 + 32 * (index / 3)));
}

// Targets are stored without the lane offset and, in camera mode, without the scroll.
// `_shown_position` puts both back, so a layout change or a scrolling camera moves everyone at
// once instead of starting a glide.
void BattleView::_update_position_targets() {
    std::map<std::string, Vec2, std::less<>> targets;
    const Vec2 lane(0.0f, _lane_offset);
    if (_camera_mode)
        targets["hero"] = _camera_neutral_position(_snapshot.hero.position.value_or(Point{90.0, 160.0}));
    else
        targets["hero"] = _hero_position(_snapshot.hero) - lane;
    for (int i = 0; i < _admitted; ++i) {
        const SnapshotEnemy &e = _snapshot.enemies[size_t(i)];
        // Skipped entries still use up their index, so the fallback places and index keys of the
        // others do not shift.
        if (!e.record)
            continue;
        const Vec2 fallback = enemy_default_position(i);
        Vec2 target;
        if (_camera_mode) {
            const Point p = e.has_position ? e.enemy.position : Point{fallback.x, fallback.y};
            target = _camera_neutral_position(p);
        } else {
            target = _enemy_position(e, fallback) - lane;
        }
        targets[_enemy_key(e, i)] = target;
    }
    // Forgets whoever left, so that an enemy returning under the same key appears on its target
    // rather than gliding from its old place.
    for (auto it = _visual_positions.begin(); it != _visual_positions.end();)
        it = targets.contains(it->first) ? std::next(it) : _visual_positions.erase(it);
    // Only adds missing keys: newcomers start on their target, while those already shown keep
    // their place in mid-glide and `_frame` moves them on.
    for (const auto &[key, target] : targets)
        _visual_positions.try_emplace(key, target);
    _target_positions = std::move(targets);
}

std::optional<Vec2> BattleView::_shown_position(const std::string &key) const {
    auto it = _visual_positions.find(key);
    if (it == _visual_positions.end())
        return std::nullopt;
    Vec2 p = it->second;
    if (_camera_mode)
        p.x -= float(_visual_camera_offset.x * POSITION_X_SCALE);
    p.y += _lane_offset;
    return p;
}

// Floors to whole world units. The fallback is used as it is, with no lane or camera added, so
// callers must pass a finished position.
Vec2 BattleView::_render_position(const std::string &key, Vec2 fallback) const {
    return _shown_position(key).value_or(fallback).floor();
}

// How far something placed under an earlier camera and lane must move to stay with the scene. If
// the camera went from 100 to 130, it shifts by -30 times POSITION_X_SCALE; if the lane went from
// 10 to 14, it drops by 4.
Vec2 BattleView::_camera_shift(Vec2 camera, float lane_offset) const {
    const float x = _camera_mode ? float((camera.x - _visual_camera_offset.x) * POSITION_X_SCALE) : 0.0f;
    return Vec2(x, _lane_offset - lane_offset);
}

bool BattleView::_is_region_boss(const SnapshotEnemy &enemy) const {
    // An explicit flag wins, even when it is false. Without one, a boss counts on every twentieth
    // stage: 40 does, 45 does not, and 0 is ruled out although it divides evenly.
    if (enemy.has_region_boss)
        return enemy.enemy.region_boss;
    return enemy.enemy.boss && _snapshot.stage > 0 && _snapshot.stage % 20 == 0;
}

void BattleView::_update_region_boss() {
    _region_boss.reset();
    _terminal_boss.reset();
    std::string key;
    for (int i = 0; i < _admitted; ++i) {
        const SnapshotEnemy &e = _snapshot.enemies[size_t(i)];
        if (!e.record || e.enemy.hp <= 0.0)
            continue;
        const bool region = _is_region_boss(e);
        // No break here: a region boss may still follow. Of several other bosses, the last one met
        // is kept.
        if (e.enemy.boss && !region)
            _terminal_boss = e;
        if (region) {
            _region_boss = e;
            key = _enemy_key(e, i);
            break;
        }
    }
    // The entrance plays when the key changes, not on each snapshot. A boss at zero health is
    // skipped above and leaves the key empty, so the same boss coming back alive would enter
    // again.
    if (!key.empty() && key != _region_boss_key) {
        const Vec2 at = _render_position(key, _enemy_position(*_region_boss, Vec2(260.0f, 150.0f)));
        SpellEffect entrance;
        entrance.id = "boss_entrance";
        entrance.element = "dark";
        entrance.position = at;
        entrance.target = at;
        entrance.target_key = key;
        entrance.duration = BOSS_ENTRANCE_SECONDS;
        _queue_spell_effect(std::move(entrance));
        _add_sparks(at + Vec2(0.0f, -40.0f), BONE_DARK, 6);
    }
    _region_boss_key = key;
    // Must follow the key update, since it keeps only the current boss's entrance. With no boss
    // the key is empty and the entrance of the one that left goes too.
    std::erase_if(_spell_effects, [&](const SpellEffect &e) {
        return e.id == "boss_entrance" && e.target_key != _region_boss_key;
    });
}

double BattleView::_boss_health_ratio() const {
    if (!_region_boss)
        return 0.0;
    // The floor of 1 under the maximum avoids dividing by zero, and the clamp holds the bar at
    // full when health exceeds its maximum.
    return std::clamp(_region_boss->enemy.hp / std::max(1.0, _region_boss->enemy.max_hp), 0.0, 1.0);
}

std::string BattleView::_boss_health_text(double ratio) {
    const double p = std::clamp(ratio, 0.0, 1.0) * 100.0;
    // A living boss never reads as 0%: a ratio of 0.004 gives "<1%". Above that the percentage is
    // rounded, so 0.456 gives "46%" and 0.996 already gives "100%".
    if (p > 0.0 && p < 1.0)
        return "<1%";
    return std::to_string(json::saturate_int64(std::round(p))) + "%";
}

bool BattleView::_combat_foreground_visible() const {
    if (_snapshot.environment_only)
        return false;
    // An arena that was given but has no visible area hides the fighters, rather than letting them
    // spread over the whole view.
    if (_fill_viewport && _snapshot.arena_rect && !_arena_active)
        return false;
    return true;
}

bool BattleView::_boss_hud_visible(bool region_boss) const {
    if (!_combat_foreground_visible())
        return false;
    // The least arena height in view pixels: at scale 2 a region boss needs 98 and any other 84.
    // Without an active arena there is no limit.
    const double least = (region_boss ? 49.0 : 42.0) * _scale;
    return !_arena_active || _arena_rect.size.y >= least;
}

Vec2 BattleView::_boss_panel_origin() const {
    const std::optional<SnapshotRect> &hud = _snapshot.boss_hud_rect;
    // The given rectangle marks the panel's inner corner, 19 by 5 units in from this origin. With
    // x at 100 and scale 2 the origin is 31, and `boss_panel_canvas_rect` adds the 19 back and
    // returns to 100.
    if (hud && hud->has_area())
        return Vec2(float(std::floor(hud->x / _scale - 19.0)), float(std::floor(hud->y / _scale - 5.0)));
    if (_arena_active)
        return Vec2(float(std::floor((_arena_rect.position.x + _arena_rect.size.x / 2.0) / _scale - 160.0)),
                    float(std::floor(_arena_rect.position.y / _scale)));
    return Vec2(std::floor((_visible_world_size.x - WORLD_SIZE.x) / 2.0f), 0.0f);
}

float BattleView::_boss_panel_width() const {
    const std::optional<SnapshotRect> &hud = _snapshot.boss_hud_rect;
    if (hud && hud->has_area())
        return float(std::min(282.0, hud->w / _scale));
    return 282.0f;
}

Rect2 BattleView::boss_panel_canvas_rect() const {
    const float s = float(_scale);
    return Rect2(_origin + (_boss_panel_origin() + Vec2(19.0f, 5.0f)) * s,
                 Vec2(_boss_panel_width(), 48.0f) * s);
}

void BattleView::_queue_spell_effect(SpellEffect effect) {
    // At the cap the oldest effect makes room, so a new one is always accepted. The camera and
    // lane are stamped here, over whatever the caller set, which ties the effect to the view at
    // the moment it was queued.
    if (_spell_effects.size() >= MAX_SPELL_EFFECTS)
        _spell_effects.erase(_spell_effects.begin());
    effect.camera = _visual_camera_offset;
    effect.lane_offset = _lane_offset;
    _spell_effects.push_back(std::move(effect));
}

// Carries the remainder, so an uneven frame rate still averages out to the step: 0.040 s against
// 1/30 leaves about 0.007. After a long stall the carry is capped at one step, which owes one
// extra redraw rather than a burst.
std::pair<bool, double> BattleView::redraw_gate(double accumulated, double step) {
    if (accumulated >= step - REDRAW_SLACK)
        return {true, std::clamp(accumulated - step, 0.0, step)};
    return {false, accumulated};
}

void BattleView::process(double delta) {
    _frame(delta);
}

void BattleView::_frame(double delta) {
    _time += delta;
    _action_elapsed += delta;
    _action_time = std::max(0.0, _action_time - delta);
    // The share of the gap closed this frame, shaped so that the glide runs equally fast at any
    // frame rate: about 0.28 for 1/60 s. The cap on delta holds it near 0.86 after a stall.
    const float blend = float(1.0 - std::exp(-20.0 * std::min(delta, 0.1)));
    if (_camera_mode) {
        const Vec2 gap = _target_camera_offset - _visual_camera_offset;
        // A gap under 0.01 units snaps shut, since the blend alone would only ever approach the
        // target.
        _visual_camera_offset =
            gap.length_squared() < 0.0001f ? _target_camera_offset : _visual_camera_offset + gap * blend;
    }
    for (const auto &[key, target] : _target_positions) {
        Vec2 &shown = _visual_positions.try_emplace(key, target).first->second;
        const Vec2 gap = target - shown;
        shown = gap.length_squared() < 0.03f ? target : shown + gap * blend;
    }
    // Needs the camera moved above, or the planes would trail the fighters by a frame.
    _update_environment_offsets();
    // Goes backwards so that erasing an entry does not skip the one after it.
    for (size_t i = _spell_effects.size(); i-- > 0;) {
        _spell_effects[i].age += delta;
        if (_spell_effects[i].age >= _spell_effects[i].duration)
            _spell_effects.erase(_spell_effects.begin() + long(i));
    }
    // Four units of margin on each side let a spark leave the view fully before it is removed.
    const Rect2 room(-4.0f, -4.0f, _visible_world_size.x + 8.0f, _visible_world_size.y + 8.0f);
    for (size_t i = _sparks.size(); i-- > 0;) {
        Spark &s = _sparks[i];
        s.age += delta;
        // Worked out anew from the starting point and age each time, never written back, so the
        // camera shift does not add up over frames.
        const Vec2 at = s.position + s.velocity * float(s.age) + _camera_shift(s.camera, s.lane_offset);
        const bool inside =
            at.x >= room.left() && at.x <= room.right() && at.y >= room.top() && at.y <= room.bottom();
        if (s.age > SPARK_LIFE || !inside)
            _sparks.erase(_sparks.begin() + long(i));
    }
    _redraw_accumulator += delta;
    double step = _snapshot.low_effects ? 1.0 / 30.0 : 1.0 / 60.0;
    // The longer step wins, so this can only slow redrawing: 10 gives a step of 0.1 s, while 120
    // changes nothing.
    if (covered_hz > 0.0)
        step = std::max(step, 1.0 / covered_hz);
    // Only the drawing is held back; the motion and ages above advance on each call.
    const auto [redraw, carried] = redraw_gate(_redraw_accumulator, step);
    _redraw_accumulator = carried;
    if (redraw)
        queue_redraw();
}

void BattleView::play_enemy_attack(const std::string & /*source_uid*/) {}
void BattleView::play_death(const DeathEvent & /*death*/) {}
void BattleView::play_skill_proc(const SkillProcEvent & /*proc*/) {}
void BattleView::play_minion_attack() {}
void BattleView::play_field_reward(const FieldCycleCompleteEvent & /*cycle*/) {}
void BattleView::play_seal_ember_gain(const SealEmberGainEvent & /*gain*/) {}
void BattleView::note_normal_contact(const NormalAttackContactEvent & /*contact*/) {}
