// The legend visuals' draw pass: the arena overlay's placement, the anchors that put a binding on the
// hero, an enemy, a projectile or the ground, the wash after each new visual, the two clip painters
// (one stops art at the ground, the other also keeps the hero clear) and the classic and
// third-generation renderers.

#include "presentation/legend_skill_view.h"

#include "combat/battle_snapshot.h"
#include "engine/canvas.h"
#include "engine/control.h"
#include "engine/resources.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/two_hand_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using legend_fx::fit_scale;
using legend_fx::smoothstep;

namespace {

// Side of one square frame in the classic burst sheets, which _draw_classic reads four frames to a
// row.
constexpr float CELL = 96.0f;
constexpr Color GILDED = Color::bytes(0xf3, 0xcf, 0x87);

// The part of `source` that `part` (inside `dest`) shows.
Rect2 source_of(const Rect2 &dest, const Rect2 &source, const Rect2 &part) {
    // A dest with no width or height gives a ratio of zero, which avoids a division by zero.
    const Vec2 ratio(dest.size.x != 0.0f ? source.size.x / dest.size.x : 0.0f,
                     dest.size.y != 0.0f ? source.size.y / dest.size.y : 0.0f);
    // With a dest 200 wide showing a source 100 wide the ratio is 0.5, so a part that starts 50
    // into dest and is 100 wide reads 50 texels from 25 into the source.
    return Rect2(source.position + (part.position - dest.position) * ratio, part.size * ratio);
}

void ellipse_outline(Canvas &canvas, Vec2 center, Vec2 radii, Color colour, float width, int segments) {
    std::vector<Vec2> points;
    points.reserve(size_t(segments));
    // The points stop one step short of the full turn, so the first is not repeated; 48 segments
    // put them 7.5 degrees apart.
    for (int i = 0; i < segments; ++i) {
        const double a = 2.0 * std::numbers::pi * double(i) / double(segments);
        points.emplace_back(center.x + radii.x * float(std::cos(a)), center.y + radii.y * float(std::sin(a)));
    }
    canvas.draw_polyline(points, colour, width, true);
}

} // namespace

// Falls from full strength at zero seconds to nothing at WASH_SECONDS, fast at first: halfway
// through, 0.5 to the power 1.6 leaves about a third. The max keeps the base of the power from
// going negative once the time is over.
double LegendSkillView::wash_amount(double since, double strength) {
    return std::pow(std::max(0.0, 1.0 - since / WASH_SECONDS), 1.6) * strength;
}

// Out-of-range indices hold the first or last frame, so callers may pass a frame number that has
// run past the end. With no frames the result is an empty rectangle.
Rect2 LegendSkillView::_source_rect(const std::vector<Rect2> &rects, int64_t index) {
    if (rects.empty())
        return Rect2();
    return rects[size_t(std::clamp<int64_t>(index, 0, int64_t(rects.size()) - 1))];
}

// Splits what is left of rect around cut into at most four pieces that do not overlap, so
// translucent art laid over them is not blended twice. A 100 by 100 rect with a cut from (40, 50)
// to (60, 100) leaves a 100 by 50 strip on top and two 40 by 50 blocks at the sides.
std::vector<Rect2> LegendSkillView::_clear_pieces(const Rect2 &rect, const Rect2 &cut) {
    if (rect.empty())
        return {};
    if (cut.empty() || !rect.intersects(cut))
        return {rect};
    const Rect2 o = rect.intersection(cut);
    std::vector<Rect2> out;
    // The strips above and below take the full width; the side pieces take only the height of the
    // overlap, which is what keeps the four apart.
    const Rect2 parts[] = {Rect2(rect.left(), rect.top(), rect.size.x, o.top() - rect.top()),
                           Rect2(rect.left(), o.bottom(), rect.size.x, rect.bottom() - o.bottom()),
                           Rect2(rect.left(), o.top(), o.left() - rect.left(), o.size.y),
                           Rect2(o.right(), o.top(), rect.right() - o.right(), o.size.y)};
    for (const Rect2 &p : parts)
        if (!p.empty())
            out.push_back(p);
    return out;
}

std::vector<LegendSkillView::Piece> LegendSkillView::_cut_region(const Rect2 &dest, const Rect2 &source,
                                                                 float canvas_w, double floor_y,
                                                                 const std::vector<Rect2> &cuts) {
    // Written as a negated comparison so that a NaN floor is refused as well as one at or above
    // the overlay's top.
    if (dest.empty() || !(floor_y > 0.0))
        return {};
    const Rect2 bounds(0.0f, 0.0f, canvas_w, float(floor_y));
    const Rect2 clipped = dest.intersection(bounds);
    if (clipped.empty())
        return {};
    std::vector<Rect2> pieces{clipped};
    // Each cut works on the pieces left by the one before, so the result lies outside all of them.
    for (const Rect2 &cut : cuts) {
        std::vector<Rect2> next;
        for (const Rect2 &p : pieces)
            for (const Rect2 &q : _clear_pieces(p, cut))
                next.push_back(q);
        // Too many fragments drop the art altogether for this draw; callers get an empty list, not
        // a partial one.
        if (next.size() > PIECES_MAX)
            return {};
        pieces = std::move(next);
        if (pieces.empty())
            return {};
    }
    std::vector<Piece> out;
    out.reserve(pieces.size());
    // The source is worked out against the unclipped dest, so cutting hides parts of the art
    // without moving or rescaling the rest.
    for (const Rect2 &p : pieces)
        out.push_back({p, source_of(dest, source, p)});
    return out;
}

// Cuts the art at floor_y by shortening the destination and the source by the same share, so it is
// hidden below the ground and not squashed. Art 100 high whose top is at 50, with the floor at
// 120, shows 70 and reads the top 0.7 of its source. The sides are not clipped here.
void LegendSkillView::_paint(const Pass &pass, const TextureRef &texture, const Rect2 &rect,
                             const Rect2 &source, Color colour, double floor_y) {
    if (!texture || !pass.canvas || rect.size.y <= 0.0f)
        return;
    const double visible = std::min(double(rect.size.y), floor_y - rect.top());
    if (!(visible > 0.0))
        return;
    const float share = float(visible / rect.size.y);
    const Rect2 dest(rect.position, Vec2(rect.size.x, float(visible)));
    const Rect2 src(source.position, Vec2(source.size.x, source.size.y * share));
    pass.canvas->draw_texture_region(texture, dest, src, colour);
}

// Relies on hero_safe_, which draw_into refreshes before any binding is painted. One call may
// issue several texture draws, one for each piece left around the hero.
void LegendSkillView::_paint_morvane(const Pass &pass, const TextureRef &texture, const Rect2 &rect,
                                     const Rect2 &source, Color colour, double floor_y) {
    if (!texture || !pass.canvas)
        return;
    for (const Piece &p : _cut_region(rect, source, pass.overlay_size.x, floor_y, {hero_safe_}))
        pass.canvas->draw_texture_region(texture, p.dest, p.source, colour);
}

// Finds the ground point and body centre of a binding in overlay pixels. Travel comes first, then
// the hero, then a named enemy; a binding with none of these stays at its stored target, moved by
// the camera shift since that target was taken.
LegendSkillView::Anchors LegendSkillView::_anchors(const Pass &pass, const Binding &b) const {
    AtlasBattleView &view = *pass.view;
    Vec2 foot = b.target + view._camera_shift(b.camera, b.lane_offset);
    // Half a body height in world units, used to lift the centre above the foot unless the enemy's
    // own height is found below.
    double half = 45.0 * view._arena_body_scale();
    if (b.travel_from) {
        const double age = std::max(0.0, pass.now - b.born);
        // Distance grows with age and stops at the range: at speed 300 and range 200, an age of
        // 0.5 gives 150 and an age of 1 gives 200. Only x moves.
        const double travelled = std::min(b.travel_range, age * b.travel_speed);
        foot = view._map_position(Point{b.travel_from->x + travelled, b.travel_from->y});
    } else if (b.hero) {
        foot = view._render_position("hero", view._hero_position(view.snapshot().hero));
    } else if (!b.target_uid.empty()) {
        // If the enemy is no longer listed or has no record, the foot computed from the stored
        // target stands.
        for (const SnapshotEnemy &e : view.snapshot().enemies)
            if (e.record && e.enemy.uid == b.target_uid) {
                foot = view._render_position("enemy:" + b.target_uid, foot);
                half = view._body_height(view._enemy_art(e.enemy), e.enemy) / 2.0;
                break;
            }
    }
    const float s = float(view.scale());
    Anchors a;
    // World units become screen pixels by scale and origin; subtracting the overlay's position
    // makes them local to the canvas being drawn.
    a.foot = view.origin() + foot * s - pass.overlay_at;
    a.center = view.origin() + (foot - Vec2(0.0f, float(half))) * s - pass.overlay_at;
    return a;
}

// Builds the box that third-generation art and the wash leave free. It starts from a plain
// body-sized box and, when the two-handed view has drawn a valid pose, widens to take in that
// image's opaque pixels too.
Rect2 LegendSkillView::_hero_clear_rect(const Pass &pass) {
    AtlasBattleView &view = *pass.view;
    const SnapshotHero &hero = view.snapshot().hero;
    const Vec2 foot = view.origin() +
                      view._render_position("hero", view._hero_position(hero)) * float(view.scale()) -
                      pass.overlay_at;
    const double w = 40.0 * pass.body;
    const double h = view._body_height(view._appearance_actor(hero), Enemy{}) * view.scale();
    const Rect2 base(float(foot.x - w / 2.0), float(foot.y - 3.0 - h), float(w), float(h));
    // The paper-doll hero as last drawn: its body image's opaque bounds, placed on its drawn foot.
    const auto *two_hand = dynamic_cast<const TwoHandView *>(&view);
    if (!two_hand || !files_)
        return base;
    const TwoHandView::Witness &witness = two_hand->two_hand_witness();
    const TwoHandView::Sample &pose = two_hand->_two_hand_last_pose();
    // Without a drawn, valid pose and a positive scale, the image bounds cannot be placed, so the
    // plain box has to do.
    if (!witness.drawn || !pose.valid || pose.pose.body_png.empty() || !(witness.body_scale > 0.0))
        return base;
    // Bounds are kept by image path. An empty result is stored as well, so a missing or fully
    // transparent image is not examined again on each draw.
    auto cached = hero_opaque_bounds_.find(pose.pose.body_png);
    if (cached == hero_opaque_bounds_.end()) {
        Rect2 bounds;
        if (files_->exists(pose.pose.body_png))
            if (std::optional<Rect2i> b = files_->opaque_bounds(pose.pose.body_png); b && !b->empty())
                bounds = Rect2(float(b->x), float(b->y), float(b->w), float(b->h));
        cached = hero_opaque_bounds_.emplace(pose.pose.body_png, bounds).first;
    }
    if (cached->second.empty())
        return base;
    const float k = float(witness.body_scale * view.scale());
    const Vec2 drawn_foot = view.origin() + witness.foot * float(view.scale()) - pass.overlay_at;
    // Image pixels are measured from the pose's foot pivot, then scaled. With the pivot at (64,
    // 120), bounds starting at (40, 20) and k of 2, the body begins 48 left of and 200 above the
    // drawn foot.
    const Rect2 body(drawn_foot + (cached->second.position - pose.pose.foot_pivot) * k,
                     cached->second.size * k);
    // The union keeps the plain box covered even where the image is smaller, with one pixel of
    // margin.
    return base.merged(body).grown(1.0f);
}

// Places the overlay over the arena and asks for a redraw only when there is something to show;
// the painting itself is in draw_into.
void LegendSkillView::draw(AtlasBattleView &view) {
    Control *overlay = this->overlay();
    if (!overlay)
        return;
    const Rect2 over = view.effect_overlay_rect();
    overlay->set_position(over.position);
    overlay->set_size(over.size);
    overlay->set_visible(ready);
    const bool live =
        ready && (!bindings_.empty() || wash_amount(view._rime_clock() - pulse_born_, pulse_strength_) > 0.0);
    // The extra redraw on the first idle pass wipes the last visual, which would otherwise stay on
    // the overlay.
    if (live || had_live_)
        overlay->queue_redraw();
    had_live_ = live;
}

// Sets up the shared values of one pass, lays the wash, then paints each binding over it in list
// order.
void LegendSkillView::draw_into(AtlasBattleView &view, Canvas &canvas) {
    blizzard_pieces_ = 0;
    if (!ready)
        return;
    Control *overlay = this->overlay();
    Pass pass;
    pass.view = &view;
    pass.canvas = &canvas;
    pass.overlay_at = overlay ? overlay->position() : Vec2();
    pass.overlay_size = overlay ? overlay->size() : view.visible_world_size() * float(view.scale());
    // Turns body-relative world sizes into pixels, so it already contains both the arena's body
    // scale and the view scale.
    pass.body = view._arena_body_scale() * view.scale();
    pass.now = view._rime_clock();
    pass.low = view.snapshot().low_effects;
    // Must be set before the wash and the bindings, since both cut their art around it.
    hero_safe_ = _hero_clear_rect(pass);

    const double wash = wash_amount(pass.now - pulse_born_, pulse_strength_);
    // The wash reaches down to the highest foot on screen among the bindings. With no bindings
    // left the last floor is kept, so a wash that outlives its visual does not change height.
    if (!bindings_.empty()) {
        pulse_floor_ = pass.overlay_size.y;
        for (const Binding &b : bindings_)
            pulse_floor_ = std::min(pulse_floor_, double(_anchors(pass, b).foot.y));
    }
    if (wash > 0.0) {
        // Anchors can lie outside the overlay, so the floor is brought back within it.
        const float bottom = float(std::clamp(pulse_floor_, 0.0, double(pass.overlay_size.y)));
        const Color colour = pulse_color_.with_alpha(float(wash * (pass.low ? 0.008 : 0.025)));
        // Drawing the wash in pieces around the hero's box leaves the hero untinted.
        for (const Rect2 &r : _clear_pieces(Rect2(0.0f, 0.0f, pass.overlay_size.x, bottom), hero_safe_))
            canvas.draw_rect(r, colour);
    }
    const bool blizzard =
        std::any_of(bindings_.begin(), bindings_.end(), [](const Binding &b) { return b.id == "skill_23"; });
    // Worked out once for the whole pass, and only if a skill_23 binding is present.
    if (blizzard)
        pass.hud = _blizzard_hud_rects(pass);
    for (Binding &b : bindings_) {
        const Row *row = row_of(b.art_id);
        if (!row)
            continue;
        const double age = std::max(0.0, pass.now - b.born);
        if (row->morvane_v3)
            _draw_morvane(pass, b, *row, age);
        else
            _draw_classic(pass, b, *row, age);
    }
}

// Draws either the preparation ring alone, or the burst and the giant figure, which may overlap in
// time. However many layers are painted, the binding counts as one raster draw.
void LegendSkillView::_draw_classic(const Pass &pass, const Binding &b, const Row &row, double age) {
    Canvas &canvas = *pass.canvas;
    const Anchors a = _anchors(pass, b);
    const double side = (b.passive ? 56.0 : row.world_size) * pass.body;
    const Color tint = row.color;
    if (b.prepare) {
        // The ring opens from 70 to 100 percent of its radius over the first 0.4 seconds.
        const double rx = 72.0 * pass.body * (0.7 + 0.3 * std::min(1.0, age / 0.4));
        const double ry = rx * 0.22;
        // Raising the centre by the vertical radius puts the ring's lowest point on the foot line.
        ellipse_outline(canvas, a.foot - Vec2(0.0f, float(ry)), Vec2(float(rx), float(ry)),
                        tint.with_alpha(0.5f), 2.0f, 48);
        pass.view->count_raster_fx_draws(1);
        return;
    }
    // A short jolt that dies out linearly over 0.14 seconds; passive visuals and low effects go
    // without it.
    Vec2 shake;
    if (!pass.low && !b.passive && age < 0.14)
        shake =
            Vec2(float(std::sin(90.0 * age)), float(std::cos(70.0 * age))) * float(2.3 * (1.0 - age / 0.14));
    bool painted = false;
    if (age < BURST_SECONDS && !b.cast_visual) {
        if (const auto tex = textures_.find(b.art_id); tex != textures_.end()) {
            // Playback starts at frame 2 and holds at 11, at 24 frames a second. At 0.25 seconds
            // that is frame 8, the first column of the third row, so the source starts at (0,
            // 192).
            const int frame = std::min(11, 2 + int(std::floor(24.0 * age)));
            const Rect2 source(float(frame % 4) * CELL, float(frame / 4) * CELL, CELL, CELL);
            const Rect2 dest(a.center + shake - Vec2(float(side / 2.0), float(side / 2.0)),
                             Vec2(float(side), float(side)));
            const Color colour = (b.art_id == "skill_12" ? GILDED : WHITE).with_alpha(b.giant ? 0.7f : 0.98f);
            _paint(pass, tex->second, dest, source, colour, a.foot.y);
            painted = true;
        }
    }
    if (b.giant) {
        const auto tex = giant_textures_.find(b.art_id);
        if (tex != giant_textures_.end() && !row.giant_rects.empty()) {
            const double duration = b.duration;
            // Fades in over 0.1 seconds and out over the last 0.5. It drives the ground ellipses
            // and the echoes; the main figure keeps a fixed alpha.
            const double envelope =
                smoothstep(0.0, 0.1, age) * (1.0 - smoothstep(duration - 0.5, duration, age));
            const double giant_side = row.giant_world_size * pass.body * (pass.low ? 0.82 : 1.0);
            const int64_t last = int64_t(row.giant_rects.size()) - 1;
            // Shared by the figure and its echoes: picks the frame for an age, scales it to fit
            // and returns both rectangles.
            auto place = [&](double at_age, double grow) {
                const Rect2 src = _source_rect(row.giant_rects,
                                               std::min(last, int64_t(std::floor(at_age * row.giant_fps))));
                const double k = fit_scale(src, giant_side) * grow;
                const Vec2 size = src.size * float(k);
                Vec2 corner;
                // With a ground row, that row and the front column of the frame land on the foot,
                // so the figure keeps standing as it grows. Without one, it is centred on the
                // body.
                if (row.giant_ground_y) {
                    const double fx = row.giant_front_x.value_or(src.size.x / 2.0);
                    corner = a.foot - Vec2(float(fx * k), float(*row.giant_ground_y * k));
                } else {
                    corner = a.center - size * 0.5f;
                }
                return std::pair{Rect2(corner, size), src};
            };
            if (!pass.low) {
                const double radii[] = {0.43, 0.55, 0.67};
                const double alphas[] = {0.075, 0.05, 0.025};
                for (int i = 0; i < 3; ++i) {
                    const double rx = giant_side * radii[i], ry = rx * 0.14;
                    canvas.draw_ellipse(a.foot - Vec2(0.0f, float(ry)), Vec2(float(rx), float(ry)),
                                        tint.with_alpha(float(envelope * alphas[i])), 32);
                }
                const double delays[] = {0.12, 0.24};
                const double grows[] = {1.14, 1.32};
                const double echo_alpha[] = {0.14, 0.10};
                // Each echo replays the figure from a moment ago, larger and fainter, and is
                // painted first so that it lies behind. At age 0.3 the first echo shows the frame
                // of age 0.18.
                for (int i = 0; i < 2; ++i) {
                    if (age < delays[i])
                        continue;
                    auto [dest, src] = place(age - delays[i], grows[i]);
                    _paint(pass, tex->second, dest, src, tint.with_alpha(float(envelope * echo_alpha[i])),
                           a.foot.y);
                }
            }
            // A cubic ease-out from 76 percent to full size in 0.25 seconds: halfway, 1 minus
            // 0.125 gives 0.97 of full size.
            const double g = 1.0 - std::min(1.0, age / 0.25);
            const double growth = 0.76 + 0.24 * (1.0 - g * g * g);
            auto [dest, src] = place(age, growth);
            // Only the upward half of the vertical shake is used, so the figure's feet are not
            // pushed under the ground line and cut off.
            dest.position += Vec2(shake.x, std::min(0.0f, shake.y));
            _paint(pass, tex->second, dest, src, WHITE.with_alpha(pass.low ? 0.66f : 0.88f), a.foot.y);
            painted = true;
        }
    }
    if (painted)
        pass.view->count_raster_fx_draws(1);
}

// Picks one renderer per binding and the first match wins, so the order of the tests matters. What
// none of them takes falls through to the sheet drawing at the end.
void LegendSkillView::_draw_morvane(const Pass &pass, Binding &b, const Row &row, double age) {
    if (b.id == "skill_23" && curtain_textures_.contains(b.art_id)) {
        if (b.giant) {
            if (row.natural_fragment_v1)
                _draw_blizzard_storm(pass, b, row, age);
            else
                _draw_blizzard_curtain(pass, b, row, age);
        } else {
            _draw_blizzard_impact(pass, b, row, age);
        }
        return;
    }
    if (row.beam_corridor_v4) {
        _draw_beam(pass, b, row, age);
        pass.view->count_raster_fx_draws(1);
        return;
    }
    if (b.id == "skill_25" && b.prepare && prepare_textures_.contains(b.art_id)) {
        _draw_aim(pass, b, row, age);
        pass.view->count_raster_fx_draws(1);
        return;
    }
    if (b.stormfall_api && strike_textures_.contains(b.art_id)) {
        _draw_strike(pass, b, row, age);
        pass.view->count_raster_fx_draws(1);
        return;
    }
    const auto tex = giant_textures_.find(b.art_id);
    if (tex == giant_textures_.end() || row.giant_rects.empty())
        return;
    const Anchors a = _anchors(pass, b);
    Vec2 shake;
    if (!pass.low && !b.passive && age < 0.09)
        shake = Vec2(float(0.65 * std::sin(75.0 * age)), float(std::min(0.0, 0.45 * std::cos(65.0 * age)))) *
                float(1.0 - age / 0.09);
    double opacity = pass.low ? 0.68 : 0.9;
    if (b.id == "skill_23")
        opacity *= 1.0 - smoothstep(b.duration - 0.2, b.duration, age);
    Rect2 source;
    Rect2 dest;
    // Preparation shows the first frame, faint and still, in a fixed square. The numbers treat the
    // frame as 128 wide with its ground point at (64, 112), so the foot sits 87.5 percent of the
    // way down.
    if (b.prepare) {
        source = row.giant_rects.front();
        const double side = 78.0 * pass.body;
        const double k = side / 128.0;
        dest = Rect2(a.foot - Vec2(float(64.0 * k), float(112.0 * k)), Vec2(float(side), float(side)));
        opacity = 0.3;
    } else {
        const double side =
            (b.giant ? row.giant_world_size : row.contact_world_size) * pass.body * (pass.low ? 0.9 : 1.0);
        // The row's effective frame count ends playback, even if more rectangles are listed; the
        // last such frame is then held.
        const int64_t frame = std::min<int64_t>(std::max(1, row.effective_frames) - 1,
                                                int64_t(std::floor(age * row.giant_fps)));
        source = _source_rect(row.giant_rects, frame);
        const double k = fit_scale(source, side);
        // The pivot is given in source pixels, so it is scaled together with the art. Rows without
        // one use column 64 and the bottom edge of the frame.
        const Vec2 pivot(float(row.giant_front_x.value_or(64.0) * k),
                         float(row.giant_ground_y.value_or(source.size.y) * k));
        dest = Rect2(a.foot - pivot + shake, source.size * float(k));
    }
    _paint_morvane(pass, tex->second, dest, source, WHITE.with_alpha(float(opacity)), a.foot.y);
    pass.view->count_raster_fx_draws(1);
}
