// The atlas battle view's painters: the draw pass with its shake, screen flash and boss banner, the
// hero with its equipment and weapon art, the enemies, the bell boss, the minion, the spell sheet,
// the ground remnants (corpses, the minion's exit, field rewards and ember pops) and the preview
// record of a hero's look for the portraits. Every painter whose sheet is not in the art cache
// paints the base's procedural figure instead.

#include "combat/combat_events.h"
#include "engine/json_geometry.h"
#include "presentation/atlas_battle_view.h"

#include "base/big_number.h"
#include "engine/text_draw.h"
#include "engine/ui.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr Color RING_CALM{0.48f, 0.51f, 0.4f, 0.25f};
constexpr Color RING_CRITICAL{0.7f, 0.34f, 0.23f, 0.45f};
constexpr Color BANNER_STRIP{0.05f, 0.0f, 0.02f, 1.0f};
constexpr Color BANNER_TEXT{0.86f, 0.2f, 0.16f, 1.0f};
constexpr Color EMBER_TEXT{1.0f, 0.88f, 0.67f, 1.0f};
constexpr Color PAYOUT_TEXT{1.0f, 0.94f, 0.78f, 1.0f};
constexpr Color POP_OUTLINE{0.02f, 0.02f, 0.02f, 1.0f};
// The foot point of a hero cell, which attachment poses are measured from.
constexpr Vec2 HERO_CELL_FOOT{24.0f, 58.0f};
constexpr Vec2 TARGET_OFFSET{0.0f, -27.0f};

// Gives a vector the two-number list form that the reward records and the attachment witness hold,
// so leading_vec2_of can read it back later.
List pair(Vec2 v) {
    return List{double(v.x), double(v.y)};
}

bool contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

// Matches by substring in a fixed order, so a kind holding two of the words takes the earlier
// family. Anything unmatched, an empty kind included, is a sword. The result is also a key: it
// completes the texture name "weapon_..." and picks the grip entry under "weapons" in the
// attachments.
std::string weapon_family(std::string_view kind) {
    if (contains(kind, "staff") || contains(kind, "asa"))
        return "staff";
    if (contains(kind, "axe") || contains(kind, "balta"))
        return "axe";
    if (contains(kind, "dagger") || contains(kind, "hancer"))
        return "dagger";
    return "sword";
}

// Side of the square the family art is drawn into, in actor units before any scaling.
// _weapon_record scales the grip by the same side, so changing a number here keeps the hand on the
// handle.
double weapon_side(std::string_view family) {
    if (family == "staff")
        return 48.0;
    if (family == "dagger")
        return 28.0;
    return 40.0;
}

// Spell sheet rows by skill; -1 for a spell the sheet does not draw.
int spell_row(const BattleView::SpellEffect &spell) {
    // Only skill_01 looks at the element, taking row 1 for ice and row 0 otherwise. Rows are 64
    // pixels high on the sheet, so row 4 starts at y = 256.
    const std::string &id = spell.id;
    if (id == "skill_01")
        return spell.element == "ice" ? 1 : 0;
    if (id == "skill_19")
        return 2;
    if (id == "skill_04")
        return 4;
    if (id == "skill_05")
        return 5;
    if (id == "skill_06")
        return 6;
    if (id == "boss_entrance")
        return 7;
    return -1;
}

// Decides which of the two spell passes paints a spell. _draw_spell compares it with its
// ground_pass argument, so a spell drawn from the sheet appears once a frame, not twice.
bool ground_spell(std::string_view id) {
    return id == "skill_05" || id == "skill_06" || id == "boss_entrance";
}

} // namespace

// The shake moves _origin for the base pass alone. It is put back before the flash and the banner,
// so these stay still, and the offset cannot build up from frame to frame. _canvas is set again
// for the overlays, because _draw_boss_banner paints nothing without it, and is cleared at the end
// so that no pointer to the canvas outlives the call.
void AtlasBattleView::draw(Canvas &canvas) {
    const Vec2 calm = _origin;
    if (_snapshot.screen_shake)
        _origin = calm + skill_fx.shake_offset(_time);
    BattleView::draw(canvas);
    _origin = calm;
    _canvas = &canvas;
    canvas.reset_transform();
    skill_fx.draw_screen(*this, flash_band());
    _draw_boss_banner();
    canvas.reset_transform();
    _canvas = nullptr;
}

// Picks the clip by letting later tests override earlier ones: a running local action beats the
// snapshot's, moving beats both, and death beats everything. The matching clip time is returned
// through age, so each override has to replace both values together.
std::string AtlasBattleView::_hero_clip_name(const SnapshotHero &hero, double &age) {
    std::string action;
    const bool local = _action_time > 0.0;
    if (local) {
        action = _action;
        age = _action_elapsed;
    } else {
        action = hero.action;
        age = _actor_age("hero", hero.action);
    }
    if (hero.action == "move") {
        action = "move";
        // Walking is timed by distance, not by the clock, so the legs keep pace with the ground
        // covered. One GAIT_NATIVE_STEP advances the clip by 0.6 seconds; half a step gives 0.3.
        age = _gait_native_distance / GAIT_NATIVE_STEP * 0.6;
    } else if (local && action == "attack") {
        // Stretches or squeezes the attack clip so that its 0.5 seconds fill the actual action.
        // With a duration of 0.25, an elapsed 0.1 becomes 0.2 in the clip. The 0.01 floor prevents
        // a division by zero.
        age = age * 0.5 / std::max(0.01, _action_duration);
    }
    if (hero.hp <= 0.0) {
        action = "death";
        age = _hero_dead_age;
    }
    return action;
}

// Shadow, body and equipment are painted between _begin_actor and _end_actor in coordinates
// measured from the foot, which is why they are given an empty vector. The bars follow after the
// actor frame is closed and take the view position instead.
void AtlasBattleView::_draw_hero(Vec2 position, const SnapshotHero &hero) {
    const std::string actor = _appearance_actor(hero);
    if (!_art_ready(actor)) {
        BattleView::_draw_hero(position, hero);
        return;
    }
    double age = 0.0;
    const std::string action = _hero_clip_name(hero, age);
    const bool dead = action == "death";
    _begin_actor(position, _actor_size(actor, Enemy{}));
    _ground_shadow(Vec2(), 28, 8);
    const Color tint = _hurt_timers.contains("hero") ? HURT_TINT : WHITE;
    const Sample sample = _paint_actor(actor, action, age, Vec2(), tint);
    if (!dead && sample) {
        // The pose is looked up with the action and frame the sample reports, not the ones asked
        // for, so the weapon follows the picture that was really painted. A dead hero or a failed
        // sample gets no weapon.
        _draw_equipment(Vec2(), hero, sample.action, sample.frame);
        if (hero.shield > 0.0)
            _ward_sheen(Vec2());
    }
    _end_actor();
    if (!dead && !_snapshot.hide_player_resource_bars)
        _hero_bars(position, hero);
}

// Returns a borrowed pointer into _attachments, valid while that data stays unchanged. An unknown
// body or action, a frame outside the list or an entry that is not an object gives null, and
// callers then leave out the equipment or the portrait.
const Dict *AtlasBattleView::_attachment_pose(const std::string &body, const std::string &action,
                                              int frame) const {
    const Value *poses = json::rec(json::rec(_attachments, "actors"), body).if_contains(action);
    if (!poses || !poses->is_array() || frame < 0 || size_t(frame) >= poses->get_array().size())
        return nullptr;
    const Value &pose = poses->get_array()[size_t(frame)];
    return pose.is_object() ? &pose.get_object() : nullptr;
}

// Turns a point in cell pixels into an offset from the foot. A cell point of (34, 40) becomes (10,
// -18), that is, right of the foot and above it. A missing point falls back to the foot itself and
// so gives zero.
Vec2 AtlasBattleView::_attachment_point(const Value *cell) {
    return leading_vec2_of(cell).value_or(HERO_CELL_FOOT) - HERO_CELL_FOOT;
}

// Besides drawing, this leaves two results for others: _weapon_angle, which must be set before
// _draw_weapon reads it, and _attachment_witness, from which _skill_weapon_position later finds
// the hand. Without a pose it returns early and both keep their previous values.
void AtlasBattleView::_draw_equipment(Vec2 p, const SnapshotHero &hero, const std::string &action,
                                      int frame) {
    const std::string body = hero.gender == "male" ? "arel" : "ira";
    const Dict *pose = _attachment_pose(body, action, frame);
    if (!pose)
        return;
    const Vec2 hand = p + _attachment_point(pose->if_contains("grip"));
    const Vec2 torso = p + _attachment_point(pose->if_contains("torso"));
    const Vec2 shoulder = p + _attachment_point(pose->if_contains("shoulder"));
    _weapon_angle = json::num(*pose, "angle", 0.0);
    _attachment_witness = Dict{{"body", body},
                               {"action", action},
                               {"frame", frame},
                               {"grip", pair(hand)},
                               {"torso", pair(torso)},
                               {"shoulder", pair(shoulder)},
                               {"angle", _weapon_angle},
                               {"foot", pair(_actor_draw_foot)},
                               {"scale", _actor_draw_scale}};
    // The attacking flag is raised on frames 2 and 3 of the attack clip. It matters to the
    // procedural weapon alone; the textured one takes its swing from the pose angle.
    _draw_weapon(hand, hero.weapon_type, action == "attack" && (frame == 2 || frame == 3));
}

// Draws the weapon under a transform of its own, because it must turn about the hand while the
// actor frame is not rotated. The position is given in actor units relative to the foot.
void AtlasBattleView::_draw_weapon(Vec2 position, const std::string &kind, bool attacking) {
    const WeaponArt art = _weapon_art_info(kind);
    if (!art) {
        BattleView::_draw_weapon(position, kind, attacking);
        return;
    }
    Canvas *canvas = _target();
    if (!canvas)
        return;
    const Transform2D frame = canvas->transform();
    const float s = float(_scale * _actor_draw_scale);
    // Goes from actor units to view units to the canvas. With origin (100, 50), foot (40, 60),
    // actor scale 2 and view scale 1.5, a hand at (10, -18) becomes (60, 24) in the view and (190,
    // 86) on the canvas.
    const Vec2 at = _origin + (_actor_draw_foot + position * float(_actor_draw_scale)) * float(_scale);
    canvas->set_transform(Transform2D::make(at, float(_weapon_angle), Vec2(s, s)));
    const float side = float(art.side);
    // Shifting the picture by minus the grip puts the grip at the transform's origin, so the
    // rotation pivots in the hand.
    canvas->draw_texture_rect(art.texture, Rect2(-art.grip, Vec2(side, side)));
    // The caller is still inside the actor's frame, so its transform has to be restored for
    // whatever is painted next.
    canvas->set_transform(frame);
}

// Tries the collection weapon first and then the art of the weapon's family. If neither has a
// texture, the empty record tells _draw_weapon to use the procedural weapon and
// appearance_preview_data to give up.
AtlasBattleView::WeaponArt AtlasBattleView::_weapon_record(const std::string &kind,
                                                           const std::string &collection) {
    WeaponArt out;
    if (!collection.empty()) {
        const Value *row = json::rec(_collection_weapon_art, "weapons").if_contains(collection);
        if (row && row->is_object()) {
            // The "collection:" prefix keeps these pictures apart from the other names in the same
            // cache, such as "mimic".
            const Dict &r = row->get_object();
            // A row whose image cannot be had falls back to the family art below.
            if (TextureRef texture = _cached_picture("collection:" + collection, json::text(r, "texture"))) {
                // A collection weapon counts as a sword whatever kind was passed in.
                out.family = "sword";
                out.collection_id = collection;
                out.texture = std::move(texture);
                // The side is clamped before the grip is derived from it, so both agree even for
                // an extreme value in the data. The grip is a fraction of the picture here: the
                // defaults give (0.25, 0.78) times 40, or (10, 31.2).
                out.side = std::clamp(json::num(r, "side", 40.0), 1.0, 512.0);
                out.grip =
                    leading_vec2_of(r, "grip_normalized").value_or(Vec2(0.25f, 0.78f)) * float(out.side);
                return out;
            }
        }
    }
    out.family = weapon_family(kind);
    auto it = _art_textures.find("weapon_" + out.family);
    if (it == _art_textures.end() || !it->second)
        return {};
    out.texture = it->second;
    out.side = weapon_side(out.family);
    const Dict &family = json::rec(json::rec(_attachments, "weapons"), out.family);
    // Family grips are measured on a 32 unit square and scaled to the drawn side. For a staff of
    // side 48 the default (8, 25) becomes (12, 37.5).
    out.grip = leading_vec2_of(family, "grip").value_or(Vec2(8.0f, 25.0f)) * float(out.side / 32.0);
    return out;
}

AtlasBattleView::WeaponArt AtlasBattleView::_weapon_art_info(const std::string &kind) {
    return _weapon_record(kind, _snapshot.hero.collection_weapon_art);
}

// Collects a still of the first idle frame for the portraits. Body sample, pose and weapon must
// all be present; if one is missing the whole record is empty, so a portrait never shows a body
// without its weapon.
AppearanceRecord AtlasBattleView::appearance_preview_data(const SnapshotHero &hero) {
    const std::string actor = _appearance_actor(hero);
    const Sample sample = _sample(actor, "idle", 0.0);
    const Dict *pose = _attachment_pose(hero.gender == "male" ? "arel" : "ira", "idle", 0);
    // The portrait follows the identity it is given, not the hero of the fight behind it.
    const WeaponArt weapon = _weapon_record(hero.weapon_type, hero.collection_weapon_art);
    if (!sample || !pose || !weapon)
        return {};
    AppearanceRecord out;
    out.actor = actor;
    out.texture = sample.texture;
    out.region = sample.region;
    out.pivot = sample.pivot;
    out.frame = 0;
    out.action = "idle";
    out.socket = _attachment_point(pose->if_contains("grip"));
    out.angle = json::num(*pose, "angle", 0.0);
    out.weapon.texture = weapon.texture;
    out.weapon.side = weapon.side;
    out.weapon.grip = weapon.grip;
    out.weapon.family = weapon.family;
    return out;
}

// Flips the actor by a negative x scale about its foot, so it stays on its spot. It must come
// after _begin_actor and before the painting it should affect, as it replaces the canvas
// transform; with no open actor frame it does nothing.
void AtlasBattleView::_mirror_actor() {
    if (_canvas && _actor_frame_open) {
        const float s = float(_scale * _actor_draw_scale);
        _canvas->set_transform(
            Transform2D::make(_origin + _actor_draw_foot * float(_scale), 0.0f, Vec2(-s, s)));
    }
}

// Chooses one clip by priority: stagger, a forced attack, a telegraph, a recent hit, then the
// enemy's own action. A recent hit does not interrupt an attack or a cast, so those stay readable
// while the enemy is being struck.
std::string AtlasBattleView::_enemy_clip_name(const SnapshotEnemy &entry, bool telegraphing, double &age) {
    const Enemy &e = entry.enemy;
    const std::string key = _enemy_key(entry);
    auto forced = _forced_enemy_actions.find(key);
    std::string action;
    // Minus one marks an age not yet known. The forced attack brings its own clock; every other
    // branch gets its age from _actor_age at the end, once the action it depends on is settled.
    age = -1.0;
    if (e.stagger > 0.0) {
        action = "hurt";
        // A stagger cancels the forced attack for good. Left in the map, it would resume as soon
        // as the stagger ended.
        if (forced != _forced_enemy_actions.end())
            _forced_enemy_actions.erase(forced);
    } else if (forced != _forced_enemy_actions.end() && !telegraphing) {
        action = "attack";
        age = forced->second.age;
    } else if (telegraphing) {
        action = "cast";
    } else if (_hurt_timers.contains(key) && e.action != EnemyAction::Attack &&
               e.action != EnemyAction::Cast) {
        action = "hurt";
    } else {
        action = std::string(text_of(e.action));
    }
    if (age < 0.0)
        age = _actor_age(key, action);
    return action;
}

// WHITE means no tint. The blizzard colour wins over the rime hurt tint, which wins over the
// ordinary hurt tint; the colours are never mixed.
Color AtlasBattleView::_enemy_tint(const SnapshotEnemy &entry) const {
    const std::string key = _enemy_key(entry);
    Color tint = WHITE;
    if (_rime_hurt_timers.contains(key))
        tint = _rime_hurt_tint(key);
    else if (_hurt_timers.contains(key))
        tint = HURT_TINT;
    const Color blizzard = legend_fx.blizzard_tint_for(_game, entry, _rime_clock(), _snapshot.low_effects);
    return blizzard != WHITE ? blizzard : tint;
}

// The order of the early exits matters. Field chests leave before any sheet is looked up, and the
// bell goes to _draw_boss before the health test, so an enemy at zero health is skipped here but
// the bell is not.
void AtlasBattleView::_draw_enemy(Vec2 position, const SnapshotEnemy &entry) {
    const Enemy &e = entry.enemy;
    if (e.is_field_chest()) {
        if (!_cached_picture("mimic", MIMIC_ART)) {
            BattleView::_draw_enemy(position, entry);
            return;
        }
        // A jaw of 0.04 rounds to frame 0, so a chest waiting in the field is drawn closed.
        _draw_mimic(position, 0.04, 1.0);
        return;
    }
    if (_dead_uids.contains(e.uid))
        return;
    const std::string actor = _enemy_art(e);
    if (!_art_ready(actor)) {
        BattleView::_draw_enemy(position, entry);
        return;
    }
    if (actor == "bell_devourer") {
        _draw_boss(position, entry);
        return;
    }
    if (e.hp <= 0.0)
        return;
    double age = 0.0;
    // Any boss shows its cast while a telegraph runs; a forced attack still comes first.
    const bool telegraph =
        e.boss && _snapshot.boss_telegraph.active && !_forced_enemy_actions.contains(_enemy_key(entry));
    const std::string action = _enemy_clip_name(entry, telegraph, age);
    const int shadow = e.boss ? 40 : 30;
    const bool crypt = actor == "boss_crypt_sentry";
    // This shadow gets a frame of its own because its scale is corrected for the cell width, while
    // the body below uses the plain actor size. It is painted first so that the body covers it.
    if (crypt) {
        _begin_actor(position, _crypt_authored_cue_scale(e));
        _ground_shadow(Vec2(), shadow, 8);
        _end_actor();
    }
    _begin_actor(position, _actor_size(actor, e));
    if (e.mirror_x.value_or(false))
        _mirror_actor();
    if (!crypt) {
        if (e.boss && _snapshot.epic_boss)
            _contact_shadow(Vec2(), actor);
        else
            _ground_shadow(Vec2(), shadow, 8);
    }
    _paint_actor(actor, action, age, Vec2(), _enemy_tint(entry));
    // The cue has to be painted before _end_actor: it draws in actor units and uses the foot and
    // scale of the open frame to aim at the hero.
    if (e.visual_id == "reed_archer")
        _draw_reed_archer_cue(Vec2(), entry);
    // These two marks are painted when the enemy has no sheet of its own and is shown with another
    // actor's art.
    if (e.visual_id == "blight_wanderer" && !_art_actor("blight_wanderer")) {
        _r(Vec2(), -9.0f, -40.0f, 4.0f, 3.0f, MOSS.lightened(0.3f));
        _r(Vec2(), -12.0f, -34.0f, 3.0f, 3.0f, BONE_DARK);
    }
    _end_actor();
    if (!_hud_tracked(entry))
        _hp_bar(position + _enemy_bar_offset(actor, e), ENEMY_BAR_WIDTH, e.hp, e.max_hp, BLOOD);
}

// Has two independent parts: a drawn bow for an archer without its own sheet, and an aiming line,
// crosshair and charge bar while a shot is being channelled.
void AtlasBattleView::_draw_reed_archer_cue(Vec2 position, const SnapshotEnemy &entry) {
    Canvas *canvas = _target();
    if (!canvas)
        return;
    const Enemy &e = entry.enemy;
    const Vec2 bow = position + Vec2(-13.0f, -32.0f);
    if (!_art_actor("reed_archer")) {
        const std::array<Vec2, 4> limb = {bow + Vec2(0.0f, -13.0f), bow + Vec2(-5.0f, -6.0f),
                                          bow + Vec2(-6.0f, 6.0f), bow + Vec2(0.0f, 14.0f)};
        canvas->draw_polyline(limb, BONE_DARK, 2.0f);
        canvas->draw_line(bow + Vec2(0.0f, -13.0f), bow + Vec2(0.0f, 14.0f), BONE, 1.0f);
    }
    if (e.channel <= 0.0)
        return;
    // The channel counts down, so progress is one minus the share left: 0.3 of 0.9 seconds
    // remaining gives about 0.67. An unset length counts as 0.9 seconds.
    const double seconds = e.channel_seconds > 0.0 ? e.channel_seconds : 0.9;
    const float progress = float(std::clamp(1.0 - e.channel / std::max(0.1, seconds), 0.0, 1.0));
    const Color cue = BONE.blended(FIRE, progress);
    const Vec2 chest = _render_position("hero", _hero_position(_snapshot.hero)) + Vec2(0.0f, -27.0f);
    // The hero's chest is known in view coordinates, but the canvas is in the archer's frame, so
    // foot and scale are undone. With the foot at (200, 120) and scale 2, a chest at (60, 100)
    // becomes (-70, -10). The tiny floor avoids dividing by zero.
    const Vec2 target = (chest - _actor_draw_foot) / float(std::max(1e-6, _actor_draw_scale));
    canvas->draw_dashed_line(bow + Vec2(-7.0f, 0.0f), target, cue.with_alpha(0.65f), 1.0f, 5.0f);
    canvas->draw_line(target + Vec2(-4.0f, 0.0f), target + Vec2(4.0f, 0.0f), cue);
    canvas->draw_line(target + Vec2(0.0f, -4.0f), target + Vec2(0.0f, 4.0f), cue);
    canvas->draw_rect(Rect2(position + Vec2(-15.0f, -52.0f), Vec2(30.0f, 3.0f)), INK);
    // The fill runs one unit inside the dark bar on every side and reaches its full 28 units when
    // the channel ends.
    canvas->draw_rect(Rect2(position + Vec2(-14.0f, -51.0f), Vec2(28.0f * progress, 1.0f)), cue);
}

void AtlasBattleView::_draw_boss(Vec2 position, const SnapshotEnemy &entry) {
    const std::string actor = "bell_devourer";
    const Enemy &e = entry.enemy;
    // Another boss whose own sheet is missing comes here from the procedural enemy: it keeps the
    // procedural boss rather than borrowing the bell's sheet.
    if (_enemy_art(e) != actor || !_art_ready(actor)) {
        BattleView::_draw_boss(position, entry);
        return;
    }
    // The shadow and the health ring use this corrected scale and the body its plain actor size,
    // hence three separate actor frames. Their order puts the shadow under the body and the ring
    // over it.
    const double cue = _boss_authored_cue_scale(e);
    _begin_actor(position, cue);
    _ground_shadow(Vec2(), 72, 17);
    _end_actor();
    const BossTelegraph &telegraph = _snapshot.boss_telegraph;
    // The telegraph must belong to this boss. Unlike in _draw_enemy, a forced attack does not
    // clear the flag here, so a running telegraph shows the cast even while an attack is forced.
    const bool telegraphing = telegraph.active && telegraph.boss_id == e.id;
    double age = 0.0;
    const std::string action = _enemy_clip_name(entry, telegraphing, age);
    _begin_actor(position, _actor_size(actor, e));
    _paint_actor(actor, action, age, Vec2(), _enemy_tint(entry));
    _end_actor();
    if (_is_region_boss(entry)) {
        _begin_actor(position, cue);
        _ellipse_ring(Vec2(), 42.0, _boss_health_ratio() <= 0.3 ? RING_CRITICAL : RING_CALM, 0.26);
        _end_actor();
    }
}

// Keeps shadow and ring the same size whatever the resolution of the sheet, as their dimensions
// are meant for a 96 pixel cell. A 192 pixel cell drawn at 0.5 gives 1.0, just like a 96 pixel
// cell drawn at 1.0. Without an entry the plain actor size is returned.
double AtlasBattleView::_boss_authored_cue_scale(const Enemy &enemy) const {
    const Dict *entry = _art_actor("bell_devourer");
    const double width = entry ? leading_vec2_of(*entry, "cell").value_or(Vec2(96.0f, 96.0f)).x : 96.0;
    return _actor_size("bell_devourer", enemy) * width / 96.0;
}

// Applies the same 96 pixel rule to this sheet; _draw_enemy uses it for the shadow.
double AtlasBattleView::_crypt_authored_cue_scale(const Enemy &enemy) const {
    const Dict *entry = _art_actor("boss_crypt_sentry");
    const double width = entry ? leading_vec2_of(*entry, "cell").value_or(Vec2(96.0f, 96.0f)).x : 96.0;
    return _actor_size("boss_crypt_sentry", enemy) * width / 96.0;
}

void AtlasBattleView::_draw_minion(Vec2 position, const Dict &minion) {
    const std::string actor = "wraith";
    if (!_art_ready(actor)) {
        BattleView::_draw_minion(position, minion);
        return;
    }
    _begin_actor(position, _actor_size(actor, Enemy{}));
    _ground_shadow(Vec2(), 21, 6);
    // The attack clip has 0.4 seconds from the start of the minion's attack; after that the idle
    // clip runs on the view's clock.
    if (_minion_attack_age < 0.4)
        _paint_actor(actor, "attack", _minion_attack_age);
    else
        _paint_actor(actor, "idle", _time);
    _end_actor();
    const float height = float(_body_height(actor, Enemy{}));
    _hp_bar(position + Vec2(-16.0f, -height - 8.0f), 32, json::num(minion, "hp", 1.0),
            json::num(minion, "max_hp", 1.0), MOSS.lightened(0.25f));
}

// Takes the hand position that _draw_equipment recorded last. The grip is relative to the foot in
// actor units, so it is scaled first: (10, -18) at scale 2 adds (20, -36). Until a pose has been
// recorded, the base's estimate serves.
Vec2 AtlasBattleView::_skill_weapon_position(Vec2 position) const {
    if (_attachment_witness.empty())
        return BattleView::_skill_weapon_position(position);
    const Vec2 grip = leading_vec2_of(_attachment_witness, "grip").value_or(Vec2());
    return position + grip * float(json::num(_attachment_witness, "scale", 1.0));
}

void AtlasBattleView::_draw_spell(const SpellEffect &spell, bool ground_pass) {
    const bool low = _snapshot.low_effects;
    // When its own effect is ready, skill_19 bypasses the sheet and is painted in the upper pass.
    // Otherwise it carries on below and uses row 2 of the sheet.
    if (spell.id == "skill_19" && sealstrike_fx.ready) {
        if (ground_pass)
            return;
        const Vec2 point = _spell_target_position(spell) + _spell_target_offset(spell, TARGET_OFFSET);
        if (sealstrike_fx.paint(*this, spell.age, low, point).visible)
            ++_raster_fx_draws;
        return;
    }
    if (spell.id == "skill_03")
        return;
    const bool ground = ground_spell(spell.id);
    if (ground != ground_pass)
        return;
    const int row = spell_row(spell);
    auto sheet = _art_textures.find("spells");
    if (row < 0 || sheet == _art_textures.end() || !sheet->second) {
        BattleView::_draw_spell(spell, ground_pass);
        return;
    }
    // The entrance is layered: the base's figure goes down first and the sheet's cell is then
    // drawn over it.
    if (spell.id == "boss_entrance")
        BattleView::_draw_spell(spell, ground_pass);
    Canvas *canvas = _target();
    if (!canvas)
        return;
    // A spell without a duration counts as finished. The cap just below one keeps the frame index
    // within the four cells of a row: 0.999 times 4 still floors to 3.
    const double progress = std::clamp(spell.duration > 0.0 ? spell.age / spell.duration : 1.0, 0.0, 0.999);
    const Vec2 from = spell.position + _camera_shift(spell.camera, spell.lane_offset);
    const Vec2 target = _spell_target_position(spell);
    Vec2 point = ground ? from : target + _spell_target_offset(spell, TARGET_OFFSET);
    // For its first 0.32 seconds the bolt flies from the caster to the target in a straight line,
    // so at 0.16 it is halfway. After that it stays at the target point set above. A negative age
    // is held at the start.
    if (spell.id == "skill_01" && spell.age < 0.32) {
        const Vec2 start = from + _body_offset(Vec2(16.0f, -32.0f));
        const Vec2 end = target + _spell_target_offset(spell, Vec2(0.0f, -28.0f));
        point = start + (end - start) * float(std::max(0.0, spell.age) / 0.32);
    } else if (spell.id == "skill_06") {
        point += _minion_offset() + Vec2(0.0f, -7.0f);
    } else if (spell.id == "boss_entrance") {
        point = _render_position(spell.target_key, from);
    }
    const int frame = std::min(3, int(std::floor(progress * 4.0)));
    const Vec2 size = ground ? Vec2(64.0f, 32.0f) : Vec2(48.0f, 48.0f);
    // Opacity holds for the first three quarters and fades out over the last one. At progress 0.9
    // the factor is 0.4, which gives 0.352 with full effects.
    const float alpha = float((low ? 0.68 : 0.88) * std::min(1.0, (1.0 - progress) * 4.0));
    canvas->draw_texture_region(sheet->second, Rect2((point - size / 2.0f).floor(), size),
                                Rect2(64.0f * float(frame), 64.0f * float(row), 64.0f, 64.0f),
                                WHITE.with_alpha(alpha));
    ++_raster_fx_draws;
}

// Paints back to front: ambience, companions and pets, the minion's exit, corpses, then rewards.
// An environment-only snapshot drops the minion's exit and the rewards, but the corpses are still
// painted.
void AtlasBattleView::_draw_ground_remnants() {
    region_ambient.draw(*this, _side_region);
    if (companion_party.ready)
        companion_party.paint(*this);
    else
        companion_follow.paint(*this);
    spirit_pets.paint(*this);
    const bool scene_only = _snapshot.environment_only;
    if (_minion_dismiss_age < 0.5 && !scene_only) {
        _begin_actor(_minion_last_position, _actor_size("wraith", Enemy{}));
        _paint_actor("wraith", "death", _minion_dismiss_age, Vec2(),
                     WHITE.with_alpha(float(1.0 - _minion_dismiss_age / 0.5)));
        _end_actor();
    }
    for (const Corpse &corpse : _corpse_pool) {
        const Enemy &e = corpse.data.enemy;
        // The position was stored together with the camera and lane offset of that moment. Both go
        // into the shift, so the remnant can be placed in the present view; the rewards below work
        // the same way.
        const Vec2 at = corpse.position + _camera_shift(corpse.camera, corpse.lane_offset);
        const std::string actor = _enemy_art(e);
        _begin_actor(at, _actor_size(actor, e));
        if (e.mirror_x.value_or(false))
            _mirror_actor();
        // A corpse stays opaque until its last CORPSE_FADE seconds and then fades to nothing at
        // the end of its life.
        const float alpha = float(std::clamp((corpse.life - corpse.age) / CORPSE_FADE, 0.0, 1.0));
        _paint_actor(actor, "death", corpse.age, Vec2(), WHITE.with_alpha(alpha));
        _end_actor();
        // The bar lingers for 0.45 seconds and drains within the first 0.25, so at 0.1 it shows 60
        // percent of the recorded health. This lets the final loss be seen.
        if (corpse.age < 0.45 && !_hud_tracked(corpse.data))
            _hp_bar(at + _enemy_bar_offset(actor, e), ENEMY_BAR_WIDTH,
                    e.hp * (1.0 - std::clamp(corpse.age / 0.25, 0.0, 1.0)), e.max_hp, BLOOD);
    }
    // The rewards are placed in view units, not in an actor's frame, so the plain view transform
    // is set before them. _pop_text also reads this transform to find its place on the screen.
    if (_canvas)
        _canvas->set_transform(Transform2D::make(_origin, 0.0f, Vec2(float(_scale), float(_scale))));
    if (scene_only)
        return;
    for (const Value &v : _mimic_rewards) {
        if (!v.is_object())
            continue;
        const Dict &reward = v.get_object();
        const double age = json::num(reward, "age");
        const Vec2 at = leading_vec2_of(reward, "position").value_or(Vec2()) +
                        _camera_shift(leading_vec2_of(reward, "camera").value_or(Vec2()),
                                      float(json::num(reward, "lane_offset")));
        // The lid opens over 0.22 seconds. With low effects it does not move: 0.85 rounds to the
        // last frame, so the chest appears fully open at once.
        const double jaw = _snapshot.low_effects ? 0.85 : std::clamp(age / 0.22, 0.0, 1.0);
        _draw_mimic(at, jaw, std::clamp((MIMIC_LIFE - age) / 0.3, 0.0, 1.0), json::rec(reward, "payout"));
    }
    for (const Value &v : _ember_rewards) {
        if (!v.is_object())
            continue;
        const Dict &reward = v.get_object();
        const double age = json::num(reward, "age");
        const float opacity = float(std::clamp((EMBER_LIFE - age) / 0.25, 0.0, 1.0));
        const Vec2 at = leading_vec2_of(reward, "position").value_or(Vec2()) +
                        _camera_shift(leading_vec2_of(reward, "camera").value_or(Vec2()),
                                      float(json::num(reward, "lane_offset")));
        // The pop starts 87 units above its spot and rises 15 units a second, so after one second
        // it is 102 units up.
        const Vec2 corner = at - Vec2(12.0f, float(87.0 + 15.0 * age));
        _pop_icon(EMBER_ICON, corner, FIRE, opacity);
        _pop_text("+" + BigNumber::short_text(json::num(reward, "amount")), corner + Vec2(22.0f, 16.0f),
                  EMBER_TEXT, opacity);
    }
}

void AtlasBattleView::_pop_icon(const char *path, Vec2 corner, Color colour, float alpha) {
    Canvas *canvas = _target();
    if (!canvas)
        return;
    if (TextureRef icon = _cached_picture(path, path)) {
        canvas->draw_texture_rect(icon, Rect2(corner, Vec2(18.0f, 18.0f)), WHITE.with_alpha(alpha));
        return;
    }
    // Without its icon the currency still shows, as a square of its colour before the amount.
    canvas->draw_rect(Rect2(corner + Vec2(6.0f, 6.0f), Vec2(6.0f, 6.0f)), colour.with_alpha(alpha));
}

// Maps the baseline through the current transform, draws in screen pixels and then restores the
// transform. Font size and outline must be scaled by hand for this: at view scale 2 they are 30
// and 6 pixels, and neither drops below 1.
void AtlasBattleView::_pop_text(const std::string &text, Vec2 baseline, Color colour, float alpha) {
    Canvas *canvas = _target();
    UiContext *u = ui();
    TextRenderer *renderer = u ? u->text() : nullptr;
    const FontRef font = u ? u->default_font() : nullptr;
    if (!canvas || !renderer || !font)
        return;
    // Glyphs are drawn at the screen's size, so the text stays sharp at any view scale.
    const Transform2D world = canvas->transform();
    const float k = float(_scale);
    canvas->reset_transform();
    TextPaint paint;
    paint.color = colour.with_alpha(alpha);
    paint.outline = std::max(1, int(std::lround(3.0 * _scale)));
    paint.outline_color = POP_OUTLINE.with_alpha(alpha);
    renderer->draw_text(*canvas, *font, text, world.apply(baseline).floor(),
                        std::max(1, int(std::lround(15.0 * k))), paint);
    canvas->set_transform(world);
}

// Takes 16 percent of the band's height, held between 28 and 64. A band of 300 gives 48; below 175
// the lower limit applies, above 400 the upper one.
int AtlasBattleView::banner_font_size(double band_height) {
    return int(std::clamp(band_height * 0.16, 28.0, 64.0));
}

void AtlasBattleView::_draw_boss_banner() {
    Canvas *canvas = _canvas;
    // A negative reveal age means that no banner is running.
    if (!canvas || _boss_reveal_age < 0.0 || _snapshot.environment_only)
        return;
    const Rect2 band = flash_band();
    const double t = _boss_reveal_age / BOSS_BANNER_SECONDS;
    // Fades in over the first sixth of the banner's time and out over the last quarter. Halfway
    // through, both ramps exceed one and the clamp gives full opacity; at 0.9 the result is 0.4.
    // Past the end it is zero.
    const float alpha = float(std::clamp(std::min(6.0 * t, 4.0 * (1.0 - t)), 0.0, 1.0));
    const int size = banner_font_size(band.size.y);
    const Vec2 centre(band.position.x + band.size.x / 2.0f, band.position.y + band.size.y * 0.3f);
    canvas->reset_transform();
    // The strip is placed around the text baseline: at size 50 it reaches 40 pixels above and 20
    // below. It is painted before the font is checked, so it appears even when no text can be
    // drawn.
    canvas->draw_rect(Rect2(band.position.x, centre.y - 0.8f * float(size), band.size.x, 1.2f * float(size)),
                      BANNER_STRIP.with_alpha(0.55f * alpha));
    UiContext *u = ui();
    TextRenderer *renderer = u ? u->text() : nullptr;
    const FontRef font = u ? u->default_font() : nullptr;
    if (!renderer || !font)
        return;
    const std::string text = _tr("BOSS");
    TextPaint paint;
    paint.color = BANNER_TEXT.with_alpha(alpha);
    paint.outline = 6;
    paint.outline_color = BLACK.with_alpha(alpha);
    const float width = font->string_width(text, size);
    renderer->draw_text(*canvas, *font, text, Vec2(std::floor(centre.x - width / 2.0f), centre.y), size,
                        paint);
}

void AtlasBattleView::play_seal_ember_gain(const SealEmberGainEvent &gain) {
    const int64_t amount = gain.amount;
    if (amount <= 0)
        return;
    // When the list is full the oldest pop makes way, so a burst of gains shows the latest ones
    // and the list stays bounded.
    if (_ember_rewards.size() >= EMBER_MAX)
        _ember_rewards.erase(_ember_rewards.begin());
    const Vec2 at = _map_position(gain.position);
    // Position, camera and lane offset have to be recorded at the same moment, because
    // _draw_ground_remnants combines them to place the pop after the view has moved.
    _ember_rewards.push_back(Dict{{"position", pair(at)},
                                  {"age", 0.0},
                                  {"amount", amount},
                                  {"camera", pair(_visual_camera_offset)},
                                  {"lane_offset", double(_lane_offset)}});
    queue_redraw();
}

void AtlasBattleView::play_field_reward(const FieldCycleCompleteEvent &cycle) {
    if (!cycle.visual)
        return;
    // Stage and cycle identify a reward, so the same completion reported twice opens one chest.
    // The colon keeps stage 1, cycle 23 apart from stage 12, cycle 3. An event without a visual
    // returned earlier and does not use up its token.
    const std::string token = std::to_string(cycle.stage) + ":" + std::to_string(cycle.cycle);
    if (!_mimic_seen.add(token))
        return;
    if (_mimic_rewards.size() >= MIMIC_MAX)
        _mimic_rewards.erase(_mimic_rewards.begin());
    const Vec2 at = _map_position(cycle.visual->position);
    _mimic_rewards.push_back(Dict{{"position", pair(at)},
                                  {"age", 0.0},
                                  {"payout", cycle.reward},
                                  {"camera", pair(_visual_camera_offset)},
                                  {"lane_offset", double(_lane_offset)}});
    queue_redraw();
}

// Paints one chest, closed or opening, and then its payout. The payout follows in either case, so
// the amounts can be seen even when the chest's picture is missing.
void AtlasBattleView::_draw_mimic(Vec2 p, double jaw, double alpha, const Dict &payout) {
    Canvas *canvas = _target();
    if (!canvas)
        return;
    const TextureRef sheet = _cached_picture("mimic", MIMIC_ART);
    if (!sheet) {
        // The procedural chest stands where the opening chest would.
        SnapshotEnemy chest;
        chest.enemy.uid = "mimic";
        chest.enemy.field_chest = true;
        chest.enemy.hp = 1.0;
        chest.enemy.max_hp = 1.0;
        // The explicit base call avoids a loop: this class's _draw_enemy would take the chest as a
        // field chest and could lead back here.
        BattleView::_draw_enemy(p, chest);
    } else {
        // Maps the jaw from 0 to 1 onto the four cells by rounding: 0.04 gives cell 0, 0.5 gives
        // cell 2 and 0.85 gives cell 3.
        const int frame = std::clamp(int(std::lround(std::clamp(jaw, 0.0, 1.0) * 3.0)), 0, 3);
        const float cell_w = float(sheet->width()) / 4.0f;
        const float cell_h = float(sheet->height());
        const float w = 88.0f;
        // The chest is 88 units wide and its height follows the cell's proportions. A sheet too
        // empty to have a cell width gives a height of zero instead of a division by zero.
        const float h = cell_w > 0.0f ? 88.0f * cell_h / cell_w : 0.0f;
        // The point p lies 88.5 percent of the way down the cell, so the part of the picture below
        // it reaches past the ground point.
        canvas->draw_texture_region(sheet, Rect2(p.x - w / 2.0f, p.y - 0.885f * h, w, h),
                                    Rect2(cell_w * float(frame), 0.0f, cell_w, cell_h),
                                    WHITE.with_alpha(float(alpha)));
    }
    _draw_mimic_payout(p, jaw, alpha, payout);
}

// Collects the positive amounts first and lays them out afterwards, so a missing currency leaves
// no gap. An empty payout, as for a waiting chest, draws nothing.
void AtlasBattleView::_draw_mimic_payout(Vec2 p, double jaw, double alpha, const Dict &payout) {
    struct Column {
        const char *icon;
        Color colour;
        double value;
    };
    std::vector<Column> columns;
    if (const double gold = json::num(payout, "gold"); gold > 0.0)
        columns.push_back({GOLD_ICON, ui_kit::GOLD, gold});
    if (const int64_t iron = json::whole(payout, "ash_iron", 0); iron > 0)
        columns.push_back({IRON_ICON, IRON, double(iron)});
    if (const int64_t ember = json::whole(payout, "seal_ember", 0); ember > 0)
        columns.push_back({EMBER_ICON, FIRE, double(ember)});
    // Each column takes 76 units, so starting 38 per column to the left centres the row on the
    // chest. Two columns start at -76 and 0 from p.
    float x = p.x - 38.0f * float(columns.size());
    // The amounts rise by up to 5 units as the lid opens, moving icon and text together.
    const float lift = float(5.0 * jaw);
    for (const Column &c : columns) {
        _pop_icon(c.icon, Vec2(x, p.y - 105.0f - lift), c.colour, float(alpha));
        _pop_text("+" + BigNumber::short_text(c.value), Vec2(x + 22.0f, p.y - 89.0f - lift), PAYOUT_TEXT,
                  float(alpha));
        x += 76.0f;
    }
}
