/*
 * Draws the hero from full-body run and sword pictures where they exist and fit, and otherwise
 * leaves the work to the atlas body of the base view. `sample_normal_frame` turns the action
 * record into a frame and phase, `_draw_hero` chooses the body, and the witness dicts record what
 * was painted. In the middle frames of the third approved combo step the weapon is held back, and
 * `draw` paints it in a second pass using the foot and scale in `_normal_witness`. Contact flashes
 * run beside this: `show_hit` adds them, `_frame` ages them and `draw` paints them.
 */
#include "presentation/combo_hero_view.h"

#include "combat/combat_events.h"
#include "combat/run_pose_phase.h"
#include "engine/json_geometry.h"
#include "engine/resources.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

Vec2 turned(Vec2 v, double radians) {
    const float c = float(std::cos(radians)), s = float(std::sin(radians));
    // With y growing downwards a positive angle turns clockwise on screen: (0, -9) turned by a
    // quarter circle becomes (9, 0), from up to right.
    return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

List pair(Vec2 v) {
    return List{double(v.x), double(v.y)};
}

// A list of exactly eight entries, or null.
const List *eight(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    if (!v || !v->is_array() || v->get_array().size() != 8)
        return nullptr;
    // The pointer reaches into the caller's dict, so it is good only while that dict lives
    // unchanged.
    return &v->get_array();
}

std::optional<ComboHeroView::ApprovedClip>
clip_of(const Dict &entry, const std::function<TextureRef(const std::string &)> &texture) {
    ComboHeroView::ApprovedClip clip;
    clip.id = json::text(entry, "id");
    const List *frames = eight(entry, "frames");
    const List *grips = eight(entry, "grips");
    const List *angles = eight(entry, "angles");
    const List *behind = eight(entry, "weapon_behind");
    const Value *root = entry.if_contains("foot_pivot");
    // A clip is taken whole or not at all: one bad entry in any list refuses it, so drawing code
    // can index all eight frames without further checks.
    if (clip.id.empty() || !frames || !grips || !angles || !behind || !root)
        return std::nullopt;
    const std::optional<Vec2> foot = vec2_of(root);
    if (!foot)
        return std::nullopt;
    clip.root = *foot;
    if (const Value *guard = entry.if_contains("guard_weapon_brightness")) {
        const std::optional<double> b = json::finite_of(guard);
        // The key is optional, but a value that is present and outside 1.0 to 1.3 refuses the
        // whole clip; it is not clamped.
        if (!b || *b < 1.0 || *b > 1.3)
            return std::nullopt;
        clip.guard_brightness = *b;
    }
    for (size_t i = 0; i < 8; ++i) {
        const std::optional<Vec2> grip = vec2_of(&(*grips)[i]);
        const std::optional<double> angle = json::finite_of(&(*angles)[i]);
        if (!grip || !angle || !(*behind)[i].is_bool())
            return std::nullopt;
        clip.grips[i] = *grip;
        clip.angles[i] = *angle;
        clip.behind[i] = (*behind)[i].get_bool();
    }
    // Frames come last: only an entry whose numbers hold is worth loading.
    for (size_t i = 0; i < 8; ++i) {
        if (!(*frames)[i].is_string())
            return std::nullopt;
        const std::string path((*frames)[i].get_string());
        // The path must be well formed and also lie under the approved folder, so a manifest
        // cannot pull in pictures from elsewhere.
        if (!path_ok(path) || !path.starts_with(ComboHeroView::APPROVED_COMBO_FOLDER))
            return std::nullopt;
        clip.textures[i] = texture(path);
        // One foot pivot serves all eight frames, so a picture of another size would make the body
        // jump. The first frame is compared with itself, which leaves only its null test.
        if (!clip.textures[i] || clip.textures[i]->size() != clip.textures[0]->size())
            return std::nullopt;
    }
    const Vec2 size = clip.textures[0]->size();
    // The pivot must fall on a pixel of the picture: at a width of 64, x may be 0 but not 64.
    if (clip.root.x < 0.0f || clip.root.y < 0.0f || clip.root.x >= size.x || clip.root.y >= size.y)
        return std::nullopt;
    return clip;
}

std::string frame_path(const char *pattern, int frame) {
    char path[160];
    // The clamp gives any frame number a path within the set, so -1 names the first picture. A
    // result longer than 159 characters would be cut off.
    std::snprintf(path, sizeof path, pattern, std::clamp(frame, 0, ComboHeroView::NATIVE_FRAMES - 1));
    return path;
}

// Maps the share of time elapsed after contact to the frames 2 to 7, with uneven steps: 0.1 still
// shows the contact frame 2, 0.4 gives frame 4 and 0.9 gives frame 7.
int recovery_frame(double r) {
    if (r < 0.16)
        return 2;
    if (r < 0.34)
        return 3;
    if (r < 0.48)
        return 4;
    if (r < 0.65)
        return 5;
    if (r < 0.82)
        return 6;
    return 7;
}

bool is_sword(const std::string &kind) {
    // A hero without a named weapon counts as holding a sword, as in `_draw_native_weapon`.
    return kind.empty() || kind == "sword";
}

} // namespace

std::string ComboHeroView::run_frame_path(int frame) {
    return frame_path(NATIVE_RUN, frame);
}

std::string ComboHeroView::attack_frame_path(int frame) {
    return frame_path(NATIVE_ATTACK, frame);
}

std::map<int, ComboHeroView::ApprovedClip>
ComboHeroView::approved_clips(const Dict &manifest,
                              const std::function<TextureRef(const std::string &)> &texture) {
    std::map<int, ApprovedClip> out;
    const Value *version = manifest.if_contains("schema_version");
    const std::optional<double> v = json::finite_of(version);
    const Value *clips = manifest.if_contains("clips");
    // A mismatch in the manifest's head gives an empty map, and the view goes on with the shared
    // attack pictures.
    if (!v || *v != 1.0 || json::text(manifest, "actor") != "arel" ||
        json::text(manifest, "weapon_type") != "sword" || !clips || !clips->is_array())
        return out;
    for (const Value &item : clips->get_array()) {
        const Dict *entry = item.if_object();
        const Value *index = entry ? entry->if_contains("combo_index") : nullptr;
        const std::optional<double> step = json::finite_of(index);
        // Only whole steps from 1 to 3 count. An entry with 2.5 or 4 is skipped and the rest are
        // still read.
        if (!step || *step != std::floor(*step) || *step < 1.0 || *step > 3.0)
            continue;
        // When two entries name the same step, the later valid one wins; a later broken one leaves
        // the earlier in place.
        if (std::optional<ApprovedClip> clip = clip_of(*entry, texture))
            out[int(*step)] = std::move(*clip);
    }
    return out;
}

void ComboHeroView::_start_up() {
    ResourceCache *files = _files();
    // Only the files' presence is checked, without loading them, and the first missing one ends
    // the loop. `_skill_weapon_position` relies on the answer.
    _attack_files_exist = files != nullptr;
    for (int i = 0; i < NATIVE_FRAMES && _attack_files_exist; ++i)
        _attack_files_exist = files->exists(attack_frame_path(i));
    AtlasBattleView::_start_up();
}

void ComboHeroView::_load_native_art() {
    if (_native_loaded)
        return;
    ResourceCache *files = _files();
    if (!files)
        return; // nothing to load from yet; tried again on the next use
    // Set before the loading, so missing pictures are not looked for again on each draw.
    _native_loaded = true;
    // The two sets stand apart: one missing run picture turns off the run body but leaves the
    // attack body usable, and the other way round.
    _run_ready = _attack_ready = true;
    for (int i = 0; i < NATIVE_FRAMES; ++i) {
        _run_frames[size_t(i)] = _cached_picture("native_run_" + std::to_string(i), run_frame_path(i));
        _attack_frames[size_t(i)] =
            _cached_picture("native_attack_" + std::to_string(i), attack_frame_path(i));
        _run_ready = _run_ready && _run_frames[size_t(i)];
        _attack_ready = _attack_ready && _attack_frames[size_t(i)];
    }
    // The clip manifest is optional: absent, unreadable or of another kind, it is passed over quietly.
    if (!files->exists(APPROVED_COMBO_MANIFEST))
        return;
    const std::shared_ptr<const std::string> text = files->data(APPROVED_COMBO_MANIFEST);
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    if (!doc.ok())
        return;
    // The prefix keeps these cache keys apart from the numbered run and attack pictures.
    _approved = approved_clips(doc.value.get_object(), [&](const std::string &path) {
        return _cached_picture("native_combo:" + path, path);
    });
}

Dict ComboHeroView::sample_normal_frame(const SnapshotHero &hero) {
    const Dict &action = hero.normal_action;
    // An empty dict is the sign for "no swing to show"; `_draw_hero` then picks a run, cast or
    // ready pose.
    if (action.empty() || hero.hp <= 0.0)
        return {};
    _load_native_art();
    const int64_t step = json::whole(action, "combo_index", 1);
    // Both the hero and the action must be of the sword kind. The hero's weapon may be blank, but
    // the action has to say "sword" in so many words.
    const bool sword_body =
        hero.gender == "male" && is_sword(hero.weapon_type) && json::text(action, "weapon_type") == "sword";
    const auto clip = sword_body ? _approved.find(int(step)) : _approved.end();
    const bool approved = clip != _approved.end();
    // A record from elsewhere may carry anything: what is not a finite number reads as its default.
    auto number = [&](std::string_view key, double fallback) {
        const double v = json::num(action, key, fallback);
        return std::isfinite(v) ? v : fallback;
    };
    const double age = number("age", 0.0);
    const double duration = number("duration", 0.0);
    // A missing or zero duration is read as 0.01, which avoids dividing by zero and makes any real
    // age count as finished.
    const double progress = std::clamp(age / std::max(0.01, duration), 0.0, 1.0);
    // Held off both ends because the frame choice divides by `contact` and by 1 - `contact`.
    const double contact = std::clamp(number("contact_ratio", DEFAULT_CONTACT_RATIO), 0.01, 0.99);
    // The fired flag, not the clock, decides which half of the swing is shown. A swing whose hit
    // is late stays in its windup, and one that hit early starts its recovery at zero.
    const bool committed = json::flag(action, "contact_fired");
    Dict out{{"normal_action_uid", json::text(action, "uid")}};
    int frame = 0;
    std::string phase;
    if (sword_body && (approved || _attack_ready)) {
        // With contact at 0.4 the windup changes from frame 0 to frame 1 at progress 0.18. After
        // the hit, progress 0.7 is half of the remaining time, and `recovery_frame` gives 5.
        if (!committed)
            frame = progress < contact * 0.45 ? 0 : 1;
        else
            frame = recovery_frame(std::clamp((progress - contact) / (1.0 - contact), 0.0, 0.9999));
        phase = frame < 2 ? "windup" : frame == 2 ? "contact" : "recover";
        out["native"] = true;
        out["native_fullbody"] = true;
        out["approved_combo"] = approved;
        out["clip"] = approved ? clip->second.id : std::string(ATTACK_CLIP);
    } else {
        // The atlas clip has three frames on each side of contact. With contact at 0.4, progress
        // 0.2 gives frame 1 before the hit, and 0.7 gives frame 4 after it. The clamp just under 1
        // keeps a finished half on its last frame.
        if (!committed)
            frame = std::min(2, int(std::floor(std::clamp(progress / contact, 0.0, 0.999999) * 3.0)));
        else
            frame = 3 + std::min(
                            2, int(std::floor(
                                   std::clamp((progress - contact) / (1.0 - contact), 0.0, 0.999999) * 3.0)));
        phase = frame < 3 ? "windup" : frame == 3 ? "contact" : "recover";
        out["native"] = false;
    }
    out["combo_index"] = step;
    out["age"] = age;
    out["duration"] = duration;
    out["contact_fired"] = committed;
    out["frame"] = frame;
    out["phase"] = phase;
    return out;
}

// Tells whether the third step's weapon belongs to the foreground pass, with -1 for no.
// `_draw_native_weapon` and `_draw_combo3_foreground_weapon` both ask here, so the weapon is
// painted by one of them and not by both.
int ComboHeroView::_combo3_foreground_frame() {
    _load_native_art();
    if (!_approved.contains(3))
        return -1;
    const Dict sample = sample_normal_frame(_snapshot.hero);
    if (!json::flag(sample, "approved_combo") || json::whole(sample, "combo_index", 1) != 3)
        return -1;
    const int64_t frame = json::whole(sample, "frame", -1);
    // The first and last frames are left out, so the swing starts and ends with the ordinary
    // weapon drawing.
    return frame >= 1 && frame <= 6 ? int(frame) : -1;
}

void ComboHeroView::_draw_hero(Vec2 position, const SnapshotHero &hero) {
    // Emptied first, so a pass that draws neither a swing nor a run leaves no record from an
    // earlier one.
    _normal_witness = Dict{};
    _run_witness = Dict{};
    const Dict sample = sample_normal_frame(hero);
    const bool alive = hero.hp > 0.0;
    const bool male = hero.gender == "male";
    if (sample.empty()) {
        _load_native_art();
        if (alive && male && hero.action == "move" && _run_ready) {
            // The run frame follows the distance walked and not the time, so the steps keep pace
            // with the ground. Each picture covers 10 times NATIVE_BODY_SCALE.
            const std::vector<double> spans(NATIVE_FRAMES, 15.0 * NATIVE_BODY_SCALE / 1.5);
            const int frame = std::clamp(run_pose_phase::sample(_gait_native_distance, spans), 0, 7);
            _draw_native_body(position, hero,
                              NativePose{_run_frames[size_t(frame)], RUN_ROOT, RUN_GRIPS[size_t(frame)],
                                         RUN_ANGLE, "move", frame, false, false, nullptr});
            _run_witness = Dict{{"clip", RUN_CLIP},
                                {"frame", frame},
                                {"distance", _gait_native_distance},
                                {"foot", pair(position)},
                                {"scale", _native_scale()}};
            return;
        }
        if (alive && male && _attack_ready) {
            // The cast pose while the view's own cast runs, else the ready pose.
            int frame = 7;
            // A cast shows frame 2 for its first 0.18 seconds and frame 3 until 0.3, then falls
            // back to the ready frame 7 even if the action still runs.
            if (_action == "cast" && _action_time > 0.0 && _action_elapsed < 0.3)
                frame = _action_elapsed < 0.18 ? 2 : 3;
            _draw_native_body(position, hero,
                              NativePose{_attack_frames[size_t(frame)], ATTACK_ROOT,
                                         ATTACK_GRIPS[size_t(frame)], ATTACK_ANGLES[size_t(frame)],
                                         frame == 7 ? "ready" : "cast", frame, false, true, nullptr});
            return;
        }
        AtlasBattleView::_draw_hero(position, hero);
        return;
    }
    // Every table indexed below has eight entries, so the frame is held to 0 through 7.
    const int frame = int(std::clamp<int64_t>(json::whole(sample, "frame"), 0, 7));
    const bool attacking = json::flag(sample, "contact_fired");
    if (json::flag(sample, "native")) {
        // The shared attack set is filled in first, and an approved clip then replaces its
        // picture, pivot, grip and angle. The shared picture may be null when only the approved
        // clip loaded.
        NativePose pose{_attack_frames[size_t(frame)],
                        ATTACK_ROOT,
                        ATTACK_GRIPS[size_t(frame)],
                        ATTACK_ANGLES[size_t(frame)],
                        "attack",
                        frame,
                        attacking,
                        true,
                        nullptr};
        if (json::flag(sample, "approved_combo")) {
            // `at` finds the entry because the sample sets `approved_combo` only after a
            // successful lookup of the same step. `pose.clip` points into the map, which stays as
            // it is during the draw.
            const ApprovedClip &clip = _approved.at(int(json::whole(sample, "combo_index", 1)));
            pose.texture = clip.textures[size_t(frame)];
            pose.root = clip.root;
            pose.grip = clip.grips[size_t(frame)];
            pose.angle = clip.angles[size_t(frame)];
            pose.attack_set = false;
            pose.clip = &clip;
        }
        _draw_native_body(position, hero, pose);
        // These keys are added after the body is drawn, because `_draw_native_body` replaces the
        // whole attachment witness.
        _attachment_witness["normal_action_uid"] = json::text(sample, "normal_action_uid");
        _attachment_witness["combo_index"] = json::whole(sample, "combo_index", 1);
        _normal_witness = sample;
        _normal_witness["foot"] = pair(position);
        _normal_witness["scale"] = _native_scale();
        _normal_witness["body"] = "arel";
        // Set on this path alone; the foreground weapon pass needs it to know there is a body for
        // the weapon to belong to.
        _normal_drawn_this_pass = true;
        return;
    }
    // The atlas body, its attack clip held at the sampled frame.
    const std::string actor = _appearance_actor(hero);
    if (!_art_ready(actor)) {
        AtlasBattleView::_draw_hero(position, hero);
        return;
    }
    const Dict *entry = _art_actor(actor);
    const double fps =
        entry ? json::num(json::rec(json::rec(*entry, "animations"), "attack"), "fps", 10.0) : 10.0;
    const double actor_scale = _actor_size(actor, Enemy{});
    _begin_actor(position, actor_scale);
    _ground_shadow(Vec2(), 28, 8);
    const Color tint = _hurt_timers.contains("hero") ? HURT_TINT : WHITE;
    // The atlas clip is asked for by time, so the frame is turned back into seconds. The tiny
    // addition keeps rounding from landing just short of the frame: frame 3 at 10 fps is sampled
    // at 0.30001.
    const Sample painted =
        _paint_actor(actor, "attack", double(frame) / std::max(0.01, fps) + 0.00001, Vec2(), tint);
    Dict witness = sample;
    // Equipment goes on the frame that was really painted, which may differ from the one asked
    // for. If nothing was painted, the witness keeps the sampled frame.
    if (painted) {
        _draw_equipment(Vec2(), hero, painted.action, painted.frame);
        witness["frame"] = painted.frame;
    }
    if (hero.shield > 0.0)
        _ward_sheen(Vec2());
    _end_actor();
    witness["foot"] = pair(position);
    witness["scale"] = actor_scale;
    witness["body"] = actor;
    _normal_witness = std::move(witness);
    // Drawn after the actor is closed and placed from `position`, so the bar keeps its size
    // whatever the actor's scale.
    if (!_snapshot.hide_player_resource_bars)
        _hp_bar(position + Vec2(-24.0f, 12.0f), 48, hero.hp, hero.max_hp, HERO_HEALTH);
}

void ComboHeroView::_draw_native_body(Vec2 foot, const SnapshotHero &hero, const NativePose &pose) {
    const double actor_scale = _native_scale();
    _begin_actor(foot, actor_scale);
    _ground_shadow(Vec2(), 28, 8);
    const Color tint = _hurt_timers.contains("hero") ? HURT_TINT : WHITE;
    // An approved clip says frame by frame whether the weapon lies behind the body. In the shared
    // attack set that is so for frame 1 only, and run poses keep it in front.
    const bool behind =
        pose.clip ? pose.clip->behind[size_t(pose.frame)] : pose.attack_set && pose.frame == 1;
    // Only frame 1 of an approved clip is brightened; a clip that gives no value keeps the
    // default.
    const double brightness = pose.clip && pose.frame == 1 ? pose.clip->guard_brightness : 1.0;
    if (behind)
        _draw_native_weapon(foot, hero, pose, actor_scale, brightness);
    // Shifting by the negative pivot puts the picture's foot point on the actor's origin, the same
    // point the shadow and the grip offset start from.
    if (Canvas *canvas = _target(); canvas && pose.texture)
        canvas->draw_texture_rect(pose.texture, Rect2(-pose.root, pose.texture->size()), tint);
    ++_raster_draws;
    if (!behind)
        _draw_native_weapon(foot, hero, pose, actor_scale, brightness);
    std::string clip = pose.clip ? pose.clip->id : pose.action == "move" ? RUN_CLIP : ATTACK_CLIP;
    // The grip is stored relative to the foot pivot and before scaling, so a reader has to
    // multiply it by `scale` and add `foot` to find the hand.
    _attachment_witness = Dict{{"body", "arel"},       {"action", pose.action},
                               {"frame", pose.frame},  {"grip", pair(pose.grip - pose.root)},
                               {"angle", pose.angle},  {"foot", pair(foot)},
                               {"scale", actor_scale}, {"clip", std::move(clip)}};
    if (hero.shield > 0.0)
        _ward_sheen(Vec2());
    _end_actor();
    if (!_snapshot.hide_player_resource_bars)
        _hp_bar(foot + Vec2(-24.0f, 12.0f), 48, hero.hp, hero.max_hp, HERO_HEALTH);
}

void ComboHeroView::_draw_native_weapon(Vec2 foot, const SnapshotHero &hero, const NativePose &pose,
                                        double actor_scale, double brightness) {
    const std::string kind = hero.weapon_type.empty() ? "sword" : hero.weapon_type;
    // `draw` paints this weapon later, larger and on top; drawing it here too would show two.
    // Leaving before the draw state is changed means there is nothing to restore.
    if (kind == "sword" && _combo3_foreground_frame() >= 0)
        return;
    // The weapon at 1.2 times the body, its grip on the hand, through the view's own weapon drawing.
    const double weapon_scale = 1.2 * actor_scale;
    const Vec2 hand_offset = (pose.grip - pose.root) * float(actor_scale);
    const double kept_scale = _actor_draw_scale;
    const double kept_angle = _weapon_angle;
    // `_draw_weapon` takes its scale, angle and brightness from members, so they are swapped for
    // this one call and put back afterwards.
    _actor_draw_scale = weapon_scale;
    _weapon_angle = pose.angle;
    _weapon_brightness = brightness;
    // The offset is divided by the weapon scale because `_draw_weapon` multiplies by it again. A
    // hand 12 units out at a scale of 2 is passed as 6 and lands at 12.
    _draw_weapon(hand_offset / float(weapon_scale), kind, pose.attacking);
    _weapon_brightness = 1.0;
    _actor_draw_scale = kept_scale;
    // The trail at the blade's middle, just after contact.
    const Dict &action = hero.normal_action;
    Canvas *canvas = _target();
    if (canvas && kind == "sword" && pose.action == "attack" && json::flag(action, "contact_fired")) {
        // Seconds since the planned moment of contact: age 0.26, duration 0.5 and ratio 0.4 give
        // 0.06. It is negative when the hit fired early, and the trail then waits until the
        // planned moment.
        const double contact_age =
            json::num(action, "age") -
            json::num(action, "duration") * json::num(action, "contact_ratio", DEFAULT_CONTACT_RATIO);
        const TextureRef sheet = _cached_picture("melee_trail", MELEE_TRAIL_SHEET);
        if (sheet && contact_age >= 0.0 && contact_age < TRAIL_SECONDS) {
            const Vec2 hand = foot + hand_offset;
            const Vec2 middle = hand + turned(Vec2(0.0f, -9.0f), pose.angle) * float(weapon_scale);
            // The trail is placed from the view's origin and not from the actor, so the current
            // transform is saved and put back for what is still to be drawn.
            const Transform2D kept = canvas->transform();
            const float s = float(0.6 * _scale);
            canvas->set_transform(
                Transform2D::make(_origin + middle * float(_scale), float(pose.angle), Vec2(s, s)));
            // Each cell lasts a fortieth of a second and the fourth one holds: 0.03 seconds gives
            // cell 1.
            _draw_sheet_cell(sheet, TRAIL_CELL, std::min(3, int(std::floor(contact_age * 40.0))),
                             Vec2(-11.0f, -21.0f));
            ++_raster_fx_draws;
            canvas->set_transform(kept);
        }
    }
    _weapon_angle = kept_angle;
}

void ComboHeroView::_draw_sheet_cell(const TextureRef &sheet, Vec2 cell, int index, Vec2 corner) {
    Canvas *canvas = _target();
    if (!canvas || !sheet)
        return;
    // The sheet has two columns read row by row, so index 3 is the right cell of the second row.
    const Rect2 source(Vec2(cell.x * float(index % 2), cell.y * float(index / 2)), cell);
    canvas->draw_texture_region(sheet, Rect2(corner, cell), source);
}

void ComboHeroView::_draw_weapon(Vec2 position, const std::string &kind, bool attacking) {
    // The view's own weapon drawing has no use for the brightness, so only a brightened sword is
    // drawn here. Other kinds, a brightness of 1 and missing art go to the base.
    const WeaponArt art = _weapon_brightness > 1.001 && is_sword(kind) ? _weapon_art_info(kind) : WeaponArt{};
    Canvas *canvas = _target();
    if (!art || !canvas) {
        AtlasBattleView::_draw_weapon(position, kind, attacking);
        return;
    }
    const Transform2D frame = canvas->transform();
    const float s = float(_scale * _actor_draw_scale);
    // The position is scaled by the actor's draw scale, added to the foot and only then scaled to
    // the screen. This is an absolute transform, so it replaces the actor's and the old one is
    // restored below.
    const Vec2 at = _origin + (_actor_draw_foot + position * float(_actor_draw_scale)) * float(_scale);
    canvas->set_transform(Transform2D::make(at, float(_weapon_angle), Vec2(s, s)));
    const float side = float(art.side), b = float(_weapon_brightness);
    // Colour factors above 1 lighten the picture, while alpha stays at 1 so the weapon does not
    // turn translucent.
    canvas->draw_texture_rect(art.texture, Rect2(-art.grip, Vec2(side, side)), Color(b, b, b, 1.0f));
    canvas->set_transform(frame);
}

Vec2 ComboHeroView::_skill_weapon_position(Vec2 position) const {
    const SnapshotHero &hero = _snapshot.hero;
    // Uses the grip of frame 2, the pose `_draw_hero` shows as a cast begins, so the skill starts
    // at the drawn hand. This method is const and cannot load the pictures, hence the test for the
    // files alone.
    if (hero.gender == "male" && is_sword(hero.weapon_type) && _attack_files_exist)
        return position + (ATTACK_GRIPS[2] - ATTACK_ROOT) * float(NATIVE_BODY_SCALE * _arena_body_scale());
    return AtlasBattleView::_skill_weapon_position(position);
}

void ComboHeroView::_frame(double delta) {
    AtlasBattleView::_frame(delta);
    for (MeleeFlash &flash : _melee_flashes)
        flash.age += delta;
    // Removal follows the ageing, so a flash that reaches its full life in this frame is not drawn
    // again.
    std::erase_if(_melee_flashes, [](const MeleeFlash &f) { return f.age >= FLASH_LIFE; });
}

void ComboHeroView::show_hit(const HitEvent &payload) {
    AtlasBattleView::show_hit(payload);
    const std::string &action_uid = payload.normal_action_uid;
    const std::string &target_uid = payload.target_uid;
    const std::optional<Point> at = payload.position;
    // Only a sword's normal attack that did damage to a named target leaves a flash. Writing the
    // amount test as !(x > 0) also refuses a value that is not a number.
    if (payload.is_hero() || payload.normal_weapon_type != "sword" || !(payload.amount > 0.0) ||
        action_uid.empty() || target_uid.empty())
        return;
    std::string key = action_uid + ":" + target_uid;
    // The game's identity goes in front, so action ids that come round again in another game are
    // not taken for flashes already shown.
    if (_game)
        key = std::to_string(_game->identity()) + ":" + key;
    // One flash for each pair of action and target: a swing that strikes two enemies gives two,
    // but a second event for the same pair adds none.
    if (!_flashed.add(std::move(key)))
        return;
    const Vec2 position = _map_position(*at) + _body_offset(Vec2(0.0f, -25.0f), false, target_uid);
    // The camera and lane offsets of this moment are kept so `draw` can shift the flash with the
    // scene; the flash does not follow the enemy.
    _melee_flashes.push_back(MeleeFlash{position, _visual_camera_offset, _lane_offset, 0.0});
    // At most one is added per call, so removing the oldest one is enough to hold the limit.
    if (_melee_flashes.size() > FLASH_MAX)
        _melee_flashes.pop_front();
}

void ComboHeroView::draw(Canvas &canvas) {
    // Lowered before the base draws, since `_draw_hero` raises it again only if it paints a native
    // swing in this pass.
    _normal_drawn_this_pass = false;
    AtlasBattleView::draw(canvas);
    if (!_combat_foreground_visible())
        return;
    // The drawing helpers need a current canvas, so it is set for this second pass and cleared at
    // the end. Nothing between here and there may return early, or the clip and the pointer would
    // stay behind.
    _canvas = &canvas;
    if (_clip_active)
        canvas.push_clip(_arena_bounds);
    canvas.set_transform(Transform2D::make(_origin, 0.0f, Vec2(float(_scale), float(_scale))));
    // The sheet is asked for only while there are flashes to draw; if it cannot be had, the loop
    // ends and the weapon below is still painted.
    const TextureRef sheet =
        _melee_flashes.empty() ? nullptr : _cached_picture("melee_contact", MELEE_CONTACT_SHEET);
    for (const MeleeFlash &flash : _melee_flashes) {
        if (!sheet)
            break;
        const Vec2 centre = flash.position + _camera_shift(flash.camera, flash.lane_offset);
        _draw_sheet_cell(sheet, CONTACT_CELL, std::min(3, int(std::floor(flash.age * 40.0))),
                         centre + Vec2(-11.0f, -10.0f));
        ++_raster_fx_draws;
    }
    // Comes last so that the large weapon covers the hero, the enemies and the flashes, but still
    // inside the arena's clip.
    _draw_combo3_foreground_weapon();
    canvas.reset_transform();
    if (_clip_active)
        canvas.pop_clip();
    _canvas = nullptr;
}

void ComboHeroView::_draw_combo3_foreground_weapon() {
    const int frame = _combo3_foreground_frame();
    Canvas *canvas = _target();
    // Without a native body painted in this pass the weapon would hang in the air, or sit at a
    // foot that no longer holds.
    if (frame < 0 || !canvas || !_normal_drawn_this_pass || _normal_witness.empty())
        return;
    const ApprovedClip &clip = _approved.at(3);
    const WeaponArt art = _weapon_art_info("sword");
    if (!art)
        return;
    // Foot and scale are read from the witness and not worked out again, so the weapon meets the
    // hand exactly where the body was painted.
    const List &foot_at = json::list(_normal_witness, "foot");
    if (foot_at.size() != 2)
        return;
    const Vec2 foot(float(json::number_of(foot_at[0]).value_or(0.0)),
                    float(json::number_of(foot_at[1]).value_or(0.0)));
    const double actor_scale = json::num(_normal_witness, "scale", _native_scale());
    const Vec2 hand = foot + (clip.grips[size_t(frame)] - clip.root) * float(actor_scale);
    // The weapon is largest in frames 1 to 4 and shrinks to 1.5 and then 1.25, close to the 1.2 of
    // the ordinary drawing that takes over in frame 7, so the change hardly shows. Brightness
    // falls back to 1 in the same steps.
    const double grow = frame <= 4 ? 1.8 : frame == 5 ? 1.5 : 1.25;
    const float b = frame <= 4 ? 1.2f : frame == 5 ? 1.1f : 1.0f;
    const Transform2D kept = canvas->transform();
    const float s = float(_scale * actor_scale * grow);
    canvas->set_transform(
        Transform2D::make(_origin + hand * float(_scale), float(clip.angles[size_t(frame)]), Vec2(s, s)));
    const float side = float(art.side);
    canvas->draw_texture_rect(art.texture, Rect2(-art.grip, Vec2(side, side)), Color(b, b, b, 1.0f));
    ++_raster_draws;
    canvas->set_transform(kept);
}
