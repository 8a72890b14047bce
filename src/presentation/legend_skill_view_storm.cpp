// Stormfall and the pale beam: the aim that lasts exactly as long as the storm is pending, one strike
// per storm hit on its enemy, and the ray fitted to the beam's damage corridor from the cast origin.

#include "presentation/legend_skill_view.h"

#include "combat/battle_snapshot.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/damage_readout.h"

#include <algorithm>
#include <cmath>

using legend_fx::fit_scale;
using legend_fx::smoothstep;

// The aim has no end time of its own: it shows while combat still holds the skill_25 effect with
// this binding's action uid. Stage and wave must match too, so an effect from another wave does
// not keep it up.
bool LegendSkillView::_stormfall_prepare_pending(const CombatState *combat, const Binding &b) const {
    if (!combat || combat->phase() != FightPhase::Fighting || !(combat->hero_hp > 0.0))
        return false;
    return std::any_of(combat->classic_effects.begin(), combat->classic_effects.end(),
                       [&](const ClassicEffect &e) {
                           return e.id == "skill_25" && e.uid == b.prepare_action_uid &&
                                  e.stage == combat->stage && e.wave == combat->wave;
                       });
}

// Turns an existing binding into a strike on its enemy and records what _draw_strike needs,
// including a body height to fall back on. If the art has no row, the binding is left as it was.
void LegendSkillView::_make_strike(AtlasBattleView &view, Binding &b, const std::string &action_uid,
                                   Point at) {
    const Row *row = row_of(b.art_id);
    if (!row)
        return;
    b.stormfall_api = true;
    b.strike_action_uid = action_uid;
    b.strike_hit_world_position = at;
    b.duration = row->strike_duration;
    b.target = view._render_position("enemy:" + b.target_uid, view._map_position(at));
    // Stands in when the enemy is not in the combat list or its height is not a positive finite
    // number.
    b.strike_body_height = 56.0;
    // Heights are stored without the arena's body scale because _draw_strike multiplies by
    // pass.body, which contains it. A height of 90 at a scale of 1.5 is kept as 60. The lower
    // limit prevents a division by zero.
    const double arena = std::max(0.001, view._arena_body_scale());
    if (const CombatState *combat = view.world_combat())
        for (const Enemy &e : combat->enemies)
            if (e.uid == b.target_uid) {
                const double h = view._body_height(view._enemy_art(e), e) / arena;
                if (std::isfinite(h) && h > 0.0)
                    b.strike_body_height = h;
                break;
            }
}

// Binds the ray to the corridor noted when the beam was cast, looked up by the action uid.
void LegendSkillView::_beam_ray(AtlasBattleView &view, const SkillProcEvent &payload) {
    const std::string &uid = payload.skill_action_uid;
    const Point at = payload.position;
    const Params p = _params_of(view, "skill_24");
    // With no noted cast, the corridor is centred on the event's position: at x 500 with a range
    // of 400 it runs from 300 to 700.
    Point origin{at.x - p.range_world / 2.0, at.y};
    double range = p.range_world;
    if (auto it = beam_casts_.find(uid); it != beam_casts_.end()) {
        origin = it->second.origin;
        range = it->second.range;
        // A noted cast serves one event; a further event with the same uid would get the centred
        // corridor.
        beam_casts_.erase(it);
    }
    // Binding can yield nothing, in which case the ray has nowhere to be stored and is dropped.
    if (Binding *b = _bind(view, "skill_24", at, "area:" + uid, uid + ":beam")) {
        b->beam_origin = origin;
        b->beam_range = range;
    }
}

// Fits the aim art to the storm's area on the ground, and checks on each draw that the storm is
// still pending.
void LegendSkillView::_draw_aim(const Pass &pass, const Binding &b, const Row &row, double age) {
    if (!_stormfall_prepare_pending(pass.view->world_combat(), b))
        return;
    const auto tex = prepare_textures_.find(b.art_id);
    if (tex == prepare_textures_.end() || row.prepare_rects.empty())
        return;
    const Anchors a = _anchors(pass, b);
    const Point c = b.prepare_world_center;
    const double r = b.prepare_world_radius;
    // Both edges of the area go through the map projection, so the width on screen follows it
    // instead of assuming a fixed ratio to world units.
    const Vec2 left = pass.view->_map_position(Point{c.x - r, c.y});
    const Vec2 right = pass.view->_map_position(Point{c.x + r, c.y});
    const double diameter = std::abs(right.x - left.x) * pass.view->scale();
    const size_t count = row.prepare_rects.size();
    // The frames are spread over the binding's duration. With 8 frames and 2 seconds, age 0.5
    // gives a share of 0.25 and frame 2. A share of 1 gives index 8, which _source_rect holds at
    // the last frame; a zero duration goes straight there.
    const double share = b.duration > 0.0 ? std::min(1.0, age / b.duration) : 1.0;
    const Rect2 source = _source_rect(row.prepare_rects, int64_t(std::floor(share * double(count))));
    // Makes the marked span of the source cover the diameter: a span of 200 on a diameter of 300
    // scales by 1.5. The small minimum avoids dividing by zero.
    const double scale = diameter / std::max(1e-6, row.prepare_source_span_x);
    const Vec2 pivot(float(row.prepare_origin_x * scale), float(row.prepare_ground_y * scale));
    const Rect2 dest(a.foot - pivot, source.size * float(scale));
    _paint_morvane(pass, tex->second, dest, source, WHITE.with_alpha(pass.low ? 0.38f : 0.66f), a.foot.y);
}

// Follows the struck enemy while the snapshot lists it. It writes the position and height back to
// the binding, so once the enemy is gone the strike finishes where it was last seen.
void LegendSkillView::_draw_strike(const Pass &pass, Binding &b, const Row &row, double age) {
    const auto tex = strike_textures_.find(b.art_id);
    if (tex == strike_textures_.end() || row.strike_rects.empty())
        return;
    AtlasBattleView &view = *pass.view;
    for (const SnapshotEnemy &e : view.snapshot().enemies) {
        if (!e.record || e.enemy.uid != b.target_uid)
            continue;
        b.target = view._render_position("enemy:" + b.target_uid, view._map_position(e.enemy.position));
        // Camera and lane offset are saved together with the target; the shift applied below is
        // only right if all three come from the same moment.
        b.camera = view.visual_camera_offset();
        b.lane_offset = view.lane_offset();
        b.strike_body_height =
            view._body_height(view._enemy_art(e.enemy), e.enemy) / std::max(0.001, view._arena_body_scale());
        break;
    }
    const Vec2 foot_world = b.target + view._camera_shift(b.camera, b.lane_offset);
    const Vec2 foot = view.origin() + foot_world * float(view.scale()) - pass.overlay_at;
    // The strike lands at 78 percent of the body height above the foot: a stored height of 60 puts
    // it 46.8 body units up.
    const Vec2 contact = foot - Vec2(0.0f, float(0.78 * b.strike_body_height * pass.body));
    const int64_t frame =
        std::min<int64_t>(int64_t(row.strike_rects.size()) - 1, int64_t(std::floor(age * row.strike_fps)));
    const Rect2 source = _source_rect(row.strike_rects, frame);
    const double scale = fit_scale(source, row.strike_world_size * pass.body);
    // The contact row may differ from frame to frame. The list can be shorter than the frames, so
    // its index is clamped on its own; with no list the frame's bottom edge is used.
    const double ground = row.strike_ground_y_by_frame.empty()
                              ? source.size.y
                              : row.strike_ground_y_by_frame[size_t(std::clamp<int64_t>(
                                    frame, 0, int64_t(row.strike_ground_y_by_frame.size()) - 1))];
    const Vec2 pivot(float(row.strike_origin_x * scale), float(ground * scale));
    const Rect2 dest(contact - pivot, source.size * float(scale));
    // Fades over the last 0.18 seconds; for a shorter strike the fade begins at age zero.
    const double fade = 1.0 - smoothstep(std::max(0.0, b.duration - 0.18), b.duration, age);
    // The floor is the foot, not the contact point, so art below the contact still shows down to
    // the ground.
    _paint_morvane(pass, tex->second, dest, source, WHITE.with_alpha(float((pass.low ? 0.4 : 0.82) * fade)),
                   foot.y);
}

// Draws the ray when the binding carries a beam origin, and otherwise the small contact art at the
// binding's foot.
void LegendSkillView::_draw_beam(const Pass &pass, const Binding &b, const Row &row, double age) {
    const float alpha = pass.low ? 0.66f : 0.94f;
    AtlasBattleView &view = *pass.view;
    if (b.beam_origin) {
        const auto tex = giant_textures_.find(b.art_id);
        if (tex == giant_textures_.end() || row.giant_rects.empty())
            return;
        const int64_t frame = std::min<int64_t>(std::max(1, row.effective_frames) - 1,
                                                int64_t(std::floor(age * row.giant_fps)));
        const Rect2 source = _source_rect(row.giant_rects, frame);
        const Vec2 first =
            view.origin() + view._map_position(*b.beam_origin) * float(view.scale()) - pass.overlay_at;
        const Vec2 last = view.origin() +
                          view._map_position(Point{b.beam_origin->x + b.beam_range, b.beam_origin->y}) *
                              float(view.scale()) -
                          pass.overlay_at;
        // Stretches the frame until its marked start and end points span the corridor on screen.
        // Points at 20 and 220 over 500 pixels give a scale of 2.5, applied to the height as well.
        // The minimum of 1 guards against a row with no span.
        const double scale = std::abs(last.x - first.x) /
                             std::max(1.0, double(row.beam_source_end.x - row.beam_source_start.x));
        // Source points are within the frame, as every pivot of the rows is.
        const Vec2 pivot(float(row.beam_source_start.x * scale),
                         float(row.giant_ground_y.value_or(source.size.y) * scale));
        // Placing the source's start column on the first point leaves any art before it reaching
        // back behind the cast origin.
        const Rect2 dest(first - pivot, source.size * float(scale));
        _paint_morvane(pass, tex->second, dest, source, WHITE.with_alpha(alpha), first.y);
        return;
    }
    const auto tex = textures_.find(b.art_id);
    if (tex == textures_.end() || row.contact_rects.empty())
        return;
    const Anchors a = _anchors(pass, b);
    // Plays once and then holds the last contact frame for as long as the binding lasts.
    const int64_t frame =
        std::min<int64_t>(int64_t(row.contact_rects.size()) - 1, int64_t(std::floor(age * row.contact_fps)));
    const Rect2 source = _source_rect(row.contact_rects, frame);
    const double scale = fit_scale(source, row.contact_world_size * pass.body);
    const Vec2 pivot(float(48.0 * scale), float(row.contact_ground_y * scale));
    const Rect2 dest(a.foot - pivot, source.size * float(scale));
    _paint_morvane(pass, tex->second, dest, source, WHITE.with_alpha(alpha), a.foot.y);
}
