// The two figures of the two-hand layer that are not the hero: the mounted beast, which follows the
// hero on the ground and fades and slides in and out when the mount changes, and the arena rival,
// another player's look drawn as a mirrored paper doll with its own garb and sword.

#include "presentation/two_hand_view.h"

#include "engine/canvas.h"
#include "engine/resources.h"
#include "equipment/equipment_collection.h"
#include "game/content_cache.h"
#include "game/content_db.h"

#include <algorithm>
#include <cmath>

namespace {

// Accepts 1 to 48 ASCII letters, digits or underscores. The ranges are spelled out so the result
// does not depend on the locale, as isalnum would.
bool plain_id(std::string_view text) {
    if (text.empty() || text.size() > 48)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Maps a share of a clip to a frame. Capping the share at 0.999 keeps a finished action on its
// last frame: with 8 frames, 0.5 gives 4 and 1.2 gives 7. count must be at least 1.
int clip_frame(double share, int count) {
    return std::min(count - 1, int(std::floor(std::clamp(share, 0.0, 0.999) * count)));
}

} // namespace

const beasts::RideRow *TwoHandView::mount_row(const ContentDB *db, int64_t index) {
    return db ? beasts::rides(*db).find(index) : nullptr;
}

// With a content database the look comes from there. Without one it is read from the pack on first
// use and kept, so the returned reference stays good between calls; an empty look is kept the same
// way when there is no pack.
const paperdoll_look::Look &TwoHandView::_look() const {
    if (_db)
        return paperdoll_look::look(_db);
    if (!_own_look) {
        std::vector<std::string> errors;
        FileSystem *pack = _pack();
        _own_look = std::make_shared<const paperdoll_look::Look>(pack ? paperdoll_look::read(*pack, errors)
                                                                      : paperdoll_look::Look{});
    }
    return *_own_look;
}

const Dict &TwoHandView::_greatsword_art() const {
    if (_db)
        return equipment_collection::greatsword_art(_db);
    if (!_own_greatsword) {
        FileSystem *pack = _pack();
        _own_greatsword = std::make_shared<const Dict>(
            pack ? content_cache::read_document(*pack, GREATSWORD_ART).doc : Dict{});
    }
    return *_own_greatsword;
}

// Finds the sword to draw for a rival's weapon id. A malformed, empty or unknown id ends up at the
// bare-hands entry, and immortal_lastlight is renamed first because the look lists that weapon
// under another id.
std::string TwoHandView::arena_sword(const paperdoll_look::Look &paperdoll, std::string_view weapon) {
    std::string id = plain_id(weapon) ? std::string(weapon) : "";
    if (id == "immortal_lastlight")
        id = std::string(paperdoll_look::IMMORTAL_WEAPON);
    std::string sword = id.empty() ? "" : paperdoll_look::sword_for_weapon(paperdoll, id);
    if (sword.empty())
        sword = paperdoll_look::sword_for_weapon(paperdoll, paperdoll_look::BARE_HANDS_WEAPON);
    return sword;
}

// Rebuilds a rival's look from values the drawing code can use, as it describes another player.
// Any gender but female becomes male, garb is floored into 0 to 999 (12.7 gives 12, -3 and NaN
// give 0), and a weapon that is not a plain id is emptied. Callers build manifest paths and cache
// keys from the result.
Enemy::ArenaLook TwoHandView::safe_arena_look(const Enemy::ArenaLook &look) {
    Enemy::ArenaLook safe;
    safe.gender = look.gender == "female" ? "female" : "male";
    safe.garb = std::isfinite(look.garb) ? std::clamp(std::floor(look.garb), 0.0, 999.0) : 0.0;
    safe.weapon = plain_id(look.weapon) ? look.weapon : "";
    return safe;
}

// Moves _ride_t between 0, no beast, and 1, beast fully there. Nothing may happen before the first
// snapshot, or _ride_t would settle at 0 and a hero who is already mounted would see the beast
// fade in.
void TwoHandView::_ride_step(double delta) {
    if (snapshots_taken() == 0)
        return;
    const SnapshotHero &hero = _snapshot.hero;
    int64_t wanted = 0;
    if (hero.mount > 0 && hero.hp > 0.0 && !_snapshot.environment_only && mount_row(_db, hero.mount))
        wanted = hero.mount;
    // A negative _ride_t means the state was not set yet, so the first mount appears at once
    // without a blend.
    if (_ride_t < 0.0) {
        _ride_t = wanted ? 1.0 : 0.0;
        _ride_beast = wanted;
        return;
    }
    // The old beast fades out whole before the new one fades in.
    if (wanted && _ride_t <= 0.0)
        _ride_beast = wanted;
    // The target is 1 only while the beast shown is the one wanted. Changing from mount 2 to 3
    // first runs _ride_t down to 0 with beast 2, and the next step switches to 3 and climbs. After
    // dismounting, _ride_beast keeps its value so there is something to fade out.
    const double target = wanted && wanted == _ride_beast ? 1.0 : 0.0;
    const double step = std::max(0.0, delta) / RIDE_BLEND_SECONDS;
    _ride_t = _ride_t < target ? std::min(target, _ride_t + step) : std::max(target, _ride_t - step);
}

// Warms the models of arena rivals ahead of drawing and runs the clock for a rival's death clip.
void TwoHandView::_arena_step(double delta) {
    const SnapshotEnemy *last = nullptr;
    FileSystem *pack = _pack();
    for (const SnapshotEnemy &e : _snapshot.enemies) {
        if (!e.record || !e.enemy.arena_look)
            continue;
        last = &e;
        const Enemy::ArenaLook look = safe_arena_look(*e.enemy.arena_look);
        const std::string key = look.gender + ":" + std::to_string(int64_t(look.garb));
        // The key is recorded before the model is looked up, so each gender and garb is tried
        // once, even if no model is found.
        if (pack && _rival_warmed.insert(key).second)
            if (const Entry *entry =
                    _pd_model(paperdoll_look::manifest_path(_look(), int64_t(look.garb), look.gender)))
                _warm_candidate(entry->model);
    }
    // One timer serves the last rival in the list. It restarts while that rival lives or is
    // absent, so a later death plays from its first frame; the redraw request keeps the clip
    // moving.
    if (!last || last->enemy.hp > 0.0) {
        _rival_death = 0.0;
        return;
    }
    _rival_death += std::max(0.0, delta);
    queue_redraw();
}

void TwoHandView::_draw_ground_remnants() {
    // Drawn before the base class's remnants, so the beast lies beneath them.
    _draw_ride_beast();
    FrontMimicView::_draw_ground_remnants();
}

void TwoHandView::_draw_ride_beast() {
    // Cleared first, so each early return leaves a record that says nothing was drawn.
    _ride_witness = RideWitness{};
    ResourceCache *files = _files();
    if (!(_ride_t > 0.0) || _ride_beast <= 0 || _snapshot.environment_only || !files || !_canvas)
        return;
    const beasts::RideRow *found = mount_row(_db, _ride_beast);
    if (!found)
        return;
    const beasts::RideRow &row = *found;
    auto sheet = _ride_sheets.find(row.sheet);
    // The result is stored even when it is null, so a missing sheet is looked up on disk once and
    // not at every draw.
    if (sheet == _ride_sheets.end())
        sheet =
            _ride_sheets.emplace(row.sheet, files->exists(row.sheet) ? files->texture(row.sheet) : nullptr)
                .first;
    if (!sheet->second)
        return;

    const SnapshotHero &hero = _snapshot.hero;
    const double body = _two_hand ? _two_hand->body_height_world : 56.0;
    const double arena = _arena_body_scale();
    const double unit = body * arena;
    // k turns sheet pixels into world units: a body of 56 at arena scale 1 with row scale 2 and a
    // 112-pixel cell gives 1, and one cell is drawn 112 wide. u is the size relative to a 56-unit
    // body and scales the distances given for that body.
    const double k = unit * row.scale / row.cell;
    const double u = body / 56.0 * arena;
    double gap = -BESIDE_WORLD.x * u;
    // If the sheet tells where the beast's front is, the gap grows until that front stays
    // RIDE_BACK_CLEAR behind the hero. With the front at 90, the seat at 50 and k 1, it is at
    // least 40 plus the clearance.
    if (row.front_px)
        gap = std::max(gap, (*row.front_px - row.seat_x) * k + RIDE_BACK_CLEAR * u);
    const Vec2 follow = _render_position("hero", _hero_position(hero)) - Vec2(float(gap), 0.0f);

    const NormalAction action = NormalAction::of(hero.normal_action);
    const beasts::RideClip *clip = &row.idle;
    std::string name = "idle";
    int frame = 0;
    if (action.live) {
        clip = &row.attack;
        name = "attack";
        frame = clip->frames > 0 ? clip_frame(action.age / std::max(0.01, action.duration), clip->frames) : 0;
    } else if (hero.action == "move") {
        clip = &row.run;
        name = "run";
        // The stride grows with the body, so a larger beast covers more ground per cycle and its
        // feet still match the distance walked.
        const double stride = row.stride_world * unit / RIDE_REFERENCE_BODY;
        const double walked = std::max(0.0, _walked);
        if (clip->frames > 0 && stride > 0.0)
            frame = int(std::floor(std::fmod(walked, stride) / stride * clip->frames)) % clip->frames;
    } else if (clip->frames > 0) {
        const int64_t tick = int64_t(std::floor(_clock * clip->fps));
        // An order list sets the playing sequence and may repeat frames. With order 0, 1, 2, 1,
        // tick 7 picks entry 3, which is frame 1.
        frame = clip->order.empty() ? int(tick % clip->frames)
                                    : clip->order[size_t(tick % int64_t(clip->order.size()))];
    }
    if (clip->frames <= 0)
        return;
    // The beast slides in from behind: the offset is the full slide at _ride_t 0 and nothing at 1.
    // Opacity runs twice as fast, so at 0.25 it is half visible and from 0.5 on it is solid while
    // still sliding.
    const double slide = (_ride_t - 1.0) * RIDE_SLIDE * unit / RIDE_REFERENCE_BODY;
    const float alpha = float(std::clamp(2.0 * _ride_t, 0.0, 1.0));
    if (alpha <= 0.0f)
        return;
    // The shadow is drawn at the resting place and does not take part in the slide.
    _begin_actor(follow, u);
    _ground_shadow(Vec2(), int(std::lround(row.shadow)), 8);
    _end_actor();
    const float side = float(row.cell * k);
    // Places the cell so that its seat_x and foot_y point falls on follow, shifted by the slide.
    // The source picks the column by frame and the row by clip.
    const Rect2 dest(follow + Vec2(float(-row.seat_x * k + slide), float(-row.foot_y * k)), Vec2(side, side));
    const Rect2 source(float(frame * row.cell), float(clip->row * row.cell), float(row.cell),
                       float(row.cell));
    _canvas->draw_texture_region(sheet->second, dest, source, WHITE.with_alpha(alpha));
    ++_raster_draws;
    _ride_witness = RideWitness{true, _ride_beast, name, frame, dest, source, alpha, follow};
}

void TwoHandView::_draw_enemy(Vec2 position, const SnapshotEnemy &enemy) {
    if (enemy.record && enemy.enemy.arena_look) {
        _draw_arena_rival(position, enemy);
        return;
    }
    FrontMimicView::_draw_enemy(position, enemy);
}

double TwoHandView::_front_clearance(const Enemy &enemy) const {
    // A rival claims no extra space in front, whatever the base class would work out for the
    // enemy.
    if (enemy.arena_look)
        return 0.0;
    return FrontMimicView::_front_clearance(enemy);
}

// Draws a rival by choosing a model, then a clip and frame, then the figure with its shadow and
// health bar. If no usable model or pose is found it draws nothing, and the witness stays cleared.
void TwoHandView::_draw_arena_rival(Vec2 foot, const SnapshotEnemy &entry) {
    _rival_witness = RivalWitness{};
    const Enemy &e = entry.enemy;
    FileSystem *pack = _pack();
    if (!pack)
        return;
    const Enemy::ArenaLook look = safe_arena_look(*e.arena_look);
    const Entry *model_entry = nullptr;
    std::string path;
    // The model is sought from the most exact to the most general: the garb's own, the base one
    // for the gender, then the loaded model for that gender, and last the male one. path follows
    // along, so the witness names what was really used.
    if (paperdoll_look::available(_look(), look.gender)) {
        path = paperdoll_look::manifest_path(_look(), int64_t(look.garb), look.gender);
        model_entry = _pd_model(path);
        if (!model_entry) {
            path = paperdoll_look::base_manifest(look.gender);
            model_entry = _pd_model(path);
        }
    }
    for (const char *gender : {look.gender.c_str(), "male"})
        if (!model_entry)
            if (auto it = _models_by_gender.find(gender); it != _models_by_gender.end() && it->second) {
                model_entry = it->second;
                path = gender;
            }
    if (!model_entry || model_entry->model.clips.empty())
        return;
    const Model &model = model_entry->model;

    const int combo = int(std::clamp<int64_t>(e.swing_combo.value_or(1), 1, 3));
    const bool dead = e.hp <= 0.0;
    const auto forced = _forced_enemy_actions.find(_enemy_key(entry));
    std::string clip_name;
    int frame = 0;
    std::string action = "idle";
    const Clip *clip = nullptr;
    // Death outranks a forced attack. The death clip stops on its last frame, while the idle clip
    // below loops; both have a default rate for clips that give none.
    if (dead) {
        clip_name = "death";
        action = "death";
        clip = model.clip(clip_name);
        if (clip && !clip->frames.empty())
            frame = std::min(int(clip->frames.size()) - 1,
                             int(std::floor(_rival_death * (clip->fps > 0.0 ? clip->fps : 10.0))));
    } else if (forced != _forced_enemy_actions.end()) {
        clip_name = "combo" + std::to_string(combo);
        action = "attack";
        clip = model.clip(clip_name);
        // A forced attack is stretched over its own duration instead of the clip's rate, so the
        // swing ends together with the action.
        if (clip && !clip->frames.empty())
            frame = clip_frame(forced->second.age / std::max(0.001, forced->second.duration),
                               int(clip->frames.size()));
    } else {
        clip_name = model.clip("idle") ? "idle" : "ready";
        clip = model.clip(clip_name);
        if (clip && !clip->frames.empty())
            frame = int(int64_t(std::floor(_clock * (clip->fps > 0.0 ? clip->fps : 6.0))) %
                        int64_t(clip->frames.size()));
    }
    if (!clip || clip->frames.empty())
        return;
    const Frame &pose = clip->frames[size_t(std::max(0, frame))];

    const double arena = _arena_body_scale();
    const double b = model.body_height_world / std::max(1.0, model.nominal_body_height_px) * arena;
    const double cue = model.body_height_world / 56.0 * arena;
    const bool hurt = _hurt_timers.contains(_enemy_key(entry));
    const Color tint = hurt ? (model.paperdoll ? HURT_FLASH : RIVAL_HURT) : WHITE;
    _begin_actor(foot, cue);
    // The shadow is sized for the body in world units, so it is drawn under the cue scale. The
    // pixel scale b and the mirroring are set only afterwards and apply to the figure alone.
    _ground_shadow(Vec2(), SHADOW_WIDTH, 8);
    _begin_actor(foot, b);
    _mirror_actor();
    std::string sword;
    if (model.paperdoll) {
        sword = arena_sword(_look(), look.weapon);
        rival_swords.insert(sword);
        // _draw_paperdoll works from the same kind of sample as the hero's drawing, so one is
        // filled in by hand. It also takes the canvas transform, which must be read after the
        // mirroring to include it.
        Sample sample;
        sample.action = action;
        sample.frame = frame;
        sample.combo_index = combo;
        sample.pose = pose;
        sample.clip = clip_name;
        sample.valid = true;
        if (_canvas)
            _draw_paperdoll(pose, pose.foot_pivot, sword, sample, tint, _canvas->transform(), false);
    } else if (_canvas) {
        if (TextureRef body = _texture(pose.body_png))
            _canvas->draw_texture(body, -pose.foot_pivot, tint);
    }
    ++_raster_draws;
    _end_actor();
    // Drawn after _end_actor, so the bar is neither mirrored nor scaled with the figure. A dead
    // rival has none.
    if (!dead)
        _hp_bar(foot + ENEMY_BAR_OFFSET, ENEMY_BAR_WIDTH, e.hp, e.max_hp, BLOOD);
    _rival_witness = RivalWitness{true, path, clip_name, frame, sword, model.paperdoll, !dead};
}
