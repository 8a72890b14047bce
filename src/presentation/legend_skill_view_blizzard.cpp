// The blizzard: a storm of ice fragments over its field and onto the enemies it reaches, bursts and a
// cold glint on the enemies a pulse strikes, and the icy tint of a struck enemy. Fragments are pure
// functions of their number, so a pass keeps no particle state. The storm keeps clear of the hero
// and of the battle page's HUD widgets.

#include "presentation/legend_skill_view.h"

#include "combat/battle_snapshot.h"
#include "combat/classic_skill_runtime.h"
#include "combat/combat_events.h"
#include "engine/control.h"
#include "game/game_state.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/damage_readout.h"

#include <algorithm>
#include <cmath>

using legend_fx::smoothstep;

namespace {

// Combat events write into bindings and per-enemy tint records, and later draw passes turn those
// into pixels. The storm pass first settles its targets and whether the cast still runs, then when
// emission ends, and only then walks the fragment numbers; the emission end depends on the running
// answer, so that order matters. Storm and impact pieces share one region painter that cuts around
// the pass's HUD rectangles and the stored hero rectangle, so both must be current before
// painting. The tint is a separate path: a hit stores a record and a colour query derives the tint
// from its age.
double frac(double x) {
    return x - std::floor(x);
}

double blizzard_lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// Blends the colour channels only; alpha comes out as 1 whatever the inputs carry.
Color mix(Color a, Color b, double t) {
    const float k = float(t);
    return Color(a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1.0f);
}

} // namespace

// The fractional parts of irrational multiples spread evenly without a random generator, so the
// same number gives the same fragment on every frame. Number 0 gets a 0.17, d 0.61 and e 0.31,
// hence a life of about 0.668 s and a size factor of about 1.03.
LegendSkillView::Fragment LegendSkillView::fragment(size_t i, double interval, double emission_end,
                                                    size_t shapes) {
    Fragment f;
    const double n = double(i);
    f.a = frac(0.61803398875 * n + 0.17);
    f.d = frac(0.41421356237 * n + 0.61);
    f.e = frac(0.73205080757 * n + 0.31);
    // The jitter of up to 15 ms breaks the regular beat; the cap keeps it from pushing a birth
    // past the end of emission.
    f.born = std::min(emission_end, n * interval + 0.015 * f.d);
    f.life = 0.6 + 0.22 * f.e;
    // Steps of seven vary neighbouring shapes: with five shapes the order is 0, 2, 4, 1, 3. An
    // empty list gives 0 instead of a division by zero.
    f.shape = shapes ? (7 * i) % shapes : 0;
    f.size_factor = 0.85 + 0.3 * f.d;
    return f;
}

// Channels above 1 brighten as well as colour. The tint starts at the flash, settles to the cold
// colour by 0.06 s and returns to white from 0.45 s to 0.55 s; at 0.5 s it is halfway back.
Color LegendSkillView::ice_tint_at(double age, bool low) {
    if (age < 0.0 || age >= ICE_TINT_SECONDS)
        return WHITE;
    const Color cold = low ? Color(0.52f, 0.84f, 2.1f, 1.0f) : Color(0.43f, 0.79f, 2.55f, 1.0f);
    const Color flash = low ? Color(0.9f, 1.1f, 2.2f, 1.0f) : Color(1.05f, 1.2f, 2.8f, 1.0f);
    const Color icy = mix(flash, cold, smoothstep(0.0, 0.06, age));
    return mix(icy, WHITE, smoothstep(0.45, 0.55, age));
}

// Finds the running effect behind a binding by its cast key. Null means the storm counts as
// stopped: no fight in progress, the hero down, the effect gone, or one left from another stage or
// wave. The pointer refers into the combat's own list, so use it within the pass.
const ClassicEffect *LegendSkillView::_blizzard_effect(const GameState *game, const Binding &b) const {
    if (!game || game->combat().phase() != FightPhase::Fighting || !(game->combat().hero_hp > 0.0))
        return nullptr;
    for (const ClassicEffect &e : game->combat().classic_effects)
        if (e.id == "skill_23" && e.uid == b.cast_key && e.stage == game->combat().stage &&
            e.wave == game->combat().wave)
            return &e;
    return nullptr;
}

void LegendSkillView::_record_ice_tint(AtlasBattleView &view, const HitEvent &payload) {
    const GameState *game = _game_of(view);
    if (!game)
        return;
    const std::string &action = payload.skill_action_uid;
    // The cast's uid is the part before the first colon, so "c7:3" gives "c7"; without a colon the
    // whole string is used.
    const std::string cast_uid = action.substr(0, action.find(':'));
    const auto it =
        std::find_if(game->combat().classic_effects.begin(), game->combat().classic_effects.end(),
                     [&](const ClassicEffect &e) { return e.id == "skill_23" && e.uid == cast_uid; });
    if (it == game->combat().classic_effects.end())
        return;
    const std::string &target = payload.target_uid;
    if (target.empty())
        return;
    const double now = view._rime_clock();
    // A new hit replaces the enemy's record and restarts its tint. The centre is copied so that
    // the reach test still works after the effect has left the combat's list.
    ice_feedback_[target] = IceTint{now, now + ICE_TINT_SECONDS, it->center, cast_uid, payload.amount};
}

// Hands a pulse to the giant bindings of its cast. An empty target list still replaces the old
// one, so enemies of an earlier pulse do not linger.
void LegendSkillView::_pulse_update(AtlasBattleView &view, const SkillProcEvent &payload) {
    const std::string &uid = payload.skill_action_uid;
    std::vector<PulseTarget> targets;
    for (const SkillProcEvent::Reached &e : payload.eligible_targets)
        if (!e.uid.empty())
            targets.push_back({e.uid, e.position});
    const std::optional<Point> center = payload.center;
    const double now = view._rime_clock();
    for (Binding &b : bindings_) {
        if (b.id != "skill_23" || !b.giant || b.cast_key != uid)
            continue;
        b.pulse_targets = targets;
        b.pulsed = true;
        b.pulse_clock = now;
        // The pulse number is wider than the field, so it is clamped before narrowing.
        b.pulse_index = int(std::clamp<int64_t>(payload.pulse, INT32_MIN, INT32_MAX));
        // A pulse without a centre leaves the last known one in place.
        if (center)
            b.canonical_center = *center;
    }
    _request_redraw();
}

Color LegendSkillView::blizzard_tint_for(const GameState *game, const SnapshotEnemy &enemy, double now,
                                         bool low) const {
    if (!game)
        return WHITE;
    const auto it = ice_feedback_.find(enemy.enemy.uid);
    if (it == ice_feedback_.end() || now >= it->second.until)
        return WHITE;
    const auto live = std::find_if(game->combat().enemies.begin(), game->combat().enemies.end(),
                                   [&](const Enemy &e) { return e.uid == enemy.enemy.uid; });
    // `prune` drops the record; until then an enemy out of reach shows no tint.
    if (live == game->combat().enemies.end() ||
        !classic_skill_runtime::blizzard_target_is_eligible(*game, *live, it->second.center))
        return WHITE;
    return ice_tint_at(now - it->second.born, low);
}

// Returns the visible widgets' rectangles relative to the overlay, the space in which pieces are
// cut. A name may match several nodes, and each visible, non-empty control counts.
std::vector<Rect2> LegendSkillView::_blizzard_hud_rects(const Pass &pass) const {
    std::vector<Rect2> out;
    Node *host = pass.view->parent();
    Control *overlay = this->overlay();
    if (!host || !overlay)
        return out;
    const Vec2 at = overlay->global_rect().position;
    for (const char *name : HUD_PARTS)
        for (Node *node : host->find_all(name)) {
            auto *control = dynamic_cast<Control *>(node);
            if (!control || !control->is_visible_in_tree())
                continue;
            Rect2 r = control->global_rect();
            r.position -= at;
            if (!r.empty())
                out.push_back(r);
        }
    return out;
}

// Returns whether anything was painted, so callers count a draw only for visible fragments. The
// hero rectangle is read as stored, not computed here.
bool LegendSkillView::_blizzard_paint_region(const Pass &pass, const TextureRef &texture, const Rect2 &rect,
                                             const Rect2 &source, Color colour, double floor_y) {
    if (!texture || !pass.canvas)
        return false;
    std::vector<Rect2> cuts = pass.hud;
    cuts.push_back(hero_safe_);
    const std::vector<Piece> pieces = _cut_region(rect, source, pass.overlay_size.x, floor_y, cuts);
    for (const Piece &p : pieces)
        pass.canvas->draw_texture_region(texture, p.dest, p.source, colour);
    blizzard_pieces_ += pieces.size();
    return !pieces.empty();
}

// For 0.1 s after a pulse, the targets keep the positions the pulse carried, so the fragments land
// where the enemies were struck. Later, live positions are used: every enemy in reach while the
// effect runs, and afterwards only those the last pulse struck. `active` and `center` are set on
// every path.
std::vector<LegendSkillView::PulseTarget> LegendSkillView::_blizzard_target_plan(const Pass &pass,
                                                                                 const Binding &b,
                                                                                 bool &active,
                                                                                 Point &center) const {
    const GameState *game = _game_of(*pass.view);
    const ClassicEffect *effect = _blizzard_effect(game, b);
    active = effect != nullptr;
    center = effect ? effect->center : b.canonical_center;
    const bool window = b.pulsed && !b.pulse_targets.empty() && pass.now - b.pulse_clock < PULSE_WINDOW;
    if (window)
        return b.pulse_targets;
    std::vector<PulseTarget> out;
    if (!game)
        return out;
    for (const Enemy *e : classic_skill_runtime::blizzard_targets(*game, center)) {
        const bool struck = std::any_of(b.pulse_targets.begin(), b.pulse_targets.end(),
                                        [&](const PulseTarget &t) { return t.uid == e->uid; });
        if (active || struck)
            out.push_back({e->uid, e->position});
    }
    return out;
}

// Emission normally lasts pulses times interval, 3 s with the fallback values of 6 and 0.5.
double LegendSkillView::_blizzard_emission_end(const Pass &pass, Binding &b, bool active, double age) const {
    const Params p = _params_of(*pass.view, "skill_23");
    const double nominal = double(p.pulses) * p.interval;
    // The first pass that finds the effect gone fixes the stop age, and later passes keep it. A
    // storm stopped at 1.2 s gets no later births, while fragments already falling finish.
    if (!active && !b.emission_stop_age)
        b.emission_stop_age = std::min(nominal, age);
    return b.emission_stop_age ? std::min(nominal, *b.emission_stop_age) : nominal;
}

void LegendSkillView::_draw_blizzard_storm(const Pass &pass, Binding &b, const Row &row, double age) {
    const auto tex = curtain_textures_.find(b.art_id);
    if (tex == curtain_textures_.end() || row.natural_fragment_rects.empty() || !_game_of(*pass.view))
        return;
    AtlasBattleView &view = *pass.view;
    bool active = false;
    Point center;
    const std::vector<PulseTarget> targets = _blizzard_target_plan(pass, b, active, center);
    const double end = _blizzard_emission_end(pass, b, active, age);
    // Scales the sheet so that its visible span measures the field's width; the small floor avoids
    // dividing by zero.
    const double scale = row.giant_world_size * pass.body / std::max(1e-6, row.curtain_visible_span);
    const Anchors field = _anchors(pass, b);
    const double half = row.giant_world_size * pass.body / 2.0;
    double left = field.foot.x - half, right = field.foot.x + half;
    struct Aim {
        Vec2 foot;
        double half_width;
    };
    std::vector<Aim> aims;
    for (const PulseTarget &t : targets) {
        const Vec2 world = view._render_position("enemy:" + t.uid, view._map_position(t.position));
        const Vec2 foot = view.origin() + world * float(view.scale()) - pass.overlay_at;
        double height = 56.0 * view._arena_body_scale() * view.scale();
        for (const SnapshotEnemy &e : view.snapshot().enemies)
            if (e.record && e.enemy.uid == t.uid) {
                height = view._body_height(view._enemy_art(e.enemy), e.enemy) * view.scale();
                break;
            }
        const double hw = std::max(20.0 * pass.body, height * 0.35);
        aims.push_back({foot, hw});
        // Widens the storm so that it also covers targets standing beyond the field's edge.
        left = std::min(left, foot.x - hw);
        right = std::max(right, foot.x + hw);
    }
    const double interval = emission_interval(pass.low);
    // Counts all births of the whole emission, not just the live ones: 3 s at 0.013 s gives 231.
    // Each pass walks them from zero and skips those unborn or finished.
    const size_t count = size_t(std::max(0.0, std::floor(end / interval))) + 1;
    const float base = pass.low ? 0.72f : 0.92f;
    for (size_t i = 0; i < count; ++i) {
        const Fragment f = fragment(i, interval, end, row.natural_fragment_rects.size());
        const double since = age - f.born;
        if (since < 0.0 || since >= f.life)
            continue;
        const double t = since / f.life;
        const Rect2 &shape = row.natural_fragment_rects[f.shape];
        const Vec2 size = shape.size * float(scale * f.size_factor);
        // Averaging two sequences gathers fragments towards the middle. The sideways drift stays
        // within 2.5 percent of the width on either side.
        double x =
            blizzard_lerp(left, right, (f.a + f.e) / 2.0) + (f.d - 0.5) * (right - left) * 0.1 * (t - 0.5);
        double floor_y = field.foot.y;
        // Every fourth fragment is aimed, taking the targets in turn: with three targets, numbers
        // 0, 4 and 8 go to each once and 12 returns to the first. It is cut at that enemy's feet
        // instead of the field's ground line.
        if (i % 4 == 0 && !aims.empty()) {
            const Aim &aim = aims[(i / 4) % aims.size()];
            x = aim.foot.x + (f.d - 0.5) * aim.half_width * 0.7;
            floor_y = aim.foot.y;
        }
        // Starts fully above the overlay and reaches the floor exactly at the end of its life,
        // speeding up slightly: halfway through, it has covered about 46 percent of the path.
        const double bottom = blizzard_lerp(-size.y, floor_y, 0.85 * t + 0.15 * t * t);
        const Rect2 dest(float(x - size.x / 2.0), float(bottom - size.y), size.x, size.y);
        const double opacity =
            base * smoothstep(0.0, 0.025, since) * (1.0 - smoothstep(f.life - 0.055, f.life, since));
        // Counts one draw per fragment, however many pieces the cuts leave.
        if (_blizzard_paint_region(pass, tex->second, dest, shape, WHITE.with_alpha(float(opacity)), floor_y))
            view.count_raster_fx_draws(1);
    }
}

// Plays the curtain sheet with its bottom centre on the field's foot point. The frame index holds
// at the last frame once the list runs out, and the opacity fades over the binding's last 0.2 s.
void LegendSkillView::_draw_blizzard_curtain(const Pass &pass, const Binding &b, const Row &row, double age) {
    const auto tex = curtain_textures_.find(b.art_id);
    if (tex == curtain_textures_.end() || row.curtain_rects.empty())
        return;
    const Anchors a = _anchors(pass, b);
    const double width = row.giant_world_size * pass.body * (pass.low ? 0.9 : 1.0);
    const double scale = width / std::max(1e-6, row.curtain_visible_span);
    const int64_t frame = int64_t(std::floor(age * row.giant_fps));
    const Rect2 source = _source_rect(row.curtain_rects, frame);
    const Vec2 size = source.size * float(scale);
    const Rect2 dest(a.foot.x - size.x / 2.0f, a.foot.y - size.y, size.x, size.y);
    const double opacity = (pass.low ? 0.68 : 0.9) * (1.0 - smoothstep(b.duration - 0.2, b.duration, age));
    // The HUD cut first; the hero's is the third-generation painter's own.
    std::vector<Piece> pieces = _cut_region(dest, source, pass.overlay_size.x, a.foot.y, pass.hud);
    for (const Piece &p : pieces)
        _paint_morvane(pass, tex->second, p.dest, p.source, WHITE.with_alpha(float(opacity)), a.foot.y);
    blizzard_pieces_ += pieces.size();
    pass.view->count_raster_fx_draws(1);
}

// Throws the fragments out in an even ring while they fade. At 0.16 s they are 12.5 body units
// from the centre at half their starting opacity.
void LegendSkillView::_draw_blizzard_impact(const Pass &pass, const Binding &b, const Row &row, double age) {
    if (age >= IMPACT_SECONDS)
        return;
    const Anchors a = _anchors(pass, b);
    const double t = age / IMPACT_SECONDS;
    if (const auto tex = curtain_textures_.find(b.art_id);
        tex != curtain_textures_.end() && !row.natural_fragment_rects.empty()) {
        const double scale =
            row.giant_world_size * pass.body / std::max(1e-6, row.curtain_visible_span) * 0.48;
        const int n = impact_fragments(pass.low);
        const float opacity = float((pass.low ? 0.72 : 0.94) * (1.0 - t));
        for (int i = 0; i < n; ++i) {
            const Rect2 &shape =
                row.natural_fragment_rects[size_t(5 * i) % row.natural_fragment_rects.size()];
            const Vec2 size = shape.size * float(scale);
            // The golden angle, about 137.5 degrees, keeps directions well spread for either
            // fragment count.
            const double angle = double(i) * 2.3999632297;
            const Vec2 at =
                a.center + Vec2(float(std::cos(angle)), float(std::sin(angle))) * float(t * 25.0 * pass.body);
            const Rect2 dest(at - size * 0.5f, size);
            if (_blizzard_paint_region(pass, tex->second, dest, shape, WHITE.with_alpha(opacity), a.foot.y))
                pass.view->count_raster_fx_draws(1);
        }
    }
    // The glint borrows another skill's main sheet and is left out while that is not loaded.
    // Painted last, it lies over the fragments and is gone by 0.16 s, half the burst's time.
    if (const auto glint = textures_.find("skill_02"); glint != textures_.end()) {
        const double side = (pass.low ? 14.0 : 20.0) * pass.body;
        const double pulse = 1.0 - smoothstep(0.0, 0.16, age);
        const Rect2 dest(a.center - Vec2(float(side / 2.0), float(side / 2.0)),
                         Vec2(float(side), float(side)));
        if (_blizzard_paint_region(pass, glint->second, dest, GLINT_CELL,
                                   WHITE.with_alpha(float(pulse * (pass.low ? 0.65 : 0.95))), a.foot.y))
            pass.view->count_raster_fx_draws(1);
    }
}
