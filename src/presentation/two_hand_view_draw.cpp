/*
 * Paints the sword-bearing hero and keeps records of what was painted. draw runs the lower layers
 * first and adds the contact sparks on top; _draw_hero samples the motion, sets the actor
 * transform and hands the pose to the paper-doll painter. An attack with a known progress becomes
 * a keyed swing, blended from the static key tables, while other poses stack body, sword art and a
 * covering disc. The static helpers are pure arithmetic on their arguments, whereas the painters
 * share _canvas, _clock and the two witness records, which must be filled before the trail and the
 * record copies read them.
 */
#include "presentation/two_hand_view.h"

#include "base/digest.h"
#include "engine/json_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Into -180 to 180 degrees.
double wrap_degrees(double a) {
    // fmod keeps the sign of its input, so a negative remainder is lifted by a full turn. 375
    // becomes 15 and -190 becomes 170; exactly 180 comes out as -180.
    double w = std::fmod(a + 180.0, 360.0);
    if (w < 0.0)
        w += 360.0;
    return w - 180.0;
}

} // namespace

// Maps progress onto the key tables' 0 to 640 scale in two linear parts, so that contact falls on
// step 250 whatever its share of the swing. With contact 0.4, progress 0.2 gives 125 and 0.7 gives
// 250 + 0.3 / 0.6 * 390 = 445. The floor of 0.01 prevents a division by zero when contact is 1.
double TwoHandView::swing_step(double progress, double contact) {
    if (progress < contact)
        return progress / contact * SWING_CONTACT_STEP;
    return SWING_CONTACT_STEP + (progress - contact) / std::max(0.01, 1.0 - contact) * SWING_AFTER_STEPS;
}

// Finds the two keys around a step and eases between them. For a sweep at step 210 the pair is
// "mid" 100 and "front" 30: raw is 0.25, u is 0.156 and the value about 89. A step that equals an
// inner key matches the earlier pair with u at 1, which yields the same value as the later pair at
// 0.
TwoHandView::SwingAt TwoHandView::swing_at(int combo_index, double step) {
    const bool over = combo_index == 2;
    const std::span<const SwingKey> keys =
        over ? std::span<const SwingKey>(PD_OVER_KEYS) : std::span<const SwingKey>(PD_SWEEP_KEYS);
    // A step outside the table matches no pair and holds the last key, with both ends equal and u
    // at 0.
    const SwingKey *a = &keys.back();
    const SwingKey *z = &keys.back();
    double u = 0.0;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        if (step >= keys[i].step && step <= keys[i + 1].step) {
            a = &keys[i];
            z = &keys[i + 1];
            const double raw = std::clamp((step - a->step) / std::max(1.0, z->step - a->step), 0.0, 1.0);
            // Smoothstep: the speed is zero at both keys, so the motion has no jerk where one pair
            // hands over to the next.
            u = raw * raw * (3.0 - 2.0 * raw);
            break;
        }
    }
    auto pose = [](const char *name) -> const SwingPose * {
        for (const SwingPose &p : PD_SWING_POSES)
            if (std::string_view(p.name) == name)
                return &p;
        return nullptr;
    };
    SwingAt out;
    out.first = pose(a->pose);
    out.second = pose(z->pose);
    out.u = u;
    out.value = a->value + (z->value - a->value) * u;
    // Both names must resolve in the pose table; _draw_swing dereferences the two pointers once
    // this is true.
    out.found = out.first && out.second;
    return out;
}

// Fakes a turn in depth by squeezing the sword sideways with the cosine of the angle. 180 gives
// -1, a full mirror image, and 0 gives 1. Near edge-on the width stops at 0.18, so the blade never
// shrinks to nothing: 100 degrees has cosine -0.17 and gives -0.18.
double TwoHandView::sweep_scale(double value_deg) {
    const double c = std::cos(value_deg * M_PI / 180.0);
    if (c == 0.0)
        return 0.18;
    return (c > 0.0 ? 1.0 : -1.0) * std::max(0.18, std::abs(c));
}

// Times the slash from the contact, in seconds. With contact 0.4, duration 0.5 and progress 0.5,
// since is 0.09 and span 0.22, so u is 0.41; with four shown frames from sheet frame 1 that picks
// cell 2 at full alpha. At progress 0.7, u is 0.86, the cell is 4 and alpha has dropped to 0.34.
TwoHandView::SlashAt TwoHandView::swing_slash(const Dict &slash, bool overhead, double progress,
                                              double contact, double duration) {
    SlashAt out;
    const Value *row = json::rec(slash, "combos").if_contains(overhead ? "combo2" : "combo1");
    if (!row || !row->is_object())
        return out;
    // The lead makes the slash start 0.04 seconds before the contact.
    const double since = (progress - contact) * std::max(0.01, duration) + SLASH_LEAD_S;
    // The slash is cut to what is left of the swing, yet lasts at least 0.08 seconds, which also
    // keeps the divisor below above zero.
    const double span = std::clamp((1.0 - contact) * duration + SLASH_LEAD_S, 0.08, SLASH_S);
    // Written as a negation so that a NaN time is rejected as well.
    if (!(since >= 0.0 && since < span))
        return out;
    const double u = since / span;
    const int shown = int(std::max<int64_t>(1, json::whole(slash, "shown_frames", 4)));
    out.shown = true;
    out.cell =
        int(json::whole(slash, "first_sheet_frame", 1)) + std::min(shown - 1, int(std::floor(u * shown)));
    out.flip = json::flag(row->get_object(), "flip_v");
    out.alpha = u < 1.0 - SLASH_FADE ? 1.0 : (1.0 - u) / SLASH_FADE;
    return out;
}

// Splits time into periods and shows one short glint at the start of each. At 16 frames a second,
// 8 frames fill half a second and the rest of the period answers not found. Nothing is stored: the
// same clock and sword give the same cell and place.
TwoHandView::GlintCell TwoHandView::glint_cell(const Dict &glint, const Dict &sword, const Dict &angle_row,
                                               double clock) {
    GlintCell out;
    if (glint.empty() || json::list(angle_row, "tip").size() != 2 ||
        json::list(angle_row, "grip").size() != 2)
        return out;
    // A higher rarity row glints more often: row 3 gives rank 0.5 and a period of 2.25 seconds,
    // which a grade column of 3 or more cuts to 1.8. A missing row counts as rank 0.
    const double rank = std::clamp(json::num(sword, "rarity_row", -1.0) / 6.0, 0.0, 1.0);
    double period = GLINT_PERIOD_LOW + (GLINT_PERIOD_HIGH - GLINT_PERIOD_LOW) * rank;
    if (json::num(sword, "grade_col", -1.0) >= 3.0)
        period *= 0.8;
    // The hash of the name shifts the cycle, so swords with different names need not glint in
    // step.
    const double phase = std::fmod(double(digest::fnv1a32(json::text(sword, "name"))) * 0.001, period);
    const double t = clock + phase;
    const double k = std::floor(t / period);
    const int frame = int(std::floor((t - k * period) * json::num(glint, "fps", 16.0)));
    if (frame < 0 || frame >= int(json::whole(glint, "frames", 8)))
        return out;
    // A sine hash of the period's number: the fraction is scattered from one period to the next
    // but constant within it, so a glint stays put while its frames play. It lands 45 to 95
    // percent of the way from grip to tip.
    const double s = std::sin(k * 12.9898 + rank * 78.233) * 43758.5453;
    const double u = 0.45 + 0.5 * (s - std::floor(s));
    const Vec2 grip = vec2_of(angle_row.if_contains("grip")).value_or(Vec2());
    const Vec2 tip = vec2_of(angle_row.if_contains("tip")).value_or(grip);
    out.found = true;
    out.frame = frame;
    out.at = grip + (tip - grip) * float(u);
    return out;
}

Color TwoHandView::glint_colour(const Dict &sword) {
    const Color base = Color::from_hex(json::text(sword, "slash_color", "#ffffff")).value_or(WHITE);
    const Color mixed = base.lightened(0.45f);
    // Channels may pass 1.0 here, which brightens the sheet beyond its own colours; alpha is fixed
    // at 1.
    return Color(mixed.r * 1.6f, mixed.g * 1.6f, mixed.b * 1.6f, 1.0f);
}

void TwoHandView::draw(Canvas &canvas) {
    // _draw_hero raises this flag when this layer paints the hero. If it is still down after the
    // lower layers ran, a waiting contact is dropped instead of showing up in a later pass.
    _drew_hero_this_pass = false;
    FrontMimicView::draw(canvas);
    if (!_drew_hero_this_pass)
        _pending_contact.reset();
    if (_contact_sparks.empty() || !_combat_foreground_visible())
        return;
    // The canvas is lent to the members for the spark pass and taken back at the end, so the
    // pointer does not outlive this call.
    _canvas = &canvas;
    _update_foreground_clip();
    // The push here and the pop below hang on the same flag; it must not change in between, or the
    // clip stack loses its balance.
    if (_clip_active)
        canvas.push_clip(_arena_bounds);
    canvas.set_transform(Transform2D::make(_origin, 0.0f, Vec2(float(_scale), float(_scale))));
    _draw_contact_sparks();
    canvas.reset_transform();
    if (_clip_active)
        canvas.pop_clip();
    _canvas = nullptr;
}

// Samples the motion once, paints shadow, figure and shield at their scales, then writes the
// records and draws what depends on them. Without a valid sample the lower layer draws the hero
// and this layer's witness is emptied, so nobody reads a figure that is not on screen.
void TwoHandView::_draw_hero(Vec2 position, const SnapshotHero &hero) {
    Sample sample = _uses_two_hand(hero) ? _two_hand_sample(hero) : Sample{};
    if (!sample.valid) {
        _witness = Witness{};
        _pending_contact.reset();
        FrontMimicView::_draw_hero(position, hero);
        return;
    }
    _drew_hero_this_pass = true;
    _normal_witness = Dict{};
    _run_witness = Dict{};
    Vec2 foot = position;
    // A sample shown only for its contact stands where the hit took place, not where the hero is
    // now.
    if (sample.contact_only && sample.contact_event_position)
        foot = _map_position(*sample.contact_event_position);
    _last_sample = sample;
    _sample_drawn = true;

    const Model &model = *_two_hand;
    const double arena = _arena_body_scale();
    // Two scales: b turns frame pixels into view size, while cue ignores the picture's pixel
    // height, so shadow and shield keep their size. A body 56 high in the world, drawn 112 pixels
    // tall, gets b = 0.5 and cue = 1, each times the arena scale.
    const double b = model.body_height_world / model.nominal_body_height_px * arena;
    const double cue = model.body_height_world / 56.0 * arena;
    const Frame &pose = sample.pose;
    const Vec2 pivot = pose.foot_pivot;
    // Dividing by b cancels the later multiplication, so a pose without a hand always puts it 12
    // right of and 38 above the foot.
    const Vec2 hand = pose.right_hand.value_or(pivot + HAND_FALLBACK / float(b));
    // A missing left hand is placed one pixel to the right, which makes the angle between the
    // hands 0.
    const Vec2 other = pose.left_hand.value_or(hand + Vec2(1.0f, 0.0f));
    const double hands_angle = std::atan2(double(other.y - hand.y), double(other.x - hand.x));

    _begin_actor(foot, cue);
    _ground_shadow(Vec2(), SHADOW_WIDTH, 8);
    _begin_actor(foot, b);
    const Color tint = _hurt_timers.contains("hero") ? HURT_FLASH : WHITE;
    if (_canvas)
        _draw_paperdoll(pose, pivot, _pd_sword_of(hero), sample, tint, _canvas->transform(), true);
    else
        _draw_paperdoll(pose, pivot, _pd_sword_of(hero), sample, tint, Transform2D(), true);
    ++_raster_draws;
    if (hero.shield > 0.0 && sample.action != "death") {
        _begin_actor(foot, cue);
        _ward_sheen(Vec2());
    }
    _end_actor();

    const Vec2 hand_local = (hand - pivot) * float(b);
    _witness = Witness{};
    _witness.drawn = true;
    _witness.body = model.actor_identity;
    _witness.action = sample.action;
    _witness.frame = sample.frame;
    _witness.pose_path = pose.body_png;
    _witness.foot = foot;
    _witness.body_scale = b;
    _witness.weapon_scale = b;
    _witness.angle = hands_angle;
    _witness.right_hand_local = hand_local;
    _witness.normal_action_uid = sample.normal_action_uid;
    _witness.combo_index = sample.combo_index;
    _witness.contact_fired = sample.contact_fired;
    _witness.contact_event_position = sample.contact_event_position;
    // Here the grip stays in unscaled frame pixels relative to the foot, with the scale beside it;
    // right_hand_local in the witness is already scaled.
    _attachment_witness =
        Dict{{"body", model.actor_identity}, {"action", sample.action},
             {"frame", sample.frame},        {"grip", List{hand.x - pivot.x, hand.y - pivot.y}},
             {"foot", List{foot.x, foot.y}}, {"scale", b}};
    // _witness_record copies _witness, so this has to follow the assignments above. At most one of
    // the two records is filled, as both were emptied at the start.
    if (sample.action == "attack") {
        _normal_witness = _witness_record();
        if (!sample.clip.empty())
            _draw_trail(sample, foot + hand_local, b, hands_angle, foot);
    } else if (sample.action == "move") {
        _run_witness = _witness_record();
    }
    // The contact has now been shown once and is used up.
    if (sample.contact_only)
        _pending_contact.reset();
    if (sample.action != "death" && !_snapshot.hide_player_resource_bars)
        _hero_bars(foot, hero);
}

// Repaints a round patch of an image row by row, each row at its own place relative to `at`. With
// the offset the image was drawn at, the patch covers its own pixels exactly, which brings a fist
// or handle back on top of what was painted over it. `rows` is added to, not reset.
void TwoHandView::_draw_disc(const TextureRef &image, Vec2 centre, double radius, Vec2 at, Color tint,
                             int &rows) {
    Canvas *canvas = _target();
    if (!canvas || !image)
        return;
    const Vec2 size = image->size();
    for (const paperdoll_look::RowRect &row :
         paperdoll_look::disc_rows({centre.x, centre.y}, radius, int(size.x), int(size.y))) {
        const Rect2 source(float(row.x), float(row.y), float(row.w), float(row.h));
        canvas->draw_texture_region(image, Rect2(at + source.position, source.size), source, tint);
        ++rows;
    }
}

void TwoHandView::_draw_slash_cell(const Dict &sword, int cell, bool flip, Vec2 fist, Color alpha_tint) {
    Canvas *canvas = _target();
    if (!canvas)
        return;
    // A sword's own sheet is drawn in its own colours. When it has none, or it does not load, the
    // shared sheet is tinted with the slash colour instead.
    const std::string own = json::text(sword, "slash_sheet");
    TextureRef sheet = own.empty() ? nullptr : _texture(own);
    const bool own_sheet = sheet != nullptr;
    if (!sheet)
        sheet = _texture(json::text(_slash, "sheet"));
    if (!sheet)
        return;
    const Vec2 size = vec2_of(_slash.if_contains("cell")).value_or(Vec2(164.0f, 160.0f));
    const int columns = int(std::max<int64_t>(1, json::whole(_slash, "columns", 3)));
    const Vec2 anchor_px = vec2_of(_slash.if_contains("anchor")).value_or(Vec2(74.0f, 92.0f));
    const Vec2 anchor = fist + vec2_of(_slash.if_contains("fist_offset")).value_or(Vec2(16.0f, -8.0f));
    // Cells are counted row by row from the top left: with 3 columns of 164 by 160, cell 4 starts
    // at (164, 160).
    const Rect2 source(float(cell % columns) * size.x, float(cell / columns) * size.y, size.x, size.y);
    Color tint =
        own_sheet ? WHITE : Color::from_hex(json::text(sword, "slash_color", "#ffffff")).value_or(WHITE);
    tint = tint * alpha_tint;
    const Transform2D kept = canvas->transform();
    // The origin moves to the anchor before the flip, so the cell mirrors about its anchor and
    // stays attached to the fist.
    canvas->set_transform(kept * Transform2D::make(anchor, 0.0f, Vec2(1.0f, flip ? -1.0f : 1.0f)));
    canvas->draw_texture_region(sheet, Rect2(-anchor_px, size), source, tint);
    canvas->set_transform(kept);
    _pd_witness.slash = true;
    _pd_witness.slash_cell = cell;
}

// `art_origin` is the art's top left corner under the current transform; the glint is centred on
// its point and enlarged, 16 pixels to 40.
void TwoHandView::_draw_glint(const Dict &sword, const Dict &row, Vec2 art_origin, Color tint) {
    Canvas *canvas = _target();
    const GlintCell g = glint_cell(_glint, sword, row, _clock);
    if (!canvas || !g.found)
        return;
    TextureRef sheet = _texture(json::text(_glint, "sheet"));
    if (!sheet)
        return;
    const Vec2 size = vec2_of(_glint.if_contains("cell")).value_or(Vec2(16.0f, 16.0f));
    const int columns = int(std::max<int64_t>(1, json::whole(_glint, "columns", 3)));
    const Rect2 source(float(g.frame % columns) * size.x, float(g.frame / columns) * size.y, size.x, size.y);
    const Vec2 shown = size * float(GLINT_SCALE);
    canvas->draw_texture_region(sheet, Rect2(art_origin + g.at - shown * 0.5f, shown), source,
                                glint_colour(sword) * tint);
    _pd_witness.glint = true;
}

// Paints one moment of a swing from bottom to top: slash, body, sword, glint, fist. Each false
// return comes before the first paint, so the caller can still draw the plain pose without
// doubling anything. The sample must carry a progress, as it is read unchecked.
bool TwoHandView::_draw_swing(const Frame &, Vec2, const Dict &sword, const Sample &sample, Color tint,
                              const Transform2D &transform) {
    Canvas *canvas = _target();
    if (!canvas || !_two_hand)
        return false;
    const double p = *sample.progress;
    const double c = sample.contact.value_or(0.4);
    const bool overhead = sample.combo_index == 2;
    const SwingAt at = swing_at(sample.combo_index, swing_step(p, c));
    if (!at.found)
        return false;
    auto frame_of = [&](const SwingPose &pose) -> const Frame * {
        const Clip *clip = _two_hand->clip(pose.clip);
        if (!clip || clip->frames.empty())
            return nullptr;
        // The pose tables name fixed frames; a clip with fewer frames serves its last one.
        return &clip->frames[size_t(std::clamp(pose.frame, 0, int(clip->frames.size()) - 1))];
    };
    const Frame *first = frame_of(*at.first);
    const Frame *second = frame_of(*at.second);
    const SwingPose *front_pose = nullptr;
    for (const SwingPose &pose : PD_SWING_POSES)
        if (std::string_view(pose.name) == "front")
            front_pose = &pose;
    const Frame *front = front_pose ? frame_of(*front_pose) : nullptr;
    if (!first || !second)
        return false;
    // Body frames cannot be blended, so the nearer pose is shown whole, while the grip glides
    // between both poses and keeps the sword moving smoothly.
    const Frame &shown = at.u < 0.5 ? *first : *second;
    const Vec2 pivot = shown.foot_pivot;
    _drawn_pivot = pivot;
    const Vec2 grip = first->grip + (second->grip - first->grip) * float(at.u);

    const Dict &angles = json::rec(sword, "angles");
    std::string key;
    double turn = 0.0;
    double sx = 1.0;
    if (overhead) {
        // The overhead swing takes the art drawn nearest to the wanted angle and turns it by the
        // remainder. Value 375 wraps to 15; with art drawn at 0 the turn is 15 degrees. Wrapping
        // the difference too keeps -179 against 179 a turn of 2, not -358.
        const double a = wrap_degrees(at.value);
        key = paperdoll_look::nearest_angle(angles, a);
        turn = wrap_degrees(a - json::num(json::rec(angles, key), "angle_deg", 0.0)) * M_PI / 180.0;
    } else {
        // A sweep keeps one forward picture and only changes its width; the turn stays 0.
        key = angles.contains("fwd") ? "fwd" : paperdoll_look::nearest_angle(angles, 0.0);
        sx = sweep_scale(at.value);
    }
    const Dict &row = json::rec(angles, key);

    if (front) {
        const SlashAt slash = swing_slash(_slash, overhead, p, c, sample.duration.value_or(0.0));
        if (slash.shown)
            _draw_slash_cell(sword, slash.cell, slash.flip, front->grip - pivot,
                             WHITE.with_alpha(float(std::clamp(slash.alpha, 0.0, 1.0))));
    }
    if (TextureRef body = _texture(shown.body_png))
        canvas->draw_texture(body, -pivot, tint);
    _pd_witness.swing = overhead ? "over" : "sweep";
    _pd_witness.swing_scale_x = sx;
    _pd_witness.swing_turn = turn;
    _pd_witness.angle_key = key;
    _pd_witness.body = shown.body_png;
    _pd_witness.grip = grip;
    if (!key.empty()) {
        const std::string image = paperdoll_look::angle_png(row, _clock);
        const Vec2 art_grip = vec2_of(row.if_contains("grip")).value_or(Vec2());
        _pd_witness.art = image;
        if (TextureRef art = _texture(image)) {
            // Read from right to left: the art's grip goes to the origin, is squeezed, turned, and
            // then set on the body's grip. Squeeze and turn therefore leave the grip fixed in the
            // hand.
            const Transform2D placed =
                transform * Transform2D::translation(grip - pivot) * Transform2D::rotation(float(turn)) *
                Transform2D::scaling(Vec2(float(sx), 1.0f)) * Transform2D::translation(-art_grip);
            canvas->set_transform(placed);
            canvas->draw_texture(art, Vec2(), tint);
            // Drawn before the transform is restored, so the glint is squeezed and turned along
            // with the blade; that is why its art origin is zero.
            _draw_glint(sword, row, Vec2(), tint);
            canvas->set_transform(transform);
        }
    }
    // The fist is cut from the body at its own grip and shifted to the blended one, so it closes
    // over the handle even between two poses.
    if (TextureRef body = _texture(shown.body_png))
        _draw_disc(body, shown.grip, paperdoll_look::FIST_RADIUS, grip - shown.grip - pivot, tint,
                   _pd_witness.fist_rows);
    return true;
}

void TwoHandView::_draw_paperdoll(const Frame &pose, Vec2 pivot, const std::string &sword_id,
                                  const Sample &sample, Color tint, const Transform2D &transform,
                                  bool keep_records) {
    if (keep_records) {
        _paint_paperdoll(pose, pivot, sword_id, sample, tint, transform, true);
        return;
    }
    // A figure painted without records (the arena rival) leaves the painter record the hero's:
    // the clear rectangle of the skill visuals is read from it.
    PainterWitness hero = _pd_witness;
    // The painter writes its record as it goes, so the copy must be taken before this call and put
    // back after it.
    _paint_paperdoll(pose, pivot, sword_id, sample, tint, transform, false);
    _pd_witness = std::move(hero);
}

// Handles a change of sword, then tries the swing and otherwise stacks a still pose. The sword
// change comes before the canvas test, so textures are released and warmed even when there is
// nothing to paint on.
void TwoHandView::_paint_paperdoll(const Frame &pose, Vec2 pivot, const std::string &sword_id,
                                   const Sample &sample, Color tint, const Transform2D &transform,
                                   bool keep_records) {
    Canvas *canvas = _target();
    if (keep_records && sword_id != _last_sword) {
        // The old sword's folder is released unless a rival has drawn that sword too; an empty id
        // means there is no earlier sword to release.
        if (!_last_sword.empty() && !rival_swords.contains(_last_sword))
            _pd_release("assets/presentation/paperdoll/swords/" + _last_sword + "/");
        _last_sword = sword_id;
        for (const auto &kv : json::rec(_sword(sword_id), "angles"))
            if (const Dict *row = kv.value().if_object())
                for (const Value &fx : json::list(*row, "fx"))
                    if (fx.is_string())
                        _warm(std::string(fx.as_string()));
    }
    if (keep_records)
        _pd_witness = PainterWitness{};
    _pd_witness.sword = sword_id;
    if (!canvas)
        return;
    const Dict &sword = _sword(sword_id);
    const bool attack = sample.action == "attack";
    // An attack without progress, or one whose swing poses are missing, falls through to the still
    // pose below.
    if (attack && sample.progress && !sword.empty() &&
        _draw_swing(pose, pivot, sword, sample, tint, transform))
        return;

    TextureRef body = _texture(pose.body_png);
    if (keep_records)
        _drawn_pivot = pivot;
    const Vec2 grip = pose.grip;
    const bool behind = pose.sword_behind;
    _pd_witness.grip = grip;
    _pd_witness.behind = behind;
    _pd_witness.body = pose.body_png;

    std::string key;
    const Dict &angles = json::rec(sword, "angles");
    if (!sword.empty()) {
        // While moving, a sword with a "run" row uses it whatever the pose's angle; otherwise the
        // nearest drawn angle is chosen.
        key = sample.action == "move" && angles.contains("run")
                  ? "run"
                  : paperdoll_look::nearest_angle(angles, pose.sword_angle_deg);
    }
    const Dict &row = json::rec(angles, key);
    TextureRef art;
    if (!key.empty()) {
        std::string image = paperdoll_look::angle_png(row, _clock);
        const List &run_fx = json::list(sword, "run_fx");
        if (key == "run" && !run_fx.empty()) {
            const int64_t n = int64_t(run_fx.size());
            // During a move the body's frame number picks the picture, so blade and legs stay in
            // step; otherwise the clock does, at 12 a second.
            const int64_t at = sample.action == "move" ? sample.frame : int64_t(std::floor(_clock * 12.0));
            // The double modulo keeps the index in range for negative numbers as well: with 4
            // pictures, 6 gives 2 and -1 gives 3.
            const Value &entry = run_fx[size_t(((at % n) + n) % n)];
            if (entry.is_string())
                if (FileSystem *pack = _pack();
                    pack && path_ok(entry.as_string()) && pack->exists(entry.as_string()))
                    image = std::string(entry.as_string());
        }
        art = _texture(image);
        _pd_witness.art = image;
        _pd_witness.angle_key = key;
    }

    // Comes before the body and the sword, so the slash lies beneath the figure.
    if (attack && !sword.empty() && !sample.contact_only) {
        const paperdoll_look::SlashCell cell =
            paperdoll_look::slash_cell(_slash, "combo" + std::to_string(sample.combo_index), sample.frame);
        if (cell.found)
            _draw_slash_cell(sword, int(cell.cell), cell.flip, grip - pivot, WHITE);
    }
    if (!art) {
        if (body)
            canvas->draw_texture(body, -pivot, tint);
        return;
    }
    const paperdoll_look::Pixel origin_px = paperdoll_look::art_origin({grip.x, grip.y}, [&] {
        const Vec2 g = vec2_of(row.if_contains("grip")).value_or(Vec2());
        return paperdoll_look::Pixel{g.x, g.y};
    }());
    // Subtracting the pivot makes the foot the origin, as it is for the body drawn at -pivot.
    const Vec2 art_origin = Vec2(float(origin_px.x), float(origin_px.y)) - pivot;
    const Vec2 art_grip = vec2_of(row.if_contains("grip")).value_or(Vec2());
    _pd_witness.art_origin = art_origin;
    // The disc is taken from whichever layer was painted first. A sword behind is covered by the
    // body, so its handle is redrawn over the hand; a sword in front covers the hand, so the fist
    // is redrawn over the handle.
    if (behind) {
        canvas->draw_texture(art, art_origin, tint);
        if (body)
            canvas->draw_texture(body, -pivot, tint);
        _draw_disc(art, art_grip, paperdoll_look::HANDLE_RADIUS, art_origin, tint, _pd_witness.handle_rows);
    } else {
        if (body)
            canvas->draw_texture(body, -pivot, tint);
        canvas->draw_texture(art, art_origin, tint);
        _draw_glint(sword, row, art_origin, tint);
        if (body)
            _draw_disc(body, grip, paperdoll_look::FIST_RADIUS, -pivot, tint, _pd_witness.fist_rows);
    }
}

// Uses the hand of the last drawn figure, already scaled, so a skill starts from the visible
// weapon. Until a figure has been drawn the lower layer answers.
Vec2 TwoHandView::_skill_weapon_position(Vec2 position) const {
    if (_uses_two_hand(_snapshot.hero) && _witness.drawn)
        return position + _witness.right_hand_local;
    return FrontMimicView::_skill_weapon_position(position);
}

int TwoHandView::_combo3_foreground_frame() {
    // The combo layer draws no foreground sword over a figure this layer draws.
    if (_drawing_hero())
        return -1;
    return FrontMimicView::_combo3_foreground_frame();
}

Dict TwoHandView::_witness_record() const {
    const Witness &w = _witness;
    // The body scale is stored under two keys, "body_scale" and "scale", and both must stay equal.
    Dict out{{"body", w.body},
             {"action", w.action},
             {"frame", w.frame},
             {"pose_path", w.pose_path},
             {"foot", List{w.foot.x, w.foot.y}},
             {"body_scale", w.body_scale},
             {"scale", w.body_scale},
             {"weapon_scale", w.weapon_scale},
             {"angle", w.angle},
             {"right_hand_local", List{w.right_hand_local.x, w.right_hand_local.y}},
             {"normal_action_uid", w.normal_action_uid},
             {"combo_index", w.combo_index},
             {"contact_fired", w.contact_fired}};
    // The key exists only when a contact position is known, so readers have to test for it.
    if (w.contact_event_position)
        out["contact_event_position"] = List{w.contact_event_position->x, w.contact_event_position->y};
    return out;
}
