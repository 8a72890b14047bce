// The battle view's cues: skill effects, hero poses, hits and misses with their sparks and numbers,
// the damage band that keeps numbers clear of the boss panel and the top HUD, and the body-offset
// hooks through which derived views fit cues to their sprites.

#include "presentation/battle_view.h"

#include "base/find_row.h"
#include "combat/combat_events.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "presentation/damage_readout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One row of the cue table, looked up by skill id. A row with needs_target set makes play_skill
// drop a cast that names no target. The element is a fallback for casts that carry none, and spark
// gives way to ICE when the final element is "ice".
struct SkillCue {
    std::string_view id;
    bool needs_target;
    double length;
    const char *pose;
    const char *element;
    Color spark;
};

// The table is built on the first call, so it does not depend on the order in which global objects
// are initialised. A new row needs the array size raised with it. A size larger than the row count
// would leave rows with an empty id.
const std::array<SkillCue, 7> &skill_cues() {
    static const std::array<SkillCue, 7> table = {{
        {"skill_01", true, 0.72, "cast", "fire", BattleView::FIRE},
        {"skill_19", true, 0.48, "attack", "physical", BattleView::BONE},
        {"skill_03", false, 0.7, "cast", "physical", BattleView::BONE},
        {"skill_04", true, 0.48, "attack", "physical", BattleView::BONE},
        {"skill_05", false, 0.8, "cast", "physical", BattleView::MOSS.lightened(0.2f)},
        {"skill_06", false, 0.85, "cast", "physical", BattleView::MOSS.lightened(0.2f)},
        {"skill_morvane_arc", true, 0.6, "cast", "physical", BattleView::FIRE},
    }};
    return table;
}

const SkillCue *skill_cue(std::string_view id) {
    return find_row::where(skill_cues(), &SkillCue::id, id);
}

} // namespace

// Prefixes the uid with the game's identity so equal uids from two games stay distinct: identity 7
// and uid "a3" give "7:a3". With no game attached the bare uid is the key.
std::string BattleView::effect_key(const std::string &uid) const {
    if (!_game)
        return uid;
    return std::to_string(_game->identity()) + ":" + uid;
}

// An empty result means the cast has no action uid. play_skill then skips its duplicate check and
// plays the cue each time.
std::string BattleView::_skill_key(const SkillEvent &cast) const {
    return cast.skill_action_uid.empty() ? std::string() : effect_key(cast.skill_action_uid);
}

void BattleView::play_skill(const SkillEvent &cast) {
    const std::string &id = cast.id;
    const SkillCue *cue = skill_cue(id);
    if (!cue)
        return;
    const std::string &target_uid = cast.target_uid;
    if (cue->needs_target && target_uid.empty())
        return;
    // Comes after the cue and target checks, so a cast rejected by those does not use up its key
    // and can still play later under the same action uid.
    if (std::string key = _skill_key(cast); !key.empty() && !_skill_effect_seen.add(std::move(key)))
        return;

    const Vec2 from = _render_position("hero", _hero_position(_snapshot.hero));
    const Vec2 target = _map_position(cast.target_position);
    std::string element = cast.element;
    if (element.empty())
        element = cue->element;

    SpellEffect effect;
    effect.id = id;
    effect.skill_action_uid = cast.skill_action_uid;
    effect.element = element;
    effect.position = from;
    effect.weapon_origin = _skill_weapon_position(from);
    effect.target = target;
    effect.target_uid = target_uid;
    // The mapped target already has the lane offset worked in, and in camera mode the camera
    // offset too. Both are stored beside it so the point can be related to a later view.
    effect.target_final = SpellEffect::Anchor{target, _visual_camera_offset, _lane_offset};
    effect.target_body_scale = _skill_target_body_scale(cast);
    effect.duration = cue->length;
    _queue_spell_effect(std::move(effect));
    // This pose adds sparks of its own on top of the six requested below: eight for "cast", four
    // for "attack". Its length comes from play_action, not the cue, so skill_19 has a 0.48 effect
    // with a 0.4 pose.
    play_action(cue->pose);
    _add_sparks(from + Vec2(10.0f, -27.0f), element == "ice" ? ICE : cue->spark, 6);
}

// Starts a pose from its beginning, replacing one still running. Any name other than "attack" or
// "hurt" gets the 0.6 length, and only "attack" and "cast" throw sparks.
void BattleView::play_action(const std::string &action) {
    double length = 0.6;
    if (action == "attack")
        length = 0.4;
    else if (action == "hurt")
        length = 0.14;
    _action = action;
    _action_duration = length;
    _action_time = length;
    _action_elapsed = 0.0;
    const Vec2 hero_at = _render_position("hero", _hero_position(_snapshot.hero));
    if (action == "attack") {
        _add_sparks(hero_at + _body_offset(Vec2(29.0f, -25.0f)), ASH, 4);
    } else if (action == "cast") {
        const SnapshotHero &hero = _snapshot.hero;
        // Evolution wins over class, and class over the fixed default. Because one branch is a
        // temporary string, the whole expression yields a temporary, which this const reference
        // keeps alive to the end of the block.
        const std::string &look = !hero.evolution_id.empty() ? hero.evolution_id
                                  : !hero.class_id.empty()   ? hero.class_id
                                                             : std::string("class_muhurcu");
        _add_sparks(hero_at + _body_offset(Vec2(16.0f, -28.0f)), _class_color(look), 8);
    }
    // A pose shows at once, whatever the redraw gate says.
    queue_redraw();
}

bool BattleView::_valid_hit(const HitEvent &hit) {
    return DamageReadout::valid_amounts(hit);
}

void BattleView::_hit_layout() {
    const Tree *t = tree();
    const int64_t frame = t ? t->frame() : -1;
    // Hits and misses in one tree frame share a single layout. Without a tree the frame is -1, and
    // the test on t keeps that value from matching the stored -1 and skipping the layout for good.
    if (t && frame == _hit_layout_frame)
        return;
    _hit_layout_frame = frame;
    _update_damage_layout();
}

bool BattleView::_readout_shown() const {
    return _damage_readout && _damage_readout->is_visible();
}

Vec2 BattleView::_hit_anchor(bool is_hero, const std::string &uid, Point position) const {
    if (is_hero)
        return _render_position("hero", _hero_position(_snapshot.hero));
    // This point is already in world units. _enemy_position maps its fallback from simulation
    // units, so using start as a live fallback there would map it twice; an enemy without a
    // position takes start directly instead.
    const Vec2 start = _map_position(position);
    if (uid.empty())
        return start;
    for (size_t i = 0; i < _snapshot.enemies.size(); ++i) {
        const SnapshotEnemy &e = _snapshot.enemies[i];
        if (!e.record || e.enemy.uid != uid)
            continue;
        // An enemy without a position of its own stands where the event says.
        const Vec2 standing = e.has_position ? _enemy_position(e, start) : start;
        return _render_position(_enemy_key(e, int(i)), standing);
    }
    return start;
}

void BattleView::show_hit(const HitEvent &hit) {
    if (!_valid_hit(hit))
        return;
    // Must run before the visibility test, since the layout sets the readout's visibility as well
    // as the _damage_safe_rect used below.
    _hit_layout();
    // Without numbers a hit shows nothing, sparks and the hurt pose included: the numbers carry the
    // feel of a hit, and a view too small for them is too small for the rest.
    if (!_readout_shown())
        return;
    const bool hero = hit.is_hero();
    const std::string &uid = hit.target_uid;
    const Vec2 anchor = _hit_anchor(hero, uid, hit.position);
    const float s = float(_scale);
    // World to view here, then view to readout units below. With origin (0, 0), scale 2, anchor
    // (100, 150) and offset (0, -66), screen is (200, 168); a band starting at (0, 40) turns that
    // into (100, 64).
    const Vec2 screen = _origin + (anchor + _damage_anchor_offset(hero, uid)) * s;
    const double amount = hit.amount;
    // A hit under 0.5 with nothing absorbed gets no number but still throws sparks. A fully
    // absorbed hit on the hero gets a number but no hurt pose, which needs an amount above zero.
    if (amount >= 0.5 || hit.absorbed > 0.0)
        _damage_readout->accept_hit(hit, (screen - _damage_safe_rect.position) / s);
    _add_sparks(anchor + _body_offset(Vec2(0.0f, -25.0f), hero, uid), hero ? BLOOD : FIRE,
                hit.is_critical ? 5 : 3);
    if (hero && amount > 0.0)
        play_action("hurt");
}

void BattleView::show_miss(const MissEvent &miss) {
    _hit_layout();
    if (!_readout_shown())
        return;
    const bool hero = miss.is_hero;
    const std::string &uid = miss.target_uid;
    const Vec2 anchor = _hit_anchor(hero, uid, miss.position);
    const float s = float(_scale);
    const Vec2 screen = _origin + (anchor + _damage_anchor_offset(hero, uid)) * s;
    _damage_readout->accept_miss(miss, _tr("MISS"), (screen - _damage_safe_rect.position) / s);
}

void BattleView::reset_damage_numbers() {
    if (_damage_readout)
        _damage_readout->reset_encounter();
}

void BattleView::_update_damage_layout() {
    if (!_damage_readout)
        return;
    const float s = float(_scale);
    Rect2 band = _arena_active ? _arena_rect : Rect2(_origin, _visible_world_size * s);
    // Moves only the top edge down and keeps the bottom fixed. For a band from 20 to 120, y = 50
    // leaves a height of 70 and y = 150 a height of 0. The negated test also ignores NaN and the
    // minus infinity from hud_clear_top.
    auto lower_top = [&band](double y) {
        if (!(y > double(band.top())))
            return;
        const float bottom = band.bottom();
        band.position.y = float(y);
        band.size.y = std::max(0.0f, bottom - float(y));
    };
    if ((_region_boss && _boss_hud_visible(true)) || (_terminal_boss && _boss_hud_visible(false)))
        lower_top(double(boss_panel_canvas_rect().bottom()) + 4.0 * _scale);
    lower_top(hud_clear_top());
    // The shift needs the old band, so it comes before the assignment. If the top moves from 20 to
    // 50 at scale 2, entries shift by -15 readout units, cancelling the 30 by which the readout
    // itself moves.
    if (band != _damage_safe_rect) {
        // Numbers already up keep their place on screen.
        _damage_readout->shift_entries((_damage_safe_rect.position - band.position) / s);
        _damage_safe_rect = band;
    }
    _damage_readout->set_position(band.position);
    _damage_readout->set_scale(Vec2(s, s));
    // The readout is scaled by s, so its size is divided by s to cover exactly the band.
    _damage_readout->set_size(band.size / s);
    if (_damage_readout->low_fx() != _snapshot.low_effects)
        _damage_readout->set_low_fx(_snapshot.low_effects);
    _damage_readout->compact_numbers = _snapshot.abbreviate_large_numbers;
    _damage_readout->set_visible(_snapshot.damage_numbers && _combat_foreground_visible() &&
                                 double(band.size.y) >= 36.0 * _scale);
}

Rect2 BattleView::_rect_in_view(const Control &control) const {
    const Transform2D into_view = global_transform().inverse() * control.global_transform();
    return into_view.apply_rect(Rect2(Vec2(), control.size()));
}

// Returns the lowest bottom edge of the visible top HUD plus a gap of 4, or minus infinity when
// nothing counts. Nodes are cached and searched for again when one dies; after an empty search the
// next waits HUD_MISS_SECONDS. Visibility and position are read on each call.
double BattleView::hud_clear_top() {
    const Node *host = parent();
    const bool stale = _top_hud_cache.empty() || std::any_of(_top_hud_cache.begin(), _top_hud_cache.end(),
                                                             [](const NodeRef &ref) { return !ref.alive(); });
    const bool miss_trusted =
        _top_hud_cache.empty() && _top_hud_miss && _time - *_top_hud_miss < HUD_MISS_SECONDS;
    if (host && stale && !miss_trusted) {
        _top_hud_cache.clear();
        for (const char *name : TOP_HUD_NODES)
            if (auto *found = dynamic_cast<Control *>(host->find(name)))
                _top_hud_cache.emplace_back(found);
        for (Node *child : host->children())
            if (child != this && dynamic_cast<Button *>(child))
                _top_hud_cache.emplace_back(child);
        if (_top_hud_cache.empty())
            _top_hud_miss = _time;
        else
            _top_hud_miss.reset();
    }
    // Controls that start below this share of the view's height are ignored, so a button near the
    // bottom cannot push the band down.
    const float limit = float(TOP_HUD_SHARE) * size().y;
    double bottom = -std::numeric_limits<double>::infinity();
    for (const NodeRef &ref : _top_hud_cache) {
        const auto *control = ref.as<Control>();
        if (!control || !control->is_visible_in_tree())
            continue;
        const Rect2 r = _rect_in_view(*control);
        if (r.top() > limit)
            continue;
        bottom = std::max(bottom, double(r.bottom()) + 4.0);
    }
    return bottom;
}

// Forgets the last empty search, so hud_clear_top looks for the new page's nodes at its next call
// instead of waiting.
void BattleView::note_page_rebuilt() {
    _top_hud_miss.reset();
}

// Looks the named nodes up afresh instead of using the cache, and leaves out the host's buttons
// and the boss panel. Without an arena it starts from the whole view, gutters included.
Rect2 BattleView::flash_band() const {
    Rect2 band = _arena_active ? _arena_rect : Rect2(Vec2(), size());
    const Node *host = parent();
    if (!host)
        return band;
    const float limit = float(TOP_HUD_SHARE) * size().y;
    float line = -std::numeric_limits<float>::infinity();
    for (const char *name : TOP_HUD_NODES) {
        const auto *control = dynamic_cast<const Control *>(host->find(name));
        if (!control || !control->is_visible_in_tree())
            continue;
        const Rect2 r = _rect_in_view(*control);
        if (r.top() <= limit)
            line = std::max(line, r.bottom() + 4.0f);
    }
    if (line > band.top()) {
        const float bottom = band.bottom();
        band.position.y = line;
        band.size.y = std::max(0.0f, bottom - line);
    }
    return band;
}

Vec2 BattleView::_skill_weapon_position(Vec2 position) const {
    return position + _body_offset(Vec2(16.0f, -32.0f));
}

Vec2 BattleView::_body_offset(Vec2 offset, bool /*is_hero*/, const std::string & /*target_uid*/) const {
    return offset;
}

Vec2 BattleView::_damage_anchor_offset(bool is_hero, const std::string &target_uid) const {
    return _body_offset(Vec2(0.0f, -66.0f), is_hero, target_uid);
}

Vec2 BattleView::_minion_offset() const {
    return Vec2(-28.0f, -5.0f);
}

// Probes _body_offset with a unit vector and reads y as the scale. This works for overrides that
// scale about the foot: a factor of 1.5 gives 1.5 here, while an added translation would be
// counted as scale.
double BattleView::_skill_target_body_scale(const SkillEvent &cast) const {
    return _body_offset(Vec2(1.0f, 1.0f), false, cast.target_uid).y;
}
