/*
 * Turns battle snapshots, contact events and hits into the two-handed hero's pose, weapon trail
 * and hit sparks. Snapshots supply the current action and distance walked, events leave
 * short-lived marks, and _two_hand_sample picks one pose from all of these by fixed priority. The
 * state is timed mostly against _clock, which _frame advances before it releases delayed hits and
 * ages recovery and sparks. A swing that ends between two snapshots is finished from memory,
 * either by the swing rig or by a recovery list built from the last drawn frame.
 */
#include "presentation/two_hand_view.h"

#include "game/game_state.h"
#include "presentation/damage_readout.h"

#include <algorithm>
#include <cmath>

namespace {

double ease_out(double u) {
    u = std::clamp(u, 0.0, 1.0);
    return 1.0 - (1.0 - u) * (1.0 - u);
}

double ease_in_out(double u) {
    u = std::clamp(u, 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

// Gives the unclamped share of the way from one time to another; the easing functions clamp it.
// The 0.001 floor keeps a phase of zero length from dividing by zero.
double span_share(double t, double from, double to) {
    return (t - from) / std::max(0.001, to - from);
}

// Clip names run from combo1 to combo3, so an index of 0 becomes 1 and 7 becomes 3.
int clamp_combo(int64_t combo) {
    return int(std::clamp<int64_t>(combo, 1, 3));
}

} // namespace

// An empty record means no swing and returns before live is set. Callers test live rather than the
// numbers, since a swing of age 0 is still a swing.
TwoHandView::NormalAction TwoHandView::NormalAction::of(const Dict &record) {
    NormalAction a;
    if (record.empty())
        return a;
    a.live = true;
    a.uid = json::text(record, "uid");
    a.age = json::num(record, "age", 0.0);
    a.duration = json::num(record, "duration", 0.0);
    a.contact_ratio = json::num(record, "contact_ratio", 0.35);
    a.contact_fired = json::flag(record, "contact_fired");
    a.combo_index = clamp_combo(json::whole(record, "combo_index", 1));
    // Non-finite numbers become 0 here, so later divisions need only guard against small values. A
    // non-finite contact_ratio also becomes 0, not the 0.35 used when the field is absent.
    for (double *v : {&a.age, &a.duration, &a.contact_ratio})
        if (!std::isfinite(*v))
            *v = 0.0;
    return a;
}

// Forgets everything remembered about swings and hits, so no pose, hold or spark carries over.
// _clock is left running, because other stamps are measured against it.
void TwoHandView::_reset_motion() {
    _recovery.clear();
    _recovery_age = 0.0;
    _pending_contact.reset();
    _last_sample = Sample{};
    _sample_drawn = false;
    _contact_uid.clear();
    _contact_hold = -1.0;
    _hit_keys.clear();
    _contact_sparks.clear();
}

void TwoHandView::_frame(double delta) {
    FrontMimicView::_frame(delta);
    // A negative or non-finite delta counts as zero, so this step cannot move _clock backwards.
    // Due times, contact holds and the rig's start are all stamps on that clock.
    const double step = std::isfinite(delta) ? std::max(0.0, delta) : 0.0;
    _clock += step;
    // Only the front of the queue is tested, so hits appear in the order they were queued. The hit
    // is moved out before pop_front destroys its entry, and its delay was already zeroed, so
    // show_hit displays it instead of queueing it again.
    while (!_delayed_hits.empty() && _clock >= _delayed_hits.front().due) {
        HitEvent hit = std::move(_delayed_hits.front().hit);
        _delayed_hits.pop_front();
        show_hit(hit);
    }
    _recovery_age += step;
    // Runs after the delayed hits are released, so a spark born in this frame is aged by the same
    // step.
    for (ContactSpark &spark : _contact_sparks)
        spark.age += step;
    std::erase_if(_contact_sparks, [](const ContactSpark &s) { return s.age > SPARK_LIFE_2H; });
    _ride_step(step);
    _arena_step(step);
}

// Updates the walked distance and the recovery by comparing the new snapshot with the remembered
// one. The remembered values must be overwritten only after that comparison, and the snapshot is
// moved to the base class last because hero refers into it.
void TwoHandView::set_snapshot(BattleSnapshot snapshot) {
    const SnapshotHero &hero = snapshot.hero;
    _select_two_hand_body(hero);
    const double x = hero.position ? hero.position->x : 0.0;
    // A step back or a new stage is a jump, not walking, so the distance restarts. With x going
    // 100, 130, 10, _walked reads 30 and then 0. The pending contact goes too, as it belongs to
    // the place just left.
    if (!_had_snapshot || x < _last_hero_x || snapshot.stage != _last_stage) {
        _walked = 0.0;
        _pending_contact.reset();
    } else {
        _walked += x - _last_hero_x;
    }
    _had_snapshot = true;
    _last_hero_x = x;
    _last_stage = snapshot.stage;
    const NormalAction now = NormalAction::of(hero.normal_action);
    const bool alive = hero.hp > 0.0;
    // Recovery starts only on the change from a live swing to none, with the hero alive and a
    // sample already drawn. A new swing or death drops it at once.
    if (now.live || !alive) {
        _recovery.clear();
    } else if (_last_action.live && _sample_drawn) {
        _build_recovery(_last_action);
    }
    _last_action = now;
    FrontMimicView::set_snapshot(std::move(snapshot));
}

// Remembers the contact so that _two_hand_sample can show the contact frame even if the snapshots
// have already dropped the swing. Setting _contact_uid also makes _build_recovery treat that swing
// as committed. A contact without a uid cannot be matched to a swing and goes no further than the
// base class.
void TwoHandView::note_normal_contact(const NormalAttackContactEvent &payload) {
    FrontMimicView::note_normal_contact(payload);
    const std::string &uid = payload.normal_action_uid;
    if (!_two_hand || uid.empty())
        return;
    PendingContact contact;
    contact.uid = uid;
    contact.combo_index = clamp_combo(payload.combo_index);
    contact.position = payload.position;
    contact.noted = _clock;
    _pending_contact = contact;
    _contact_uid = uid;
}

void TwoHandView::show_hit(const HitEvent &payload) {
    // Delayed hits are queued as copies with the delay set to zero, due at the present clock plus
    // the delay. Nothing else happens for them until _frame hands them back.
    if (const double d = payload.display_delay; std::isfinite(d) && d > 0.0) {
        HitEvent copy = payload;
        copy.display_delay = 0.0;
        _delayed_hits.push_back(DelayedHit{_clock + d, std::move(copy)});
        return;
    }
    // The combo layer's contact flash gives way to this layer's spark while it draws the hero.
    const size_t flashes = _melee_flashes.size();
    const bool had_flashes = !_melee_flashes.empty();
    const MeleeFlash oldest = had_flashes ? _melee_flashes.front() : MeleeFlash{};
    const MeleeFlash newest = had_flashes ? _melee_flashes.back() : MeleeFlash{};
    FrontMimicView::show_hit(payload);
    if (!_drawing_hero())
        return;
    auto same = [](const MeleeFlash &a, const MeleeFlash &b) {
        return a.position == b.position && a.age == b.age && a.camera == b.camera &&
               a.lane_offset == b.lane_offset;
    };
    // Flashes are added at the back, so cutting to the old size drops just the new one. With a
    // full list A, B, C turned into B, C, D the size is unchanged, so the differing last entry
    // gives it away: D is popped and A goes back to the front.
    if (_melee_flashes.size() > flashes) {
        _melee_flashes.resize(flashes);
    } else if (had_flashes && !_melee_flashes.empty() && !same(_melee_flashes.back(), newest)) {
        // At the cap the newest pushed the oldest out: put it back.
        _melee_flashes.pop_back();
        _melee_flashes.push_front(oldest);
    }
    const std::string &uid = payload.normal_action_uid;
    const std::string &target = payload.target_uid;
    const double amount = payload.amount;
    // Sparks are for the hero's own swings that did damage. Writing the test as !(amount > 0.0)
    // also rejects NaN, which a plain <= 0 would let through.
    if (payload.is_hero() || uid.empty() || target.empty() || !(amount > 0.0) || !std::isfinite(amount))
        return;
    // Keyed by the game as well, so a sandboxed fight's uids never silence the main fight's.
    const std::string key =
        (_game ? std::to_string(_game->identity()) + ":" : std::string()) + uid + ":" + target;
    // One swing gives at most one spark per target: a key that is already held ends the call, so a
    // repeated hit neither adds a spark nor lengthens the hold.
    if (!_hit_keys.add(key))
        return;
    _contact_uid = uid;
    // While _clock is within this hold, _two_hand_sample keeps a swing with this uid on its
    // contact frame, which gives the blow a brief stop.
    _contact_hold = _clock + CONTACT_HOLD;
    // The camera and lane offsets of this moment are stored with the spark, since
    // _draw_contact_sparks passes them to _camera_shift when it places the spark later.
    _contact_sparks.push_back(
        ContactSpark{_map_position(payload.position) + _body_offset(Vec2(0.0f, -25.0f), false, target),
                     _visual_camera_offset, _lane_offset, 0.0});
}

// Builds a sample from one clip frame. The frame is clamped, so callers may pass -1 or a number
// past the end; a missing or empty clip gives back the untouched sample, which callers detect
// through valid.
TwoHandView::Sample TwoHandView::_clip_sample(const std::string &action, const std::string &clip_name,
                                              int frame) const {
    Sample s;
    const Clip *clip = _two_hand ? _two_hand->clip(clip_name) : nullptr;
    if (!clip || clip->frames.empty())
        return s;
    frame = std::clamp(frame, 0, int(clip->frames.size()) - 1);
    s.valid = true;
    s.action = action;
    s.frame = frame;
    s.pose = clip->frames[size_t(frame)];
    return s;
}

// Splits a swing of length d with contact at tc into raise, hold, strike, follow and return. If tc
// is long enough, raise and strike take their full constants and the rest is a hold between
// raise_end and s0. A shorter tc shrinks both, though the strike keeps 45% of tc up to RIG_STRIKE:
// for tc 0.2 that share is 0.09. After contact the two last phases shrink to fit d - tc, which
// counts as at least 0.05.
TwoHandView::RigTimeline TwoHandView::rig_timeline(double d, double tc) {
    const double k_pre = std::min(1.0, tc / (RIG_RAISE + RIG_STRIKE));
    const double strike = std::min(RIG_STRIKE, std::max(RIG_STRIKE * k_pre, tc * 0.45));
    const double raise = std::min(RIG_RAISE * k_pre, tc - strike);
    const double k_post = std::min(1.0, std::max(0.05, d - tc) / (RIG_FOLLOW + RIG_RETURN));
    RigTimeline t;
    t.raise_end = raise;
    t.s0 = tc - strike;
    t.tc = tc;
    t.f1 = tc + RIG_FOLLOW * k_post;
    t.end = tc + (RIG_FOLLOW + RIG_RETURN) * k_post;
    return t;
}

// The rig is used only for a baked weapon whose art is listed in the greatsword document. A hero
// without art is looked up as weapon_common_g1. When this fails, _two_hand_sample falls back to
// the combo clips.
bool TwoHandView::_rig_on(const SnapshotHero &hero) const {
    if (!_two_hand || !_two_hand->swing_rig || _two_hand->weapon_mode != "baked")
        return false;
    const std::string art =
        hero.collection_weapon_art.empty() ? "weapon_common_g1" : hero.collection_weapon_art;
    return json::rec(_greatsword_art(), "weapons").contains(art);
}

// Plays a swing from five poses: the starting one, raise, strike, follow and rest. _rig outlives
// the snapshot's action, so follow and return still play after the game has dropped the swing;
// moving off cuts them short.
TwoHandView::Sample TwoHandView::_rig_sample(const SnapshotHero &hero, const NormalAction &action) {
    if (!_rig_on(hero)) {
        _rig.reset();
        return {};
    }
    const SwingRig &rig = *_two_hand->swing_rig;
    if (action.live) {
        // Length, contact time and combo are fixed when a uid is first seen, so the timeline
        // cannot shift in mid-swing. Duration 0.8 with ratio 0.35 puts contact at 0.28. The swing
        // starts from the pose shown last, so chained swings do not snap back to rest.
        if (!_rig || _rig->uid != action.uid) {
            RigMemory m;
            m.uid = action.uid;
            m.d = std::max(0.05, action.duration);
            m.tc = m.d * std::clamp(action.contact_ratio, 0.05, 0.95);
            m.combo = action.combo_index;
            m.from = _rig_last_shown.value_or(rig.rest);
            _rig = m;
        }
        // While the swing is live, its start is recomputed from the game's age, which keeps pose
        // and game in step. Once it ends, the last start stands and _clock alone carries t
        // forward.
        _rig->start = _clock - action.age;
    } else if (!_rig || hero.action == "move") {
        _rig.reset();
        return {};
    }
    const double t = _clock - _rig->start;
    const RigTimeline line = rig_timeline(_rig->d, _rig->tc);
    // Only an ended swing is released here. A live one past line.end stays in the rest pose, since
    // phase starts out as rest and no branch below changes it.
    if (!action.live && t >= line.end) {
        _rig.reset();
        return {};
    }
    auto type = rig.types.find("combo" + std::to_string(_rig->combo));
    if (type == rig.types.end())
        type = rig.types.find("combo1");
    if (type == rig.types.end())
        return {};
    const RigPhase &raise = type->second[0];
    const RigPhase &strike = type->second[1];
    const RigPhase &follow = type->second[2];
    const RigPhase *phase = &rig.rest;
    // Poses are switched, not blended; easing only decides when. The raise keeps the starting pose
    // until its eased share passes 0.3, about 16% of the phase, and the follow keeps the strike
    // pose for about its first 13%. The return switches at its midpoint.
    if (t < line.raise_end)
        phase = ease_out(span_share(t, 0.0, line.raise_end)) <= 0.3 ? &_rig->from : &raise;
    else if (t < line.s0)
        phase = &raise;
    else if (t < line.tc)
        phase = &strike;
    else if (t < line.f1)
        phase = ease_out(span_share(t, line.tc, line.f1)) < 0.25 ? &strike : &follow;
    else if (t < line.end)
        phase = ease_in_out(span_share(t, line.f1, line.end)) < 0.5 ? &follow : &rig.rest;
    _rig_last_shown = *phase;
    Sample s = _clip_sample(action.live ? "attack" : "recover", phase->clip, phase->frame);
    if (!s.valid)
        return {};
    // The rig's hilt replaces the grip stored in the clip frame, so one frame can serve phases
    // that hold the weapon differently.
    s.pose.grip = phase->hilt;
    s.rig = true;
    s.combo_index = _rig->combo;
    s.normal_action_uid = _rig->uid;
    s.contact_fired = action.contact_fired || t >= line.tc;
    return s;
}

// The order of the tests is the priority: death, rig, noted contact, live swing, run, recovery,
// then idle. Running comes before recovery, so a hero who walks off does not finish the swing on
// the spot.
TwoHandView::Sample TwoHandView::_two_hand_sample(const SnapshotHero &hero) {
    if (!_two_hand)
        return {};
    if (hero.hp <= 0.0) {
        _pending_contact.reset();
        const Clip *death = _two_hand->clip("death");
        const double fps = death ? death->fps : 0.0;
        const int count = death ? int(death->frames.size()) : 1;
        // The min keeps a dead hero on the last frame once the clip has run out.
        return _clip_sample("death", "death", std::min(count - 1, int(std::floor(_hero_dead_age * fps))));
    }
    const NormalAction action = NormalAction::of(hero.normal_action);
    if (Sample rig = _rig_sample(hero, action); rig.valid) {
        _pending_contact.reset();
        return rig;
    }
    if (_pending_contact) {
        // Within CONTACT_WINDOW the contact frame is shown whatever the action record says.
        // contact_only tells _draw_trail to use the peak frame, because there may be no live
        // action to time it by.
        if (_clock - _pending_contact->noted <= CONTACT_WINDOW) {
            const std::string clip = "combo" + std::to_string(_pending_contact->combo_index);
            const Clip *c = _two_hand->clip(clip);
            Sample s = _clip_sample("attack", clip, c ? c->contact_frame : 0);
            if (s.valid) {
                s.clip = clip;
                s.combo_index = _pending_contact->combo_index;
                s.normal_action_uid = _pending_contact->uid;
                s.contact_fired = true;
                s.contact_only = true;
                s.contact_event_position =
                    _pending_contact->position ? _pending_contact->position : hero.position;
                return s;
            }
        }
        // Reached when the window is over or the clip is missing; dropping the contact lets the
        // normal order resume.
        _pending_contact.reset();
    }
    if (action.live) {
        const std::string clip_name = "combo" + std::to_string(action.combo_index);
        const Clip *clip = _two_hand->clip(clip_name);
        if (clip && !clip->frames.empty()) {
            const double p = std::clamp(action.age / std::max(0.01, action.duration), 0.0, 0.99999);
            const double c = std::clamp(action.contact_ratio, 0.01, 0.99);
            const int cf = clip->contact_frame;
            const int count = int(clip->frames.size());
            int frame = 0;
            // Until contact fires, the frame stays below the contact frame, however late the event
            // is. With contact_frame 4, c 0.5 and p 0.375, 0.75 * 4 gives frame 3, and p 0.6 still
            // gives 3. A windup_frames table replaces this even spread with its own sequence over
            // the same time.
            if (!action.contact_fired) {
                frame = std::min(cf - 1, int(std::floor(p / c * cf)));
                if (const int n = int(clip->windup_frames.size()); n > 0)
                    frame = clip->windup_frames[size_t(std::min(n - 1, int(std::floor(p / c * n))))];
            } else if (action.uid == _contact_uid && _clock <= _contact_hold) {
                frame = cf;
            } else {
                // Spreads the frames from contact to the end over the time left. With 10 frames,
                // contact at 4, c 0.5 and p 0.75, half of the six frames have passed, giving frame
                // 7. contact_frame must lie inside the clip, or the clamp's upper bound would fall
                // below zero.
                frame =
                    cf + std::clamp(int(std::floor((p - c) / (1.0 - c) * (count - cf))), 0, count - cf - 1);
            }
            Sample s = _clip_sample("attack", clip_name, frame);
            s.clip = clip_name;
            s.combo_index = action.combo_index;
            s.normal_action_uid = action.uid;
            s.contact_fired = action.contact_fired;
            s.progress = p;
            s.contact = c;
            s.duration = action.duration;
            return s;
        }
    }
    if (hero.action == "move") {
        const Clip *run = _two_hand->clip("run");
        if (run && !run->frames.empty() && run->stride_world > 0.0) {
            const double stride = run->stride_world * std::max(0.2, _arena_body_scale());
            // The run frame follows distance, not time, so the feet keep pace with the ground.
            // With a stride of 40 and 130 walked, 10 is left, a quarter of the stride, which is
            // frame 2 of 8. The second fmod brings a negative remainder into range.
            const double along = std::fmod(std::fmod(_walked, stride) + stride, stride);
            const int count = int(run->frames.size());
            Sample s = _clip_sample("move", "run", int(std::floor(along / stride * count)) % count);
            return s;
        }
    }
    if (!_recovery.empty() && _recovery_age < _recovery_duration) {
        const int n = int(_recovery.size());
        const int frame = std::min(n - 1, int(std::floor(_recovery_age / _recovery_duration * n)));
        Sample s;
        s.valid = true;
        s.action = "recover";
        s.frame = frame;
        s.pose = _recovery[size_t(frame)];
        return s;
    }
    // The fallback pose loops idle, or ready if there is no idle. Casting changes only the action
    // label on the sample; the frames are the same.
    const Clip *idle = _two_hand->clip("idle");
    const std::string name = idle && !idle->frames.empty() ? "idle" : "ready";
    const Clip *clip = _two_hand->clip(name);
    const double fps = clip && clip->fps > 0.0 ? clip->fps : 1.0;
    const int count = clip ? std::max(1, int(clip->frames.size())) : 1;
    const bool casting = _action == "cast" && _action_time > 0.0;
    return _clip_sample(casting ? "cast" : "ready", name, int(std::floor(_clock * fps)) % count);
}

// Prepares the poses that lead from an interrupted or finished swing back to ready, starting at
// the frame last drawn if it came from the same swing.
void TwoHandView::_build_recovery(const NormalAction &ended) {
    if (!_two_hand)
        return;
    const int combo =
        clamp_combo(ended.combo_index > 0 ? ended.combo_index
                                          : (_last_sample.combo_index > 0 ? _last_sample.combo_index : 1));
    const Clip *clip = _two_hand->clip("combo" + std::to_string(combo));
    if (!clip || clip->frames.empty())
        return;
    const int count = int(clip->frames.size());
    // A swing counts as committed if the snapshot said contact fired or if a contact or hit with
    // its uid was seen, because the event can arrive before any snapshot shows it.
    const bool committed = ended.contact_fired || (!ended.uid.empty() && ended.uid == _contact_uid);
    const bool same = _last_sample.normal_action_uid == ended.uid;
    int start = same ? std::clamp(_last_sample.frame, 0, count - 1) : (committed ? clip->contact_frame : 0);
    if (committed)
        start = std::max(start, std::clamp(clip->contact_frame, 0, count - 1));
    _recovery.clear();
    // A committed swing plays on, an uncommitted one is wound back. In a 10-frame clip with
    // contact at 4, a committed swing last drawn at 5 gives frames 5 to 9; one stopped at 2 gives
    // 2, 1, 0. Played-out swings take the time they had left, while rewinds take a quarter of the
    // duration, held between 0.08 and 0.25 seconds.
    if (committed) {
        for (int f = start; f < count; ++f)
            _recovery.push_back(clip->frames[size_t(f)]);
        _recovery_duration = std::clamp(ended.duration - ended.age, 0.08, std::max(0.08, ended.duration));
    } else {
        for (int f = start; f >= 0; --f)
            _recovery.push_back(clip->frames[size_t(f)]);
        _recovery_duration = std::clamp(ended.duration * 0.25, 0.08, 0.25);
    }
    if (const Clip *ready = _two_hand->clip("ready"); ready && !ready->frames.empty())
        _recovery.push_back(ready->frames.front());
    _recovery_age = 0.0;
}

// Cuts the quad along a horizontal line and keeps the side with y up to floor, which is the part
// above ground as y grows downwards. Each edge adds its start if inside, then the crossing if its
// ends lie on different sides. An edge from y 10 to 30 with floor 15 crosses at t 0.25, and uv is
// cut at the same share so the picture does not stretch.
std::vector<TwoHandView::ClipPoint> TwoHandView::clip_below_floor(const std::array<ClipPoint, 4> &quad,
                                                                  double floor) {
    std::vector<ClipPoint> out;
    out.reserve(6);
    for (size_t i = 0; i < quad.size(); ++i) {
        const ClipPoint &a = quad[i];
        const ClipPoint &z = quad[(i + 1) % quad.size()];
        const bool a_in = a.position.y <= floor;
        const bool z_in = z.position.y <= floor;
        if (a_in)
            out.push_back(a);
        if (a_in != z_in) {
            const float t = float((floor - a.position.y) / (z.position.y - a.position.y));
            out.push_back(ClipPoint{a.position + (z.position - a.position) * t, a.uv + (z.uv - a.uv) * t});
        }
    }
    if (out.size() < 3)
        out.clear();
    return out;
}

// Draws one atlas frame with its pivot on point. An index outside the effect draws nothing, so
// callers can let a running index pass the end to finish an effect.
void TwoHandView::_draw_two_hand_effect(const std::string &name, int index, Vec2 point, double scale,
                                        double rotation, double alpha, std::optional<double> floor_line) {
    Canvas *canvas = _target();
    auto it = _effects.find(name);
    if (!canvas || it == _effects.end() || index < 0 || size_t(index) >= it->second.frames.size())
        return;
    const Effect &effect = it->second;
    if (!effect.texture)
        return;
    const EffectFrame &f = effect.frames[size_t(index)];
    const Vec2 tex = effect.texture->size();
    if (tex.x <= 0.0f || tex.y <= 0.0f || f.rect.size.x <= 0.0f || f.rect.size.y <= 0.0f)
        return;
    const Transform2D place =
        Transform2D::make(point, float(rotation + effect.rotation_offset), Vec2(float(scale), float(scale)));
    const Vec2 origin(-f.pivot.x * f.rect.size.x, -f.pivot.y * f.rect.size.y);
    // Corners go round in the same order here and in atlas, because each position is paired with
    // its texture corner by index.
    const std::array<Vec2, 4> local = {origin, origin + Vec2(f.rect.size.x, 0.0f), origin + f.rect.size,
                                       origin + Vec2(0.0f, f.rect.size.y)};
    const std::array<Vec2, 4> atlas = {f.rect.position, f.rect.position + Vec2(f.rect.size.x, 0.0f),
                                       f.rect.position + f.rect.size,
                                       f.rect.position + Vec2(0.0f, f.rect.size.y)};
    std::array<ClipPoint, 4> quad;
    for (size_t i = 0; i < 4; ++i)
        quad[i] = ClipPoint{place.apply(local[i]), Vec2(atlas[i].x / tex.x, atlas[i].y / tex.y)};
    std::vector<ClipPoint> polygon(quad.begin(), quad.end());
    if (floor_line && std::isfinite(*floor_line))
        polygon = clip_below_floor(quad, *floor_line);
    if (polygon.size() < 3)
        return;
    std::vector<Vec2> points;
    std::vector<Vec2> uvs;
    for (const ClipPoint &p : polygon) {
        points.push_back(p.position);
        uvs.push_back(p.uv);
    }
    const Color tint = WHITE.with_alpha(float(alpha));
    canvas->draw_polygon(points, std::span<const Color>(&tint, 1), uvs, effect.texture);
    ++_raster_fx_draws;
}

void TwoHandView::_draw_trail(const Sample &sample, Vec2 hand_world, double b, double hands_angle,
                              Vec2 foot) {
    const Clip *clip = _two_hand ? _two_hand->clip(sample.clip) : nullptr;
    if (!clip || clip->fx.empty())
        return;
    int frame = -1;
    if (sample.contact_only) {
        frame = clip->fx_peak_frame;
    } else if (sample.contact_fired && sample.duration) {
        const NormalAction action = NormalAction::of(_snapshot.hero.normal_action);
        const double duration = std::max(0.01, action.duration);
        const double relative = (action.age - action.duration * action.contact_ratio) / duration;
        // Counts effect frames from the contact moment, where the peak frame falls, at a rate of
        // twice fx_frames per swing. With duration 1, ratio 0.25, age 0.5, 8 frames and peak 2,
        // this gives 0.25 * 16 + 2 = 6.
        frame = int(std::floor(relative * clip->fx_frames * 2.0 + clip->fx_peak_frame));
    }
    if (frame < 0)
        return;
    // The larger y is the lower line on screen, so the trail is cut at the foot or at the bottom
    // of the walking surface, whichever is lower.
    const double floor_line = std::max(double(foot.y), _walk_surface_bottom());
    _draw_two_hand_effect(clip->fx, frame, hand_world, b * clip->fx_scale,
                          hands_angle - M_PI / 2.0 - clip->fx_contact_angle_rad, TRAIL_ALPHA, floor_line);
}

Vec2 TwoHandView::_damage_anchor_offset(bool is_hero, const std::string &target_uid) const {
    if (!is_hero || !_drawing_hero())
        return FrontMimicView::_damage_anchor_offset(is_hero, target_uid);
    // The height of 66 belongs to a body 56 units tall and grows with it: a body of 84 at arena
    // scale 1 gives -99. _two_hand is used unchecked here, so _drawing_hero() must be true only
    // when it is set.
    return Vec2(0.0f, -66.0f) * float(_two_hand->body_height_world * _arena_body_scale() / 56.0);
}

void TwoHandView::_draw_contact_sparks() {
    if (_contact_sparks.empty() || !_two_hand)
        return;
    // Converts art pixels to world units through the body height, so sparks keep their size
    // relative to the hero. They have no floor line and are drawn whole.
    const double b = _two_hand->body_height_world / _two_hand->nominal_body_height_px * _arena_body_scale();
    for (const ContactSpark &spark : _contact_sparks)
        _draw_two_hand_effect("contact-spark", int(std::floor(spark.age * SPARK_FPS)),
                              spark.position + _camera_shift(spark.camera, spark.lane_offset),
                              b * SPARK_SCALE, 0.0, 1.0, std::nullopt);
}
