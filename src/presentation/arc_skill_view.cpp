/*
 * Draws one skill as a sequence of pictures and passes every other skill to the base view.
 * play_skill lets a keyed cast through once and leaves the base to handle it; _draw_spell then
 * works out frame, place, size and opacity from the spell effect's own age, so no clock is kept
 * here. Frames load at start-up, or at the first arc draw if start-up has not loaded them.
 */
#include "presentation/arc_skill_view.h"

#include "combat/combat_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string ArcSkillView::arc_frame_path(int frame) {
    char path[128];
    std::snprintf(path, sizeof path, ARC_FRAME_PATTERN, std::clamp(frame, 0, ARC_FRAME_COUNT - 1));
    return path;
}

// Cuts the duration into nine equal shares: age 0.5 of 1.0 gives floor(4.5) = 4. At the full
// duration the floor gives 9, so the min holds it at 8. A duration of zero or less shows the last
// frame.
int ArcSkillView::arc_frame(double age, double duration) {
    const double share = duration > 0.0 ? std::clamp(age / duration, 0.0, 1.0) : 1.0;
    return std::min(ARC_FRAME_COUNT - 1, int(std::floor(share * ARC_FRAME_COUNT)));
}

void ArcSkillView::_start_up() {
    OrdinaryEnemyView::_start_up();
    _load_arc_frames();
}

void ArcSkillView::_load_arc_frames() {
    // A frame that cannot be had leaves its ninth of the arc's life blank.
    for (int i = 0; i < ARC_FRAME_COUNT; ++i)
        _arc_frames[size_t(i)] = _cached_picture("arc_frame_" + std::to_string(i), arc_frame_path(i));
    _arc_loaded = true;
}

void ArcSkillView::play_skill(const SkillEvent &payload) {
    if (payload.id != ARC_SKILL) {
        OrdinaryEnemyView::play_skill(payload);
        return;
    }
    if (payload.target_uid.empty())
        return;
    const std::string key = _skill_key(payload);
    // A cast without a key cannot be told from a repeat, so it is played each time.
    if (!key.empty() && !_arc_seen.add(key)) {
        ++_arc_duplicates;
        return;
    }
    // The impact image stands in for the generic cast sparks; the hero's cast pose stays.
    const size_t sparks = _sparks.size();
    OrdinaryEnemyView::play_skill(payload);
    while (_sparks.size() > sparks)
        _sparks.pop_back();
    ++_arc_event_count;
}

void ArcSkillView::_draw_spell(const SpellEffect &spell, bool ground_pass) {
    if (spell.id != ARC_SKILL) {
        OrdinaryEnemyView::_draw_spell(spell, ground_pass);
        return;
    }
    if (!_arc_loaded)
        _load_arc_frames();
    Canvas *canvas = _target();
    if (ground_pass || !canvas || spell.age >= spell.duration)
        return;
    const int frame = arc_frame(spell.age, spell.duration);
    const TextureRef picture = _arc_frames[size_t(frame)];
    if (!picture)
        return;
    const float body = float(spell.target_body_scale);
    Vec2 target = spell.target;
    // A stored end point replaces the live target, shifted by the camera and lane offsets saved
    // with it.
    if (spell.target_final)
        target = spell.target_final->position +
                 _camera_shift(spell.target_final->camera, spell.target_final->lane_offset);
    target += Vec2(0.0f, -25.0f * body);
    const Vec2 start = spell.weapon_origin + _camera_shift(spell.camera, spell.lane_offset);
    // Travel time of zero or less puts the arc on its target at once. Otherwise 0.1 s of 0.2 s
    // gives 0.5, and a side of 28 + 50 * 0.5 = 53 before the body scale.
    const double travel = spell.travel_seconds <= 0.0
                              ? 1.0
                              : std::clamp(spell.age / std::max(0.01, spell.travel_seconds), 0.0, 1.0);
    const Vec2 point = start + (target - start) * float(travel);
    const double side = (ARC_SIDE_START + (ARC_SIDE_END - ARC_SIDE_START) * travel) * _arena_body_scale();
    // Opacity holds until the last ARC_FADE seconds: with 0.075 s left, 0.88 * 0.5 = 0.44.
    const double alpha =
        (_snapshot.low_effects ? 0.68 : 0.88) * std::clamp((spell.duration - spell.age) / ARC_FADE, 0.0, 1.0);
    // The picture's centre trails 0.18 of its side to the left, so the travelling point lies right
    // of the middle.
    const Vec2 centre = point - Vec2(float(0.18 * side), 0.0f);
    const Vec2 corner = centre - Vec2(float(side / 2.0), float(side / 2.0));
    canvas->draw_texture_rect(picture, Rect2(corner, Vec2(float(side), float(side))),
                              WHITE.with_alpha(float(alpha)));
    ++_raster_fx_draws;
    _arc_witness = Dict{{"frame", frame},
                        {"age", spell.age},
                        {"duration", spell.duration},
                        {"alpha", alpha},
                        {"origin", List{point.x, point.y}},
                        {"weapon_origin", List{spell.weapon_origin.x, spell.weapon_origin.y}},
                        {"target", List{target.x, target.y}},
                        {"travel", travel},
                        {"target_uid", spell.target_uid},
                        {"dimensions", List{side, side}},
                        {"binding", "sword_to_committed_target"},
                        {"owner", "approved_arc_single_renderer"}};
}
